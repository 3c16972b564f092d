// The save routine: how every file the programs write takes the place of
// what stood at its name, and the rules that keep that safe on a machine
// other users share.
//
// A save writes a new file beside its target and renames it over the target
// only when everything was written (SafeFileWriter), so a failed save never
// loses the old file. Around that one step:
// - Links. A symbolic link at a name the user typed or picked is followed,
//   except in a sticky folder that everyone may write, where only a link of
//   the user's or of the folder's owner is (the kernel's own rule for such
//   folders). At a name the program picked itself (a name it derived from
//   the user's, or its own fixed one: history files, exports, the output of
//   a process) a link in any folder that others may write, sticky or not,
//   is followed only when the user or the folder's owner made it. A refused
//   link refuses the save with EACCES.
// - Refusals. A target the user may not write is refused before anything is
//   written: an existing file the user has no write access to, one with no
//   write permission bit at all (so that write protection holds for root as
//   well), anything that is not a plain file.
// - Attributes. The attributes of the file being replaced (FileAttributes:
//   mode, owner and group, extended attributes with the access control
//   list) are read once from the real file and given to the new file and to
//   its backup. A new file gets 0666 less the umask. An attribute the system
//   will not copy fails the save, as the file would otherwise open up,
//   except those of the security and trusted classes, which the system gives
//   the new file itself.
// - Files read in part. Before anything is written, every file the save
//   would replace (the target and the backup) passes the question of the
//   document that read it in part (ConfirmReplacing,
//   framework/core/partial_read.h); a Cancel declines the save
//   (kSaveDeclined), which then says nothing more.
// - The backup, when the save keeps one, is a step of the save: a new file of
//   the user's holding the old file's bytes, with the old file's attributes.
//   It takes its name only once the new file has taken the target's, and
//   never writes through a link at its name: it replaces whatever stands
//   there (BackupKind::kReplace) or takes a name nothing has
//   (BackupKind::kNewName). A save that fails at any step leaves the target,
//   the backup and every other file as they were.
// - Temporary files. The name of a save's temporary file is the target's
//   name cut to a few bytes, a hash of the whole name and a random part: it
//   always fits the file system and no other user can foretell it. It is
//   created only as a new file of mode 0600 (never through a link) and stays
//   locked while its save runs. A save looks for the other temporary files
//   of its target: a locked one means another save of the file runs, and the
//   save is refused with kAnotherSaveRunning; an unlocked one was left by a
//   save that died and is removed, but only a plain file of the user's with
//   no other name. Nothing else is ever removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/byte_codec.h"

// What the programs tell the user when a file could not be written.
inline constexpr char kWriteFailedMessage[] = "Couldn\xB4t write data to disk !";

// The reasons a save gives beyond the system's errno values, which are all
// positive: another save of the same file runs, or the user declined to
// replace a file read in part (nothing more is to be said then).
inline constexpr int kAnotherSaveRunning = -1;
inline constexpr int kSaveDeclined = -2;

// `message` with, when the system said why a write failed (`error`, an errno
// value such as ENOSPC or EACCES), the system's English words for it as a
// second line; for kAnotherSaveRunning that line says so; `message` alone
// for 0.
std::string WithSystemReason(std::string_view message, int error);

// The end of every save's temporary file name: "hall.KPR" is written as
// "hall.KPR.<hash>.<random>.save-tmp" beside it and renamed over it.
inline constexpr char kSaveTempSuffix[] = ".save-tmp";

// Who named the file a save writes, which decides the links it follows.
enum class FileNaming {
  kByUser,     // typed or picked by the user
  kByProgram,  // derived from the user's name or fixed by the program
};
// kByUser when the program writes `written` under the name the user chose,
// kByProgram when it changed that name (an extension appended).
FileNaming NamingOf(const std::string& chosen, const std::string& written);

// How a save keeps the file it replaces.
enum class BackupKind {
  kReplace,  // the backup replaces whatever stands at its name
  kNewName,  // the backup's name must be free: nothing there is replaced
};
struct BackupRule {
  // The backup's path for the path of the file written (its links
  // followed); no backup is kept without it.
  std::function<std::string(const std::string& written)> path;
  BackupKind kind = BackupKind::kReplace;
};

// The attributes of a file that its replacement and its backup take.
struct FileAttributes {
  uint32_t mode = 0;   // the permission bits
  int64_t owner = -1;  // -1 for a new file, which takes the mode alone
  int64_t group = -1;
  // The extended attributes by name, the access control list among them.
  std::vector<std::pair<std::string, std::string>> extended;
};

// Writer that replaces a file only when everything was written: it writes
// a temporary file beside the file the target names and renames it over
// that file in Commit(), as the header's paragraph says.
class SafeFileWriter final : public ByteWriter {
 public:
  explicit SafeFileWriter(const std::string& targetPath, FileNaming naming = FileNaming::kByUser,
                          BackupRule backup = {});
  ~SafeFileWriter() override;
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False when the target was refused, the save declined or the temporary
  // file not created.
  bool IsOpen() const { return file_ != nullptr; }
  // Whether the user declined to replace a file read in part.
  bool Declined() const { return error_ == kSaveDeclined; }
  // The file written: the target with its links followed.
  const std::string& File() const { return target_; }
  // The backup the save keeps; empty when it keeps none (there was no old
  // file, or the save keeps no backup).
  const std::string& Backup() const { return backup_; }
  // Writes the backup, when one is kept, and renames the new file and the
  // backup into place; true only when the target (and the backup) now hold
  // exactly what they should.
  bool Commit();
  // The errno of the step that failed, 0 while none has (EACCES for a
  // target refused as write-protected or named by another user's link,
  // kAnotherSaveRunning, kSaveDeclined).
  int SystemError() const { return error_; }

 protected:
  bool WriteRaw(const uint8_t* data, size_t count) override;

 private:
  // Checks the target and the backup's name, asks about files read in part
  // and creates the temporary file: 0, or why not.
  int Open(const std::string& targetPath, FileNaming naming, const BackupRule& backup);
  // Writes the backup's temporary file from the old file: 0, or the errno.
  int WriteBackupFile();
  // After the backup failed to take its name behind the new file: the old
  // file takes the target's name again.
  void PutBackOldFile();

  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  FileAttributes attributes_;
  std::string backup_;
  BackupKind backupKind_ = BackupKind::kReplace;
  int oldFile_ = -1;  // the file replaced, open for its backup
  std::string backupTemp_;
  int backupFd_ = -1;
  uint64_t placeholder_ = 0;  // the inode reserving a kNewName backup's name, 0 for none
  int error_ = 0;
};

// Opens the file at `path`, a name the program picked, to append to it:
// a new file is created exclusively, as fopen creates one; an existing one
// is taken only when it is a plain file of the user's with no other name
// and some write permission, reached by no link the program's naming rule
// refuses. The file, or nullptr with the errno in `error`.
std::FILE* OpenForAppend(const std::string& path, int& error);

// The steps of a save, in order, and the two files it writes; tests make
// one step fail.
enum class SaveStep { kNone, kCreate, kWrite, kFlush, kSync, kRename };
enum class SavedFile { kTarget, kBackup };
// Until the state is reset (ResetAllState), every save fails at `step` of
// `file` as the system fails it there, with EIO. A save with a backup
// creates, writes and syncs its new file, then its backup, and renames the
// new file before the backup.
void SimulateSaveFailure(SaveStep step, SavedFile file = SavedFile::kTarget);
