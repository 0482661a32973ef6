#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/resources/DataNew_Main.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<CStream> Bytes(const std::string& text) {
  auto s = std::make_unique<CStream>();
  s->Write(text.data(), text.size());
  s->SetPosition(0);
  return s;
}

std::unique_ptr<CDataFile> File(const std::string& name, const std::string& content,
                                int32_t action = 2) {
  auto f = std::make_unique<CDataFile>();
  f->s_filename = name;
  f->s_origname = "C:\\source\\" + name;
  f->s_exists = true;
  f->s_store = true;
  f->s_size = static_cast<int32_t>(content.size());
  f->s_data = Bytes(content);
  f->s_exportaction = action;
  return f;
}

std::string Content(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

// Runs in a fresh working directory with its own temporary directory; errors are only recorded.
class DataFiles : public testing::Test {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    base = fs::temp_directory_path() / ("datanew_test_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "work");
    old_cwd = fs::current_path();
    fs::current_path(base / "work");
    ASSERT_TRUE(File_MakeTempDirIn(base.string()));
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
  }
  void TearDown() override {
    World().Run_SecureMode = false;
    Foundation().ROptions = TOptions();
    DataFile_Clear();
    File_RemoveTempDir();
    fs::current_path(old_cwd);
    fs::remove_all(base);
  }
  fs::path base, old_cwd;
};

}  // namespace

TEST(DataFile, ChunkRoundTripAndLookUp) {
  RWorld& w = World();
  DataFile_Clear();
  w.DataFile_List.push_back(File("readme.txt", "hello\r\n"));
  w.DataFile_List.push_back(File("linked.dat", ""));
  w.DataFile_List.back()->s_store = false;  // known to the game, bytes not carried
  w.DataFile_List.back()->s_data.reset();
  w.DataFile_List.push_back(File("empty.bin", "", 3));
  CDataFile& last = *w.DataFile_List.back();
  last.s_exportdir = "C:\\games\\data";
  last.s_overwrite = true;
  last.s_freedata = false;
  last.s_removeend = false;
  CStream chunk;
  DataFile_SaveToStream(chunk);
  chunk.SetPosition(0);
  DataFile_Clear();

  ASSERT_TRUE(DataFile_LoadFromStream(chunk));
  EXPECT_EQ(chunk.Position(), chunk.Size());
  ASSERT_EQ(DataFile_Count(), 3);
  const CDataFile* a = DataFile_Get(0);
  EXPECT_EQ(a->s_filename, "readme.txt");
  EXPECT_EQ(a->s_origname, "C:\\source\\readme.txt");
  EXPECT_EQ(a->s_size, 7);
  ASSERT_TRUE(a->HasData());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->s_data->Memory()), 7), "hello\r\n");
  EXPECT_EQ(a->s_exportaction, 2);
  EXPECT_TRUE(a->s_freedata && a->s_removeend && !a->s_overwrite);
  EXPECT_FALSE(DataFile_Get(1)->HasData());
  const CDataFile* c = DataFile_Get(2);
  ASSERT_TRUE(c->HasData());
  EXPECT_EQ(c->s_data->Size(), 0);
  EXPECT_EQ(c->s_exportdir, "C:\\games\\data");
  EXPECT_TRUE(c->s_overwrite && !c->s_freedata && !c->s_removeend);

  EXPECT_EQ(DataFile_FindByName("empty.bin"), 2);
  EXPECT_EQ(DataFile_FindByName("README.TXT"), -1);
  EXPECT_EQ(DataFile_Get(3), nullptr);
  EXPECT_EQ(DataFile_Get(-1), nullptr);

  // Assign copies the bytes only of a file that has them.
  CDataFile copy;
  copy.Assign(a);
  ASSERT_TRUE(copy.HasData());
  EXPECT_NE(copy.s_data.get(), a->s_data.get());
  EXPECT_EQ(copy.s_data->Size(), 7);
  copy.Assign(DataFile_Get(1));
  EXPECT_EQ(copy.s_filename, "linked.dat");
  EXPECT_FALSE(copy.s_data);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.s_filename.empty());
  EXPECT_EQ(copy.s_exportaction, 2);
  EXPECT_TRUE(copy.s_freedata && copy.s_removeend);
  DataFile_Clear();
}

