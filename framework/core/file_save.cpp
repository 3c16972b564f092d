#include "framework/core/file_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/core/partial_read.h"
#include "framework/core/state_reset.h"

namespace {

namespace fs = std::filesystem;

// ---- Simulated failures ----

struct SimulatedFailure {
  SaveStep step = SaveStep::kNone;
  SavedFile file = SavedFile::kTarget;
};
SimulatedFailure gSimulatedFailure;
void ResetSimulatedSaveFailure() { gSimulatedFailure = {}; }
const StateReset kReset(ResetSimulatedSaveFailure);

// True when `step` of `file` is to fail: errno is then EIO, as after a
// failing disk.
bool FailsHere(SaveStep step, SavedFile file = SavedFile::kTarget) {
  if (gSimulatedFailure.step != step || gSimulatedFailure.file != file) return false;
  errno = EIO;
  return true;
}

// Whether the open file `fd` is the one `path` names now.
bool IsFileAt(int fd, const std::string& path) {
  struct stat held = {};
  struct stat named = {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Locks a save's temporary file. A file system without locks counts as
// granting them, so that saves work there too (two saves of one file at the
// same moment are then not kept apart).
bool LockTempFile(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// ---- Temporary file names ----

// Bytes of the target's name that its temporary files begin with, so that
// a user who finds one sees what it belongs to.
constexpr size_t kTempNameStemLength = 32;
constexpr size_t kTempRandomDigits = 12;

// FNV-1a: the temporary files of two targets of one folder differ although
// their names are cut alike.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (char c : name) hash = (hash ^ uint8_t(c)) * 0x100000001b3u;
  return hash;
}

// What the names of the temporary files of a target named `name` begin
// with: the name cut to kTempNameStemLength bytes (never inside a UTF-8
// character), its hash in 16 hex digits, each followed by a dot.
std::string TempNameStart(const std::string& name) {
  size_t cut = std::min(name.size(), kTempNameStemLength);
  while (cut > 0 && cut < name.size() && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
  return name.substr(0, cut) + "." + hash + ".";
}

bool IsHexDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether `name` is the name of a temporary file whose names begin with `start`.
bool IsTempName(std::string_view name, std::string_view start) {
  const std::string_view suffix = kSaveTempSuffix;
  return name.size() == start.size() + kTempRandomDigits + suffix.size() && name.starts_with(start) &&
         name.ends_with(suffix) && IsHexDigits(name.substr(start.size(), kTempRandomDigits));
}

// kTempRandomDigits hex digits from the system's random source; false with
// errno when it gave none.
bool RandomHexDigits(std::string& digits) {
  uint8_t bytes[kTempRandomDigits / 2];
  if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return false;
  digits.clear();
  for (uint8_t b : bytes) {
    digits += "0123456789abcdef"[b >> 4];
    digits += "0123456789abcdef"[b & 15];
  }
  return true;
}

// Creates a new temporary file for `target` beside it, of mode 0600 and
// never through a link, and locks it: 0 with its path and descriptor, or
// why not.
int CreateTempFile(const std::string& target, SavedFile file, std::string& temp, int& fd) {
  if (FailsHere(SaveStep::kCreate, file)) return errno;
  const std::string start = TempNameStart(fs::path(target).filename().string());
  constexpr int kAttempts = 16;  // against names taken by chance
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string digits;
    if (!RandomHexDigits(digits)) return errno;
    const std::string path = fs::path(target).replace_filename(start + digits + kSaveTempSuffix).string();
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (LockTempFile(fd) && IsFileAt(fd, path)) {
      temp = path;
      return 0;
    }
    // A save of the same target took the new file for one left behind
    // before it was locked, and removed it.
    close(fd);
    return kAnotherSaveRunning;
  }
  return EEXIST;
}

// Looks through the folder of `target` for its temporary files other than
// `own`. True when a save holds one locked; one that no save holds was left
// by a save that died and is removed, if it is a plain file of the user's
// with no other name (anything else is no temporary file of ours).
bool AnotherSaveRuns(const std::string& target, const std::string& own) {
  const fs::path folder = FolderOf(target);
  const std::string start = TempNameStart(fs::path(target).filename().string());
  const std::string ownName = fs::path(own).filename().string();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool running = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == ownName || !IsTempName(name, start)) continue;
    const std::string path = (folder / name).string();
    struct stat st = {};
    // Checked before it is opened, as opening some files does something.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1) {
      if (!LockTempFile(fd)) {
        running = true;
      } else if (IsFileAt(fd, path)) {
        // Holding the lock, the file is still the one of that name: a save
        // that created it meanwhile finds it gone.
        unlink(path.c_str());
      }
    }
    close(fd);
  }
  closedir(dir);
  return running;
}

