/*
 * Keeps the last dialog's folder and file name in one global, which ResetFileDialogState empties.
 * Around them it derives paths: the folder part of a path, a case-insensitive lookup of an
 * existing file or folder, and whether two paths name one file. It also forces an extension onto a
 * saved path and splits '|'-separated filter strings into description and pattern pairs.
 */
#include "framework/core/file_dialog_state.h"

#include <filesystem>
#include <system_error>

#include "framework/core/state_reset.h"
#include "framework/core/text_encoding.h"

FileDialogState gFileDialog;

void ResetFileDialogState() { gFileDialog = FileDialogState{}; }

namespace {
const StateReset kReset(ResetFileDialogState);
}  // namespace
std::string GetDialogDirectory() { return gFileDialog.directory; }
void SetDialogDirectory(const std::string& directory) { gFileDialog.directory = directory; }
std::string GetDialogFileName() { return gFileDialog.fileName; }
void SetDialogFileName(const std::string& fileName) { gFileDialog.fileName = fileName; }

std::string FolderOfPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  // For "a/b/c.kpr" the last slash is at 3 and the result is "a/b/"; for "c.kpr" it is empty.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

namespace {

namespace fs = std::filesystem;

enum class EntryKind { kFile, kFolder };

bool IsEntryOfKind(const fs::path& path, EntryKind kind, std::error_code& error) {
  return kind == EntryKind::kFile ? fs::is_regular_file(path, error) : fs::is_directory(path, error);
}

// The entry of `path`'s folder whose name equals `path`'s name without regard
// to case (the exact name first) and that is of `kind`; empty when none is.
std::string FindEntryIgnoringCase(std::string_view path, EntryKind kind) {
  std::error_code error;
  // The exact path is tried first, so a match by case counts only when the exact path is not of
  // the kind asked for.
  if (IsEntryOfKind(fs::path(path), kind, error)) return std::string(path);
  const std::string folder = FolderOfPath(path);
  // An empty folder means the current directory is searched and the name found is returned bare.
  const std::string_view name = path.substr(folder.size());
  // Stepped with an error code: a folder that vanishes midway ends the search.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string entryName = it->path().filename().string();
    // The first matching entry in directory order wins, so of two names differing only in case,
    // which one is returned depends on that order.
    if (EqualIgnoringCase(entryName, name) && IsEntryOfKind(it->path(), kind, error)) return folder + entryName;
  }
  return {};
}

}  // namespace

std::string FindFileIgnoringCase(std::string_view path) { return FindEntryIgnoringCase(path, EntryKind::kFile); }

std::string FindFolderIgnoringCase(std::string_view path) {
  const std::string found = FindEntryIgnoringCase(path, EntryKind::kFolder);
  // The '/' is added only to a folder that was found, so an empty result still means none.
  return found.empty() ? found : found + "/";
}

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  // equivalent reports an error when either path does not exist; the lexical comparison then
  // decides, so "./x/../a.kpr" and "a.kpr" match.
  if (fs::equivalent(a, b, error)) return true;
  const fs::path absoluteA = fs::absolute(a, error).lexically_normal();
  const fs::path absoluteB = fs::absolute(b, error).lexically_normal();
  return !error && absoluteA == absoluteB;
}

std::string ForceExtension(const std::string& path, std::string_view extension) {
  // "save.kpr" with ".KPR" ends in it ignoring case and is kept; "save" becomes "save.KPR".
  const bool ends = path.size() >= extension.size() &&
                    EqualIgnoringCase(std::string_view(path).substr(path.size() - extension.size()), extension);
  return ends ? path : path + std::string(extension);
}

std::vector<FilterPair> SplitFilter(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // A trailing '|' adds no empty last part, since the loop stops once start reaches the end;
  // "A||B" keeps an empty middle part.
  while (start < filter.size()) {
    std::size_t end = filter.find('|', start);
    if (end == std::string_view::npos) end = filter.size();
    parts.emplace_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<FilterPair> pairs;
  // Parts pair up two by two; an odd last part, a description without patterns, is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // The dialog puts the patterns behind the description itself.
    std::string description = parts[i].starts_with("*.") ? parts[i].substr(2) : parts[i];
    pairs.push_back({std::move(description), parts[i + 1]});
  }
  return pairs;
}
