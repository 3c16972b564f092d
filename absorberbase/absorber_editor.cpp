/*
 * Runs the editor's main window: start-up, the message loop, the main window procedure and the
 * File, Edit and Sort commands. Everything works on the one global gAbsorberEditor, which the
 * record panel shares. Its panel handle decides three things: whether the splash is painted,
 * whether commands reach the panel, and whether the loop offers messages to the panel first. The
 * modified flag makes New, Open, Exit and the close box ask through ConfirmDiscardChanges, and a
 * successful New, Open or Save as clears it and retitles the window.
 */
#include "absorberbase/absorber_editor.h"

#include "absorberbase/absorber_listing.h"
#include "absorberbase/absorber_sort.h"
#include "absorberbase/material_panel.h"
#include "framework/base/bitmaps.h"
#include "framework/base/dialogs.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/file_dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/services.h"
#include "framework/core/state_reset.h"
#include "framework/core/text_encoding.h"
#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/window.h"

AbsorberEditorState gAbsorberEditor;

void ResetAbsorberEditor() { gAbsorberEditor = {}; }

namespace {
// Constructed during static initialisation, handing ResetAbsorberEditor to StateReset.
const StateReset kReset(ResetAbsorberEditor);
}  // namespace

namespace {

// The title: the program's name followed by `suffix` (code page 1252).
void SetEditorTitle(const std::string& suffix) {
  const std::string title = kAbsorberEditorTitle + suffix;
  SetMainTitle(title.c_str());
  // The framework keeps the code-page 1252 title, while a live window gets the UTF-8 conversion;
  // before the main window exists only the framework's copy is set.
  if (MainWindow.window != platform::Window::kNone) platform::SetWindowText(MainWindow.window, Cp1252ToUtf8(title));
}

// The path the last file dialog chose, with the database extension.
std::string ChosenDatabasePath() {
  // For example, directory "C:\data\" and file "wall" become "C:\data\wall.KAB".
  return ForceExtension(GetDialogDirectory() + GetDialogFileName(), kAbsorberDatabaseExtension);
}

void SortDatabase(AbsorberComparison compare) {
  SortAbsorberDatabase(gAbsorberEditor.database, compare);
  // A sort reorders the records, so an open panel is refilled through its init message: it returns
  // to view mode with the first record selected.
  if (gAbsorberEditor.panel != platform::Window::kNone) ShowMaterialDialog();
}

// A command for the panel, which ignores it unless it is open.
void SendToPanel(int command) {
  if (gAbsorberEditor.panel != platform::Window::kNone)
    platform::SendMessage(gAbsorberEditor.panel, platform::msg::kCommand, platform::CommandParam(command, 0));
}

// The main window's background, with the splash bitmap in the middle
// until the record panel shows. The window system may size the window
// after start-up, so the splash is drawn again on every paint.
void PaintMainWindow() {
  const platform::Size client = platform::GetClientSize(MainWindow.window);
  MainWindow.right = client.width;  // where the drawing layer centres
  MainWindow.bottom = client.height;
  // The previous output window is kept and restored after drawing, so painting leaves the drawing
  // layer where it was.
  WindowRecord* previous = SelectOutputWindow(&MainWindow);
  platform::FillRect(gOutput.context, {0, 0, MainWindow.right, MainWindow.bottom},
                     platform::GetStockBrush(platform::StockBrush::kLightGrey));
  // Once the panel exists, only the grey background is painted.
  if (gAbsorberEditor.panel == platform::Window::kNone) DrawResourceBitmapCentred("KABBMP290", 1);
  SelectOutputWindow(previous);
}

void RunCommand(int id) {
  switch (id) {
    case kCmdNew: NewAbsorberDatabase(); break;
    case kCmdOpen:
      // The panel is then shown or refilled with whatever database is current, even when the
      // dialog was cancelled or the file was refused.
      OpenAbsorberDatabase();
      ShowMaterialDialog();
      break;
    case kCmdSaveAs: SaveAbsorberDatabaseAs(); break;
    // The print takes the current name in code page 1252, which is empty after New.
    case kCmdPrint: PrintAbsorberDatabase(gAbsorberEditor.database, Utf8ToCp1252(gAbsorberEditor.fileName)); break;
    case kCmdExit:
      // Destroying the window leads to kDestroy below, which closes the panel and shuts the
      // framework down.
      if (ConfirmDiscardChanges()) platform::DestroyWindow(MainWindow.window);
      break;
    case kCmdAddRecord:
      // The limit is checked here to show the message; StartNew checks it again.
      if (gAbsorberEditor.database.count >= kMaxAbsorberRecords) ShowMessage(kTooManyMaterialsMessage, nullptr, kMsgOk);
      else SendToPanel(kPanelNewMode);
      break;
    case kCmdDeleteRecord: SendToPanel(kPanelDeleteMode); break;
    case kCmdEditRecord: SendToPanel(kPanelEditMode); break;
    case kCmdSortByCategories: SortDatabase(CompareByCategoryThenName); break;
    case kCmdSortByNames: SortDatabase(CompareByNameThenCategory); break;
  }
}

}  // namespace

