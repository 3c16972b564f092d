/*
 * Runs the modal "Edit Loudspeaker" and equaliser dialogs. Each public entry sets a file-level
 * pointer to its state before RunModalDialog and clears it afterwards. Each dialog procedure reads
 * its state through that pointer and hands messages to the default procedure while it is null. The
 * loudspeaker dialog shows the texts of a LoudspeakerEdit copy. Its "Speaker Type" and "EQ"
 * buttons change that copy and redisplay it, and OK applies the typed texts to the caller's
 * records. The equaliser maps scroll codes to steps on an EqualizerValues copy and, on OK, writes
 * the seven values back.
 */
#include "design/shell/property_dialogs.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "design/model/loudspeaker_edit.h"
#include "design/shell/design_shell.h"
#include "design/shell/speaker_selection_dialog.h"
#include "framework/base/dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/core/geometry.h"
#include "platform/window.h"

namespace {

using platform::LParam;
using platform::Window;
using platform::WParam;

// ---- Edit Loudspeaker ----

constexpr int kTypeNameField = 101, kGroupField = 102, kNameField = 103;
// Positions 104-106, angles 107-109, gains 114-120 and powers 134-140 are consecutive, so each is
// found as its first id plus an index or band.
constexpr int kFirstPositionField = 104, kFirstAngleField = 107, kDelayField = 111;
constexpr int kOnButton = 112, kOffButton = 113, kPlusButton = 130, kMinusButton = 131;
constexpr int kFirstGainField = 114, kFirstPowerField = 134, kPowerSumField = 141, kTotalGainField = 143;
constexpr int kPositionUnitLabel = 144;
constexpr int kOkButton = 121, kCancelButton = 122, kSpeakerTypeButton = 123, kEqButton = 124;

// Text fields are read with a buffer of this many bytes.
constexpr std::size_t kFieldBytes = 257;
// The number fields are the positions, angles, delay and the seven gains. Only these get
// decimal-comma fixing and are read whole.
constexpr int kNumberFields[] = {104, 105, 106, 107, 108, 109, 111, 114, 115, 116, 117, 118, 119, 120};

// `edit` is the copy the dialog works on. `speaker` and `typeName` refer to the caller's records,
// which are written only by an accepted OK.
struct SpeakerDialog {
  LoudspeakerEdit edit;
  Loudspeaker& speaker;
  std::string& typeName;
};
// The dialog open now; it is modal, and what it opens are other dialogs.
SpeakerDialog* gOpenSpeakerDialog = nullptr;

bool IsNumberField(int id) {
  return std::find(std::begin(kNumberFields), std::end(kNumberFields), id) != std::end(kNumberFields);
}

// Text fields are read as far as the templates let them be typed; number
// fields whole, to be taken or refused as a whole.
std::string FieldText(Window dialog, int id) { return GetDialogText(dialog, id, kFieldBytes); }

// The control of a number field of the edit.
int ControlOf(const LoudspeakerEditField& field) {
  // For example, a refused angle with index 2 selects 107 + 2 = 109. kNone falls through to the
  // type name field 101.
  switch (field.kind) {
    case LoudspeakerEditField::kPosition: return kFirstPositionField + field.index;
    case LoudspeakerEditField::kAngle: return kFirstAngleField + field.index;
    case LoudspeakerEditField::kDelay: return kDelayField;
    case LoudspeakerEditField::kGain: return kFirstGainField + field.index;
    case LoudspeakerEditField::kNone: break;
  }
  return kTypeNameField;
}

void ShowBands(Window dialog, const LoudspeakerEditTexts& t) {
  // Band b shows its gain in 114 + b and its power in 134 + b.
  for (int b = 0; b < kBandCount; ++b) {
    SetDialogText(dialog, kFirstGainField + b, t.gains[size_t(b)].c_str());
    SetDialogText(dialog, kFirstPowerField + b, t.powers[size_t(b)].c_str());
  }
  SetDialogText(dialog, kPowerSumField, t.powerSum.c_str());
  SetDialogText(dialog, kTotalGainField, t.totalGain.c_str());
}

void ShowSpeaker(Window dialog, const LoudspeakerEditTexts& t) {
  SetDialogText(dialog, kTypeNameField, t.typeName.c_str());
  SetDialogText(dialog, kGroupField, t.group.c_str());
  SetDialogText(dialog, kNameField, t.name.c_str());
  for (int i = 0; i < 3; ++i) {
    SetDialogText(dialog, kFirstPositionField + i, t.position[size_t(i)].c_str());
    SetDialogText(dialog, kFirstAngleField + i, t.angles[size_t(i)].c_str());
  }
  // The unit label follows gUnitFlag, not the edit's texts.
  SetDialogText(dialog, kPositionUnitLabel, gUnitFlag ? "ft" : "m");
  SetDialogText(dialog, kDelayField, t.delay.c_str());
  platform::CheckRadioButton(dialog, kOnButton, kOffButton, t.on ? kOnButton : kOffButton);
  platform::CheckRadioButton(dialog, kPlusButton, kMinusButton, t.positive ? kPlusButton : kMinusButton);
  ShowBands(dialog, t);
}

// What the user sees now in the fields the dialog reads back.
LoudspeakerEditTexts TypedTexts(Window dialog) {
  // All number fields are normalised before any of them is read.
  for (int id : kNumberFields) FixDecimalComma(dialog, id);
  LoudspeakerEditTexts t;
  t.typeName = FieldText(dialog, kTypeNameField);
  t.group = FieldText(dialog, kGroupField);
  t.name = FieldText(dialog, kNameField);
  for (int i = 0; i < 3; ++i) {
    t.position[size_t(i)] = GetNumberFieldText(dialog, kFirstPositionField + i);
    t.angles[size_t(i)] = GetNumberFieldText(dialog, kFirstAngleField + i);
  }
  t.delay = GetNumberFieldText(dialog, kDelayField);
  t.on = platform::IsDialogButtonChecked(dialog, kOnButton);
  t.positive = platform::IsDialogButtonChecked(dialog, kPlusButton);
  // Only the gains are read back. The powers, their sum and the total gain are display only.
  for (int b = 0; b < kBandCount; ++b) t.gains[size_t(b)] = GetNumberFieldText(dialog, kFirstGainField + b);
  return t;
}

void ChooseSpeakerType(Window dialog, LoudspeakerEdit& edit) {
  // `chosen` indexes gDesignShell.speakerDatabase.entries. When the selection is cancelled, the
  // edit is left unchanged.
  int chosen = 0;
  SpeakerType header;
  if (!SelectSpeakerType(0, chosen, header)) return;
  TakeEditSpeakerType(edit, gDesignShell.speakerDatabase.entries[size_t(chosen)].name, header);
  // Only the type name and the bands are redisplayed, so the other fields keep what the user
  // typed.
  SetDialogText(dialog, kTypeNameField, edit.shown.typeName.c_str());
  ShowBands(dialog, edit.shown);
}

void EqualiseSpeaker(Window dialog, LoudspeakerEdit& edit) {
  EqualizerBands gains{};
  LoudspeakerEditField refused;
  bool taken = false;
  {
    // The scope is held on this dialog while the edit checks the typed texts, and it ends before
    // the refused field is selected.
    MessageOwnerScope owner(dialog);
    // The gains come from what is typed now, not from edit.shown.
    taken = EditEqGains(edit, TypedTexts(dialog), gains, &refused);
  }
  if (!taken) {
    SelectDialogField(dialog, ControlOf(refused));
    return;
  }
  // The equaliser runs with zero offsets. The bands are redisplayed only when it returns 1 and the
  // edit takes its gains.
  if (ShowEqualizerDialog(gains, EqualizerMode::kEqualizer) && TakeEditEqGains(edit, gains))
    ShowBands(dialog, edit.shown);
}

// OK: the dialog ends with 1 when the edit takes the fields; otherwise it
// stays, the field it refused selected.
void AcceptSpeaker(Window dialog, SpeakerDialog& d) {
  LoudspeakerEditField refused;
  {
    MessageOwnerScope owner(dialog);
    // On success the dialog ends with 1 inside the scope and returns. Otherwise the scope closes
    // first and the refused field is selected.
    if (ApplyLoudspeakerEdit(d.edit, TypedTexts(dialog), d.speaker, d.typeName, &refused)) {
      platform::EndDialog(dialog, 1);
      return;
    }
  }
  SelectDialogField(dialog, ControlOf(refused));
}

LParam EditLoudspeakerDialogProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  // Messages that arrive while no dialog state is set get only default handling.
  if (!gOpenSpeakerDialog) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  SpeakerDialog& d = *gOpenSpeakerDialog;
  if (kind == platform::msg::kInitDialog) {
    ShowSpeaker(dialog, d.edit.shown);
    return 0;
  }
  if (kind != platform::msg::kCommand) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  const int id = int(platform::LowWord(wParam));
  // Notifications from number fields stop here. An edit change fixes the field's comma at once,
  // and any other notification is ignored.
  if (IsNumberField(id)) {
    if (platform::HighWord(wParam) == platform::kNotifyEditChange) FixDecimalComma(dialog, id);
    return 0;
  }
  switch (id) {
    case kSpeakerTypeButton: ChooseSpeakerType(dialog, d.edit); break;
    case kEqButton: EqualiseSpeaker(dialog, d.edit); break;
    case kOkButton: AcceptSpeaker(dialog, d); break;
    // Results other than 1 are turned into 0 by ShowEditLoudspeakerDialog, so Cancel and any other
    // end leave the caller's records alone.
    case kCancelButton: platform::EndDialog(dialog, 0); break;
    default: break;
  }
  return 0;
}

