/*
 * Two modal dialogs over the absorber database in gMaterials.database: a picker that returns the
 * database record chosen for a project material, and an editor that adds and changes records. Each
 * dialog's state is a local struct reached by its procedure through a global pointer (gChoice,
 * gBase) that is set only while RunModalDialog runs; with the pointer null the procedure falls
 * back to the default procedure. The editor switches between view, new and edit modes, and its
 * New/OK and Edit/Cancel buttons change meaning with the mode. A stored record sets
 * gAbsorberDatabaseEdit.modified, which Quit offers to save and SaveAbsorberDatabase clears on
 * success.
 */
#include "design/shell/material_dialogs.h"

#include <string>

#include "design/model/absorber_database.h"
#include "design/model/materials.h"
#include "design/shell/design_commands.h"
#include "design/shell/design_shell.h"
#include "framework/base/dialogs.h"
#include "framework/base/file_dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/state_reset.h"

AbsorberDatabaseEditState gAbsorberDatabaseEdit;

void ResetAbsorberDatabaseEdit() { gAbsorberDatabaseEdit = AbsorberDatabaseEditState{}; }

namespace {

using platform::LParam;
using platform::Window;
using platform::WParam;

const StateReset kReset(ResetAbsorberDatabaseEdit);

// The text each coefficient field shows when no record is shown.
constexpr char kNoCoefficient[] = "1.00";

// The notification code sits in the high word of wParam, the control id in the low word.
int Notification(WParam wParam) { return int(platform::HighWord(wParam)); }

// ---- Select Absorber Material ----

constexpr int kChoiceList = 101, kChoiceDescription = 102, kChoiceFirstCoefficient = 103;
constexpr int kChoiceOk = 110, kChoiceCancel = 111;

struct MaterialChoice {
  // An index into the project's material table, not the database.
  int initialIndex = 0;
  int current = 0;  // the database record OK chooses
};
// The choice open now; the dialog is modal and opens no second one.
MaterialChoice* gChoice = nullptr;

void ShowChoiceRecord(Window dialog, const AbsorberRecord& record) {
  SetDialogText(dialog, kChoiceDescription, record.description.c_str());
  for (int band = 0; band < kAbsorberBandCount; ++band)
    SetDialogText(dialog, kChoiceFirstCoefficient + band, FormatAbsorption(record.absorption[band]).c_str());
}

// The dialog opens on what OK takes as it stands. The record of the project
// material's name is highlighted and the material shown as the project
// holds it, since the assignment takes the project's entry of that name;
// without such a record the first record is highlighted and shown.
void InitChoice(Window dialog, MaterialChoice& choice) {
  const AbsorberDatabase& database = gMaterials.database;
  const MaterialTable& project = gMaterials.project;
  // An out-of-range index falls back to project entry 0: initialIndex 7 with 5 project materials
  // shows entry 0.
  const int shown = choice.initialIndex >= 0 && choice.initialIndex < project.count ? choice.initialIndex : 0;
  const AbsorberRecord& material = project.records[shown];
  int named = -1;
  for (int i = 0; i < database.count; ++i) {
    AddDialogListText(dialog, kChoiceList, database.records[i].name.c_str());
    // With duplicate names the first matching record is the one highlighted.
    if (named < 0 && SameMaterialName(database.records[i], material)) named = i;
  }
  choice.current = named >= 0 ? named : 0;
  platform::SetListSelection(dialog, kChoiceList, choice.current);
  // database.records[0] exists here because SelectDatabaseMaterial opens the dialog only when the
  // database has at least one record.
  ShowChoiceRecord(dialog, named >= 0 ? material : database.records[0]);
}

// The highlighted record becomes the choice and is shown.
void ShowHighlighted(Window dialog, MaterialChoice& choice) {
  const int selected = platform::GetListSelection(dialog, kChoiceList);
  // No selection (-1) or an index past the records keeps the previous choice and display.
  if (selected < 0 || selected >= gMaterials.database.count) return;
  choice.current = selected;
  ShowChoiceRecord(dialog, gMaterials.database.records[selected]);
}

LParam SelectMaterialDialogProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  if (!gChoice) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  MaterialChoice& choice = *gChoice;
  switch (kind) {
    case platform::msg::kInitDialog: InitChoice(dialog, choice); return 0;
    case platform::msg::kDestroy: platform::ResetList(dialog, kChoiceList); return 0;
    case platform::msg::kCommand: break;
    default: return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  }
  switch (int(platform::LowWord(wParam))) {
    case kChoiceList:
      if (Notification(wParam) == platform::kNotifySelectionChange) ShowHighlighted(dialog, choice);
      // A double-click first takes the clicked record as the choice, then ends as OK would.
      if (Notification(wParam) == platform::kNotifyDoubleClick) {
        ShowHighlighted(dialog, choice);
        platform::EndDialog(dialog, 1);
      }
      break;
    case kChoiceOk: platform::EndDialog(dialog, 1); break;
    case kChoiceCancel: platform::EndDialog(dialog, 0); break;
  }
  return 0;
}

