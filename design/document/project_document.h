// The design program's document: the project model together with the
// calculation result it holds. A new project, an opened project and a saved
// project always carry the model and the result as one: opening commits the
// model and then reads the result block that follows it in the file, saving
// appends the held result behind the model. What an open left out (of the
// model or the stored calculation) is said once, and the project counts as
// read in part from that file (gProject.partlyRead).
#pragma once

#include <functional>
#include <string>

#include "design/model/project_file.h"

// The line of an open whose stored calculation did not read.
inline constexpr char kStoredCalculationLostMessage[] = "The stored calculation could not be read and was left out.";

// A new, empty project named "PROJECT1.KPR" (ClearProjectModel) without a
// calculation result, with the engine's tables emptied. 1. The modified mark
// is left to the caller. File/New and the start-up call it.
int NewProject();

// Reads a project file of any version (versions below 2.00 as
// ReadOldProjectFile does) and makes it the live document
// (CommitProjectDocument, with `shown`). 1 when read; 0 after "Can´t locate
// file" or "Invalid file format !" (or a memory message), with the document
// and the modified mark as they were.
int ReadProjectFile(const std::string& path, const std::function<void()>& shown = {});
// Reads a "KORVANE V1.27  " project; an unopenable file ends silently.
int ReadOldProjectFile(const std::string& path);
// Makes a parsed project (ParseProject) the live document at `path`: the
// model as CommitProjectModel leaves it, and the result stored behind it
// when its block reads whole (a damaged block leaves no result, never a
// part). Then `shown`, when given, shows the project, so that the one
// message that follows speaks of the project on the screen: what the read
// left out or reset, the stored calculation that did not read and any bytes
// behind it included. `path` is remembered as read in part when anything
// was (ReportFileRead).
void CommitProjectDocument(ProjectModel& model, const std::string& path, const std::function<void()>& shown = {});

// The save of File/Save as after its dialog (SaveProjectFile, which asks
// first over a file read in part), with the held result's block behind the
// model.
int SaveProjectAs(const std::string& path);
// What that save writes, to `writer`.
bool WriteProjectDocument(ByteWriter& writer);