TEST(DataFile, BadChunksAreRefused) {
  CStream version;
  version.WriteInteger(700);
  version.WriteInteger(0);
  version.SetPosition(0);
  EXPECT_FALSE(DataFile_LoadFromStream(version));

  for (int32_t count : {-1, 1000}) {
    CStream s;
    s.WriteInteger(800);
    s.WriteInteger(count);
    s.SetPosition(0);
    EXPECT_FALSE(DataFile_LoadFromStream(s)) << count;
  }

  // A record of the wrong version stops the load; the list keeps what was read.
  CStream good, bad, chunk;
  File("a.txt", "x")->SaveToStream(good);
  bad.WriteInteger(810);
  chunk.WriteInteger(800);
  chunk.WriteInteger(2);
  chunk.WriteStreamC(good);
  chunk.WriteStreamC(bad);
  chunk.SetPosition(0);
  EXPECT_FALSE(DataFile_LoadFromStream(chunk));
  EXPECT_EQ(DataFile_Count(), 2);
  EXPECT_EQ(DataFile_Get(0)->s_filename, "a.txt");
  DataFile_Clear();
  EXPECT_EQ(DataFile_Count(), 0);
}

TEST_F(DataFiles, ExportedByActionAndRemovedAtTheEnd) {
  const fs::path temp = File_GetTempDir();
  const fs::path dir = base / "out" / "deep";
  World().DataFile_List.push_back(File("t.txt", "temp", 1));
  World().DataFile_List.push_back(File("w.txt", "work", 2));
  World().DataFile_List.push_back(File("d.txt", "dir", 3));
  World().DataFile_List.back()->s_exportdir = (base / "out").string() + "\\deep";
  World().DataFile_List.push_back(File("n.txt", "none", 0));
  World().DataFile_List.push_back(File("z.txt", "", 2));  // stored with 0 bytes
  World().DataFile_List.push_back(File("k.txt", "kept", 2));
  World().DataFile_List.back()->s_removeend = false;

  EXPECT_TRUE(DataFile_PrepareAll());
  EXPECT_EQ(Content(temp / "t.txt"), "temp");
  EXPECT_EQ(Content("w.txt"), "work");
  EXPECT_EQ(Content(dir / "d.txt"), "dir");
  EXPECT_FALSE(fs::exists("n.txt"));
  ASSERT_TRUE(fs::exists("z.txt"));
  EXPECT_EQ(fs::file_size("z.txt"), 0u);
  // Exported with free data on: the bytes are gone, so a later export finds nothing.
  EXPECT_FALSE(DataFile_Get(0)->HasData());
  EXPECT_FALSE(DataFile_Get(0)->Prepare());
  // Action 0 keeps its data for the game to export later.
  EXPECT_TRUE(DataFile_Get(3)->HasData());

  // The working-directory copy is removed where it was written even if the directory changed.
  fs::current_path(base);
  EXPECT_TRUE(DataFile_RemoveAll());
  EXPECT_FALSE(fs::exists(temp / "t.txt"));
  EXPECT_FALSE(fs::exists(base / "work" / "w.txt"));
  EXPECT_FALSE(fs::exists(dir / "d.txt"));
  EXPECT_TRUE(fs::exists(dir));  // folders made for it stay
  EXPECT_FALSE(fs::exists(base / "work" / "z.txt"));
  EXPECT_EQ(Content(base / "work" / "k.txt"), "kept");
  EXPECT_TRUE(Script().Code_ErrorLast.empty()) << Script().Code_ErrorLast;
  // An unknown action and action 3 without a folder write nothing.
  EXPECT_FALSE(File("q.txt", "x", 4)->Prepare());
  EXPECT_FALSE(File("q.txt", "x", 3)->Prepare());
  EXPECT_FALSE(fs::exists(base / "q.txt"));
}

TEST_F(DataFiles, FilesThatWereThereBeforeAreKept) {
  Put("old.txt", "players own");
  Put("over.txt", "replaced");
  auto keep = File("old.txt", "from the game");
  auto over = File("over.txt", "from the game");
  over->s_overwrite = true;

  EXPECT_FALSE(keep->Prepare());
  EXPECT_EQ(Content("old.txt"), "players own");
  EXPECT_FALSE(keep->HasData());  // freed whatever the export's result
  EXPECT_FALSE(keep->Remove());
  EXPECT_EQ(Content("old.txt"), "players own");

  EXPECT_TRUE(over->Prepare());
  EXPECT_EQ(Content("over.txt"), "from the game");
  EXPECT_TRUE(over->Remove());
  EXPECT_FALSE(fs::exists("over.txt"));

  // Exported at start with the data kept: exporting again does not replace it, and the copy
  // written at start is still removed at the end.
  auto twice = File("twice.txt", "first");
  twice->s_freedata = false;
  EXPECT_TRUE(twice->Prepare());
  twice->s_data = Bytes("second");
  EXPECT_FALSE(twice->Prepare());
  EXPECT_EQ(Content("twice.txt"), "first");
  EXPECT_TRUE(twice->Remove());
  EXPECT_FALSE(fs::exists("twice.txt"));
  EXPECT_FALSE(twice->Remove());  // only once
}

