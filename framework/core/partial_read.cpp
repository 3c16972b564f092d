/*
 * Keeps a registry of every live PartlyReadFiles, so the save routine can guard each document's
 * partly read files. Constructors register a set and the destructor unregisters it. ReportFileRead
 * adds or forgets a file after a read. ConfirmReplacing, asked before a save writes, shows the
 * question of the first set that holds the path. NoteFileReplaced, after a save, forgets the path
 * in every set. All matching goes through IsSameFile, so another spelling of a file or a link to
 * it counts as the same file.
 */
#include "framework/core/partial_read.h"

#include <algorithm>

#include "framework/core/file_dialog_state.h"
#include "framework/core/services.h"

namespace {

// The sets of every document alive, in the order they were made.
std::vector<PartlyReadFiles*>& LiveSets() {
  // A function-local static is built on first use, so a PartlyReadFiles constructed during static
  // initialisation still finds the registry.
  static std::vector<PartlyReadFiles*> sets;
  return sets;
}

// After a save or a whole read of `path`: `files` no longer holds it.
void ForgetFile(PartlyReadFiles& files, const std::string& path) {
  // Removes every entry that IsSameFile matches, not only an exact string, so one forget clears
  // all spellings of the file.
  std::erase_if(files.paths, [&](const std::string& file) { return IsSameFile(file, path); });
}

}  // namespace

std::string ReadLossesText(const ReadLosses& losses) {
  std::string text;
  for (const std::string& line : losses.lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

void ShowReadLosses(const ReadLosses& losses) {
  if (!losses.lines.empty()) ShowMessage(ReadLossesText(losses).c_str(), nullptr, kMsgOk);
}

std::string CountedNoun(unsigned long long count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string ListOfNames(const std::vector<std::string>& names) {
  // With 12 names, the first ten are joined and ", ... (12 in all)" is appended. No names give an
  // empty string.
  constexpr size_t kListed = 10;
  std::string text;
  for (size_t i = 0; i < std::min(names.size(), kListed); ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > kListed) text += ", ... (" + std::to_string(names.size()) + " in all)";
  return text;
}

bool IsPartlyReadFile(const PartlyReadFiles& files, const std::string& path) {
  return std::any_of(files.paths.begin(), files.paths.end(),
                     [&](const std::string& file) { return IsSameFile(file, path); });
}

void ReportFileRead(PartlyReadFiles& files, const std::string& path, const ReadLosses& losses) {
  ShowReadLosses(losses);
  if (!losses.LostAny()) ForgetFile(files, path);
  else if (!IsPartlyReadFile(files, path)) files.paths.push_back(path);
}

std::string ProposedSaveName(const PartlyReadFiles& files, const std::string& currentFile) {
  return IsPartlyReadFile(files, currentFile) ? std::string() : currentFile;
}

PartlyReadFiles::PartlyReadFiles(const char* question) : question(question) { LiveSets().push_back(this); }

PartlyReadFiles::PartlyReadFiles(const PartlyReadFiles& other) : question(other.question), paths(other.paths) {
  // A copy registers itself too, so both documents' files stay guarded.
  LiveSets().push_back(this);
}

PartlyReadFiles& PartlyReadFiles::operator=(const PartlyReadFiles& other) {
  // question is const and keeps this set's own text. Registration is unchanged, because this set
  // is already live.
  paths = other.paths;
  return *this;
}

PartlyReadFiles::~PartlyReadFiles() { std::erase(LiveSets(), this); }

bool ConfirmReplacing(const std::string& path, const std::string& note) {
  for (const PartlyReadFiles* files : LiveSets()) {
    if (!IsPartlyReadFile(*files, path)) continue;
    // Returns at the first set holding the path, in construction order, so the user is asked once
    // even when several documents read the file. Any answer but OK declines.
    const std::string question = note.empty() ? files->question : files->question + ("\n" + note);
    return ShowMessage(question.c_str(), kWarningCaption, kMsgOkCancel | kMsgDefaultButton2) == kIdOk;
  }
  return true;
}

void NoteFileReplaced(const std::string& path) {
  for (PartlyReadFiles* files : LiveSets()) ForgetFile(*files, path);
}
