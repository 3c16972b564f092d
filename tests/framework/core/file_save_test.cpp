// The save routine: a file replaced only when whole, the links it follows,
// what it refuses, the attributes it keeps, the backup it makes and the
// files a program appends to.
#include "framework/core/file_save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/core/partial_read.h"
#include "framework/core/state_reset.h"
#include "tests/support/as_user.h"
#include "tests/support/file_attributes.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

class FileSave : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("korvane_save_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ResetAllState();
  }
  void TearDown() override {
    ResetAllState();
    fs::remove_all(dir_);
  }
  size_t FilesInDir() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  // The names in the folder, sorted, those in subfolders with their folder.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_))
      names.push_back(e.path().lexically_relative(dir_).string());
    std::sort(names.begin(), names.end());
    return names;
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
  fs::perms Mode(const std::string& name) const { return fs::status(Path(name)).permissions(); }
  // Saves `text` over `name` through the save routine.
  bool Save(const std::string& name, const std::string& text) const {
    SafeFileWriter w(Path(name));
    return w.Bytes(text.data(), text.size()) && w.Commit();
  }
};

TEST_F(FileSave, SafeWriterReplacesOnlyOnCommit) {
  std::string target = (dir_ / "a.bin").string();
  { std::ofstream(target) << "old"; }
  {
    SafeFileWriter w(target);
    ASSERT_TRUE(w.IsOpen());
    w.U32(7);
    // destroyed without Commit: old file stays, no temporary left behind
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(FilesInDir(), 1u);
  {
    SafeFileWriter w(target);
    w.U32(7);
    EXPECT_TRUE(w.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 0, 0, 0}));
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(FileSave, SafeWriterIntoMissingFolderFails) {
  SafeFileWriter w((dir_ / "missing" / "a.bin").string());
  EXPECT_FALSE(w.IsOpen());
  EXPECT_FALSE(w.U8(1));
  EXPECT_FALSE(w.Commit());
}

// The temporary files of saves in `folder`.
std::vector<std::string> TempFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().filename().string().ends_with(kSaveTempSuffix)) names.push_back(e.path().filename());
  return names;
}

// A target named through symbolic links is written where the links lead;
// the links stay, and the temporary file was beside the file written.
TEST_F(FileSave, SafeWriterWritesThroughSymbolicLinks) {
  fs::create_directory(dir_ / "real");
  Write("real/hall.KPR", "old");
  fs::create_symlink("real/hall.KPR", dir_ / "relative.KPR");
  fs::create_symlink(dir_ / "relative.KPR", dir_ / "chained.KPR");  // absolute, to a link
  fs::create_symlink("real/new.KPR", dir_ / "dangling.KPR");
  struct Case {
    const char* link;
    const char* file;
  } cases[] = {{"relative.KPR", "real/hall.KPR"}, {"chained.KPR", "real/hall.KPR"}, {"dangling.KPR", "real/new.KPR"}};
  for (const Case& c : cases) {
    SafeFileWriter w(Path(c.link));
    ASSERT_TRUE(w.IsOpen()) << c.link;
    EXPECT_EQ(w.File(), Path(c.file));
    EXPECT_EQ(TempFilesIn(fs::path(Path(c.file)).parent_path()).size(), 1u) << c.link;
    w.Bytes(c.link, std::strlen(c.link));
    ASSERT_TRUE(w.Commit()) << c.link;
    EXPECT_TRUE(fs::is_symlink(Path(c.link))) << c.link;
    EXPECT_EQ(Read(c.file), c.link);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"chained.KPR", "dangling.KPR", "real", "real/hall.KPR", "real/new.KPR",
                                                 "relative.KPR"}));

  fs::create_symlink("loop_b", dir_ / "loop_a");
  fs::create_symlink("loop_a", dir_ / "loop_b");
  SafeFileWriter loop(Path("loop_a"));
  EXPECT_FALSE(loop.IsOpen());
  EXPECT_EQ(loop.SystemError(), ELOOP);
}

