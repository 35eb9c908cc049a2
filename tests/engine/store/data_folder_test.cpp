/*
 * Tests where the data folder is found, how it is created, and that relative paths cannot lead out
 * of it. The lookup tests set environment variables and compare the located path, while the file
 * tests write, read and create through a DataFolder and then check the disk directly with
 * std::filesystem. Expected failures are checked twice, by the returned value and by the captured
 * error log. The second fixture builds on the first and adds a data folder beside an outside
 * folder, with symbolic links leading both ways.
 */
#include "engine/store/data_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store_test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::DataFolder;
using engine::LogCapture;
using engine::LogLevel;
using store_test::EnvGuard;
using store_test::TempFolder;

class DataFolderTest : public ::testing::Test {
 protected:
  // The console log is off during each test because many of them provoke errors on purpose;
  // TearDown turns it back on.
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    engine::Log::SetConsole(false);
  }
  void TearDown() override { engine::Log::SetConsole(true); }

  // Environment variables belong to the whole process. As a member, the guard is built before
  // SetUp and destroyed after TearDown, so it spans every change a test body makes.
  EnvGuard env_{{"RIDGELINE_DATA_DIR", "XDG_DATA_HOME", "HOME"}};
  TempFolder temp_;
};

TEST_F(DataFolderTest, LocateTakesTheFirstSourceThatIsSet) {
  // A relative command line path is expected to be resolved against the working directory: with
  // /build as the current folder, "saves/here" becomes /build/saves/here.
  const std::string cwd = fs::current_path().string();
  struct Case {
    const char* name;
    const char* override_;
    // nullopt means the variable is not set at all, "" that it is set but empty. The rows need
    // both, since both must fall through to the next source.
    std::optional<std::string> dataDir, xdg, home;
    std::string expected;
  };
  using std::nullopt;
  const Case cases[] = {
      {"command line wins", "/games/cli", "/env/dir", "/xdg", "/home/u", "/games/cli"},
      {"relative command line", "saves/here", "/env/dir", "/xdg", "/home/u", cwd + "/saves/here"},
      {"environment variable next", "", "/env/dir", "/xdg", "/home/u", "/env/dir"},
      {"then XDG_DATA_HOME", "", nullopt, "/xdg/data", "/home/u", "/xdg/data/ridgeline"},
      {"empty variable counts as unset", "", "", "/xdg/data", "/home/u", "/xdg/data/ridgeline"},
      {"then the home folder", "", nullopt, nullopt, "/home/u", "/home/u/.local/share/ridgeline"},
      {"empty XDG_DATA_HOME", "", nullopt, "", "/home/u", "/home/u/.local/share/ridgeline"},
      {"relative XDG_DATA_HOME is ignored", "", nullopt, "rel/data", "/home/u",
       "/home/u/.local/share/ridgeline"},
      {"trailing slashes", "", nullopt, "/xdg/data/", "/home/u", "/xdg/data/ridgeline"},
  };
  // Each row sets all three variables again, so nothing carries over from the row before.
  for (const Case& c : cases) {
    EnvGuard::Set("RIDGELINE_DATA_DIR", c.dataDir);
    EnvGuard::Set("XDG_DATA_HOME", c.xdg);
    EnvGuard::Set("HOME", c.home);
    EXPECT_EQ(DataFolder::Locate(c.override_), fs::path(c.expected)) << c.name;
  }
}

TEST_F(DataFolderTest, LocateWithoutHomeAsksTheUserDatabase) {
  EnvGuard::Set("RIDGELINE_DATA_DIR", std::nullopt);
  EnvGuard::Set("XDG_DATA_HOME", std::nullopt);
  EnvGuard::Set("HOME", std::nullopt);
  // The entry belongs to the C library and is not freed here. A null result stops the test before
  // pw_dir is read.
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // Normalising works on the text alone and tidies the joined path, so a home of "/home//u" is
  // compared as "/home/u/.local/share/ridgeline".
  EXPECT_EQ(DataFolder::Locate(), (fs::path(user->pw_dir) / ".local/share/ridgeline").lexically_normal());
}

