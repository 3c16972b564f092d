/*
 * Makes a folder with mkdtemp under a base picked from the environment, checks it through a
 * directory descriptor opened without following links, then creates the file relative to that
 * descriptor and wraps it in a stdio stream for ByteWriter's writes. folder_, path_ and file_ are
 * each set only once their step has succeeded, so the destructor closes, unlinks and removes
 * exactly what exists, file before folder. error_ keeps the errno of the last step that failed.
 */
#include "framework/core/temporary_file.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the private folders are made (see the header).
std::string TemporaryFolderBase() {
  struct stat st = {};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder must be absolute, a real directory (lstat does not follow a link), owned by
  // the effective user and have no group or other permission bits; TMPDIR needs only to be an
  // absolute directory, and stat follows links.
  if (runtime && runtime[0] == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & 077) == 0)
    return runtime;
  const char* temporary = std::getenv("TMPDIR");
  if (temporary && temporary[0] == '/' && stat(temporary, &st) == 0 && S_ISDIR(st.st_mode)) return temporary;
  return "/tmp";
}

}  // namespace

TemporaryFile::TemporaryFile(std::string_view name) {
  // mkdtemp rewrites the six X's in place in the string's own buffer.
  std::string folder = TemporaryFolderBase() + "/korvane-XXXXXX";
  if (!mkdtemp(folder.data())) {
    error_ = errno;
    Fail();
    return;
  }
  folder_ = folder;
  // Before anything goes in, the folder is checked to be still the one made:
  // the user's, and closed to everyone else.
  const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st = {};
  if (dir < 0 || fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    // A folder that opened but failed the owner or mode check reports EPERM, since no call set
    // errno.
    error_ = dir < 0 ? errno : EPERM;
    if (dir >= 0) close(dir);
    folder_.clear();  // not ours to remove
    Fail();
    return;
  }
  const std::string fileName(name);
  // O_CREAT with O_EXCL fails on an existing name, and resolving the name through the checked
  // descriptor keeps the file in that folder.
  const int fd = openat(dir, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(dir);
  // path_ is set as soon as the file exists, so the destructor unlinks it even when fdopen fails.
  if (fd >= 0) path_ = folder_ + "/" + fileName;
  if (fd < 0 || !(file_ = fdopen(fd, "wb"))) {
    error_ = errno;
    // Closed by hand only when fdopen failed; otherwise the stream owns the descriptor.
    if (fd >= 0) close(fd);
    Fail();
  }
}

TemporaryFile::~TemporaryFile() {
  if (file_) std::fclose(file_);
  if (!path_.empty()) unlink(path_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
}

bool TemporaryFile::WriteRaw(const uint8_t* data, size_t count) {
  // False when the stream is closed or fwrite wrote fewer than count bytes.
  if (file_ && std::fwrite(data, 1, count, file_) == count) return true;
  error_ = errno;
  return false;
}

bool TemporaryFile::Close() {
  if (!file_) return false;
  // After an earlier failure reported by ok() the buffer is not flushed and the result is false.
  const bool written = ok() && std::fflush(file_) == 0;
  if (ok() && !written) error_ = errno;
  std::fclose(file_);
  file_ = nullptr;
  return written;
}