void StartAbsorberEditor(platform::Instance instance) {
  SetMainTitle((std::string(kAbsorberEditorTitle) + kAbsorberEditorVersion).c_str());
  InitFramework(instance, "KAB", AbsorberEditorWindowProc);
  gAbsorberEditor = {};
  PaintMainWindow();
}

void DispatchAbsorberEditorMessage(const platform::Message& message) {
  const platform::Window panel = gAbsorberEditor.panel;
  // A message the panel's dialog handling consumes (Tab, Enter, Escape) is not dispatched a second
  // time.
  if (panel == platform::Window::kNone || !platform::IsDialogMessage(panel, message))
    platform::DispatchMessage(message);
}

void RunAbsorberEditorLoop() {
  platform::Message message;
  while (platform::GetMessage(message)) DispatchAbsorberEditorMessage(message);
}

platform::LParam AbsorberEditorWindowProc(platform::Window window, unsigned kind, platform::WParam wParam,
                                          platform::LParam lParam) {
  // Only the main window's messages are handled here; every other window, and every other kind,
  // goes to the default procedure.
  if (window == MainWindow.window) {
    switch (kind) {
      case platform::msg::kPaint: PaintMainWindow(); return 0;
      case platform::msg::kClose:
        if (ConfirmDiscardChanges()) platform::DestroyWindow(window);
        return 0;
      case platform::msg::kDestroy:
        DestroyMaterialDialog();
        ShutdownFramework();
        return 0;
      case platform::msg::kCommand: RunCommand(int(platform::LowWord(wParam))); return 0;
    }
  }
  return platform::DefaultWindowProc(window, kind, wParam, lParam);
}

bool ConfirmDiscardChanges() {
  // Short-circuits, so no question is asked when nothing is modified; only OK allows the discard.
  return !gAbsorberEditor.modified || ShowMessage(kDatabaseNotSavedMessage, "Warning", kMsgOkCancel) == kIdOk;
}

void NewAbsorberDatabase() {
  if (!ConfirmDiscardChanges()) return;
  gAbsorberEditor.fileName.clear();
  // Forgets the files read in part, so Save as no longer treats the new, empty database as coming
  // from one of them.
  gAbsorberEditor.partlyRead.paths.clear();
  gAbsorberEditor.database = {};
  gAbsorberEditor.modified = false;
  SetEditorTitle(kAbsorberEditorVersion);
  ShowMaterialDialog();
}

void OpenAbsorberDatabase() {
  // Nothing happens when the discard question is refused or the file dialog returns false.
  if (!ConfirmDiscardChanges() || !OpenFileDialog(kAbsorberDatabaseFilter, nullptr)) return;
  OpenAbsorberDatabaseFile(ChosenDatabasePath());
}

int OpenAbsorberDatabaseFile(const std::string& path) {
  ReadLosses losses;
  // On any result other than 1, the file name, flag and title stay as they were.
  const int result = ReadAbsorberDatabaseFile(path, gAbsorberEditor.database,
                                              {kInvalidDatabaseMessage, kValuesKeptAsStoredMessage}, losses);
  if (result == 1) {
    // The losses are handed on so partlyRead can note this path if records were left out.
    ReportFileRead(gAbsorberEditor.partlyRead, path, losses);
    SetDialogDirectory(FolderOfPath(path));  // the next file dialog starts beside it
    gAbsorberEditor.fileName = path;
    gAbsorberEditor.modified = false;
    SetEditorTitle(Utf8ToCp1252(path));
  }
  return result;
}

void SaveAbsorberDatabaseAs() {
  AbsorberEditorState& editor = gAbsorberEditor;
  const std::string proposed = ProposedSaveName(editor.partlyRead, editor.fileName);
  if (!SaveFileDialog(kAbsorberDatabaseFilter, proposed.c_str())) return;
  // The name as chosen and the path with the extension both go to NamingOf; for example "room" and
  // "room.KAB".
  const std::string chosen = GetDialogDirectory() + GetDialogFileName();
  const std::string path = ChosenDatabasePath();
  // A failed write leaves the current file, the flag and the title unchanged.
  if (WriteAbsorberDatabaseFile(path, editor.database, NamingOf(chosen, path)) != 1) return;
  editor.fileName = path;
  editor.modified = false;
  SetEditorTitle(Utf8ToCp1252(path));
}
