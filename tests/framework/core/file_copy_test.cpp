/*
 * Tests CopyWholeFile, which copies a file's bytes and permission bits either to a new name that
 * must not exist yet or over an existing file, and reports an errno value through an out
 * parameter. The fixture gives each process its own temporary folder, resets shared state with
 * ResetAllState around every test, and starts each test with a source file of mode 0600.
 * SimulateSaveFailure makes a chosen step fail, so the cleanup after a failed copy can be checked.
 */
#include "framework/core/file_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/byte_codec.h"
#include "framework/core/state_reset.h"

namespace {

namespace fs = std::filesystem;

class FileCopy : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("korvane_copy_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Resetting here and in TearDown keeps a simulated failure that a test leaves armed, as the
    // one below does, from reaching a later test.
    ResetAllState();
    Write("source", "the user's bytes");
    // This 0600 mode is what both copies are checked against.
    fs::permissions(Path("source"), fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override {
    ResetAllState();
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(Path(name), bytes)) << name;
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileCopy, ACopyTakesTheBytesAndTheModeOfItsSource) {
  Write("old copy", "before");
  // Replacing "old copy", which holds "before", shows that kReplace overwrites the content
  // entirely.
  for (const auto& [target, to] : {std::pair{CopyTarget::kNewFile, "new copy"}, {CopyTarget::kReplace, "old copy"}}) {
    int error = -1;
    ASSERT_TRUE(CopyWholeFile(Path("source"), Path(to), target, error)) << to;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Read(to), "the user's bytes");
    EXPECT_EQ(fs::status(Path(to)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  // Only the three named files remain, so neither copy left a temporary file behind.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new copy", "old copy", "source"}));
}

// A new file's name that anything holds already, even a link to nowhere, is
// refused and left as it was; a failed copy leaves no file behind.
TEST_F(FileCopy, ANewCopyNeverReplacesAnythingAndLeavesNothingWhenItFails) {
  Write("taken", "kept");
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  for (const char* to : {"taken", "dangling"}) {
    int error = 0;
    EXPECT_FALSE(CopyWholeFile(Path("source"), Path(to), CopyTarget::kNewFile, error)) << to;
    // Both names report EEXIST, since a dangling link still occupies its name.
    EXPECT_EQ(error, EEXIST) << to;
  }
  EXPECT_EQ(Read("taken"), "kept");
  EXPECT_EQ(fs::read_symlink(Path("dangling")), Path("nowhere"));

  int error = 0;
  // A missing source is reported with ENOENT.
  EXPECT_FALSE(CopyWholeFile(Path("missing"), Path("copy"), CopyTarget::kNewFile, error));
  EXPECT_EQ(error, ENOENT);
  // The copy fails at its final rename, and the listing below confirms that neither "copy" nor any
  // partial file was left.
  SimulateSaveFailure(SaveStep::kRename);
  EXPECT_FALSE(CopyWholeFile(Path("source"), Path("copy"), CopyTarget::kNewFile, error));
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling", "source", "taken"}));
}

}  // namespace
