/*
 * Builds each shared dialog as a Form of callbacks that FormProc serves. RunForm hands the form's
 * address to the modal dialog as its start parameter, and FormProc registers it under the dialog's
 * handle at init. Later messages are routed to that form: edit changes in number fields, OK to
 * accept, Cancel to end with 0, other controls to command. The number fields' texts are recorded
 * right after init, so accept can tell an untouched field from a retyped one. The layer choice and
 * the plot parameters live in file-level globals, so they carry from one call to the next.
 */
#include "framework/base/framework_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/base/dialogs.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/framework_windows.h"
#include "framework/base/printing.h"
#include "framework/base/view_state.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_encoding.h"
#include "framework/core/text_format.h"
#include "framework/core/text_lines.h"
#include "framework/model/layers.h"
#include "framework/model/plot_header.h"

namespace {

using platform::LParam;
using platform::Window;
using platform::WParam;

// Twelve layers give name fields 104-115 and radio buttons 117-128.
constexpr int kLayerChoices = 12;
constexpr int kFirstLayerField = 104, kFirstLayerRadio = 117;
constexpr int kMeasureButton = 107, kZoomAllButton = 109, kHeaderButton = 130;
// An accept handler returns this to keep the dialog open, since FormProc ends the dialog only on
// any other result.
constexpr int kStayOpen = -1;

// Changes only when OK finds a radio button checked, so Cancel or an unchecked dialog keeps the
// previous choice.
int gLayerChoice = 0;  // the layer chooser's last choice

// The plot parameters, remembered while the program runs.
struct PlotParameters {
  // Start at 1 mm on paper for 1 m of model, in measure mode.
  int metres = 1, millimetres = 1;
  int button = kMeasureButton;  // measure 107, zoom window 108, zoom all 109
};
PlotParameters gPlotParameters;

// What every dialog here shares: number fields whose typed ',' becomes '.',
// an OK button whose handler gives the result (or keeps the dialog open),
// a Cancel button (or the close box) ending with 0, and other buttons.
// The number fields' texts as init showed them are kept, so that a field
// left as shown can keep the value it showed rounded.
struct Form {
  int ok = 0, cancel = platform::kIdCancel;
  std::vector<int> numberFields;
  std::function<void(Window)> init;
  std::function<int(Window)> accept;
  std::function<void(Window, int)> command;
  std::map<int, std::string> shown;

  // A field with no recorded text (not a number field) always counts as changed; otherwise any
  // difference in text, even "1.0" against "1.00", counts.
  bool Changed(Window dialog, int id) const {
    const auto field = shown.find(id);
    return field == shown.end() || platform::GetDialogItemText(dialog, id) != field->second;
  }
};
// Keyed by dialog handle, so a dialog opened from a form's command (Header... from the plot
// parameters) finds its own form.
std::map<Window, Form*> gOpenForms;  // by dialog; a form's dialog may open another

LParam FormProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  if (kind == platform::msg::kInitDialog) {
    // The start parameter carries the Form address that RunForm passed in.
    Form* form = reinterpret_cast<Form*>(lParam);
    gOpenForms[dialog] = form;
    if (form->init) form->init(dialog);
    // Recorded after init, so it holds exactly the text init put into each field.
    for (int field : form->numberFields) form->shown[field] = platform::GetDialogItemText(dialog, field);
    return 0;
  }
  const auto open = gOpenForms.find(dialog);
  // Messages before init or from an unregistered dialog go to the default handling.
  if (open == gOpenForms.end()) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  Form& form = *open->second;
  // The entry is dropped on destroy; the destroy message itself still reaches the default handling
  // below.
  if (kind == platform::msg::kDestroy) gOpenForms.erase(open);
  if (kind != platform::msg::kCommand) return platform::DefaultDialogProc(dialog, kind, wParam, lParam);
  // The low word is the control id and the high word the notification code.
  const int id = int(platform::LowWord(wParam));
  const bool number = std::find(form.numberFields.begin(), form.numberFields.end(), id) != form.numberFields.end();
  if (number && platform::HighWord(wParam) == platform::kNotifyEditChange) {
    FixDecimalComma(dialog, id);
  } else if (id == form.ok) {
    // Every number field is normalised before accept reads any of them.
    for (int field : form.numberFields) FixDecimalComma(dialog, field);
    // A form with no accept handler ends with 1.
    const int result = form.accept ? form.accept(dialog) : 1;
    if (result != kStayOpen) platform::EndDialog(dialog, result);
  } else if (id == form.cancel) {
    platform::EndDialog(dialog, 0);
  } else if (form.command) {
    form.command(dialog, id);
  }
  return 0;
}