// ---- The equaliser ----

constexpr int kFirstValueField = 101, kWholeField = 109, kFirstBar = 201;
constexpr int kUnitLabel = 301, kWholeLabel = 302;
constexpr int kEqOkButton = 401, kEqCancelButton = 402;

// Same pattern: set by ShowEqualizerDialog for the duration of the modal run.
EqualizerValues* gOpenEqualizer = nullptr;  // the dialog open now, as above

void ShowEqualizer(Window dialog, const EqualizerValues& eq) {
  for (int c = 0; c < kEqualizerControls; ++c) {
    // Each of the kEqualizerControls bars and value fields is refreshed from the values, and bars
    // redraw at once.
    platform::SetScrollPosition(platform::GetDialogItem(dialog, kFirstBar + c), platform::ScrollBar::kControl,
                                EqualizerBarPosition(eq, c), true);
    SetDialogText(dialog, kFirstValueField + c, EqualizerFieldText(eq, c).c_str());
  }
  SetDialogText(dialog, kWholeField, EqualizerWholeText(eq).c_str());
}

// The step of a bar's scroll code; false for codes that move nothing (the
// end of a scroll).
bool StepOfScrollCode(unsigned code, EqualizerStep& step) {
  // Thumb position and thumb track both map to kThumb. The end of a scroll, and any other code,
  // moves nothing.
  switch (code) {
    case platform::kScrollLineUp: step = EqualizerStep::kLineUp; return true;
    case platform::kScrollLineDown: step = EqualizerStep::kLineDown; return true;
    case platform::kScrollPageUp: step = EqualizerStep::kPageUp; return true;
    case platform::kScrollPageDown: step = EqualizerStep::kPageDown; return true;
    case platform::kScrollThumbPosition:
    case platform::kScrollThumbTrack: step = EqualizerStep::kThumb; return true;
    case platform::kScrollTop: step = EqualizerStep::kTop; return true;
    case platform::kScrollBottom: step = EqualizerStep::kBottom; return true;
    default: return false;
  }
}

