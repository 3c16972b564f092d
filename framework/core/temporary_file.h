// Temporary files: files the programs write for their own use during one
// task and remove afterwards, such as a profile to play at once.
//
// A temporary file lies in a folder of its own that only the user may
// enter, created afresh under a name nobody can foretell (mkdtemp) inside
// the user's private runtime folder ($XDG_RUNTIME_DIR, when it is a folder
// of the user's, not a link, that nobody else may use) or else the system's
// temporary folder ($TMPDIR when it names a folder, else /tmp). The file
// itself is created there as a new file of mode 0600, never through a link.
// So no other user can read it, put anything in its place, or make the
// program write into a file of theirs or of the user's. File and folder are
// removed when the object is destroyed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "framework/core/byte_codec.h"

class TemporaryFile final : public ByteWriter {
 public:
  // Creates the file `name` (a plain file name) in a new private folder.
  explicit TemporaryFile(std::string_view name);
  ~TemporaryFile() override;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False when the folder or the file could not be created, and after Close().
  bool IsOpen() const { return file_ != nullptr; }
  // Where the file lies, for the readers of what was written.
  const std::string& Path() const { return path_; }
  // Flushes and closes the file, which stays until the object is destroyed;
  // true when everything written is in it.
  bool Close();
  // The errno of the step that failed, 0 while none has.
  int SystemError() const { return error_; }

 protected:
  bool WriteRaw(const uint8_t* data, size_t count) override;

 private:
  std::string folder_;
  std::string path_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};
