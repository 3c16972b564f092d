#include "framework/core/temporary_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/state_reset.h"
#include "tests/support/environment_scope.h"

namespace {

namespace fs = std::filesystem;

class TemporaryFileTest : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("korvane_temporary_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ResetAllState();
  }
  void TearDown() override {
    ResetAllState();
    fs::remove_all(dir_);
  }
  std::string Folder(const std::string& name, fs::perms mode) const {
    fs::create_directory(dir_ / name);
    fs::permissions(dir_ / name, mode);
    return (dir_ / name).string();
  }
};

// The file lies in a fresh folder of its own, closed to everyone else,
// inside the user's private runtime folder when there is one and the
// temporary folder otherwise; it holds what was written, and file and folder
// go with the object.
TEST_F(TemporaryFileTest, LiesInAFreshPrivateFolderThatGoesWithIt) {
  const std::string runtime = Folder("runtime", fs::perms(0700));
  const std::string shared = Folder("shared", fs::perms(01777));
  const std::string open = Folder("open", fs::perms(0755));
  fs::create_directory_symlink(runtime, dir_ / "link");
  const std::string other = Folder("other", fs::perms(0700));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  }
  struct Case {
    std::optional<std::string> runtime;
    std::optional<std::string> temporary;
    std::string base;
  } cases[] = {
      {runtime, shared, runtime},
      {open, shared, shared},                      // a runtime folder others may enter
      {(dir_ / "link").string(), shared, shared},  // a link, not the folder
      {"relative", shared, shared},
      {std::nullopt, shared, shared},
      {std::nullopt, (dir_ / "none").string(), "/tmp"},
      {root ? std::optional(other) : std::nullopt, shared, shared},  // another user's
  };
  for (const Case& c : cases) {
    EnvironmentScope runtimeScope("XDG_RUNTIME_DIR", c.runtime);
    EnvironmentScope temporaryScope("TMPDIR", c.temporary);
    const std::string where = c.runtime.value_or("no runtime folder") + ", " + c.temporary.value_or("");
    fs::path file;
    {
      TemporaryFile temporary("profile.tmp");
      ASSERT_TRUE(temporary.IsOpen()) << where;
      file = temporary.Path();
      EXPECT_EQ(file.filename(), "profile.tmp");
      EXPECT_EQ(file.parent_path().parent_path(), fs::path(c.base)) << where;
      struct stat folder = {};
      ASSERT_EQ(lstat(file.parent_path().c_str(), &folder), 0);
      EXPECT_TRUE(S_ISDIR(folder.st_mode));
      EXPECT_EQ(folder.st_mode & 07777, 0700u) << where;
      EXPECT_EQ(folder.st_uid, geteuid());
      EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));

      // Each file gets a folder of its own.
      TemporaryFile second("profile.tmp");
      ASSERT_TRUE(second.IsOpen());
      EXPECT_NE(fs::path(second.Path()).parent_path(), file.parent_path());

      temporary.Bytes("profile", 7);
      ASSERT_TRUE(temporary.Close());
      EXPECT_FALSE(temporary.IsOpen());
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadWholeFile(file, bytes));
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "profile");
    }
    EXPECT_FALSE(fs::exists(file.parent_path())) << where;
  }
  EXPECT_TRUE(fs::is_empty(runtime));
  EXPECT_TRUE(fs::is_empty(shared));
}

// Where no folder can be made, no file is made and the reason is kept.
TEST_F(TemporaryFileTest, AFolderThatCannotBeMadeIsTold) {
  EnvironmentScope runtimeScope("XDG_RUNTIME_DIR", std::nullopt);
  EnvironmentScope temporaryScope("TMPDIR", "/proc");  // no one, root included, makes folders there
  TemporaryFile temporary("profile.tmp");
  EXPECT_FALSE(temporary.IsOpen());
  EXPECT_NE(temporary.SystemError(), 0);
  EXPECT_FALSE(temporary.Bytes("x", 1));
  EXPECT_FALSE(temporary.Close());
}

}  // namespace
