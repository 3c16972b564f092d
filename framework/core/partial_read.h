// A file read in part: what its reader could not take is said once, and the
// document read from it is never saved over that file in silence.
//
// A reader that cannot take all of a file (records past a table's capacity,
// a record that fails its check and is reset, a cut tail, a stored
// calculation it could not read, objects it had to leave out) still hands
// back the rest, and notes each loss in a ReadLosses as one line naming what
// was lost. The program shows the lines as one message when the file is
// opened, and its document remembers the file (ReportFileRead). Values the
// document keeps as stored though the program cannot show them (NoteKept)
// are said in the same message but lose nothing.
//
// Every save, by the name the file was read under, another spelling of it
// or a link to it (IsSameFile), and every backup a save would put at its
// name, first asks the document's question, with Cancel the default: the
// save routine asks it of every file it replaces (ConfirmReplacing), for
// every document alive. The save
// dialog does not propose that name. A save over the file that went ahead,
// or a later whole read of it, forgets it.
#pragma once

#include <string>
#include <vector>

// The question of the databases (absorber and speaker) before a save over a
// file they were loaded from in part.
inline constexpr char kOverwritePartlyReadDatabaseMessage[] =
    "Only part of this database was loaded. Overwrite the file ?";

struct ReadLosses {
  // One line per loss, in the order the reader met them, and the lines on
  // what the program keeps but cannot show.
  std::vector<std::string> lines;
  bool lost = false;  // some line says that something was left out or reset

  bool LostAny() const { return lost; }
  void Note(std::string line) {
    lines.push_back(std::move(line));
    lost = true;
  }
  // A line on values the document holds as the file stores them but the
  // program cannot show or edit as they are: nothing is lost, and a save
  // writes them back unchanged, so the file does not count as read in part.
  void NoteKept(std::string line) { lines.push_back(std::move(line)); }
  // The lines of `other` behind these.
  void Append(const ReadLosses& other) {
    lines.insert(lines.end(), other.lines.begin(), other.lines.end());
    lost = lost || other.lost;
  }
};

// The lines as the text of one message, a line each.
std::string ReadLossesText(const ReadLosses& losses);
// Shows that text (no caption, OK) when there is any line.
void ShowReadLosses(const ReadLosses& losses);

// "1 material", "70 materials".
std::string CountedNoun(unsigned long long count, const char* noun);
// What a message names: the first ten, comma-separated, then
// ", ... (N in all)" when there are more.
std::string ListOfNames(const std::vector<std::string>& names);

// The files a document was read from in part: the file it was opened from,
// and the files merged into it, while they hold more than it took, with the
// question a save over one of them asks. Every live set is known to the
// save routine's guard (ConfirmReplacing), so a document's files are
// guarded wherever it lives; assigning a set takes the other's files and
// keeps the question of its own document.
class PartlyReadFiles {
 public:
  explicit PartlyReadFiles(const char* question);
  PartlyReadFiles(const PartlyReadFiles& other);
  PartlyReadFiles& operator=(const PartlyReadFiles& other);
  ~PartlyReadFiles();

  const char* const question;
  std::vector<std::string> paths;
};

// After `path` was read into the document (opened or merged): shows the
// read's lines, if any, and remembers the file when it lost something; a
// whole read forgets it.
void ReportFileRead(PartlyReadFiles& files, const std::string& path, const ReadLosses& losses);
// Whether `path` names one of the files.
bool IsPartlyReadFile(const PartlyReadFiles& files, const std::string& path);
// The name a save dialog proposes for the document of `currentFile`: none
// when that file was read in part, so that Enter does not drop what was left
// out of it.
std::string ProposedSaveName(const PartlyReadFiles& files, const std::string& currentFile);

// True when a save may replace the file at `path`: at once unless a live
// document read it in part, else after OK to that document's question
// (caption "WARNING", OK and Cancel, Cancel first), with `note` as its
// second line when given. The save routine asks it for every file it
// replaces.
bool ConfirmReplacing(const std::string& path, const std::string& note = {});
// After a save replaced the file at `path`: no document holds it as read in
// part any more.
void NoteFileReplaced(const std::string& path);
