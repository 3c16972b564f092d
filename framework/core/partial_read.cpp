#include "framework/core/partial_read.h"

#include <algorithm>

#include "framework/core/file_dialog_state.h"
#include "framework/core/services.h"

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
  if (!losses.LostAny()) NoteFileSaved(files, path);
  else if (!IsPartlyReadFile(files, path)) files.paths.push_back(path);
}

std::string ProposedSaveName(const PartlyReadFiles& files, const std::string& currentFile) {
  return IsPartlyReadFile(files, currentFile) ? std::string() : currentFile;
}

bool ConfirmSaveOver(const PartlyReadFiles& files, const std::string& path, const char* question) {
  return !IsPartlyReadFile(files, path) ||
         ShowMessage(question, kWarningCaption, kMsgOkCancel | kMsgDefaultButton2) == kIdOk;
}

void NoteFileSaved(PartlyReadFiles& files, const std::string& path) {
  std::erase_if(files.paths, [&](const std::string& file) { return IsSameFile(file, path); });
}
