#pragma once
// An X server (Xvfb, or Xorg on a configuration of the test's own) on a display number it finds
// free, for the tests that need an X display of their own.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

// Starts the server (its program and arguments; the display number is asked through
// -displayfd), its messages silenced; its process (0 when it could not be started) and, once
// it listens, its display (":N") in display (empty when it did not come up).
inline pid_t Test_StartXServer(std::vector<std::string> args, std::string& display) {
  display.clear();
  int number[2];
  if (pipe(number) != 0) return 0;
  args.insert(args.begin() + 1, {"-displayfd", std::to_string(number[1])});
  const pid_t server = fork();
  if (server == 0) {
    close(number[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(number[1]);
  std::string digits;
  char c;
  while (read(number[0], &c, 1) == 1 && c != '\n') digits += c;  // written once it listens
  close(number[0]);
  if (!digits.empty()) display = ":" + digits;
  return server > 0 ? server : 0;
}

// Xvfb with one screen ("800x600x24").
inline pid_t Test_StartXvfb(const char* screen, std::string& display) {
  return Test_StartXServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp"}, display);
}
