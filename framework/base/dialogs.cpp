/*
 * Wraps the platform's dialog calls for the program. Both openings go through the framework's
 * instance, with an empty template name for a null one, and a failed opening shows the one error
 * box. Texts pass between the program's code page 1252 and the platform's UTF-8 in both
 * directions. Number fields are read whole and have their decimal commas repaired. A refusal shows
 * its message owned by the dialog, then selects the field again.
 */
#include "framework/base/dialogs.h"

#include "framework/base/framework_windows.h"
#include "framework/core/services.h"
#include "framework/core/text_encoding.h"
#include "framework/core/text_lines.h"

void ShowDialogError() { ShowMessage("Unable to display dialog", "System Error", kMsgIconStop | kMsgSystemModal); }

// Only -1 is taken as failure; any other result, 0 included, passes through as the value the
// procedure ended with.
int RunModalDialog(const char* name, platform::Window owner, platform::WindowProc proc, platform::LParam param) {
  int result = platform::DialogBox(gFramework.instance, name ? name : "", owner, proc, param);
  if (result == -1) ShowDialogError();
  return result;
}

platform::Window OpenModelessDialog(const char* name, platform::Window owner, platform::WindowProc proc,
                                    platform::LParam param) {
  platform::Window dialog = platform::CreateDialog(gFramework.instance, name ? name : "", owner, proc, param);
  if (dialog == platform::Window::kNone) ShowDialogError();
  return dialog;
}

void SetDialogText(platform::Window dialog, int id, const char* text) {
  platform::SetDialogItemText(dialog, id, Cp1252ToUtf8(text ? text : ""));
}

// The whole text is converted first and then cut to maxCount - 1 bytes, for example "123456" with
// maxCount 5 gives "1234". A maxCount of 0 returns empty before maxCount - 1 is formed, since that
// would wrap around in the unsigned size.
std::string GetDialogText(platform::Window dialog, int id, std::size_t maxCount) {
  std::string text = Utf8ToCp1252(platform::GetDialogItemText(dialog, id));
  if (maxCount == 0) return {};
  if (text.size() > maxCount - 1) text.resize(maxCount - 1);
  return text;
}

std::string GetNumberFieldText(platform::Window dialog, int id) {
  return Utf8ToCp1252(platform::GetDialogItemText(dialog, id));
}

bool ReadNumberField(platform::Window dialog, int id, double& value) {
  return ReadTypedNumber(GetNumberFieldText(dialog, id), value);
}

// The braces end the owner scope before the field takes the focus back.
void RefuseDialogField(platform::Window dialog, int id, const char* message) {
  {
    MessageOwnerScope owner(dialog);
    ShowMessage(message, nullptr, kMsgOk);
  }
  SelectDialogField(dialog, id);
}

void SelectDialogField(platform::Window dialog, int id) {
  platform::SetFocus(platform::GetDialogItem(dialog, id));
  platform::SetEditSelection(dialog, id, 0, -1);
}

int AddDialogListText(platform::Window dialog, int id, const char* text) {
  return platform::AddListItem(dialog, id, Cp1252ToUtf8(text ? text : ""));
}

int InsertDialogListText(platform::Window dialog, int id, int index, const char* text) {
  return platform::InsertListItem(dialog, id, index, Cp1252ToUtf8(text ? text : ""));
}

std::string GetDialogListText(platform::Window dialog, int id, int index) {
  return Utf8ToCp1252(platform::GetListItemText(dialog, id, index));
}

// Fields the user has not touched are skipped. Clearing the flag afterwards makes later calls pass
// over the field until the user changes it again, and the selection -1, -1 leaves the caret after
// the last character.
void FixDecimalComma(platform::Window dialog, int id) {
  if (!platform::IsEditModified(dialog, id)) return;
  std::string text = GetNumberFieldText(dialog, id);
  if (!FixDecimalCommaText(text)) return;
  SetDialogText(dialog, id, text.c_str());
  platform::SetEditModified(dialog, id, false);
  platform::SetEditSelection(dialog, id, -1, -1);
}
