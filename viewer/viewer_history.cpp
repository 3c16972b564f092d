/*
 * Keeps kv's history record, which holds four recent project paths and a unit flag in a fixed-size
 * byte form stored beside the start folder. EncodeViewerHistory and DecodeViewerHistory convert
 * between the record and its bytes, and paths are held to one byte less than a field.
 * AddViewerRecentProject puts a new path at the front of the list. ReadViewerHistory loads the
 * file into gViewerHistory and gUnitFlag; WriteViewerHistory adds the current project, takes the
 * current unit and writes the whole record back.
 */
#include "viewer/viewer_history.h"

#include <algorithm>

#include "design/model/project.h"
#include "framework/base/framework_windows.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"
#include "framework/core/geometry.h"
#include "framework/core/state_reset.h"

ViewerHistoryState gViewerHistory;

void ResetViewerHistory() { gViewerHistory = ViewerHistoryState{}; }

namespace {

// Registers the reset so that gViewerHistory goes back to an empty record whenever the registered
// state resets run.
const StateReset kReset(ResetViewerHistory);

inline constexpr char kViewerHistoryName[] = "HISTORY.KDN";
// One byte of each field is kept for the NUL, so a stored path has at most the field size less one
// characters.
constexpr size_t kMaxPathLength = kViewerHistoryFieldSize - 1;

std::span<const uint8_t> Field(std::span<const uint8_t> bytes, size_t index) {
  return bytes.subspan(index * kViewerHistoryFieldSize, kViewerHistoryFieldSize);
}

}  // namespace

int ViewerHistory::RecentCount() const {
  return int(std::count_if(recent.begin(), recent.end(), [](const std::string& path) { return !path.empty(); }));
}

std::vector<uint8_t> EncodeViewerHistory(const ViewerHistory& record) {
  std::vector<uint8_t> bytes(kViewerHistorySize, 0);
  for (size_t i = 0; i < record.recent.size(); ++i)
    WriteTextField(std::span<uint8_t>(bytes).subspan(i * kViewerHistoryFieldSize, kViewerHistoryFieldSize),
                   record.recent[i]);
  WriteU32At(bytes, kViewerUnitFlagOffset, record.unitFlag);
  return bytes;
}

bool DecodeViewerHistory(std::span<const uint8_t> bytes, ViewerHistory& record) {
  // A short input leaves `record` untouched, because decoding goes into a local that is moved over
  // only at the end.
  if (bytes.size() < kViewerHistorySize) return false;
  ViewerHistory read;
  for (size_t i = 0; i < read.recent.size(); ++i)
    read.recent[i] = ReadTextField(Field(bytes, i)).substr(0, kMaxPathLength);
  uint32_t unit = 0;
  ReadU32At(bytes, kViewerUnitFlagOffset, unit);
  // Any nonzero stored flag reads as 1.
  read.unitFlag = unit != 0 ? 1 : 0;
  record = std::move(read);
  return true;
}

bool AddViewerRecentProject(ViewerHistory& record, const std::string& path) {
  // The path as its entry keeps it, so that a long one is found again.
  const std::string kept = path.substr(0, kMaxPathLength);
  // An empty path and the default project's path are never listed.
  if (kept.empty() || path == kDefaultProjectPath) return false;
  auto& recent = record.recent;
  if (std::find(recent.begin(), recent.end(), kept) != recent.end()) return false;
  // Each entry moves down one place and the last is dropped: {A, B, C, D} with E becomes {E, A, B,
  // C}.
  std::move_backward(recent.begin(), recent.end() - 1, recent.end());
  recent[0] = kept;
  return true;
}

std::string ViewerHistoryPath(const std::string& startFolder) {
  // A folder ending in '/' gives no path; otherwise the name is appended directly, so "/apps"
  // gives "/appsHISTORY.KDN".
  if (!startFolder.empty() && startFolder.back() == '/') return {};
  return startFolder + kViewerHistoryName;
}

int ReadViewerHistory() {
  const std::string path = ViewerHistoryPath(GetStartDirectory());
  std::vector<uint8_t> bytes;
  ViewerHistory record;
  // The read is capped at 1 MiB (1 << 20). On any failure it returns 0 and leaves the unit and the
  // list as they were.
  if (path.empty() || !ReadWholeFile(path, bytes, 1 << 20) || !DecodeViewerHistory(bytes, record)) return 0;
  gUnitFlag = record.unitFlag;
  gViewerHistory.record = std::move(record);
  gViewerHistory.recentChanged = true;
  return 1;
}

int WriteViewerHistory() {
  ViewerHistory& record = gViewerHistory.record;
  // The open project is listed before writing; recentChanged is set only when it was newly put at
  // the front.
  if (AddViewerRecentProject(record, gProject.path)) gViewerHistory.recentChanged = true;
  record.unitFlag = gUnitFlag;
  const std::string path = ViewerHistoryPath(GetStartDirectory());
  if (path.empty()) return 0;
  SafeFileWriter writer(path, FileNaming::kByProgram);
  const std::vector<uint8_t> bytes = EncodeViewerHistory(record);
  // Returns 1 only when the writer opened, took every byte and committed.
  return writer.IsOpen() && writer.Bytes(bytes.data(), bytes.size()) && writer.Commit() ? 1 : 0;
}
