#include "framework/core/byte_codec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/core/state_reset.h"
#include "framework/core/text_encoding.h"
#include "tests/support/file_attributes.h"

namespace {

TEST(ByteCodec, WritesLittleEndianAndReadsBack) {
  MemoryWriter w;
  w.I16(-2);
  w.U16(0xBEEF);
  w.I32(-100000);
  w.U32(0x01020304);
  w.F32(1.5f);
  w.F64(-0.25);
  ASSERT_TRUE(w.ok());
  const std::vector<uint8_t> expected = {0xFE, 0xFF, 0xEF, 0xBE, 0x60, 0x79, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                         0x00, 0x00, 0xC0, 0x3F, 0,    0,    0,    0,    0,    0,    0xD0, 0xBF};
  EXPECT_EQ(w.bytes(), expected);

  MemoryReader r(w.bytes());
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  float f32;
  double f64;
  ASSERT_TRUE(r.I16(i16) && r.U16(u16) && r.I32(i32) && r.U32(u32) && r.F32(f32) && r.F64(f64));
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i32, -100000);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(f32, 1.5f);
  EXPECT_EQ(f64, -0.25);
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteCodec, ShortInputFailsAndStaysFailed) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  MemoryReader r(bytes);
  uint32_t v = 77;
  EXPECT_FALSE(r.U32(v));
  EXPECT_EQ(v, 77u);  // output untouched
  uint8_t b;
  EXPECT_FALSE(r.U8(b));  // sticky, although a byte is left
  EXPECT_FALSE(r.ok());

  MemoryReader skip(bytes);
  EXPECT_FALSE(skip.Skip(4));
  std::vector<uint8_t> block;
  MemoryReader big(bytes);
  EXPECT_FALSE(big.Block(size_t(1) << 40, block));  // never allocates past the input
}

TEST(ByteCodec, CheckedOffsetsRejectFieldsOutsideTheBuffer) {
  std::vector<uint8_t> buf(6);
  EXPECT_TRUE(WriteU32At(buf, 2, 0xAABBCCDD));
  EXPECT_FALSE(WriteU32At(buf, 3, 1));
  EXPECT_FALSE(WriteU16At(buf, SIZE_MAX, 1));  // offset overflow
  uint32_t v = 0;
  EXPECT_TRUE(ReadU32At(buf, 2, v));
  EXPECT_EQ(v, 0xAABBCCDDu);
  EXPECT_FALSE(ReadU32At(buf, 4, v));
}

TEST(ByteCodec, TextFieldsArePaddedAndAlwaysTerminated) {
  std::vector<uint8_t> field(8, 0xFF);
  WriteTextField(field, "ABC");
  EXPECT_EQ(field, (std::vector<uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0}));
  WriteTextField(field, "ABCDEFGHIJ");
  EXPECT_EQ(ReadTextField(field), "ABCDEFG");
  WriteTextFieldFull(field, "ABCDEFGHIJ");
  EXPECT_EQ(ReadTextField(field), "ABCDEFGH");  // a full field reads without a NUL

  MemoryWriter w;
  w.Text(16, "KORVANE V2.80  ");
  ASSERT_EQ(w.bytes().size(), 16u);
  EXPECT_EQ(w.bytes()[15], 0);
  MemoryReader r(w.bytes());
  std::string magic;
  ASSERT_TRUE(r.Text(16, magic));
  EXPECT_EQ(magic, "KORVANE V2.80  ");
}

namespace fs = std::filesystem;

class FileCodec : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("korvane_codec_" + std::to_string(::getpid()));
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