LParam EqualizerDialogProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  if (!gOpenEqualizer) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  EqualizerValues& eq = *gOpenEqualizer;
  switch (kind) {
    case platform::msg::kInitDialog: {
      const EqualizerLabels labels = EqualizerLabelsOf(eq.mode);
      platform::SetWindowText(dialog, labels.title);
      SetDialogText(dialog, kUnitLabel, labels.unit);
      SetDialogText(dialog, kWholeLabel, labels.whole);
      // Each bar's range 0..kEqualizerBarRange is set without redrawing, because ShowEqualizer
      // then sets and redraws every position.
      for (int c = 0; c < kEqualizerControls; ++c)
        platform::SetScrollRange(platform::GetDialogItem(dialog, kFirstBar + c), platform::ScrollBar::kControl, 0,
                                 kEqualizerBarRange, false);
      ShowEqualizer(dialog, eq);
      return 0;
    }
    case platform::msg::kVerticalScroll: {
      EqualizerStep step{};
      // Codes with no step are ignored and nothing is redrawn.
      if (!StepOfScrollCode(platform::LowWord(wParam), step)) return 0;
      // The control index is the bar's id minus 201. For example, bar 208 gives 7, the master.
      const int control = platform::GetWindowId(platform::ParamWindow(lParam)) - kFirstBar;
      // The signed high word, the thumb position, is passed with every step.
      StepEqualizer(eq, control, step, platform::HighSigned(wParam));
      ShowEqualizer(dialog, eq);
      return 0;
    }
    case platform::msg::kCommand: {
      const int id = int(platform::LowWord(wParam));
      if (id == kEqOkButton) platform::EndDialog(dialog, 1);
      if (id == kEqCancelButton) platform::EndDialog(dialog, 0);
      return 0;
    }
    default: return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  }
}

}  // namespace

int ShowEditLoudspeakerDialog(Loudspeaker& speaker, std::string& typeName, const SpeakerType* type) {
  // The edit copy is opened from the caller's records, and the pointer refers to this local for
  // the duration of the modal run only.
  SpeakerDialog d{OpenLoudspeakerEdit(speaker, typeName, type), speaker, typeName};
  gOpenSpeakerDialog = &d;
  const int result = RunModalDialog(kEditLoudspeakerDialog, MainWindow.window, EditLoudspeakerDialogProc);
  gOpenSpeakerDialog = nullptr;
  // Any result other than 1 counts as cancelled.
  return result == 1 ? 1 : 0;
}

int ShowEqualizerDialog(EqualizerBands& values, EqualizerMode mode, const EqualizerOffsets& offsets) {
  // The dialog works on this copy, and `values` is replaced only after OK.
  EqualizerValues eq = OpenEqualizer(values, mode, offsets);
  gOpenEqualizer = &eq;
  const int result = RunModalDialog(kEqualizerDialog, platform::GetActiveWindow(), EqualizerDialogProc);
  gOpenEqualizer = nullptr;
  if (result != 1) return 0;
  values = eq.values;
  return 1;
}
