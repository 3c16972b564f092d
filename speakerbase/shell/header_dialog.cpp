// Edit Speaker Header (6110): the dialog "DIALOG_5" ("Edit Speaker Data")
// over the current record's head, after the access test. Only what the user
// changed is taken back: a field left as shown keeps the record's value
// exactly (the texts show rounded values), and OK without a change leaves
// the record as it was. A band field that OK refuses is selected, and the
// dialog stays.
#include <array>

#include "framework/base/dialogs.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/framework_windows.h"
#include "framework/core/services.h"
#include "platform/dialog.h"
#include "speakerbase/record_operations.h"
#include "speakerbase/shell/record_selector.h"
#include "speakerbase/shell/speaker_commands.h"
#include "speakerbase/shell/speaker_editor.h"
#include "speakerbase/speaker_header_fields.h"

namespace {

using platform::LParam;
using platform::Window;
using platform::WParam;

// Resource name of the dialog template, passed to RunModalDialog in EditSpeakerHeader.
inline constexpr char kHeaderDialog[] = "DIALOG_5";
// Control ids. Each band row is a block of kBandCount consecutive ids starting at its row id, so
// band b of the power row is kPowerRow + b. Crossover check box i is kFirstCrossover + i.
constexpr int kBrandField = 101, kTypeField = 102, kCommentField = 901;
constexpr int kFirstCrossover = 300;
constexpr int kPowerRow = 401, kSensitivityRow = 501, kImpedanceRow = 601, kDirectivityRow = 701, kEfficiencyRow = 801;
constexpr int kCopyPower = 1001, kCopySensitivity = 1002, kCopyImpedance = 1003, kComputeEfficiency = 1004;
constexpr int kOkButton = 2001, kCancelButton = 2002;

// State of the one open dialog. It lives on EditSpeakerHeader's stack, and the procedure reaches
// it only through gOpen.
struct HeaderDialog {
  SpeakerType record;         // the working copy
  // The baseline that OK compares the typed fields against, and the "before" that
  // ApplySpeakerHeader receives so it can tell which fields the user touched.
  SpeakerHeaderFields shown;  // the texts as the dialog opened
  bool changed = false;       // OK took a change back
};
// Set only while RunModalDialog runs. A message that arrives while it is null goes straight to the
// default dialog procedure.
HeaderDialog* gOpen = nullptr;

// Ties a block of control ids to the SpeakerHeaderFields member that holds its texts, so Show,
// Read, SameFields and the refused-field lookup walk one table.
struct Row {
  int first;
  BandTexts SpeakerHeaderFields::*texts;
};
constexpr std::array<Row, 5> kRows = {{{kPowerRow, &SpeakerHeaderFields::power},
                                       {kSensitivityRow, &SpeakerHeaderFields::sensitivity},
                                       {kImpedanceRow, &SpeakerHeaderFields::impedance},
                                       {kDirectivityRow, &SpeakerHeaderFields::directivity},
                                       {kEfficiencyRow, &SpeakerHeaderFields::efficiency}}};

// Only the power and sensitivity rows get the decimal-comma fix; the impedance, directivity and
// efficiency rows do not.
bool IsNumberRow(int id) {
  return (id >= kPowerRow && id < kPowerRow + kBandCount) ||
         (id >= kSensitivityRow && id < kSensitivityRow + kBandCount);
}

void Show(Window dialog, const SpeakerHeaderFields& f) {
  SetDialogText(dialog, kBrandField, f.brand.c_str());
  SetDialogText(dialog, kTypeField, f.typeName.c_str());
  SetDialogText(dialog, kCommentField, f.comment.c_str());
  for (int i = 0; i < kCrossoverCount; ++i)
    platform::CheckDialogButton(dialog, kFirstCrossover + i, f.crossovers[size_t(i)]);
  for (const Row& row : kRows)
    for (int b = 0; b < kBandCount; ++b) SetDialogText(dialog, row.first + b, (f.*row.texts)[size_t(b)].c_str());
}

// Text fields are read up to their record sizes; band fields go through GetNumberFieldText.
SpeakerHeaderFields Read(Window dialog) {
  SpeakerHeaderFields f;
  f.brand = GetDialogText(dialog, kBrandField, kTypeBrandSize);
  f.typeName = GetDialogText(dialog, kTypeField, kTypeNameSize);
  f.comment = GetDialogText(dialog, kCommentField, kTypeCommentSize);
  for (int i = 0; i < kCrossoverCount; ++i)
    f.crossovers[size_t(i)] = platform::IsDialogButtonChecked(dialog, kFirstCrossover + i);
  for (const Row& row : kRows)
    for (int b = 0; b < kBandCount; ++b) (f.*row.texts)[size_t(b)] = GetNumberFieldText(dialog, row.first + b);
  return f;
}

bool SameFields(const SpeakerHeaderFields& a, const SpeakerHeaderFields& b) {
  if (a.brand != b.brand || a.typeName != b.typeName || a.comment != b.comment || a.crossovers != b.crossovers)
    return false;
  for (const Row& row : kRows)
    if (a.*row.texts != b.*row.texts) return false;
  return true;
}

// OK: the fields into the working copy. False while the record is no
// complete loudspeaker, or after a band field was refused and selected (the
// dialog stays open).
bool Accept(Window dialog, HeaderDialog& d, const SpeakerHeaderFields& typed) {
  // With nothing changed, ApplySpeakerHeader is not called and changed stays false. OK then closes
  // only for a complete loudspeaker, and EditSpeakerHeader stores nothing.
  if (SameFields(typed, d.shown)) return d.record.Composition() == kCompositionComplete;
  HeaderBandField refused;
  HeaderApply applied = HeaderApply::kIncomplete;
  {
    // The owner scope ends at the closing brace, before any field is selected below.
    MessageOwnerScope owner(dialog);
    applied = ApplySpeakerHeader(d.shown, typed, d.record, &refused);
  }
  if (applied == HeaderApply::kRefused) {
    // The refused field is found by comparing member pointers, then selecting band refused.band of
    // the matching row.
    for (const Row& row : kRows)
      if (row.texts == refused.row) SelectDialogField(dialog, row.first + refused.band);
  }
  // kIncomplete and kRefused both keep the dialog open with the working copy's earlier state.
  if (applied != HeaderApply::kStored) return false;
  d.changed = true;
  return true;
}

void Button(Window dialog, HeaderDialog& d, int id) {
  // The buttons act on what is typed now, not on the record. They change only the texts, and the
  // record takes them only on a later OK.
  SpeakerHeaderFields f = Read(dialog);
  switch (id) {
    case kCopyPower: CopyFirstBandToAll(f.power); break;
    case kCopySensitivity: CopyFirstBandToAll(f.sensitivity); break;
    case kCopyImpedance: CopyFirstBandToAll(f.impedance); break;
    case kComputeEfficiency: RecomputeEfficiencyTexts(f, d.record); break;
    // Any other id returns before Show, so it cannot overwrite what the user typed.
    default: return;
  }
  Show(dialog, f);
}

LParam HeaderDialogProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  if (!gOpen) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  HeaderDialog& d = *gOpen;
  if (kind == platform::msg::kInitDialog) {
    // Each limit is one less than the size that Read passes to GetDialogText.
    platform::SetEditLimit(dialog, kBrandField, int(kTypeBrandSize) - 1);
    platform::SetEditLimit(dialog, kTypeField, int(kTypeNameSize) - 1);
    platform::SetEditLimit(dialog, kCommentField, int(kTypeCommentSize) - 1);
    Show(dialog, d.shown);
    return 0;
  }
  if (kind != platform::msg::kCommand) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  const int id = int(platform::LowWord(wParam));
  // Typing in a number field has its decimal comma fixed at once.
  if (IsNumberRow(id) && platform::HighWord(wParam) == platform::kNotifyEditChange) {
    FixDecimalComma(dialog, id);
    return 0;
  }
  // Both the template's own OK button and the platform's OK id, which Enter sends, run the same
  // path.
  if (id == kOkButton || id == platform::kIdOk) {
    // Every number field is fixed again before reading, so the comparison with shown and the apply
    // see the same form.
    for (int b = 0; b < kBandCount; ++b) {
      FixDecimalComma(dialog, kPowerRow + b);
      FixDecimalComma(dialog, kSensitivityRow + b);
    }
    // The dialog ends with 1 only when Accept succeeds; otherwise it stays open.
    if (Accept(dialog, d, Read(dialog))) platform::EndDialog(dialog, 1);
  } else if (id == kCancelButton || id == platform::kIdCancel) {
    platform::EndDialog(dialog, 0);
  } else {
    Button(dialog, d, id);
  }
  return 0;
}

}  // namespace

void EditSpeakerHeader() {
  SpeakerDatabase& db = gSpeakerEditor.database;
  // Only an access result of exactly 1 opens the dialog.
  if (CheckRecordAccess(db, gSpeakerEditor.session) != 1) return;
  HeaderDialog d;
  // A copy of the record: the database record is touched only by StoreEditedHeader after OK.
  d.record = db.currentRecord;
  d.shown = FormatSpeakerHeader(d.record);
  // gOpen points into this stack frame and must be cleared as soon as the modal loop returns.
  gOpen = &d;
  const int result = RunModalDialog(kHeaderDialog, MainWindow.window, HeaderDialogProc);
  gOpen = nullptr;
  // Cancel, and OK with no change, both leave the database untouched.
  if (result != 1 || !d.changed) return;
  StoreEditedHeader(db, gSpeakerEditor.session, d.record, ServiceTickCount());
  // The record selector is told the record was renamed once the header is stored.
  SendRecordSelectorCommand(kSelectorRenamed);
}
