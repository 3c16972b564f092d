// The folder and name the last file dialog chose, and forced extensions.
#include "framework/core/file_dialog_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/text_encoding.h"

namespace {

// The folder is built past 256 characters so any truncation at that length would break the joined
// path.
TEST(FileDialogState, AChosenFolderAndNameJoinIntoThePathEvenWhenLong) {
  ResetFileDialogState();
  std::string folder = "/home/engineer/";
  for (int i = 0; i < 30; ++i) folder += "projects_" + std::to_string(i) + "/";
  ASSERT_GT(folder.size(), 256u);
  SetDialogDirectory(folder);
  SetDialogFileName("Hall1.KPR");
  EXPECT_EQ(GetDialogDirectory() + GetDialogFileName(), folder + "Hall1.KPR");
  // Resetting clears the folder and the name back to empty strings.
  ResetFileDialogState();
  EXPECT_EQ(GetDialogDirectory(), "");
  EXPECT_EQ(GetDialogFileName(), "");
}

TEST(FileDialogState, AnExtensionIsAddedUnlessThePathEndsWithItInAnyCase) {
  struct Case {
    const char* path;
    const char* forced;
  } cases[] = {
      {"/p/hall.KPR", "/p/hall.KPR"},
      {"/p/hall.kpr", "/p/hall.kpr"},
      {"/p/hall.Kpr", "/p/hall.Kpr"},
      {"/p/hall", "/p/hall.KPR"},
      {"/p/hall.KP", "/p/hall.KP.KPR"},
      {"/p/hall.KPR.bak", "/p/hall.KPR.bak.KPR"},
      {"KPR", "KPR.KPR"},
      {"", ".KPR"},
  };
  // The path's end is compared with the extension ignoring case. ".KP", ".KPR.bak" and a bare
  // "KPR" without its dot do not match, so ".KPR" is appended to them, and an empty path becomes
  // just the extension.
  for (const Case& c : cases) EXPECT_EQ(ForceExtension(c.path, ".KPR"), c.forced) << c.path;
}

// The result runs up to and including the last slash, and is empty when the path has no slash.
TEST(FileDialogState, FolderOfAPathKeepsItsSlash) {
  EXPECT_EQ(FolderOfPath("/data/hall.KSB"), "/data/");
  EXPECT_EQ(FolderOfPath("hall.KSB"), "");
  EXPECT_EQ(FolderOfPath("/hall.KSB"), "/");
}

TEST(FileDialogState, FilesAreFoundWithoutRegardToCase) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("korvane_find_" + std::to_string(::getpid()));
  fs::create_directories(dir / "SUB.TCF");
  std::ofstream(dir / "Horn12.tcf") << "x";
  const std::string folder = dir.string() + "/";
  // A match is returned with the spelling stored on disk, whatever case was asked for.
  EXPECT_EQ(FindFileIgnoringCase(folder + "Horn12.tcf"), folder + "Horn12.tcf");
  EXPECT_EQ(FindFileIgnoringCase(folder + "HORN12.TCF"), folder + "Horn12.tcf");
  EXPECT_EQ(FindFileIgnoringCase(folder + "horn12.Tcf"), folder + "Horn12.tcf");
  EXPECT_EQ(FindFileIgnoringCase(folder + "horn1.tcf"), "");
  EXPECT_EQ(FindFileIgnoringCase(folder + "sub.tcf"), "");  // a folder is no file
  EXPECT_EQ(FindFileIgnoringCase(folder + "missing/horn12.tcf"), "");
  // A folder match is returned with its on-disk spelling and a trailing slash.
  EXPECT_EQ(FindFolderIgnoringCase(folder + "sub.tcf"), folder + "SUB.TCF/");
  EXPECT_EQ(FindFolderIgnoringCase(folder + "SUB.TCF"), folder + "SUB.TCF/");
  EXPECT_EQ(FindFolderIgnoringCase(folder + "horn12.tcf"), "");  // a file is no folder
  EXPECT_EQ(FindFolderIgnoringCase(folder + "missing"), "");
  // One file by two paths, and one path not there yet.
  EXPECT_TRUE(IsSameFile(folder + "Horn12.tcf", folder + "SUB.TCF/../Horn12.tcf"));
  EXPECT_TRUE(IsSameFile(folder + "new.tcf", folder + "./new.tcf"));
  // Paths differing only in case are not taken as the same file.
  EXPECT_FALSE(IsSameFile(folder + "Horn12.tcf", folder + "HORN12.TCF"));
  EXPECT_FALSE(IsSameFile(folder + "Horn12.tcf", ""));
  // The folder is removed before the checks that compare only strings.
  fs::remove_all(dir);
  // Only ASCII letters fold: "\xC4" (A umlaut) and "\xE4" stay different.
  EXPECT_TRUE(EqualIgnoringCase("Horn12", "hORN12"));
  EXPECT_FALSE(EqualIgnoringCase("\xC4", "\xE4"));
  // Strings of different length never compare equal.
  EXPECT_FALSE(EqualIgnoringCase("Horn", "Horn1"));
}

TEST(FileDialogState, AFilterStringSplitsIntoPairs) {
  struct Case {
    const char* filter;
    std::vector<FilterPair> pairs;
  } cases[] = {
      {"Korvane Project|*.kpr|", {{"Korvane Project", "*.kpr"}}},
      {"*.KAB|*.kab|", {{"KAB", "*.kab"}}},
      {"*.Korvane Ray File|*.krf|", {{"Korvane Ray File", "*.krf"}}},
      {"Projects|*.kpr;*.kp2|All files|*.*", {{"Projects", "*.kpr;*.kp2"}, {"All files", "*.*"}}},
      {"Dangling|", {}},
      {"", {}},
  };
  // Each description is paired with the pattern field that follows it. A description with no
  // pattern after it yields no pair, and a leading "*." is stripped from a description, so "*.KAB"
  // becomes "KAB".
  for (const Case& c : cases) {
    std::vector<FilterPair> pairs = SplitFilter(c.filter);
    ASSERT_EQ(pairs.size(), c.pairs.size()) << c.filter;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].description, c.pairs[i].description) << c.filter;
      EXPECT_EQ(pairs[i].patterns, c.pairs[i].patterns) << c.filter;
    }
  }
}

}  // namespace
