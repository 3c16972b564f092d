/*
 * Ties the project model and the held calculation result together for new, open and save. Each
 * call that replaces the model first clears the map result, the receiver engine and the
 * calculation face table. An open then decodes the result block stored with the model, and a save
 * writes the held result after the model through WriteResultTrailer.
 */
#include "design/document/project_document.h"

#include "design/acoustics/calc_faces.h"
#include "design/acoustics/level_map.h"
#include "design/acoustics/map_file.h"
#include "design/acoustics/receiver_engine.h"
#include "design/model/design_tables.h"
#include "design/model/project.h"
#include "design/model/project_file.h"

namespace {

void ClearCalculations() {
  ClearMapResult();
  ResetReceiverEngine();
  ResetCalcFaceTable();
}

// The held result's block behind the model, when there is one.
bool WriteResultTrailer(ByteWriter& writer) { return gLevelMap.resultPresent != 1 || WriteMapFileBlock(writer); }

}  // namespace

void CommitProjectDocument(ProjectModel& model, const std::string& path, const std::function<void()>& shown) {
  // Cleared before the commit, so no result of the previous project survives, even when the stored
  // block then fails to read.
  ClearCalculations();
  CommitProjectModel(model, path);
  if (!model.resultBlock.empty()) {
    MemoryReader block(model.resultBlock);
    // The block is decoded against the tables of the project just committed. A failed read adds
    // one note; a good read that leaves bytes over adds a note that counts them.
    if (!ReadMapFileBlock(block, ProjectTables())) model.losses.Note(kStoredCalculationLostMessage);
    else if (block.Remaining() > 0)
      model.losses.Note(CountedNoun(block.Remaining(), "byte") +
                        " after the stored calculation could not be read and were left out.");
  }
  // Shown before the report, so the message concerns the project on the screen.
  if (shown) shown();
  ReportFileRead(gProject.partlyRead, path, model.losses);
}

int NewProject() {
  ClearProjectModel();
  ClearCalculations();
  return 1;
}

int ReadProjectFile(const std::string& path, const std::function<void()>& shown) {
  ProjectModel model;
  if (!ParseProjectFile(path, model)) return 0;
  CommitProjectDocument(model, path, shown);
  return 1;
}

int ReadOldProjectFile(const std::string& path) {
  ProjectModel model;
  if (!ParseOldProjectFile(path, model)) return 0;
  CommitProjectDocument(model, path);
  return 1;
}

// The && stops before the trailer when the model write fails; with no result held, the trailer
// adds nothing and succeeds.
bool WriteProjectDocument(ByteWriter& writer) { return WriteProjectFile(writer) && WriteResultTrailer(writer); }

int SaveProjectAs(const std::string& path) { return SaveProjectFile(path, WriteResultTrailer); }
