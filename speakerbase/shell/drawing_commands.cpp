// The drawing menu: the drawing files (Open, Save as, Merge Drawing), New,
// Exit, Undo and Copy, the snap and grid settings, the view, and the drawing
// editor's draw, edit and face families at ksb's id bases.
#include "design/model/project_file.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/drawing_reset.h"
#include "framework/base/file_dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/base/grid.h"
#include "framework/base/input_loop.h"
#include "framework/base/settings_prompts.h"
#include "framework/base/view_state.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/partial_read.h"
#include "framework/editor/draw_commands.h"
#include "framework/editor/edit_commands.h"
#include "framework/editor/face_commands.h"
#include "framework/editor/plot_region.h"
#include "framework/model/layers.h"
#include "framework/model/plot_header.h"
#include "framework/model/undo_ring.h"
#include "framework/program/program_windows.h"
#include "framework/view/rendering.h"
#include "framework/view/view_panel.h"
#include "framework/view/view_transform.h"
#include "platform/menu.h"
#include "speakerbase/drawing_file.h"
#include "speakerbase/shell/speaker_command_table.h"
#include "speakerbase/shell/speaker_commands.h"
#include "speakerbase/shell/speaker_editor.h"

namespace {

// Open accepts both .tcf and .ndf files, while Save and Merge Drawing offer .tcf only, matching
// the files that OpenDrawingFile and MergeDrawingFile take.
inline constexpr char kOpenDrawingFilter[] = "TCF|*.tcf|NDF|*.ndf";
inline constexpr char kDrawingFilter[] = "TCF|*.tcf|";

// The objects of `list`, taken over, to the end of the drawing.
void AppendToDrawing(OwnedObjectList& list) {
  // Release hands over ownership, so `list` is left holding nothing and cannot free these objects.
  ObjectList taken = list.Release();
  for (GraphicObject* o = taken.first; o;) {
    // The successor is read before AppendObject relinks `o` into the drawing; otherwise the loop
    // would follow the drawing's links instead of the released chain's.
    GraphicObject* next = o->next;
    o->next = o->previous = nullptr;
    AppendObject(o);
    o = next;
  }
}

// Any stored mode other than the three plane views opens the 3D view, including perspective and
// any value a damaged header holds.
void SelectViewOfMode(int16_t mode) {
  switch (mode) {
    case kViewXY: SelectViewXY(); break;
    case kViewYZ: SelectViewYZ(); break;
    case kViewXZ: SelectViewXZ(); break;
    default: SelectView3D(); break;
  }
}

// Unlike SetHiddenFaces, this neither redraws nor compares with the present value; it only resets
// the flag and the menu ticks during a load that redraws later.
void ShowWireframe() {
  gDrawing.hiddenFaces = 0;
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  CheckMenuItemOn(menu, kMenuWireframe);
  CheckMenuItemOff(menu, kMenuHiddenFaces);
}

void TakeDrawing(DrawingFileModel& model, const std::string& path) {
  // The present drawing is cleared first; everything below comes from the file. gPlotHeader keeps
  // its old texts when the file had no settings object, but drawingHasSettings is then false, so a
  // later save writes none.
  ResetSpeakerDrawing();
  gSpeakerEditor.drawingName = path;
  gLayers = model.layers;
  AppendToDrawing(model.objects);
  if (model.hasSettings) gPlotHeader = model.settings;
  gSpeakerEditor.drawingHasSettings = model.hasSettings;
  gSpeakerEditor.drawingHeader = model.header;
  gView.snapStep = model.header.snapStep;
  gDrawing.nodeSnapWidth = model.header.nodeSnapWidth;
  gDrawing.gridSize = model.header.gridSize;
  ShowWireframe();
  SelectViewOfMode(model.header.viewMode);
  // The objects show as the layers they were read with say.
  ApplyLayerVisibility();
}

void CmdOpenDrawing() {
  ConfirmDiscardProject();
  if (!gInput.cancel && OpenFileDialog(kOpenDrawingFilter, nullptr)) {
    const std::string path = GetDialogDirectory() + GetDialogFileName();
    DrawingFileModel model;
    // The layers a drawing does not store are those of a new drawing.
    ResetLayers(model.layers);
    // Layer 0 stays as ResetLayers left it and every other layer starts hidden; a drawing's 16
    // stored records then overwrite the first 16, so layers it does not store stay hidden.
    for (int layer = 1; layer < kLayerCount; ++layer) model.layers.SetVisible(uint32_t(layer), false);
    const DrawingReadResult read = OpenDrawingFile(path, model);
    // A shape file keeps the present drawing and only appends its one object, with the 3D view.
    // The undo ring is cleared in either case, because undo entries would refer to the drawing as
    // it was.
    if (read != DrawingReadResult::kNotRead) {
      ClearUndoRing();
      if (read == DrawingReadResult::kDrawing) {
        TakeDrawing(model, path);
      } else {
        AppendToDrawing(model.objects);
        SelectView3D();
      }
      SendViewPanelCommand(kPanelRefreshSwitches);
      UpdateSpeakerTitle();
      ZoomToFit();
      // For a shape file, model.losses is still default-constructed and empty.
      ReportFileRead(gSpeakerEditor.drawingPartlyRead, path, model.losses);
    }
  }
  // These two resets run whether the user cancelled, the read failed or a file was opened.
  ClearRequestFlags();
  gInput.activeCommand = 0;
}

void CmdMergeDrawing() {
  if (!OpenFileDialog(kDrawingFilter, nullptr)) return;
  const std::string path = GetDialogDirectory() + GetDialogFileName();
  ReadLosses losses;
  // Only a result of 1 redraws. A result of 0 has already shown its message, and -1 stays silent.
  // The merged objects land on the current layer.
  if (MergeDrawingFile(path, uint32_t(gDrawing.currentLayer), gObjects.model, losses) == 1) {
    LayoutAndRedraw();
    ReportFileRead(gSpeakerEditor.drawingPartlyRead, path, losses);
  }
}

void SetNodeSnap(int32_t on) {
  gView.nodeSnap = on;
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  // The off and on items act as a pair: exactly one is ticked, according to `on`.
  platform::SetMenuItemChecked(menu, kCmdNodeSnapOff, on == 0);
  platform::SetMenuItemChecked(menu, kCmdNodeSnapOn, on != 0);
  SendViewPanelCommand(kPanelRefreshSwitches);
}

void SetCoordinateSnap(int32_t on) {
  gView.coordinateSnap = on;
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  platform::SetMenuItemChecked(menu, kCmdCoordinateSnapOff, on == 0);
  platform::SetMenuItemChecked(menu, kCmdCoordinateSnapOn, on != 0);
  SendViewPanelCommand(kPanelRefreshSwitches);
}

void SetHiddenFaces(int16_t on) {
  // The early return spares a relayout and a redraw when the mode is already set.
  if (gDrawing.hiddenFaces == on) return;
  gDrawing.hiddenFaces = on;
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  platform::SetMenuItemChecked(menu, kMenuWireframe, on == 0);
  platform::SetMenuItemChecked(menu, kMenuHiddenFaces, on != 0);
  SendViewPanelCommand(kPanelRefreshSwitches);
  LayoutAndRedraw();
}

void ShowPerspective() {
  gView.mode = kViewPerspective;
  LayoutAndRedraw();
}

// A prompt's new setting shows on every object.
void Prompted(void (*prompt)()) {
  prompt();
  RedrawAllObjects();
}

}  // namespace

