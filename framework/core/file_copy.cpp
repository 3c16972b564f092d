/*
 * Reads the whole source into memory and closes it before the target is touched. A kNewFile target
 * is then reserved exclusively, and SafeFileWriter writes the bytes with the source's attributes
 * and commits them.
 */
#include "framework/core/file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/core/byte_codec.h"

namespace {

// Creates `path` as a new, empty file; false with errno when anything
// (a file, a link, a folder) has that name already.
bool CreateNewFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

bool CopyWholeFile(const std::string& from, const std::string& to, CopyTarget target, int& error) {
  error = 0;
  std::vector<uint8_t> bytes;
  {
    FileReader reader(from);
    if (!reader.IsOpen()) {
      error = errno;
      return false;
    }
    // The block is sized from the file's size at opening, so a file that shrank meanwhile reads
    // short and fails with EIO.
    if (!reader.Block(size_t(reader.Size()), bytes)) {
      error = EIO;
      return false;
    }
  }
  // The empty file created here holds the name, so no link or other file can appear there before
  // the writer replaces it.
  if (target == CopyTarget::kNewFile && !CreateNewFile(to)) {
    error = errno;
    return false;
  }
  bool copied = false;
  {
    SafeFileWriter writer(to);
    writer.TakeAttributesOf(from);
    copied = writer.Bytes(bytes.data(), bytes.size()) && writer.Commit();
    error = writer.SystemError();
  }
  // Only a file this call created is removed; a kReplace target keeps what it held.
  if (!copied && target == CopyTarget::kNewFile) {
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
  }
  return copied;
}