TEST_F(DataFiles, NamesWithFoldersAndLinksAreNotWritten) {
  fs::create_directories("sub");
  for (const char* name : {"sub/x.txt", "sub\\x.txt", "..", "a..b", "/tmp/x.txt", ""}) {
    auto f = File(name, "data");
    f->s_overwrite = true;
    EXPECT_FALSE(f->Prepare()) << name;
    EXPECT_FALSE(f->Remove()) << name;
  }
  EXPECT_TRUE(fs::is_empty("sub"));
  EXPECT_TRUE(Script().Code_ErrorLast.empty())
      << Script().Code_ErrorLast;  // silent outside secure mode

  // A link at the target is neither followed nor replaced, with or without overwrite.
  Put(base / "target.txt", "untouched");
  fs::create_symlink(base / "target.txt", "link.txt");
  fs::create_symlink(base / "missing.txt", "dangling.txt");
  for (bool overwrite : {false, true}) {
    for (const char* name : {"link.txt", "dangling.txt"}) {
      auto f = File(name, "data");
      f->s_overwrite = overwrite;
      EXPECT_FALSE(f->Prepare()) << name << overwrite;
      EXPECT_FALSE(f->Remove());
    }
  }
  EXPECT_EQ(Content(base / "target.txt"), "untouched");
  EXPECT_FALSE(fs::exists(base / "missing.txt"));
  EXPECT_TRUE(fs::is_symlink("link.txt"));

  // The game's own export to a location may name a folder (backslashes separate).
  fs::create_directories("sub2");
  auto f = File("plain.txt", "there");
  EXPECT_TRUE(f->ExportIt("sub2\\to.txt"));
  EXPECT_EQ(Content("sub2/to.txt"), "there");
  EXPECT_FALSE(f->ExportIt("sub2/to.txt"));  // exists, no overwrite
  EXPECT_FALSE(f->ExportIt("nofolder/to.txt"));
}

TEST_F(DataFiles, SecureModeRefusals) {
  World().Run_SecureMode = true;
  auto sub = File("sub\\data.txt", "x");
  EXPECT_FALSE(sub->Prepare());
  EXPECT_NE(
      Script().Code_ErrorLast.find("In secure mode you cannot export a data file to sub\\data.txt"),
      std::string::npos)
      << Script().Code_ErrorLast;
  EXPECT_FALSE(Script().Code_Aborting);  // not fatal: the game goes on
  EXPECT_TRUE(sub->HasData());           // refused before the data is freed

  Script().Code_ErrorLast.clear();
  auto dir = File("d.txt", "x", 3);
  dir->s_exportdir = (base / "out").string();
  EXPECT_FALSE(dir->Prepare());
  EXPECT_NE(Script().Code_ErrorLast.find(
                "In secure mode you cannot export a data file to an indicated directory."),
            std::string::npos)
      << Script().Code_ErrorLast;
  EXPECT_FALSE(fs::exists(base / "out"));
  EXPECT_FALSE(dir->Remove());

  // Plain names still export in secure mode.
  auto plain = File("ok.txt", "x");
  EXPECT_TRUE(plain->Prepare());
  EXPECT_TRUE(plain->Remove());
}

// A signal that aborts the start of the run while a file to be removed at the end is being
// written removes it too. The file is a pipe that no one empties, so the write stays under way.
TEST_F(DataFiles, AnAbortDuringTheExportRemovesTheFile) {
  ASSERT_EQ(mkfifo("slow.txt", 0600), 0);
  const int reader = open("slow.txt", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pid_t pid = fork();
  if (pid == 0) {
    Signal_Install();
    auto f = File("slow.txt", std::string(1 << 20, 'x'));
    f->s_overwrite = true;
    f->Prepare();
    _exit(0);
  }
  // Blocked in the write once the pipe is full.
  const fs::path state = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 1000; i++) {
    std::ifstream stat(state);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') break;
    usleep(10000);
  }
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(reader);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists("slow.txt"));
}