// Runs the dialog `name` as `form`; 1 when it ended with 1, else 0.
int RunForm(const char* name, Window owner, Form& form) {
  // Any result but 1, including a failure from RunModalDialog, comes back as 0.
  return RunModalDialog(name, owner, FormProc, reinterpret_cast<LParam>(&form)) == 1 ? 1 : 0;
}

void SetCaption(Window dialog, const char* title) { platform::SetWindowText(dialog, Cp1252ToUtf8(title ? title : "")); }

void SetNumber(Window dialog, int id, const char* format, double value) {
  SetDialogText(dialog, id, FormatText(format, value).c_str());
}

// The number typed into field `id`, read whole and kept as a 32-bit float
// as the point and text dialogs store it; false after "Invalid entry !",
// the field selected, when it holds none.
bool TakeFloatField(Window dialog, int id, double& value) {
  double read = 0;
  if (!ReadNumberField(dialog, id, read)) {
    RefuseDialogField(dialog, id, kInvalidEntryMessage);
    return false;
  }
  // Narrowing through float stores what the callers keep, e.g. 0.1 becomes 0.100000001490116.
  value = float(read);
  return true;
}

// The same for a field that shows a value: a field that still holds the
// text the form showed keeps `value` as it is, so that the value keeps what
// rounding hid.
bool TakeChangedFloatField(const Form& form, Window dialog, int id, double& value) {
  // An untouched field returns true without reading, leaving `value` exactly as the caller set it.
  return !form.Changed(dialog, id) || TakeFloatField(dialog, id, value);
}

// A measure field: a whole number above 0, or 0.
int MeasureOf(Window dialog, int id) {
  int value = 0;
  // Unreadable text, 0 and negatives all give 0, e.g. "-3" gives 0 and "5" gives 5.
  return ReadTypedInteger(GetNumberFieldText(dialog, id), value) && value > 0 ? value : 0;
}

}  // namespace

int InputLine(const char* title, std::string& buffer, std::size_t maxLength, int fixComma) {
  Form form;
  form.ok = 102;
  form.cancel = 103;
  // Only in number mode is field 105 tracked and its commas fixed.
  if (fixComma) form.numberFields = {105};
  form.init = [&](Window dialog) {
    SetCaption(dialog, title);
    SetDialogText(dialog, 105, buffer.c_str());
  };
  form.accept = [&](Window dialog) {
    // The number path returns the whole field text.
    buffer = fixComma ? GetNumberFieldText(dialog, 105) : GetDialogText(dialog, 105, maxLength);
    return 1;
  };
  return RunForm("DIALOG_3", MainWindow.window, form);
}

int PointAbsoluteDialog(double& x, double& y, double& z, const char* title, const RefusedPointField& refused) {
  double* values[3] = {&x, &y, &z};
  Form form;
  form.ok = 102;
  form.cancel = 103;
  form.numberFields = {104, 105, 106};
  form.init = [&](Window dialog) {
    SetCaption(dialog, title);
    // Feet show two decimals and metres three.
    for (int i = 0; i < 3; ++i) SetNumber(dialog, 104 + i, gUnitFlag ? "%0.2f" : "%0.3f", LengthInUserUnit(*values[i]));
  };
  form.accept = [&](Window dialog) {
    // Starting from the current values lets unchanged fields pass through unrounded.
    double typed[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      double value = 0;
      if (!form.Changed(dialog, 104 + i)) continue;
      if (!TakeFloatField(dialog, 104 + i, value)) return kStayOpen;
      typed[i] = LengthFromUserUnit(value);
    }
    if (const int field = refused ? refused(typed[0], typed[1], typed[2]) : -1; field >= 0) {
      RefuseDialogField(dialog, 104 + field, kInvalidEntryMessage);
      return kStayOpen;
    }
    // The outputs are written only after every check passes, so a refused entry leaves the
    // caller's values untouched.
    x = typed[0], y = typed[1], z = typed[2];
    return 1;
  };
  return RunForm("DIALOG_1", MainWindow.window, form);
}

