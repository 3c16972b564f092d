/*
 * Runs the modeless record panel. It fills the list from gAbsorberEditor.database, shows the
 * selected record, and switches among view, edit, new and delete modes; OK stores or deletes, and
 * Cancel returns to the stored record. The main window reaches the panel through mode commands
 * sent with SendMessage, and through ShowMaterialDialog, whose init message makes Fill rebuild
 * everything. SetMode changes the shared mode together with the controls and main menus.
 * currentIndex must name a list position for storing and deleting to act. Destroying the panel
 * clears the shared handle and resets the mode.
 */
#include "absorberbase/material_panel.h"

#include "absorberbase/absorber_editor.h"
#include "framework/base/dialogs.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/framework_windows.h"
#include "framework/core/services.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace {

using platform::Window;

constexpr char kPanelTemplate[] = "MATERIAL_BASE_DLG";
// A name holds 21 characters and the other texts 79, each plus the NUL.
constexpr size_t kNameBuffer = 22, kTextBuffer = 80;  // what the record's fields hold, with their NUL
constexpr int kMainMenuPopups = 3;                    // File, Edit, Sort Database
constexpr char kEmptyCoefficient[] = "1.00";

// Band 0 (125 Hz) is control 105 and band 6 (8 kHz) is control 111.
int CoefficientField(int band) { return kPanelFirstCoefficient + band; }

void SetFieldsReadOnly(Window panel, bool readOnly) {
  // The loop relies on the ids being consecutive: 102 through 111 covers the name, category,
  // description and seven coefficients, with 112 as the bound.
  for (int id = kPanelName; id < CoefficientField(kAbsorberBandCount); ++id)
    platform::SetEditReadOnly(panel, id, readOnly);
}

void EnableMainMenus(bool enabled) {
  platform::Menu menu = platform::GetWindowMenu(MainWindow.window);
  for (int position = 0; position < kMainMenuPopups; ++position) platform::EnableMenuBarItem(menu, position, enabled);
  platform::RedrawMenuBar(MainWindow.window);
}

// What label 114 says in each mode.
constexpr const char* kModeLabels[] = {"", "Edit record", "New record", "Delete record"};

// The control that has the keys in each mode: the list to choose from, the
// name to type, and in delete mode, whose fields take no typing, OK. So
// Enter presses OK and Escape Cancel in every mode, and the focus never
// stays on the list a mode disables.
constexpr int kModeFocus[] = {kPanelList, kPanelName, kPanelName, kPanelOk};

// Switches the panel to `mode`: its label, buttons, list, fields, focus and
// the main menus.
void SetMode(Window panel, PanelMode mode) {
  const bool view = mode == PanelMode::kView;
  gAbsorberEditor.mode = mode;
  // Both tables are indexed by the enum's value, so their order must follow PanelMode's 0..3.
  SetDialogText(panel, kPanelModeLabel, kModeLabels[int(mode)]);
  const platform::ShowMode buttons = view ? platform::ShowMode::kHide : platform::ShowMode::kShow;
  platform::ShowWindow(platform::GetDialogItem(panel, kPanelOk), buttons);
  platform::ShowWindow(platform::GetDialogItem(panel, kPanelCancel), buttons);
  // Disabling the list keeps the selection, and so currentIndex, fixed while a record is edited or
  // deleted.
  platform::EnableWindow(platform::GetDialogItem(panel, kPanelList), view);
  // In delete mode the fields only show the record that will go.
  SetFieldsReadOnly(panel, mode == PanelMode::kView || mode == PanelMode::kDelete);
  platform::SetFocus(platform::GetDialogItem(panel, kModeFocus[int(mode)]));
  EnableMainMenus(view);
}

void ShowRecord(Window panel, const AbsorberRecord* record) {
  // Without a record the texts are emptied and each coefficient shows "1.00".
  SetDialogText(panel, kPanelName, record ? record->name.c_str() : "");
  SetDialogText(panel, kPanelCategory, record ? record->category.c_str() : "");
  SetDialogText(panel, kPanelDescription, record ? record->description.c_str() : "");
  for (int band = 0; band < kAbsorberBandCount; ++band)
    SetDialogText(panel, CoefficientField(band),
                  record ? FormatAbsorption(record->absorption[band]).c_str() : kEmptyCoefficient);
}