void CmdSaveDrawing() {
  const SpeakerDatabase& db = gSpeakerEditor.database;
  std::string defaultName;
  // The default name is the current record's type name with its trailing spaces trimmed; for
  // example, "HORN 1   " becomes "HORN 1" and is proposed as "HORN 1.TCF" in the dialog's folder.
  // drawingName takes it even if the dialog is then cancelled.
  if (!db.records.empty()) {
    defaultName = db.currentRecord.TypeName();
    while (!defaultName.empty() && defaultName.back() == ' ') defaultName.pop_back();
    gSpeakerEditor.drawingName = defaultName;
  }
  // Enter must not write over a file the drawing was read from in part.
  const PartlyReadFiles& partlyRead = gSpeakerEditor.drawingPartlyRead;
  if (ProposedSaveName(partlyRead, ForceDrawingExtension(GetDialogDirectory() + defaultName)).empty())
    defaultName.clear();
  if (SaveFileDialog(kDrawingFilter, defaultName.c_str())) {
    const std::string chosen = GetDialogDirectory() + GetDialogFileName();
    const std::string path = ForceDrawingExtension(chosen);
    // The fields of the header last read are kept. Only the view, snap, node-snap and grid
    // settings are overwritten with the editor's present state.
    ProjectHeader header = gSpeakerEditor.drawingHeader;
    header.viewMode = gView.mode;
    header.snapStep = gView.snapStep;
    header.snapOn = uint16_t(gView.coordinateSnap != 0);
    header.nodeSnapWidth = float(gDrawing.nodeSnapWidth);
    header.nodeSnapOn = uint16_t(gView.nodeSnap != 0);
    header.gridSize = gDrawing.gridSize;
    // The settings object is written only when the drawing in hand was read with one. The modified
    // mark is cleared only when the save succeeds, but the title updates either way.
    if (SaveDrawingFile(path, header, gLayers, gObjects.model,
                        gSpeakerEditor.drawingHasSettings ? &gPlotHeader : nullptr, NamingOf(chosen, path))) {
      gSpeakerEditor.drawingName = path;
      gSpeakerEditor.drawingModified = 0;
    }
  }
  UpdateSpeakerTitle();
  ClearRequestFlags();
}