int PointPolarDialog(double& distance, double& angle, const PolarPointCheck& takes) {
  Form form;
  form.ok = 103;
  form.cancel = 104;
  form.numberFields = {101, 102};
  // The fields start at "0" whatever the outputs hold.
  form.init = [](Window dialog) {
    SetDialogText(dialog, 101, "0");
    SetDialogText(dialog, 102, "0");
  };
  form.accept = [&](Window dialog) {
    double typedDistance = 0, typedAngle = 0;
    if (!TakeFloatField(dialog, 101, typedDistance) || !TakeFloatField(dialog, 102, typedAngle)) return kStayOpen;
    // E.g. a typed -5 gives a distance of 5 in user units before conversion to metres, and 270
    // degrees wraps to -90 and becomes -π/2.
    typedDistance = LengthFromUserUnit(std::fabs(typedDistance));
    typedAngle = WrappedDegrees(typedAngle) * kPi / 180;
    if (takes && !takes(typedDistance, typedAngle)) {
      RefuseDialogField(dialog, 101, kInvalidEntryMessage);
      return kStayOpen;
    }
    distance = typedDistance;
    angle = typedAngle;
    return 1;
  };
  // Owned by the active window rather than the main one.
  return RunForm("DIALOG_2", ActiveOrMainWindow(), form);
}

int TextDialog(float& size, float& angle, std::string& text, std::size_t maxLength) {
  Form form;
  form.ok = 102;
  form.cancel = 103;
  form.numberFields = {104, 105};
  form.init = [&](Window dialog) {
    SetNumber(dialog, 104, "%3.2f", LengthInUserUnit(size));
    SetNumber(dialog, 105, "%3.2f", angle);
    SetDialogText(dialog, 106, text.c_str());
  };
  form.accept = [&](Window dialog) {
    // Both start as shown, so untouched fields keep these values.
    double typedSize = LengthInUserUnit(size), typedAngle = angle;
    if (!TakeChangedFloatField(form, dialog, 104, typedSize) || !TakeChangedFloatField(form, dialog, 105, typedAngle))
      return kStayOpen;
    // The size goes back through the unit conversion only when retyped, so an untouched float size
    // does not drift.
    if (form.Changed(dialog, 104)) size = float(LengthFromUserUnit(typedSize));
    angle = float(typedAngle);
    text = GetDialogText(dialog, 106, maxLength);
    // An empty text ends the dialog with 0, yet size and angle have already been written.
    return text.empty() ? 0 : 1;
  };
  return RunForm("DIALOG_6", MainWindow.window, form);
}

int ChooseLayer(int& layer) {
  const int lastRadio = kFirstLayerRadio + kLayerChoices - 1;
  Form form;
  form.ok = 102;
  form.cancel = 103;
  form.init = [&](Window dialog) {
    for (int i = 0; i < kLayerChoices; ++i)
      SetDialogText(dialog, kFirstLayerField + i, gLayers.records[size_t(i)].name.c_str());
    // A current layer outside 0-11 leaves every radio button unchecked.
    if (gDrawing.currentLayer >= 0 && gDrawing.currentLayer < kLayerChoices)
      platform::CheckRadioButton(dialog, kFirstLayerRadio, lastRadio, kFirstLayerRadio + gDrawing.currentLayer);
  };
  form.command = [&](Window dialog, int id) {
    // Checking by hand keeps exactly one button of the group checked.
    if (id >= kFirstLayerRadio && id <= lastRadio) platform::CheckRadioButton(dialog, kFirstLayerRadio, lastRadio, id);
  };
  form.accept = [&](Window dialog) {
    const int checked = platform::GetCheckedRadioButton(dialog, kFirstLayerRadio, lastRadio);
    if (checked) gLayerChoice = checked - kFirstLayerRadio;
    return 1;
  };
  const int result = RunForm("DIALOG_5", MainWindow.window, form);
  // Written on Cancel too, then holding the earlier choice.
  layer = gLayerChoice;
  return result;
}