// The list's selection becomes the current record and is shown; with
// nothing selected the fields are emptied.
void ShowSelection(Window panel) {
  const int selected = platform::GetListSelection(panel, kPanelList);
  // A selection of -1, or one past the records, empties the fields and leaves currentIndex as it
  // was.
  if (selected >= 0 && selected < gAbsorberEditor.database.count) {
    gAbsorberEditor.currentIndex = selected;
    ShowRecord(panel, &gAbsorberEditor.database.records[selected]);
  } else {
    ShowRecord(panel, nullptr);
  }
}

bool HasSelection(Window panel) { return platform::GetListSelection(panel, kPanelList) >= 0; }

void Fill(Window panel) {
  // A refill always ends any edit in progress.
  SetMode(panel, PanelMode::kView);
  platform::ResetList(panel, kPanelList);
  const AbsorberDatabase& database = gAbsorberEditor.database;
  for (int i = 0; i < database.count; ++i) AddDialogListText(panel, kPanelList, database.records[i].name.c_str());
  // With an empty database nothing is selected, so ShowSelection empties the fields.
  if (database.count > 0) platform::SetListSelection(panel, kPanelList, 0);
  gAbsorberEditor.currentIndex = 0;
  ShowSelection(panel);
}

void StartEdit(Window panel) {
  if (!HasSelection(panel)) return;
  SetMode(panel, PanelMode::kEdit);
}

void StartNew(Window panel) {
  if (gAbsorberEditor.database.count >= kMaxAbsorberRecords) return;
  SetMode(panel, PanelMode::kNew);
  SetDialogText(panel, kPanelName, "NEW");
  // Start 0 and end -1 select the whole text, so typing replaces "NEW".
  platform::SetEditSelection(panel, kPanelName, 0, -1);
}

void StartDelete(Window panel) {
  if (!HasSelection(panel)) return;
  SetMode(panel, PanelMode::kDelete);
}

void DeleteCurrent(Window panel) {
  AbsorberDatabase& database = gAbsorberEditor.database;
  int& index = gAbsorberEditor.currentIndex;
  if (index < 0 || index >= database.count) return;
  // With count 5 and index 1, records 2..4 move to 1..3, slot 4 is cleared and count becomes 4.
  for (int i = index; i + 1 < database.count; ++i) database.records[i] = std::move(database.records[i + 1]);
  database.records[--database.count] = {};
  platform::DeleteListItem(panel, kPanelList, index);
  // Deleting the last of 5 (index 4) moves the index to 3; with nothing left it becomes 0 and the
  // list selection is cleared with -1.
  if (index >= database.count) index = database.count > 0 ? database.count - 1 : 0;
  platform::SetListSelection(panel, kPanelList, database.count > 0 ? index : -1);
  gAbsorberEditor.modified = true;
}

// Stores the fields into the current record (edit) or a new one behind
// the last (new); false, after the message, when a coefficient is refused.
// An edited record keeps the values of the fields left as it showed them.
bool StoreFields(Window panel) {
  AbsorberDatabase& database = gAbsorberEditor.database;
  int& index = gAbsorberEditor.currentIndex;
  const bool edit = gAbsorberEditor.mode == PanelMode::kEdit;
  // An edit without a valid current record changes nothing, but still reports success.
  if (edit && (index < 0 || index >= database.count)) return true;
  // Edits start from a copy of the stored record, so unchanged fields keep their stored values.
  // The coefficients are read first, so a refusal leaves both the database and the list untouched.
  AbsorberRecord record = edit ? database.records[index] : AbsorberRecord{};
  for (int band = 0; band < kAbsorberBandCount; ++band) {
    if (!ReadEditedAbsorption(GetNumberFieldText(panel, CoefficientField(band)), record.absorption[band])) {
      RefuseDialogField(panel, CoefficientField(band), kInvalidCoefficientMessage);
      return false;
    }
  }
  record.name = GetDialogText(panel, kPanelName, kNameBuffer);
  record.description = GetDialogText(panel, kPanelDescription, kTextBuffer);
  record.category = GetDialogText(panel, kPanelCategory, kTextBuffer);
  if (!edit) {
    // A full database takes no new record, yet OK still returns to view mode.
    if (database.count >= kMaxAbsorberRecords) return true;
    index = database.count++;
    AddDialogListText(panel, kPanelList, record.name.c_str());
  } else {
    // The list item is replaced so it shows the edited name at the same position.
    platform::DeleteListItem(panel, kPanelList, index);
    InsertDialogListText(panel, kPanelList, index, record.name.c_str());
  }
  database.records[index] = std::move(record);
  // Selecting the stored record lets PressOk's ShowSelection show it as the database now holds it.
  platform::SetListSelection(panel, kPanelList, index);
  gAbsorberEditor.modified = true;
  return true;
}