TEST_F(DataFolderTest, OpenCreatesTheLocatedFolder) {
  // Neither "from-env" nor "deep" exists yet, so Open has to create the missing parent as well.
  EnvGuard::Set("RIDGELINE_DATA_DIR", (temp_ / "from-env" / "deep").string());
  const DataFolder folder = DataFolder::Open();
  ASSERT_TRUE(folder.IsUsable());
  EXPECT_TRUE(fs::is_directory(temp_ / "from-env" / "deep"));
  // Root is expected with symbolic links resolved, which matters where the temporary folder is
  // itself reached through a link.
  EXPECT_EQ(folder.Root(), fs::canonical(temp_ / "from-env" / "deep"));

  // The environment variable is still set here, so this also shows that an explicit folder wins
  // over it.
  const DataFolder cli = DataFolder::Open((temp_ / "from-cli").string());
  ASSERT_TRUE(cli.IsUsable());
  EXPECT_TRUE(fs::is_directory(temp_ / "from-cli"));
}

TEST_F(DataFolderTest, UncreatableFolderIsUnusableAndRefusesEverything) {
  { std::ofstream(temp_ / "file") << "in the way"; }
  // The capture must exist before the DataFolder, because the error is logged during construction.
  LogCapture log;
  // "file" is a regular file, so no folder can be created below it.
  const DataFolder folder(temp_ / "file" / "data");
  EXPECT_FALSE(folder.IsUsable());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot create the data folder"));
  EXPECT_FALSE(folder.WriteText("a.txt", "x"));
  EXPECT_FALSE(folder.ReadText("a.txt"));
  EXPECT_FALSE(folder.Exists("a.txt"));
  EXPECT_FALSE(folder.CreateFolder("sub"));
}

class DataFolderFilesTest : public DataFolderTest {
 protected:
  void SetUp() override {
    // This override hides the base version, so the base setup has to be called by hand, and first,
    // as the rest relies on the temporary folder.
    DataFolderTest::SetUp();
    fs::create_directories(temp_ / "outside");
    { std::ofstream(temp_ / "outside" / "secret.txt") << "secret"; }
    folder_.emplace(temp_ / "data");
    ASSERT_TRUE(folder_->IsUsable());
    fs::create_directories(temp_ / "data" / "sub");
    // link_out and file_out lead out of the data folder. link_in has the relative target "sub",
    // which is resolved from the folder holding the link, so it stays inside.
    fs::create_directory_symlink(temp_ / "outside", temp_ / "data" / "link_out");
    fs::create_symlink(temp_ / "outside" / "secret.txt", temp_ / "data" / "file_out");
    fs::create_directory_symlink("sub", temp_ / "data" / "link_in");
  }
  std::optional<DataFolder> folder_;
};

TEST_F(DataFolderFilesTest, PathsLeavingTheFolderAreRefused) {
  // "sub/../x" would end up inside the folder and is refused all the same, because of its "..".
  // "link_out/new" names nothing that exists, so the link has to be noticed from the part of the
  // path that does.
  const char* const refused[] = {"../x",         "../outside/secret.txt",
                                 "/etc/passwd",  "a/../../x",
                                 "sub/../x",     "link_out/secret.txt",
                                 "link_out",     "file_out",
                                 "link_out/new", ""};
  for (const char* rel : refused) {
    SCOPED_TRACE(std::string("path '") + rel + "'");
    LogCapture log;
    EXPECT_FALSE(folder_->PathOf(rel));
    EXPECT_FALSE(folder_->Exists(rel));
    EXPECT_FALSE(folder_->ReadText(rel));
    EXPECT_FALSE(folder_->WriteText(rel, "overwritten"));
    EXPECT_FALSE(folder_->CreateFolder(rel));
    // Each of the five calls above must log exactly one error. The capture is new for each path,
    // so the count starts at zero.
    EXPECT_EQ(log.Of(LogLevel::Error).size(), 5u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("refused path '") + rel + "'"));
  }
  // The explicit length 3 keeps the NUL in the view. Built from a plain C string it would end at
  // "a", which is an allowed name.
  EXPECT_FALSE(folder_->PathOf(std::string_view("a\0b", 3)));
  // Nothing outside was touched.
  std::ifstream secret(temp_ / "outside" / "secret.txt");
  std::string text;
  std::getline(secret, text);
  EXPECT_EQ(text, "secret");
  // One entry, secret.txt, means the refused write to "link_out/new" created nothing. The check
  // below does the same for "../x", which from the data folder would be x in the temporary folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_ / "outside"), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(temp_ / "x"));
}