void BindDrawingCommands(CommandRegistry& r) {
  r.Bind(kCmdOpenDrawing, CmdOpenDrawing);
  r.Bind(kCmdSaveDrawing, CmdSaveDrawing);
  r.Bind(kCmdNewDrawing, CmdNewDrawing);
  r.Bind(kCmdExitEditor, QuitSpeakerEditor);
  r.Bind(kCmdUndoDrawing, Undo);
  r.Bind(kCmdCopyDrawing, CopyDrawingToClipboard);
  r.Bind(kCmdNothing, EmptyCommand);
  r.Bind(kCmdCircleSegments, [] { Prompted(PromptCircleResolution); });
  r.Bind(kCmdNodeSnapWidth, [] { Prompted(PromptNodeSnapWidth); });
  r.Bind(kCmdCursorSnap, [] { Prompted(PromptCursorSnap); });
  r.Bind(kCmdGridSize, [] { Prompted(PromptGridSize); });
  r.Bind(kCmdNodeSnapOff, [] { SetNodeSnap(0); });
  r.Bind(kCmdNodeSnapOn, [] { SetNodeSnap(1); });
  r.Bind(kCmdCoordinateSnapOff, [] { SetCoordinateSnap(0); });
  r.Bind(kCmdCoordinateSnapOn, [] { SetCoordinateSnap(1); });
  r.Bind(kCmdZoomAll, [] { ZoomToFit(); });
  r.Bind(kCmdZoomWindow, ZoomWindow);
  r.Bind(kCmdWireframe, [] { SetHiddenFaces(0); });
  r.Bind(kCmdHiddenFaces, [] { SetHiddenFaces(1); });
  r.Bind(kCmdPickEyePoint, [] {
    PickEyePoint();
    ShowPerspective();
  });
  r.Bind(kCmdPerspective, ShowPerspective);
  r.Bind(kCmdGrid, [] {
    // The grid is a layer of its own: toggling its visibility and rebuilding it redraws the grid
    // in its new state.
    gLayers.SetVisible(kGridLayer, !gLayers.IsVisible(kGridLayer));
    BuildGrid();
  });
  r.Bind(kCmdMergeDrawing, CmdMergeDrawing);
  BindPlotCommand(r, kCmdPlotRegion);
  // The draw and text families bind at separate id bases, while the edit and face families share
  // kSpeakerEditBase.
  BindDrawCommands(r, kSpeakerDrawBase);
  BindDrawCommands(r, kSpeakerTextBase);
  BindEditCommands(r, kSpeakerEditBase);
  BindFaceCommands(r, kSpeakerEditBase);
}