// ---- Absorber Database ----

constexpr int kBaseList = 101, kBaseName = 102, kBaseDescription = 103, kBaseFirstCoefficient = 104,
              kBaseCategory = 114;
constexpr int kNewOrOk = 111, kEditOrCancel = 112, kQuitButton = 113;
constexpr size_t kNameBuffer = 22, kTextBuffer = 80;  // the record's fields with their NUL
constexpr char kNewName[] = "New";

enum class BaseMode { kView, kNew, kEdit };

struct DatabaseDialog {
  BaseMode mode = BaseMode::kView;
  int current = 0;  // the record the list chose, which Edit edits
};
DatabaseDialog* gBase = nullptr;

// Band 3, for example, is field 107.
int BaseCoefficient(int band) { return kBaseFirstCoefficient + band; }

// A null record blanks the text fields and shows "1.00" in every coefficient.
void ShowBaseRecord(Window dialog, const AbsorberRecord* record) {
  SetDialogText(dialog, kBaseName, record ? record->name.c_str() : "");
  SetDialogText(dialog, kBaseDescription, record ? record->description.c_str() : "");
  SetDialogText(dialog, kBaseCategory, record ? record->category.c_str() : "");
  for (int band = 0; band < kAbsorberBandCount; ++band)
    SetDialogText(dialog, BaseCoefficient(band),
                  record ? FormatAbsorption(record->absorption[band]).c_str() : kNoCoefficient);
}

const AbsorberRecord* CurrentRecord(const DatabaseDialog& d) {
  const AbsorberDatabase& database = gMaterials.database;
  // Null for an empty database or an index outside 0..count-1.
  return d.current >= 0 && d.current < database.count ? &database.records[d.current] : nullptr;
}

void SetBaseMode(Window dialog, DatabaseDialog& d, BaseMode mode) {
  d.mode = mode;
  const bool view = mode == BaseMode::kView;
  for (int id : {kBaseName, kBaseDescription, kBaseCategory}) platform::SetEditReadOnly(dialog, id, view);
  // Every field is read-only in view mode and editable in new or edit mode.
  for (int band = 0; band < kAbsorberBandCount; ++band) platform::SetEditReadOnly(dialog, BaseCoefficient(band), view);
  SetDialogText(dialog, kNewOrOk, view ? "New" : "OK");
  SetDialogText(dialog, kEditOrCancel, view ? "Edit" : "Cancel");
  const auto shown = [](bool show) { return show ? platform::ShowMode::kShow : platform::ShowMode::kHide; };
  // In view mode Edit is hidden when the database is empty, since there is no record to edit;
  // Cancel is always shown while editing.
  platform::ShowWindow(platform::GetDialogItem(dialog, kEditOrCancel), shown(!view || gMaterials.database.count > 0));
  platform::ShowWindow(platform::GetDialogItem(dialog, kQuitButton), shown(view));
  // The list is disabled outside view mode so the record being edited cannot change under the
  // edit.
  platform::EnableWindow(platform::GetDialogItem(dialog, kBaseList), view);
}

void FocusName(Window dialog) {
  platform::SetFocus(platform::GetDialogItem(dialog, kBaseName));
  // The whole name is selected, so typing replaces it.
  platform::SetEditSelection(dialog, kBaseName, 0, -1);
}

void InitBase(Window dialog, DatabaseDialog& d) {
  const AbsorberDatabase& database = gMaterials.database;
  for (int i = 0; i < database.count; ++i) AddDialogListText(dialog, kBaseList, database.records[i].name.c_str());
  // Set to 0 even for an empty database, where CurrentRecord then yields null and the fields go
  // blank.
  d.current = 0;
  if (database.count > 0) platform::SetListSelection(dialog, kBaseList, 0);
  ShowBaseRecord(dialog, CurrentRecord(d));
  SetBaseMode(dialog, d, BaseMode::kView);
}