TEST_F(DataFolderFilesTest, PathsInsideTheFolderAreAllowed) {
  const char* const allowed[] = {"a.txt", "sub/b.txt", "./c.txt", "sub/./d.txt", "link_in/e.txt"};
  for (const char* rel : allowed) {
    SCOPED_TRACE(rel);
    // The file does not exist yet, so PathOf must also accept names that are still to be written.
    const std::optional<fs::path> path = folder_->PathOf(rel);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    EXPECT_TRUE(folder_->WriteText(rel, rel));
    EXPECT_EQ(folder_->ReadText(rel), std::optional<std::string>(rel));
    EXPECT_TRUE(folder_->Exists(rel));
  }
  // Through the inner link the file really is in sub/.
  EXPECT_TRUE(fs::is_regular_file(temp_ / "data" / "sub" / "e.txt"));
}

TEST_F(DataFolderFilesTest, TextRoundTripsAndReplacesWholeFiles) {
  const std::string utf8 = "Fahrer: Müller — 速度 🏍\nline two\n";
  ASSERT_TRUE(folder_->WriteText("notes.txt", utf8));
  EXPECT_EQ(folder_->ReadText("notes.txt"), utf8);
  // The second text is shorter than the first, so leftover bytes of the old one would show in the
  // comparison.
  ASSERT_TRUE(folder_->WriteText("notes.txt", "short"));
  EXPECT_EQ(folder_->ReadText("notes.txt"), "short");
  ASSERT_TRUE(folder_->WriteText("notes.txt", ""));
  // An empty file must read back as an optional holding "". An absent result would compare unequal
  // to it, so the two cases stay distinct.
  EXPECT_EQ(folder_->ReadText("notes.txt"), "");
  // 3 << 20 is 3,145,728 bytes, enough to show up a read or write that stops short.
  const std::string big(3 << 20, 'b');
  ASSERT_TRUE(folder_->WriteText("big.txt", big));
  EXPECT_EQ(folder_->ReadText("big.txt"), big);
  // No temporary files are left beside them.
  for (const auto& entry : fs::directory_iterator(temp_ / "data")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(DataFolderFilesTest, MissingFilesAndFoldersAreReportedPlainly) {
  LogCapture log;
  EXPECT_FALSE(folder_->Exists("nope.txt"));
  EXPECT_FALSE(folder_->ReadText("nope.txt"));
  EXPECT_TRUE(log.Lines().empty());  // a file not written yet is no error

  // WriteText does not create missing parents; CreateFolder does, and makes both levels in one
  // call.
  EXPECT_FALSE(folder_->WriteText("new/dir/file.txt", "x"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "its folder does not exist"));
  ASSERT_TRUE(folder_->CreateFolder("new/dir"));
  EXPECT_TRUE(folder_->CreateFolder("new/dir"));  // already there is fine
  EXPECT_TRUE(folder_->WriteText("new/dir/file.txt", "x"));
  EXPECT_EQ(folder_->ReadText("new/dir/file.txt"), "x");

  log.Clear();
  EXPECT_FALSE(folder_->ReadText("sub"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file"));
  EXPECT_FALSE(folder_->WriteText("sub", "x"));  // a folder is not replaced by a file
  EXPECT_TRUE(fs::is_directory(temp_ / "data" / "sub"));
  EXPECT_FALSE(folder_->CreateFolder("new/dir/file.txt"));

  log.Clear();
  // "." lies within the folder but names its root, which has its own error message.
  EXPECT_FALSE(folder_->WriteText(".", "x"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the data folder itself"));
  // The parent of the data folder is counted, so a temporary file left beside the root would show
  // up as a third entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()),
            2);  // data, outside
}

}  // namespace