// A file the user may not write is refused before anything is written, as
// root too: no write bit at all is write protection for everyone.
TEST_F(FileSave, SafeWriterRefusesWhatTheUserMayNotWrite) {
  Write("protected.KAB", "old");
  fs::permissions(Path("protected.KAB"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir_ / "folder.KAB");
  Write("real.KAB", "old");
  fs::permissions(Path("real.KAB"), fs::perms::owner_read);
  fs::create_symlink("real.KAB", dir_ / "link.KAB");
  struct Case {
    const char* target;
    int error;
  } cases[] = {{"protected.KAB", EACCES}, {"link.KAB", EACCES}, {"folder.KAB", EISDIR}};
  for (const Case& c : cases) {
    SafeFileWriter w(Path(c.target));
    EXPECT_FALSE(w.IsOpen()) << c.target;
    EXPECT_EQ(w.SystemError(), c.error) << c.target;
    EXPECT_FALSE(w.U8(1));
    EXPECT_FALSE(w.Commit());
  }
  EXPECT_EQ(Read("protected.KAB"), "old");
  EXPECT_EQ(Mode("protected.KAB"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Read("real.KAB"), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.KAB", "link.KAB", "protected.KAB", "real.KAB"}));
}

// A replaced file keeps its mode; a new one gets 0666 less the umask.
TEST_F(FileSave, SafeWriterKeepsTheModeOfTheFileItReplaces) {
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0200)}) {
    Write("kept.KPR", "old");
    fs::permissions(Path("kept.KPR"), mode);
    ASSERT_TRUE(Save("kept.KPR", "new"));
    EXPECT_EQ(Mode("kept.KPR"), mode) << std::oct << int(mode);
    EXPECT_EQ(Read("kept.KPR"), "new");
  }
  const mode_t mask = umask(027);
  ASSERT_TRUE(Save("new.KPR", "new"));
  umask(mask);
  EXPECT_EQ(Mode("new.KPR"), fs::perms(0640));
}

// Kills a save of `name` between the temporary file's creation and the rename.
void KillSaveOf(const std::string& path) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SafeFileWriter w(path);
    w.Bytes("half", 4);
    std::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// The next save of a target removes the temporary file a dead save of that
// target left; nothing else, however alike, is touched: not the leftover of
// a target whose name begins alike, nor anything of that form that is not a
// plain file of the user's with no other name.
TEST_F(FileSave, SafeWriterRemovesOnlyItsOwnStaleTemporaryFile) {
  const std::string name = "a project name longer than the stem_1.KPR";
  const std::string sibling = "a project name longer than the stem_2.KPR";
  KillSaveOf(Path(sibling));
  const std::vector<std::string> siblingLeft = Entries();
  KillSaveOf(Path(name));
  const std::vector<std::string> all = Entries();
  std::vector<std::string> left;
  std::set_difference(all.begin(), all.end(), siblingLeft.begin(), siblingLeft.end(), std::back_inserter(left));
  ASSERT_EQ(siblingLeft.size(), 1u);
  ASSERT_EQ(left.size(), 1u);
  const std::string stale = left[0];
  ASSERT_TRUE(stale.ends_with(kSaveTempSuffix)) << stale;
  EXPECT_LT(stale.size(), name.size() + 40) << stale;

  // Names of the form, the random digits before the suffix replaced.
  const std::string start = stale.substr(0, stale.size() - 12 - std::strlen(kSaveTempSuffix));
  auto alike = [&](const std::string& digits) { return start + digits + kSaveTempSuffix; };
  const std::vector<std::string> unrelated = {name + ".fKr4Np", name + kSaveTempSuffix, alike("00000000000z"),
                                              alike("0000000000000"), "x" + alike("000000000000")};
  for (const std::string& n : unrelated) Write(n, "keep");
  fs::create_directory(Path(alike("000000000001")));
  fs::create_symlink(unrelated[0], Path(alike("000000000002")));
  Write("hard", "keep");
  fs::create_hard_link(Path("hard"), Path(alike("000000000003")));
  const bool root = geteuid() == 0;
  if (root) {
    Write(alike("000000000004"), "keep");
    ASSERT_EQ(chown(Path(alike("000000000004")).c_str(), 65534, 65534), 0);
  }
  const std::vector<std::string> before = Entries();

  ASSERT_TRUE(Save(name, "saved"));
  EXPECT_EQ(Read(name), "saved");
  std::vector<std::string> after = before;
  after.erase(std::find(after.begin(), after.end(), stale));
  after.insert(std::lower_bound(after.begin(), after.end(), name), name);
  EXPECT_EQ(Entries(), after);
  for (const std::string& n : unrelated) EXPECT_EQ(Read(n), "keep") << n;
  EXPECT_EQ(Read(alike("000000000003")), "keep");
  EXPECT_TRUE(fs::is_symlink(Path(alike("000000000002"))));
}

