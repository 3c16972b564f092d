// A file read in part: what its reader could not take is said once, and the
// document read from it is never saved over that file in silence.
//
// A reader that cannot take all of a file (records past a table's capacity,
// a record that fails its check and is reset, a cut tail, a stored
// calculation it could not read, objects it had to leave out) still hands
// back the rest, and notes each loss in a ReadLosses as one line naming what
// was lost. The program shows the lines as one message when the file is
// opened, and its document remembers the file (ReportFileRead).
//
// A save of that document over such a file, by the name it was read under,
// another spelling of it or a link to it (IsSameFile), first asks the
// document's question, with Cancel the default; the save dialog does not
// propose that name. A save over the file that went ahead, or a later whole
// read of it, forgets it.
#pragma once

#include <string>
#include <vector>

// The question of the databases (absorber and speaker) before a save over a
// file they were loaded from in part.
inline constexpr char kOverwritePartlyReadDatabaseMessage[] =
    "Only part of this database was loaded. Overwrite the file ?";

struct ReadLosses {
  // One line per loss, in the order the reader met them.
  std::vector<std::string> lines;

  bool Any() const { return !lines.empty(); }
  void Note(std::string line) { lines.push_back(std::move(line)); }
};

// The losses as the text of one message, a line each.
std::string ReadLossesText(const ReadLosses& losses);
// Shows that text (no caption, OK) when there is any loss.
void ShowReadLosses(const ReadLosses& losses);

// "1 material", "70 materials".
std::string CountedNoun(unsigned long long count, const char* noun);

// The files a document was read from in part: the file it was opened from,
// and the files merged into it, while they hold more than it took.
struct PartlyReadFiles {
  std::vector<std::string> paths;
};

// After `path` was read into the document (opened or merged): shows what
// the read lost, if anything, and remembers the file when it lost something;
// a whole read forgets it.
void ReportFileRead(PartlyReadFiles& files, const std::string& path, const ReadLosses& losses);
// Whether `path` names one of the files.
bool IsPartlyReadFile(const PartlyReadFiles& files, const std::string& path);
// The name a save dialog proposes for the document of `currentFile`: none
// when that file was read in part, so that Enter does not drop what was left
// out of it.
std::string ProposedSaveName(const PartlyReadFiles& files, const std::string& currentFile);
// True when a save may write to `path`: any other file at once, one read in
// part after OK to `question` (caption "WARNING", OK and Cancel, Cancel
// first).
bool ConfirmSaveOver(const PartlyReadFiles& files, const std::string& path, const char* question);
// After a save to `path` went ahead: that file now holds the document.
void NoteFileSaved(PartlyReadFiles& files, const std::string& path);