// Creates a temporary file beside `target` unless another save of it runs:
// 0 with its path and descriptor, or why not.
int CreateOwnTempFile(const std::string& target, SavedFile file, std::string& temp, int& fd) {
  if (const int error = CreateTempFile(target, file, temp, fd)) return error;
  if (!AnotherSaveRuns(target, temp)) return 0;
  unlink(temp.c_str());
  close(fd);
  temp.clear();
  fd = -1;
  return kAnotherSaveRunning;
}

// ---- Access ----

// 0 when the user may replace the existing file `st` describes at `path`;
// otherwise why not: EACCES for a file without any write permission, which
// holds root back too, or what the system's access check says.
int WriteRefusal(const std::string& path, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Whether a folder with the mode `folderMode` lets others put links in it
// that the naming rule refuses to follow.
bool OthersMayPlantLinks(mode_t folderMode, FileNaming naming) {
  if (naming == FileNaming::kByProgram) return (folderMode & (S_IWGRP | S_IWOTH)) != 0;
  constexpr mode_t kSticky = S_ISVTX | S_IWOTH;
  return (folderMode & kSticky) == kSticky;
}

// Whether the symbolic link `link`, which `st` describes, may be followed:
// in a folder where others may plant links (OthersMayPlantLinks) only when
// the user or the folder's owner owns it.
bool MayFollowLink(const fs::path& link, const struct stat& st, FileNaming naming) {
  if (st.st_uid == geteuid()) return true;
  struct stat folder = {};
  if (stat(FolderOf(link.string()).c_str(), &folder) != 0) return false;
  return !OthersMayPlantLinks(folder.st_mode, naming) || folder.st_uid == st.st_uid;
}

// The file `path` names once the symbolic links of its last part are
// followed (a dangling link gives the file it would name): 0, or ELOOP for
// a loop of links, EACCES for a link that MayFollowLink refuses.
int FollowSymbolicLinks(const std::string& path, FileNaming naming, std::string& file) {
  constexpr int kMaxLinks = 40;  // as many as the system follows in a path
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st = {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      file = current.string();
      return 0;
    }
    if (!MayFollowLink(current, st, naming)) return EACCES;
    std::error_code error;
    const fs::path link = fs::read_symlink(current, error);
    if (error) return error.value();
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return ELOOP;
}

uint32_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~uint32_t(mask);
}

// ---- Attributes ----

// Attributes of the security and trusted classes: only the system and root
// may set them, and the system gives a new file its own.
bool IsSystemGivenAttribute(std::string_view name) {
  return name.starts_with("security.") || name.starts_with("trusted.");
}