void ShowBaseSelection(Window dialog, DatabaseDialog& d) {
  const int selected = platform::GetListSelection(dialog, kBaseList);
  if (selected < 0 || selected >= gMaterials.database.count) return;
  d.current = selected;
  ShowBaseRecord(dialog, CurrentRecord(d));
}

void StartNew(Window dialog, DatabaseDialog& d) {
  // The limit is checked before the mode changes, so a full database never enters new mode.
  if (gMaterials.database.count >= kMaxAbsorberRecords) {
    MessageOwnerScope owner(dialog);
    ShowMessage(kTooManyMaterialsMessage, nullptr, kMsgOk);
    return;
  }
  SetBaseMode(dialog, d, BaseMode::kNew);
  SetDialogText(dialog, kBaseName, kNewName);
  FocusName(dialog);
}

// Edit starts from what the record holds, whatever the fields showed.
void StartEdit(Window dialog, DatabaseDialog& d) {
  const AbsorberRecord* record = CurrentRecord(d);
  // Both a valid current record and a list selection are needed; otherwise Edit does nothing.
  if (!record || platform::GetListSelection(dialog, kBaseList) < 0) return;
  ShowBaseRecord(dialog, record);
  SetBaseMode(dialog, d, BaseMode::kEdit);
  FocusName(dialog);
}

// Reads the fields into `record`, a new one or a copy of the record edited,
// which keeps the values of the fields left as it showed them; false, after
// the message, when one is refused.
bool ReadBaseFields(Window dialog, AbsorberRecord& record) {
  // Coefficients are checked in band order and the first refused one stops the read before the
  // name is looked at.
  for (int band = 0; band < kAbsorberBandCount; ++band) {
    if (!ReadEditedAbsorption(GetNumberFieldText(dialog, BaseCoefficient(band)), record.absorption[band])) {
      RefuseDialogField(dialog, BaseCoefficient(band), kInvalidAbsorptionMessage);
      return false;
    }
  }
  MessageOwnerScope owner(dialog);
  record.name = GetDialogText(dialog, kBaseName, kNameBuffer);
  if (record.name.empty()) {
    // A nameless record could never become a project material.
    ShowMessage(kInvalidEntryMessage, nullptr, kMsgOk);
    return false;
  }
  record.description = GetDialogText(dialog, kBaseDescription, kTextBuffer);
  record.category = GetDialogText(dialog, kBaseCategory, kTextBuffer);
  return true;
}

void Store(Window dialog, DatabaseDialog& d) {
  const bool edit = d.mode == BaseMode::kEdit;
  const AbsorberRecord* current = CurrentRecord(d);
  // An edit whose record is no longer valid stores nothing and stays in edit mode.
  if (edit && !current) return;
  AbsorberRecord record = edit ? *current : AbsorberRecord{};
  if (!ReadBaseFields(dialog, record)) return;
  AbsorberDatabase& database = gMaterials.database;
  if (!edit) {
    // Rechecked because the count may have reached the limit since New was pressed.
    if (database.count >= kMaxAbsorberRecords) return;
    // A new record goes at the end: with 12 records it becomes index 12 and the count becomes 13.
    d.current = database.count++;
    AddDialogListText(dialog, kBaseList, record.name.c_str());
  } else {
    // An edited record's list entry is replaced at the same position, so the list order is kept.
    platform::DeleteListItem(dialog, kBaseList, d.current);
    InsertDialogListText(dialog, kBaseList, d.current, record.name.c_str());
  }
  database.records[d.current] = std::move(record);
  platform::SetListSelection(dialog, kBaseList, d.current);
  gAbsorberDatabaseEdit.modified = true;
  SetBaseMode(dialog, d, BaseMode::kView);
  // The stored record is shown from the database, as it now stands.
  ShowBaseRecord(dialog, CurrentRecord(d));
}

void CancelChange(Window dialog, DatabaseDialog& d) {
  // Cancelling a new record blanks the fields; cancelling an edit shows the record as it is
  // stored.
  ShowBaseRecord(dialog, d.mode == BaseMode::kEdit ? CurrentRecord(d) : nullptr);
  SetBaseMode(dialog, d, BaseMode::kView);
}