TEST_F(FileCodec, SafeWriterReplacesOnlyOnCommit) {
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

TEST_F(FileCodec, SafeWriterIntoMissingFolderFails) {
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
TEST_F(FileCodec, SafeWriterWritesThroughSymbolicLinks) {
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
TEST_F(FileCodec, SafeWriterRefusesWhatTheUserMayNotWrite) {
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

// A replaced file keeps its mode; a new one gets 0666 less the umask; a
// writer told to take another file's attributes takes its mode.
TEST_F(FileCodec, SafeWriterKeepsTheModeOfTheFileItReplaces) {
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

  Write("source.KPR", "source");
  fs::permissions(Path("source.KPR"), fs::perms(0604));
  SafeFileWriter told(Path("kept.KPR"));
  told.TakeAttributesOf(Path("source.KPR"));
  ASSERT_TRUE(told.Commit());
  EXPECT_EQ(Mode("kept.KPR"), fs::perms(0604));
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
TEST_F(FileCodec, SafeWriterRemovesOnlyItsOwnStaleTemporaryFile) {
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
TEST_F(FileCodec, SafeWriterLeavesTheTemporaryFileOfARunningSave) {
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
TEST_F(FileCodec, SafeWriterSavesUnderTheLongestNames) {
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
TEST_F(FileCodec, SafeWriterKeepsExtendedAttributes) {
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
// in its folder inherits the folder's: the save would otherwise open the
// file to the users the list names.
TEST_F(FileCodec, SafeWriterGivesAReplacedFileNoAccessListOfItsFolder) {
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
}

// The result of a save made by `uid` in a child process: 0 when `path` now
// holds `text`, else the reason the save gave (255 for none).
int SaveAsUser(uid_t uid, const std::string& path, const std::string& text) {
  const pid_t child = fork();
  if (child == 0) {
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(254);
    SafeFileWriter w(path);
    const bool saved = w.Bytes(text.data(), text.size()) && w.Commit();
    _exit(saved ? 0 : w.SystemError() > 0 && w.SystemError() < 254 ? w.SystemError() : 255);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// In a sticky folder that everyone may write, a symbolic link is followed
// only when the user or the folder's owner made it, as the kernel's own
// protection of such folders has it: another user's link refuses the save
// and the file it names stays byte for byte. Elsewhere links are followed.
TEST_F(FileCodec, SafeWriterFollowsNoLinkAnotherUserPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
  constexpr uid_t kUser = 4242;    // an unprivileged user saving
  constexpr uid_t kOwner = 65533;  // the owner of the shared folders
  constexpr uid_t kOther = 65534;  // another user
  // The user saving must reach the folders.
  fs::permissions(dir_.parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(dir_, fs::perms(0755));
  fs::create_directory(dir_ / "home");
  struct Folder {
    const char* name;
    mode_t mode;
  } folders[] = {{"sticky", 01777}, {"open", 0777}, {"group", 01775}};
  for (const Folder& f : folders) {
    fs::create_directory(dir_ / f.name);
    ASSERT_EQ(chown(Path(f.name).c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(chmod(Path(f.name).c_str(), f.mode), 0);
  }
  struct Case {
    const char* folder;
    int linkOwner;  // -1 for the user saving
    bool followed;
  } cases[] = {{"sticky", kOther, false},
               {"sticky", -1, true},
               {"sticky", kOwner, true},
               {"open", kOther, true},
               {"group", kOther, true}};
  for (uid_t user : {uid_t(0), kUser}) {
    for (const Case& c : cases) {
      const std::string where =
          std::string(c.folder) + " link of " + std::to_string(c.linkOwner) + " saved by " + std::to_string(user);
      Write("home/project.KPR", "precious");
      ASSERT_EQ(chown(Path("home").c_str(), user, user), 0);
      ASSERT_EQ(chown(Path("home/project.KPR").c_str(), user, user), 0);
      const std::string link = Path(std::string(c.folder) + "/planted.tmp");
      fs::create_symlink("../home/project.KPR", link);
      const uid_t owner = c.linkOwner < 0 ? user : uid_t(c.linkOwner);
      ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);

      const int result = SaveAsUser(user, link, "profile");
      EXPECT_EQ(result, c.followed ? 0 : EACCES) << where;
      EXPECT_EQ(Read("home/project.KPR"), c.followed ? "profile" : "precious") << where;
      EXPECT_TRUE(fs::is_symlink(link)) << where;
      fs::remove(link);
      EXPECT_EQ(Entries().size(), 5u) << where;  // the folders and the project alone
    }
  }
}

// A failure at any step leaves the old file byte for byte and no temporary
// file, and tells the system's reason.
TEST_F(FileCodec, SafeWriterFailingAtAnyStepKeepsTheOldFile) {
  const std::string old("old\0bytes", 9);
  for (SaveStep step : {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kFlush, SaveStep::kRename}) {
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

TEST_F(FileCodec, ReadersSeekBackAndOnButNotPastTheEnd) {
  const std::string path = Path("b.bin");
  Write("b.bin", "abcde");
  const std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 'e'};
  FileReader file(path);
  MemoryReader memory(bytes);
  for (ByteReader* r : {static_cast<ByteReader*>(&file), static_cast<ByteReader*>(&memory)}) {
    uint8_t b = 0;
    ASSERT_TRUE(r->Skip(4) && r->Seek(1) && r->U8(b));
    EXPECT_EQ(b, 'b');
    EXPECT_EQ(r->Remaining(), 3u);
    ASSERT_TRUE(r->Seek(5));
    EXPECT_FALSE(r->U8(b));
    EXPECT_FALSE(r->Seek(0));  // a failed reader stays failed
  }
  MemoryReader past(bytes);
  EXPECT_FALSE(past.Seek(6));
  EXPECT_FALSE(past.ok());
}

TEST_F(FileCodec, FileReaderReportsShortInput) {
  std::string path = (dir_ / "b.bin").string();
  { std::ofstream(path, std::ios::binary) << "abcde"; }
  FileReader r(path);
  ASSERT_TRUE(r.IsOpen());
  EXPECT_EQ(r.Remaining(), 5u);
  uint32_t v;
  ASSERT_TRUE(r.U32(v));
  EXPECT_EQ(v, 0x64636261u);
  uint16_t rest;
  EXPECT_FALSE(r.U16(rest));
  EXPECT_FALSE(FileReader((dir_ / "none").string()).IsOpen());
}

TEST(TextEncoding, Cp1252ToUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Can\xB4t locate file", "Can\u00B4t locate file"},
      {"10\xB0", "10\u00B0"},
      {"m\xB2", "m\u00B2"},
      {"it\x92s", "it\u2019s"},
      {"\x80", "\u20AC"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.in), c.out);
    EXPECT_EQ(Utf8ToCp1252(c.out), c.in);
  }
  EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?");
  EXPECT_EQ(Utf8ToCp1252("\xE9"), "\xE9");  // a lone CP1252 byte passes through
}

}  // namespace