int PlotHeaderDialog(platform::Window owner) {
  Form form;
  // Cancel keeps the default id, which the close box sends.
  form.ok = 140;
  form.init = [](Window dialog) {
    for (int row = 0; row < kPlotHeaderRows; ++row) {
      SetDialogText(dialog, 101 + row, gPlotHeader.Label(row).c_str());
      SetDialogText(dialog, 110 + row, gPlotHeader.Text(row).c_str());
    }
    for (int i = 0; i < kPlotHeaderFreeTexts; ++i) SetDialogText(dialog, 120 + i, gPlotHeader.FreeText(i).c_str());
  };
  form.accept = [](Window dialog) {
    for (int row = 0; row < kPlotHeaderRows; ++row) {
      gPlotHeader.SetLabel(row, GetDialogText(dialog, 101 + row, kPlotHeaderLabelSize));
      gPlotHeader.SetText(row, GetDialogText(dialog, 110 + row, kPlotHeaderTextSize));
    }
    for (int i = 0; i < kPlotHeaderFreeTexts; ++i)
      gPlotHeader.SetFreeText(i, GetDialogText(dialog, 120 + i, kPlotHeaderTextSize));
    return 1;
  };
  return RunForm("PLOT_HEADER", owner, form);
}

int PlotParametersDialog(int& metres, int& millimetres, int& mode) {
  // Landscape is preset when the printer's horizontal resolution exceeds its vertical one.
  SetPrintLandscape(gPrintSettings.horizontalResolution > gPrintSettings.verticalResolution ? 1 : 0);
  // Cancelling the print setup returns 0 before the parameters dialog shows.
  if (!PrintSetupDialog()) return 0;
  Form form;
  form.ok = 110;
  form.cancel = 111;
  form.init = [](Window dialog) {
    platform::SetDialogItemInt(dialog, 102, gPrintSettings.horizontalSize);
    platform::SetDialogItemInt(dialog, 103, gPrintSettings.verticalSize);
    platform::SetDialogItemInt(dialog, 105, gPlotParameters.metres);
    platform::SetDialogItemInt(dialog, 106, gPlotParameters.millimetres);
    platform::CheckRadioButton(dialog, kMeasureButton, kZoomAllButton, gPlotParameters.button);
  };
  form.command = [](Window dialog, int id) {
    if (id >= kMeasureButton && id <= kZoomAllButton) {
      platform::CheckRadioButton(dialog, kMeasureButton, kZoomAllButton, id);
      // The mode is stored at once, so it is remembered even when the dialog is cancelled.
      gPlotParameters.button = id;
    }
    // Opens as a child of this dialog; its result is ignored.
    if (id == kHeaderButton) PlotHeaderDialog(dialog);
  };
  form.accept = [](Window dialog) {
    // The zoom modes accept without reading or storing the measure fields.
    if (gPlotParameters.button != kMeasureButton) return 1;
    const int typedMetres = MeasureOf(dialog, 105), typedMillimetres = MeasureOf(dialog, 106);
    if (!typedMetres || !typedMillimetres) {
      // When the millimetres are valid the metres field (105) must be the bad one; otherwise field
      // 106 is selected, even when both are bad.
      RefuseDialogField(dialog, typedMillimetres ? 105 : 106, kInvalidMeasureMessage);
      return kStayOpen;
    }
    gPlotParameters.metres = typedMetres;
    gPlotParameters.millimetres = typedMillimetres;
    return 1;
  };
  if (!RunForm("DIALOG_7", MainWindow.window, form)) return 0;
  metres = gPlotParameters.metres;
  millimetres = gPlotParameters.millimetres;
  // Buttons 107, 108 and 109 give modes 0, 1 and 2, matching PlotMode.
  mode = gPlotParameters.button - kMeasureButton;
  return 1;
}
