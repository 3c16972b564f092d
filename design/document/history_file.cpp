/*
 * Converts a HistoryRecord to and from its fixed 4096-byte image, and reads or writes that image
 * as a file. EncodeHistory and DecodeHistory both visit the four folder fields through Folders, so
 * they share one order, and every text passes through PutText or GetText. PushRecentProject edits
 * the recent list in memory only; LoadHistoryRecord and StoreHistoryRecord wrap decoding and
 * encoding around the file input and output.
 */
#include "design/document/history_file.h"

#include <algorithm>

#include "design/model/project.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"

namespace {

// The four folders in the order they are stored.
template <class Record>
auto Folders(Record& r) {
  // Holds pointers into the record, so the same list serves decoding (a non-const record) and
  // encoding (a const record).
  return std::array{&r.projectFolder, &r.speakerDatabaseFolder, &r.absorberDatabaseFolder, &r.audioFolder};
}

std::span<uint8_t> Field(std::vector<uint8_t>& bytes, size_t offset) {
  return std::span<uint8_t>(bytes).subspan(offset, kHistoryFieldSize);
}

void PutText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
  // A size below 256 leaves room for the terminating NUL; a longer text leaves the zeroed field
  // untouched, and that field reads back as empty.
  if (text.size() < kHistoryFieldSize) WriteTextField(Field(bytes, offset), text);
}

std::string GetText(std::span<const uint8_t> bytes, size_t offset) {
  const std::span<const uint8_t> field = bytes.subspan(offset, kHistoryFieldSize);
  // A field of 256 non-NUL bytes has no end inside it, so it is rejected rather than read past.
  if (std::find(field.begin(), field.end(), 0) == field.end()) return {};
  return ReadTextField(field);
}

}  // namespace

int HistoryRecord::RecentCount() const {
  return int(std::count_if(recent.begin(), recent.end(), [](const std::string& path) { return !path.empty(); }));
}

std::vector<uint8_t> EncodeHistory(const HistoryRecord& record) {
  // Starting from all zeros stores the reserved gap and any skipped field as zero bytes.
  std::vector<uint8_t> bytes(kHistoryFileSize, 0);
  StoreU32(bytes.data(), record.unitFlag);
  const auto folders = Folders(record);
  for (size_t i = 0; i < folders.size(); ++i)
    PutText(bytes, kHistoryFoldersOffset + i * kHistoryFieldSize, *folders[i]);
  for (size_t i = 0; i < record.recent.size(); ++i)
    PutText(bytes, kHistoryRecentOffset + i * kHistoryFieldSize, record.recent[i]);
  return bytes;
}

bool DecodeHistory(std::span<const uint8_t> bytes, HistoryRecord& record) {
  if (bytes.size() < kHistoryFileSize) return false;
  // Decodes into a fresh record, so every field starts from its default and `record` is replaced
  // in one move at the end.
  HistoryRecord read;
  // Any non-zero flag is normalised to 1.
  read.unitFlag = LoadU32(bytes.data()) != 0 ? 1 : 0;
  const auto folders = Folders(read);
  for (size_t i = 0; i < folders.size(); ++i)
    *folders[i] = GetText(bytes, kHistoryFoldersOffset + i * kHistoryFieldSize);
  size_t count = 0;
  for (size_t i = 0; i < read.recent.size(); ++i) {
    std::string path = GetText(bytes, kHistoryRecentOffset + i * kHistoryFieldSize);
    // Compacts the list: stored entries A, empty, B, empty come back as A, B, empty, empty.
    if (!path.empty()) read.recent[count++] = std::move(path);
  }
  record = std::move(read);
  return true;
}

bool PushRecentProject(HistoryRecord& record, const std::string& path) {
  if (path.empty() || path == kDefaultProjectPath) return false;
  auto& recent = record.recent;
  // The later of two equal entries counts; not found, the oldest falls out.
  size_t position = recent.size() - 1;
  // The search runs from the end, so it finds the later of two equal entries.
  for (size_t i = recent.size(); i-- > 0;)
    if (recent[i] == path) {
      position = i;
      break;
    }
  // A path that is already first moves nothing, and the call returns false.
  if (position == 0 && recent[0] == path) return false;
  // Shifts entries 0..position-1 down one, overwriting the slot at position. From A, B, C, D:
  // pushing C gives C, A, B, D; pushing E gives E, A, B, C, and D falls out.
  std::move_backward(recent.begin(), recent.begin() + std::ptrdiff_t(position),
                     recent.begin() + std::ptrdiff_t(position) + 1);
  recent[0] = path;
  return true;
}

int LoadHistoryRecord(const std::string& path, HistoryRecord& record) {
  std::vector<uint8_t> bytes;
  // Only the first 4096 bytes count; a file far larger is no history file.
  if (!ReadWholeFile(path, bytes, 1 << 20)) return 0;
  return DecodeHistory(bytes, record) ? 1 : 0;
}

int StoreHistoryRecord(const std::string& path, const HistoryRecord& record) {
  SafeFileWriter writer(path, FileNaming::kByProgram);
  const std::vector<uint8_t> bytes = EncodeHistory(record);
  // The && chain writes bytes only to an open writer and commits only after a full write, so any
  // failure stops before Commit.
  return writer.IsOpen() && writer.Bytes(bytes.data(), bytes.size()) && writer.Commit() ? 1 : 0;
}