// Quit and the close box: the offer to save, then the end with `result`
// unless the save failed.
void Quit(Window dialog, int result) {
  if (gAbsorberDatabaseEdit.modified) {
    MessageOwnerScope owner(dialog);
    // OK saves and a failed write (negative result) keeps the dialog open; a cancelled save dialog
    // or Cancel here still ends it, and the changes are not saved.
    if (ShowMessage(kSaveModifiedDatabaseMessage, "Warning", kMsgOkCancel) == kIdOk && SaveAbsorberDatabase() < 0)
      return;
  }
  platform::EndDialog(dialog, result);
}

void BaseCommand(Window dialog, DatabaseDialog& d, int id, int notification) {
  const bool view = d.mode == BaseMode::kView;
  switch (id) {
    case kBaseList:
      // Selection changes outside view mode are ignored.
      if (notification == platform::kNotifySelectionChange && view) ShowBaseSelection(dialog, d);
      break;
    case kNewOrOk: view ? StartNew(dialog, d) : Store(dialog, d); break;
    case kEditOrCancel: view ? StartEdit(dialog, d) : CancelChange(dialog, d); break;
    case kQuitButton:
      // Quit is ignored outside view mode, where its button is hidden.
      if (view) Quit(dialog, 1);
      break;
    case platform::kIdCancel:  // Escape: the change first, then the dialog
      view ? Quit(dialog, 0) : CancelChange(dialog, d);
      break;
  }
}

LParam DatabaseDialogProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  if (!gBase) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  DatabaseDialog& d = *gBase;
  switch (kind) {
    case platform::msg::kInitDialog: InitBase(dialog, d); return 0;
    case platform::msg::kCommand:
      // Every command first normalises the decimal separator in all coefficient fields, before any
      // of them is read.
      for (int band = 0; band < kAbsorberBandCount; ++band) FixDecimalComma(dialog, BaseCoefficient(band));
      BaseCommand(dialog, d, int(platform::LowWord(wParam)), Notification(wParam));
      return 0;
    case platform::msg::kClose:
      // The close box first drops an unfinished new or edit, then offers the save as Quit does.
      if (d.mode != BaseMode::kView) CancelChange(dialog, d);
      Quit(dialog, 0);
      return 0;
    case platform::msg::kDestroy: platform::ResetList(dialog, kBaseList); return 0;
  }
  return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
}

}  // namespace

int SelectDatabaseMaterial(int initialIndex, int& dbIndex) {
  if (gMaterials.database.count < 1) {
    if (ShowMessage(kLoadAbsorberNowMessage, kMustLoadAbsorberCaption, kMsgOkCancel) == kIdOk)
      CmdLoadAbsorberDatabase();
    // Still empty after the offer (declined or the load failed) means no choice.
    if (gMaterials.database.count < 1) return 0;
  }
  MaterialChoice choice{initialIndex};
  gChoice = &choice;
  const int result = RunModalDialog(kSelectMaterialDialog, platform::GetActiveWindow(), SelectMaterialDialogProc);
  gChoice = nullptr;
  // dbIndex is written only when the dialog ended with OK.
  if (result != 1) return 0;
  dbIndex = choice.current;
  return 1;
}

void CmdEditAbsorberDatabase() {
  DatabaseDialog d;
  gBase = &d;
  RunModalDialog(kAbsorberDatabaseDialog, MainWindow.window, DatabaseDialogProc);
  gBase = nullptr;
}

int SaveAbsorberDatabase() {
  StartDialogIn(gDesignShell.history.absorberDatabaseFolder);
  // The proposal depends on whether the database was only partly read and on its current path.
  const std::string proposed = ProposedSaveName(gMaterials.partlyRead, gMaterials.databasePath);
  if (!SaveFileDialog(kAbsorberDatabaseFilter, proposed.c_str())) return 0;
  const std::string chosen = GetDialogDirectory() + GetDialogFileName();
  const std::string path = ForceExtension(chosen, kAbsorberDatabaseExtension);
  const int written = WriteAbsorberDatabaseFile(path, gMaterials.database, NamingOf(chosen, path));
  // Written 1 returns 1, written 0 returns -1, any other value returns 0, the same as a cancelled
  // save dialog; modified is cleared only on 1.
  if (written != 1) return written == 0 ? -1 : 0;
  gAbsorberDatabaseEdit.modified = false;
  return 1;
}
