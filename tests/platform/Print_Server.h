#pragma once
// A print service of the test's own: cupsd in a temporary folder, listening on a socket there,
// with printers whose device is a small backend of ours that writes each job's document, and
// its title, into a file of that folder. libcups in this process talks to it while it runs.
// Needs cupsd and lpadmin (the cups-daemon and cups-client packages).
#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

class TPrintServer {
 public:
  TPrintServer() = default;
  TPrintServer(const TPrintServer&) = delete;
  TPrintServer& operator=(const TPrintServer&) = delete;
  ~TPrintServer() { Stop(); }

  static bool Installed() {
    return std::filesystem::exists(kCupsd) &&
           std::system("command -v lpadmin >/dev/null 2>&1") == 0;
  }

  // False when cupsd does not come up within a minute.
  bool Start() {
    namespace fs = std::filesystem;
    static int count = 0;
    p_dir = fs::temp_directory_path() /
            ("print_server_" + std::to_string(getpid()) + "_" + std::to_string(count++));
    fs::remove_all(p_dir);
    for (const char* sub :
         {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend", "bin/daemon", "out"})
      fs::create_directories(p_dir / sub);
    fs::permissions(p_dir / "out", fs::perms::all);  // the backend may run as the service's user
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", p_dir / "bin/daemon/cups-exec");
    Write("cupsd.conf",
          "Listen " + Socket() +
              "\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
              "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  "
              "</Limit>\n</Policy>\n");
    std::string files;
    for (const char* key : {"ServerRoot etc", "RequestRoot spool", "TempDir tmp", "CacheDir cache",
                            "StateDir state", "ServerBin bin", "AccessLog log/access_log",
                            "ErrorLog log/error_log", "PageLog log/page_log"}) {
      const std::string k(key);
      const size_t blank = k.find(' ');
      files += k.substr(0, blank) + " " + (p_dir / k.substr(blank + 1)).string() + "\n";
    }
    Write("cups-files.conf", files + "Sandboxing Relaxed\n");
    // The device "capture:FILE": the document into FILE, the job's title into FILE.title.
    Write("bin/backend/capture",
          "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
          "out=\"${DEVICE_URI#capture:}\"\nprintf '%s' \"$3\" > \"$out.title\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" "
          "\"$out\"\n");
    chmod((p_dir / "bin/backend/capture").c_str(), 0700);
    p_pid = fork();
    if (p_pid == 0) {
      const std::string log = (p_dir / "log/cupsd.txt").string();
      if (!std::freopen(log.c_str(), "w", stderr) || !std::freopen(log.c_str(), "a", stdout))
        _exit(127);
      execl(kCupsd, "cupsd", "-f", "-c", (p_dir / "cupsd.conf").c_str(), "-s",
            (p_dir / "cups-files.conf").c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 1200 && !std::filesystem::exists(Socket()); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(Socket())) return false;
    setenv("CUPS_SERVER", Socket().c_str(), 1);
    cupsSetServer(Socket().c_str());
    return true;
  }

  // A printer of the service that writes what it gets into its file; lpadmin's options (as
  // "-o printer-resolution-default=300dpi") may follow.
  bool AddPrinter(const std::string& name, bool as_default, const std::string& options = "") {
    const std::string h = " -h '" + Socket() + "' ";
    std::string command = "lpadmin" + h + "-p '" + name + "' -E -v 'capture:" + Output(name) +
                          "' -m raw " + options + " 2>/dev/null";
    if (as_default) command += " && lpadmin" + h + "-d '" + name + "'";
    return std::system(command.c_str()) == 0;
  }

  // Waits (up to a minute) for the printer's job, then gives its document and title.
  bool Job(const std::string& printer, std::string& document, std::string& title) const {
    for (int i = 0; i < 1200 && !std::filesystem::exists(Output(printer)); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(Output(printer))) return false;
    document = Read(Output(printer));
    title = Read(Output(printer) + ".title");
    return true;
  }

  void Stop() {
    if (p_pid > 0) {
      kill(p_pid, SIGTERM);
      waitpid(p_pid, nullptr, 0);
      p_pid = 0;
      cupsSetServer(nullptr);
      unsetenv("CUPS_SERVER");
    }
    if (!p_dir.empty() && !std::getenv("KEEP_TEST_DIR")) std::filesystem::remove_all(p_dir);
    p_dir.clear();
  }

  std::string Socket() const { return (p_dir / "cups.sock").string(); }

 private:
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";

  std::string Output(const std::string& printer) const {
    return (p_dir / "out" / (printer + ".ps")).string();
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(p_dir / name) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path p_dir;
  pid_t p_pid = 0;
};