// Reads what `get` gives (a list of names or a value) into `out`, growing
// the buffer while it changes under the read. False with errno.
template <typename Get>
bool ReadAttributeBytes(Get&& get, std::string& out) {
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    out.resize(size_t(size));
    const ssize_t read = get(out.data(), out.size());
    if (read >= 0) {
      out.resize(size_t(read));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of a list of attribute names as the system gives it.
std::vector<std::string> AttributeNames(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// The attributes of the file `st` describes at `path` (no link): 0, or the
// errno of a read that failed. A file system without extended attributes
// gives none.
int ReadFileAttributes(const std::string& path, const struct stat& st, FileAttributes& attributes) {
  attributes.mode = st.st_mode & 07777;
  attributes.owner = st.st_uid;
  attributes.group = st.st_gid;
  attributes.extended.clear();
  const char* file = path.c_str();
  std::string list;
  if (!ReadAttributeBytes([&](char* buf, size_t n) { return llistxattr(file, buf, n); }, list))
    return errno == ENOTSUP ? 0 : errno;
  for (const std::string& name : AttributeNames(list)) {
    std::string value;
    if (ReadAttributeBytes([&](char* buf, size_t n) { return lgetxattr(file, name.c_str(), buf, n); }, value))
      attributes.extended.emplace_back(name, std::move(value));
    else if (errno != ENODATA)  // ENODATA: removed meanwhile
      return errno;
  }
  return 0;
}

// Gives the open file `fd`, created by the user, the attributes. A new file
// takes only the mode, and keeps what its folder gave it. A replacement
// takes the owner and group where the system lets the user give them (where
// it does not and the group differs, the group's permissions go, so that no
// other group gains access), then the mode, then the extended attributes,
// dropping those the file got from its folder that the attributes lack (an
// inherited access list) except the ones IsSystemGivenAttribute names. The
// extended attributes come after the mode so that an access list is set as
// it was (setting it sets the group bits of the mode to its mask). 0, or the
// errno.
int ApplyFileAttributes(int fd, const FileAttributes& attributes) {
  mode_t mode = mode_t(attributes.mode);
  if (attributes.owner < 0) return fchmod(fd, mode) == 0 ? 0 : errno;
  if (fchown(fd, uid_t(attributes.owner), gid_t(attributes.group)) != 0 &&
      fchown(fd, uid_t(-1), gid_t(attributes.group)) != 0) {
    struct stat st = {};
    if (fstat(fd, &st) != 0) return errno;
    if (int64_t(st.st_gid) != attributes.group) mode &= ~mode_t(S_IRWXG);
  }
  if (fchmod(fd, mode) != 0) return errno;
  for (const auto& [name, value] : attributes.extended) {
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    if (!(IsSystemGivenAttribute(name) && (errno == EPERM || errno == EACCES || errno == ENOTSUP))) return errno;
  }
  std::string given;
  if (!ReadAttributeBytes([&](char* buf, size_t n) { return flistxattr(fd, buf, n); }, given))
    return errno == ENOTSUP ? 0 : errno;
  for (const std::string& name : AttributeNames(given)) {
    const bool kept = std::any_of(attributes.extended.begin(), attributes.extended.end(),
                                  [&](const auto& attribute) { return attribute.first == name; });
    if (kept || IsSystemGivenAttribute(name)) continue;
    if (fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  // Where the group could not be given, a list's mask would open the file
  // to the wrong group again.
  if (mode != mode_t(attributes.mode) && fchmod(fd, mode) != 0) return errno;
  return 0;
}

// Flushes `fd` to the disk: 0, or the errno.
int SyncFile(int fd, SavedFile file) {
  if (FailsHere(SaveStep::kSync, file) || fsync(fd) != 0) return errno;
  return 0;
}

// Renames `from` over `to`: 0, or the errno.
int RenameFile(const std::string& from, const std::string& to, SavedFile file) {
  if (FailsHere(SaveStep::kRename, file) || std::rename(from.c_str(), to.c_str()) != 0) return errno;
  return 0;
}

// 0 when a backup may take the name `path`: nothing is there, or what is
// there may be replaced (kReplace) without following a link; else why not:
// a folder, a plain file without any write permission (a backup the user
// protected), an entry of another user in a sticky folder of another's that
// the system would not let the user replace; for kNewName anything at all.
int BackupNameRefusal(const std::string& path, BackupKind kind) {
  struct stat st = {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (kind == BackupKind::kNewName) return EEXIST;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  struct stat folder = {};
  if (stat(FolderOf(path).c_str(), &folder) != 0) return errno;
  const uid_t user = geteuid();
  if ((folder.st_mode & S_ISVTX) && user != 0 && st.st_uid != user && folder.st_uid != user) return EPERM;
  return 0;
}

// Whether `st` describes a file a program may append to under a name of its
// own: a plain file of the user's with no other name and some write
// permission.
bool IsOwnFileToAppend(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The existing file at `path` (no link) opened for appending when
// IsOwnFileToAppend; -1 with errno otherwise, EACCES for any other file.
// It is checked before it is opened, as opening some files does something.
int OpenOwnFileToAppend(const std::string& path) {
  struct stat named = {};
  if (lstat(path.c_str(), &named) != 0) return -1;
  if (!IsOwnFileToAppend(named)) {
    errno = EACCES;
    return -1;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat held = {};
  if (fd >= 0 && (fstat(fd, &held) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino ||
                  !IsOwnFileToAppend(held))) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// The inode of a new empty file created at `path`, reserving the name, or
// 0 with errno when anything (a file, a link, a folder) has it already.
uint64_t ReserveName(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  struct stat st = {};
  const bool made = fstat(fd, &st) == 0;
  close(fd);
  return made ? uint64_t(st.st_ino) : 0;
}

// Removes the file at `path` if it is still the one of inode `inode`.
void RemoveIfStill(const std::string& path, uint64_t inode) {
  struct stat st = {};
  if (inode != 0 && lstat(path.c_str(), &st) == 0 && uint64_t(st.st_ino) == inode) unlink(path.c_str());
}

}  // namespace

std::string WithSystemReason(std::string_view message, int error) {
  std::string text(message);
  if (error == 0 || error == kSaveDeclined) return text;
  if (error == kAnotherSaveRunning) return text.append("\nAnother save of this file is running");
  // The C locale's words: the messages are English whatever the user's
  // language, and plain ASCII in their code page.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const char* reason = cLocale ? strerror_l(error, cLocale) : nullptr;
  if (reason && *reason) text.append("\n").append(reason);
  return text;
}

FileNaming NamingOf(const std::string& chosen, const std::string& written) {
  return chosen == written ? FileNaming::kByUser : FileNaming::kByProgram;
}

SafeFileWriter::SafeFileWriter(const std::string& targetPath, FileNaming naming, BackupRule backup) {
  error_ = Open(targetPath, naming, backup);
  if (error_ != 0) Fail();
}

int SafeFileWriter::Open(const std::string& targetPath, FileNaming naming, const BackupRule& backup) {
  if (const int refusal = FollowSymbolicLinks(targetPath, naming, target_)) return refusal;
  if (fs::path(target_).filename().empty()) return EISDIR;
  struct stat st = {};
  const bool replacing = stat(target_.c_str(), &st) == 0;
  if (replacing) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (const int refusal = WriteRefusal(target_, st)) return refusal;
    if (const int error = ReadFileAttributes(target_, st, attributes_)) return error;
  } else if (errno != ENOENT) {
    return errno;
  } else {
    attributes_.mode = NewFileMode();
  }
  if (replacing && backup.path) {
    // The old file is opened now, so that a file that cannot be read stops
    // the save before anything is written rather than leaving it without
    // a backup.
    oldFile_ = open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (oldFile_ < 0) return errno;
    struct stat held = {};
    if (fstat(oldFile_, &held) != 0) return errno;
    if (held.st_dev != st.st_dev || held.st_ino != st.st_ino) return EAGAIN;  // replaced meanwhile
    backup_ = backup.path(target_);
    backupKind_ = backup.kind;
    if (const int refusal = BackupNameRefusal(backup_, backupKind_)) return refusal;
  }
  if (!ConfirmReplacing(target_)) return kSaveDeclined;
  if (!backup_.empty() && backupKind_ == BackupKind::kReplace &&
      !ConfirmReplacing(backup_, "The backup \"" + fs::path(backup_).filename().string() + "\" would replace it."))
    return kSaveDeclined;
  int fd = -1;
  std::string temp;
  if (const int error = CreateOwnTempFile(target_, SavedFile::kTarget, temp, fd)) return error;
  if (!(file_ = fdopen(fd, "wb"))) {
    const int error = errno;
    unlink(temp.c_str());
    close(fd);
    return error;
  }
  temp_ = temp;
  return 0;
}

SafeFileWriter::~SafeFileWriter() {
  // A name goes while its lock is held, so no other save can have taken it.
  if (!temp_.empty()) unlink(temp_.c_str());
  if (file_) std::fclose(file_);
  if (!backupTemp_.empty()) unlink(backupTemp_.c_str());
  if (backupFd_ >= 0) close(backupFd_);
  if (oldFile_ >= 0) close(oldFile_);
  RemoveIfStill(backup_, placeholder_);
}

bool SafeFileWriter::WriteRaw(const uint8_t* data, size_t count) {
  if (file_ && !FailsHere(SaveStep::kWrite) && std::fwrite(data, 1, count, file_) == count) return true;
  error_ = errno;
  return false;
}

int SafeFileWriter::WriteBackupFile() {
  if (backupKind_ == BackupKind::kNewName) {
    // The name is taken now and kept until the backup replaces it, so that
    // nothing else can take it meanwhile.
    placeholder_ = ReserveName(backup_);
    if (placeholder_ == 0) return errno;
  }
  if (const int error = CreateOwnTempFile(backup_, SavedFile::kBackup, backupTemp_, backupFd_)) return error;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = read(oldFile_, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const ssize_t put =
          FailsHere(SaveStep::kWrite, SavedFile::kBackup) ? -1 : write(backupFd_, buffer + at, size_t(got - at));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      at += put;
    }
  }
  if (const int error = ApplyFileAttributes(backupFd_, attributes_)) return error;
  return SyncFile(backupFd_, SavedFile::kBackup);
}

void SafeFileWriter::PutBackOldFile() {
  // The backup's file holds the old file's bytes and attributes: it takes
  // the target's name again, and is gone from where it lay.
  if (std::rename(backupTemp_.c_str(), target_.c_str()) == 0) backupTemp_.clear();
  Fail();
}

bool SafeFileWriter::Commit() {
  if (!file_ || !ok()) return false;
  const int fd = fileno(file_);
  int error = FailsHere(SaveStep::kFlush) || std::fflush(file_) != 0 ? errno : 0;
  if (error == 0) error = ApplyFileAttributes(fd, attributes_);
  if (error == 0) error = SyncFile(fd, SavedFile::kTarget);
  if (error == 0 && oldFile_ >= 0) error = WriteBackupFile();
  // The new file takes its name first, while it is still open and locked:
  // until then, the old file and its older backup stand as they were.
  if (error == 0) error = RenameFile(temp_, target_, SavedFile::kTarget);
  if (error != 0) {
    error_ = error;
    Fail();
    return false;
  }
  temp_.clear();
  std::fclose(file_);
  file_ = nullptr;
  if (!backupTemp_.empty()) {
    if (const int backupError = RenameFile(backupTemp_, backup_, SavedFile::kBackup)) {
      error_ = backupError;
      PutBackOldFile();
      return false;
    }
    backupTemp_.clear();
    placeholder_ = 0;
    NoteFileReplaced(backup_);
  }
  NoteFileReplaced(target_);
  return true;
}

std::FILE* OpenForAppend(const std::string& path, int& error) {
  std::string file;
  if ((error = FollowSymbolicLinks(path, FileNaming::kByProgram, file)) != 0) return nullptr;
  // 0666 less the umask, or what the folder's default access list gives.
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) fd = OpenOwnFileToAppend(file);
  std::FILE* opened = fd >= 0 ? fdopen(fd, "ab") : nullptr;
  if (!opened) {
    error = errno;
    if (fd >= 0) close(fd);
  }
  return opened;
}

void SimulateSaveFailure(SaveStep step, SavedFile file) { gSimulatedFailure = {step, file}; }