// The temporary file of a save still running is no stale one: a second save
// of the same target is refused and the first one finishes.
TEST_F(FileSave, SafeWriterLeavesTheTemporaryFileOfARunningSave) {
  SafeFileWriter first(Path("a.bin"));
  ASSERT_TRUE(first.IsOpen());
  first.Bytes("first", 5);
  SafeFileWriter second(Path("a.bin"));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(WithSystemReason(kWriteFailedMessage, second.SystemError()),
            "Couldn\xB4t write data to disk !\nAnother save of this file is running");
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Read("a.bin"), "first");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.bin"});
}

// A name as long as the file system allows is saved under itself: the
// temporary file's name fits whatever the target's.
TEST_F(FileSave, SafeWriterSavesUnderTheLongestNames) {
  for (size_t length : {size_t(246), size_t(247), size_t(250), size_t(NAME_MAX)}) {
    const std::string name = std::string(length - 4, 'n') + ".KPR";
    ASSERT_TRUE(Save(name, "first")) << length;
    ASSERT_TRUE(Save(name, "second")) << length;
    EXPECT_EQ(Read(name), "second") << length;
    EXPECT_EQ(Entries(), std::vector<std::string>{name}) << length;
    fs::remove(Path(name));
  }
}

// A replaced file keeps its extended attributes, and with them its access
// control list; the mode still matches the list.
TEST_F(FileSave, SafeWriterKeepsExtendedAttributes) {
  Write("tagged.KPR", "old");
  const std::string path = Path("tagged.KPR");
  if (setxattr(path.c_str(), "user.korvane.note", "first hall", 10, 0) != 0)
    GTEST_SKIP() << "the test folder's file system keeps no user attributes: " << std::strerror(errno);
  ASSERT_EQ(setxattr(path.c_str(), "user.korvane.empty", "", 0, 0), 0);
  const std::string binary("\0\1\2\xff", 4);
  ASSERT_EQ(setxattr(path.c_str(), "user.korvane.binary", binary.data(), binary.size(), 0), 0);
  const std::string acl = RestrictedAccessList();
  const bool aclKept = setxattr(path.c_str(), kAccessListAttribute, acl.data(), acl.size(), 0) == 0;
  const std::map<std::string, std::string> before = Attributes(path);
  const fs::perms mode = Mode("tagged.KPR");

  ASSERT_TRUE(Save("tagged.KPR", "new"));
  EXPECT_EQ(Read("tagged.KPR"), "new");
  EXPECT_EQ(Attributes(path), before);
  EXPECT_EQ(Attributes(path)["user.korvane.binary"], binary);
  EXPECT_EQ(Mode("tagged.KPR"), mode);
  if (aclKept) {
    EXPECT_EQ(Attributes(path)[kAccessListAttribute], acl);
    EXPECT_EQ(mode, fs::perms(0660));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"tagged.KPR"});
}

