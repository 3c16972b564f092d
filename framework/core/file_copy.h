// Whole copies of files, written as every save writes (SafeFileWriter): a
// copy is complete or absent, never a part, and carries the mode and the
// extended attributes of the file it copies, so that a private file keeps a
// private copy.
#pragma once

#include <string>

enum class CopyTarget {
  kReplace,  // the copy replaces what `to` holds (as a save does)
  kNewFile,  // `to` must not exist: no file there, nor a link, is ever replaced
};

// Copies the file at `from` to `to`. For kNewFile, `to` is first created
// exclusively and removed again when the copy then fails. False, with the
// system's reason in `error` where it gave one (EEXIST for a kNewFile target
// that exists), when `from` could not be read or the copy not written.
bool CopyWholeFile(const std::string& from, const std::string& to, CopyTarget target, int& error);