void PressOk(Window panel) {
  switch (gAbsorberEditor.mode) {
    case PanelMode::kView: return;
    case PanelMode::kDelete: DeleteCurrent(panel); break;
    case PanelMode::kEdit:
    case PanelMode::kNew:
      // A refused coefficient keeps the mode, so the user can correct the field.
      if (!StoreFields(panel)) return;
      break;
  }
  SetMode(panel, PanelMode::kView);
  // Whatever the fields still show is replaced by the stored record.
  ShowSelection(panel);
}

void PressCancel(Window panel) {
  SetMode(panel, PanelMode::kView);
  ShowSelection(panel);
}

}  // namespace

int ShowMaterialDialog() {
  if (gAbsorberEditor.panel != platform::Window::kNone) {
    // An open panel is refilled through Fill, not created again.
    platform::SendMessage(gAbsorberEditor.panel, platform::msg::kInitDialog);
    return 1;
  }
  gAbsorberEditor.panel = OpenModelessDialog(kPanelTemplate, MainWindow.window, MaterialDialogProc);
  if (gAbsorberEditor.panel == platform::Window::kNone) return 0;
  // Repainting drops the splash, which PaintMainWindow draws only while there is no panel.
  platform::InvalidateWindow(MainWindow.window);  // the splash gives way to the panel
  return 1;
}

void DestroyMaterialDialog() {
  if (gAbsorberEditor.panel != platform::Window::kNone) platform::DestroyWindow(gAbsorberEditor.panel);
}

platform::LParam MaterialDialogProc(Window panel, unsigned kind, platform::WParam wParam, platform::LParam lParam) {
  switch (kind) {
    case platform::msg::kInitDialog: Fill(panel); return 0;
    case platform::msg::kCommand:
      // This runs before the command is handled, so StoreFields reads the coefficient fields as
      // FixDecimalComma has left them.
      for (int band = 0; band < kAbsorberBandCount; ++band) FixDecimalComma(panel, CoefficientField(band));
      switch (int(platform::LowWord(wParam))) {
        case kPanelList:
          // Only selection changes refresh the record; other list notifications are ignored.
          if (platform::HighWord(wParam) == platform::kNotifySelectionChange) ShowSelection(panel);
          break;
        case kPanelViewMode: SetMode(panel, PanelMode::kView); break;
        case kPanelEditMode: StartEdit(panel); break;
        case kPanelNewMode: StartNew(panel); break;
        case kPanelDeleteMode: StartDelete(panel); break;
        case kPanelOk: PressOk(panel); break;
        case kPanelCancel: PressCancel(panel); break;
      }
      return 0;
    case platform::msg::kClose: platform::DestroyWindow(panel); return 0;
    case platform::msg::kDestroy:
      platform::ResetList(panel, kPanelList);
      // Clearing the handle lets ShowMaterialDialog open a new panel and stops the loop offering
      // messages to this one.
      gAbsorberEditor.panel = platform::Window::kNone;
      gAbsorberEditor.mode = PanelMode::kView;
      return 0;
  }
  return platform::DefaultDialogProc(panel, kind, wParam, lParam);
}