// A replaced file gets no access list it did not have, although a new file
// in its folder inherits the folder's, as a new file should: the save would
// otherwise open the file to the users the list names.
TEST_F(FileSave, SafeWriterGivesAReplacedFileNoAccessListOfItsFolder) {
  fs::create_directory(dir_ / "listed");
  Write("listed/plain.KPR", "old");
  fs::permissions(Path("listed/plain.KPR"), fs::perms(0660));
  const std::string acl = RestrictedAccessList();
  if (setxattr(Path("listed").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the test folder's file system keeps no access lists: " << std::strerror(errno);
  ASSERT_TRUE(Save("listed/plain.KPR", "new"));
  EXPECT_EQ(Read("listed/plain.KPR"), "new");
  EXPECT_EQ(Attributes(Path("listed/plain.KPR")).count(kAccessListAttribute), 0u);
  EXPECT_EQ(Mode("listed/plain.KPR"), fs::perms(0660));
  ASSERT_TRUE(Save("listed/new.KPR", "new"));
  EXPECT_EQ(Attributes(Path("listed/new.KPR")).count(kAccessListAttribute), 1u);
}

// The result of a save made by `uid` in a child process: 0 when `path` now
// holds `text`, else the reason the save gave (ExitStatusOf).
int SaveAsUser(uid_t uid, const std::string& path, const std::string& text, FileNaming naming) {
  return RunAsUser(uid, [&] {
    SafeFileWriter w(path, naming);
    const bool saved = w.Bytes(text.data(), text.size()) && w.Commit();
    return saved ? 0 : ExitStatusOf(w.SystemError());
  });
}

// What a user saving through a link in a shared folder meets there: the
// folders are of kOwner, the file the links name is the user's own.
class SharedFolders : public FileSave {
 protected:
  static constexpr uid_t kUser = 4242;    // an unprivileged user saving
  static constexpr uid_t kOwner = 65533;  // the owner of the shared folders
  static constexpr uid_t kOther = 65534;  // another user
  void SetUp() override {
    FileSave::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
    // The user saving must reach the folders.
    fs::permissions(dir_.parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(dir_, fs::perms(0755));
    fs::create_directory(dir_ / "home");
    struct Folder {
      const char* name;
      mode_t mode;
    } folders[] = {{"sticky", 01777}, {"open", 0777}, {"group", 01775}, {"owned", 0755}};
    for (const Folder& f : folders) {
      fs::create_directory(dir_ / f.name);
      ASSERT_EQ(chown(Path(f.name).c_str(), kOwner, kOwner), 0);
      ASSERT_EQ(chmod(Path(f.name).c_str(), f.mode), 0);
    }
  }
  // The user's private file, and a link of `linkOwner` (-1: the user's) to
  // it at `name` in `folder`.
  std::string PlantLink(uid_t user, const std::string& folder, int linkOwner, const std::string& name) {
    Write("home/private.KPR", "precious");
    fs::permissions(Path("home/private.KPR"), fs::perms(0600));
    EXPECT_EQ(chown(Path("home").c_str(), user, user), 0);
    EXPECT_EQ(chown(Path("home/private.KPR").c_str(), user, user), 0);
    const std::string link = Path(folder + "/" + name);
    fs::create_symlink("../home/private.KPR", link);
    const uid_t owner = linkOwner < 0 ? user : uid_t(linkOwner);
    EXPECT_EQ(lchown(link.c_str(), owner, owner), 0);
    return link;
  }
};

// A link at a name the user chose is followed unless it lies in a sticky
// folder that everyone may write and neither the user nor the folder's
// owner made it, as the kernel's own protection of such folders has it. A
// link at a name the program chose is followed in no folder that others
// may write, sticky or not, unless the user or the folder's owner made it.
// A refused link refuses the save and the file it names stays byte for
// byte.
TEST_F(SharedFolders, ALinkAnotherUserPlantedIsNotFollowed) {
  struct Case {
    const char* folder;
    int linkOwner;  // -1 for the user saving
    bool followedForUser;
    bool followedForProgram;
  } cases[] = {{"sticky", kOther, false, false}, {"sticky", -1, true, true},   {"sticky", kOwner, true, true},
               {"open", kOther, true, false},    {"open", kOwner, true, true}, {"group", kOther, true, false},
               {"owned", kOwner, true, true}};
  for (uid_t user : {uid_t(0), kUser}) {
    for (const Case& c : cases) {
      for (FileNaming naming : {FileNaming::kByUser, FileNaming::kByProgram}) {
        const bool followed = naming == FileNaming::kByUser ? c.followedForUser : c.followedForProgram;
        const std::string where = std::string(c.folder) + " link of " + std::to_string(c.linkOwner) + " saved by " +
                                  std::to_string(user) + (naming == FileNaming::kByUser ? " as named" : " as derived");
        const std::string link = PlantLink(user, c.folder, c.linkOwner, "planted.tmp");
        EXPECT_EQ(SaveAsUser(user, link, "profile", naming), followed ? 0 : EACCES) << where;
        EXPECT_EQ(Read("home/private.KPR"), followed ? "profile" : "precious") << where;
        EXPECT_TRUE(fs::is_symlink(link)) << where;
        fs::remove(link);
        EXPECT_EQ(Entries().size(), 6u) << where;  // the folders and the file alone
      }
    }
  }
}

// A failure at any step leaves the old file byte for byte and no temporary
// file, and tells the system's reason.
TEST_F(FileSave, SafeWriterFailingAtAnyStepKeepsTheOldFile) {
  const std::string old("old\0bytes", 9);
  for (SaveStep step : {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kFlush, SaveStep::kSync, SaveStep::kRename}) {
    Write("a.bin", old);
    fs::permissions(Path("a.bin"), fs::perms(0640));
    SimulateSaveFailure(step);
    {
      SafeFileWriter w(Path("a.bin"));
      EXPECT_EQ(w.IsOpen(), step != SaveStep::kCreate);
      w.Bytes("new", 3);
      EXPECT_FALSE(w.Commit());
      EXPECT_EQ(w.SystemError(), EIO) << int(step);
    }
    SimulateSaveFailure(SaveStep::kNone);
    EXPECT_EQ(Read("a.bin"), old) << int(step);
    EXPECT_EQ(Mode("a.bin"), fs::perms(0640));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.bin"}) << int(step);
  }
}

TEST(SaveFailureText, TheSystemsReasonIsTheSecondLine) {
  EXPECT_EQ(WithSystemReason(kWriteFailedMessage, ENOSPC), "Couldn\xB4t write data to disk !\nNo space left on device");
  EXPECT_EQ(WithSystemReason(kWriteFailedMessage, EACCES), "Couldn\xB4t write data to disk !\nPermission denied");
  EXPECT_EQ(WithSystemReason(kWriteFailedMessage, 0), kWriteFailedMessage);
}

// A save that keeps the replaced file under a name nothing has: the backup
// holds the old bytes and takes the old file's mode; a name that anything
// has already, even a link to nowhere, refuses the save before anything is
// written, and a save that fails at any step leaves no backup behind.
TEST_F(FileSave, ABackupUnderANewNameNeverReplacesAnything) {
  const BackupRule keepAsCopy{[&](const std::string&) { return Path("copy"); }, BackupKind::kNewName};
  const auto saveKeepingCopy = [&] {
    SafeFileWriter w(Path("source"), FileNaming::kByUser, keepAsCopy);
    return w.Bytes("new", 3) && w.Commit() ? 0 : w.SystemError();
  };
  Write("source", "the user's bytes");
  fs::permissions(Path("source"), fs::perms(0600));
  ASSERT_EQ(saveKeepingCopy(), 0);
  EXPECT_EQ(Read("source"), "new");
  EXPECT_EQ(Read("copy"), "the user's bytes");
  EXPECT_EQ(Mode("copy"), fs::perms(0600));

  fs::create_symlink(Path("nowhere"), Path("dangling"));
  for (const char* taken : {"copy", "dangling"}) {
    Write("source", "old");
    const BackupRule onto{[&](const std::string&) { return Path(taken); }, BackupKind::kNewName};
    SafeFileWriter w(Path("source"), FileNaming::kByUser, onto);
    EXPECT_FALSE(w.IsOpen()) << taken;
    EXPECT_EQ(w.SystemError(), EEXIST) << taken;
  }
  EXPECT_EQ(Read("copy"), "the user's bytes");
  EXPECT_EQ(fs::read_symlink(Path("dangling")), Path("nowhere"));
  fs::remove(Path("copy"));

  for (SaveStep step : {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kSync, SaveStep::kRename}) {
    for (SavedFile file : {SavedFile::kTarget, SavedFile::kBackup}) {
      SimulateSaveFailure(step, file);
      EXPECT_EQ(saveKeepingCopy(), EIO) << int(step) << (file == SavedFile::kTarget ? " of the file" : " of the copy");
      SimulateSaveFailure(SaveStep::kNone);
      EXPECT_EQ(Read("source"), "old") << int(step);
      EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling", "source"})) << int(step);
    }
  }
}

// The user's Cancel to the question of a document read in part declines
// the save: nothing is written and the file stays as it was.
TEST_F(FileSave, ASaveOverAFileReadInPartAsksFirst) {
  Write("part.KAB", "more than was read");
  PartlyReadFiles files("Only part of this was loaded. Overwrite the file ?");
  files.paths.push_back(Path("part.KAB"));
  MessageRecorder messages;
  messages.Answer(kIdCancel);
  SafeFileWriter declined(Path("part.KAB"));
  EXPECT_TRUE(declined.Declined());
  EXPECT_FALSE(declined.Bytes("new", 3));
  EXPECT_EQ(WithSystemReason(kWriteFailedMessage, declined.SystemError()), kWriteFailedMessage);
  EXPECT_EQ(Read("part.KAB"), "more than was read");
  messages.Answer(kIdOk);
  ASSERT_TRUE(Save("part.KAB", "new"));
  EXPECT_TRUE(files.paths.empty());
  EXPECT_EQ(messages.texts(), std::vector<std::string>(2, files.question));
}

// A file a program appends to under a name of its own: a new one is made
// exclusively, as a new file is; an existing one is taken only when it is a
// plain file of the user's with no other name, reached by no link another
// user planted in a folder others may write.
TEST_F(SharedFolders, AProgramAppendsOnlyToAFileOfItsOwn) {
  const auto append = [&](uid_t user, const std::string& path) {
    return RunAsUser(user, [&] {
      int error = 0;
      std::FILE* file = OpenForAppend(path, error);
      if (!file) return ExitStatusOf(error);
      const bool written = std::fputs(",more", file) >= 0;
      return std::fclose(file) == 0 && written ? 0 : 255;
    });
  };
  struct Case {
    const char* what;
    std::function<std::string()> arrange;  // the path appended to
    int error;
    const char* afterwards;               // what the file there holds, nullptr for none
    fs::perms mode = fs::perms::unknown;  // a new file's: 0666 less the umask
  };
  const Case cases[] = {
      {"a new file", [&] { return Path("open/export.csv"); }, 0, ",more", fs::perms(0644)},
      {"a file of the user's",
       [&] {
         Write("open/export.csv", "first");
         EXPECT_EQ(chown(Path("open/export.csv").c_str(), kUser, kUser), 0);
         return Path("open/export.csv");
       },
       0, "first,more"},
      {"a file of another user",
       [&] {
         Write("open/export.csv", "first");
         EXPECT_EQ(chown(Path("open/export.csv").c_str(), kOther, kOther), 0);
         fs::permissions(Path("open/export.csv"), fs::perms(0666));
         return Path("open/export.csv");
       },
       EACCES, "first"},
      {"a second name of the user's private file",
       [&] {
         PlantLink(kUser, "open", kUser, "unused");
         fs::create_hard_link(Path("home/private.KPR"), Path("open/export.csv"));
         return Path("open/export.csv");
       },
       EACCES, "precious"},
      {"another user's link in an open folder", [&] { return PlantLink(kUser, "open", kOther, "export.csv"); }, EACCES,
       nullptr},
      {"another user's link in a group's folder", [&] { return PlantLink(kUser, "group", kOther, "export.csv"); },
       EACCES, nullptr},
      {"a pipe of the user's",
       [&] {
         EXPECT_EQ(mkfifo(Path("open/export.csv").c_str(), 0666), 0);
         EXPECT_EQ(chown(Path("open/export.csv").c_str(), kUser, kUser), 0);
         return Path("open/export.csv");
       },
       EACCES, nullptr},
      {"the user's own link", [&] { return PlantLink(kUser, "open", kUser, "export.csv"); }, 0, nullptr},
  };
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"open", "group", "home"})
      for (const fs::directory_entry& e : fs::directory_iterator(dir_ / folder)) fs::remove(e.path());
    const std::string path = c.arrange();
    EXPECT_EQ(append(kUser, path), c.error);
    if (c.afterwards) {
      EXPECT_EQ(Read(fs::path(path).lexically_relative(dir_)), c.afterwards);
    }
    if (fs::exists(Path("home/private.KPR"))) {
      EXPECT_EQ(Read("home/private.KPR"), c.error == 0 && !c.afterwards ? "precious,more" : "precious");
    }
    if (c.mode != fs::perms::unknown) {
      EXPECT_EQ(fs::status(path).permissions(), c.mode);
    }
  }
  umask(mask);
}

}  // namespace
