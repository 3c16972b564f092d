// Dialogs from templates: the modal loop and its results, the controls and
// their notifications, the dialog keys, modeless dialogs in a program's own
// loop, and the templates themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/test_seams.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/gui_fixture.h"

using namespace platform;

namespace {

// What TEST_DLG edits, and the log of what its procedure heard.
struct Edited {
  // These defaults are what init shows, and they stay in the record when the dialog ends without
  // OK, which is why the tests expect value "0.5" after any result of 0.
  std::string name = "LS001";
  std::string value = "0.5";
  bool shading = true;
  // phase and unit hold the id of the checked radio button of their group (104 to 106, 112 to
  // 113), not an index, while row and combo hold the selections of lists 107 and 108, counted from
  // 0.
  int phase = 105;
  int unit = 113;
  int row = 1;
  int combo = 0;
  // Entries are decimal strings so the tests can count them by text; pressing button 110, for
  // instance, adds "110:0".
  std::vector<std::string> heard;  // "id:notification" of every command
};

// The record lives in a static between messages and is bound from the init message's parameter, so
// each DialogBox call rebinds it to the Edited it was given, and later commands write into that
// one.
LParam TestProc(Window dialog, unsigned kind, WParam wParam, LParam lParam) {
  static Edited* record = nullptr;
  switch (kind) {
    case msg::kInitDialog:
      record = reinterpret_cast<Edited*>(lParam);
      SetDialogItemText(dialog, 101, record->name);
      SetDialogItemText(dialog, 102, record->value);
      CheckDialogButton(dialog, 103, record->shading);
      CheckRadioButton(dialog, 104, 106, record->phase);
      CheckRadioButton(dialog, 112, 113, record->unit);
      // The rows carry tab-separated columns, laid out at the list's tab stops from the template;
      // row 1 is then selected from the record.
      for (const char* row : {"001\t12.5\tConcrete", "002\t8.0\tCarpet", "003\t3.2\tGlass"})
        AddListItem(dialog, 107, row);
      SetListSelection(dialog, 107, record->row);
      for (const char* band : {"125 Hz", "250 Hz", "500 Hz"}) AddListItem(dialog, 108, band);
      SetListSelection(dialog, 108, record->combo);
      return 0;
    case msg::kCommand: {
      // The low word of wParam is the control id and the high word its notification code, and
      // lParam carries the control's window, which the next check ties to the id.
      int id = int(LowWord(wParam));
      unsigned code = HighWord(wParam);
      record->heard.push_back(std::to_string(id) + ":" + std::to_string(code));
      EXPECT_EQ(ParamWindow(lParam), GetDialogItem(dialog, id)) << id;
      // Text set by the program leaves the edit unmodified, as the control test checks after
      // SetDialogItemInt, so the rewrite below does not pass this test again; typing "2,5" ends as
      // "2.5".
      if (id == 102 && code == kNotifyEditChange && IsEditModified(dialog, 102)) {
        // The decimal comma becomes a point while the user types.
        std::string text = GetDialogItemText(dialog, 102);
        std::replace(text.begin(), text.end(), ',', '.');
        SetDialogItemText(dialog, 102, text);
        SetEditSelection(dialog, 102, -1, -1);
      }
      // A double-click on list 107 copies the selected row's text into control 109.
      if (id == 107 && code == kNotifyDoubleClick)
        SetDialogItemText(dialog, 109, GetListItemText(dialog, 107, GetListSelection(dialog, 107)));
      // Button 110 reads every control back into the record before ending with 1; 111 ends with 0
      // and writes nothing, so the defaults survive.
      if (id == 110) {
        record->name = GetDialogItemText(dialog, 101);
        record->value = GetDialogItemText(dialog, 102);
        record->shading = IsDialogButtonChecked(dialog, 103);
        record->phase = GetCheckedRadioButton(dialog, 104, 106);
        record->unit = GetCheckedRadioButton(dialog, 112, 113);
        record->row = GetListSelection(dialog, 107);
        record->combo = GetListSelection(dialog, 108);
        EndDialog(dialog, 1);
      }
      if (id == 111) EndDialog(dialog, 0);
      return 0;
    }
  }
  // Only init and command messages are answered here, with 0; every other message falls to the
  // default handling.
  return DefaultDialogProc(dialog, kind, wParam, lParam);
}

using DialogTest = PlatformTest;

// The script's actions run while TEST_DLG is up inside the modal loop, and the dialog's result is
// what EndDialog was given.
TEST_F(DialogTest, InitFillsTheDialogAndOkReturnsWhatTheUserEntered) {
  Edited record;
  test::DialogScript script;
  script.On("TEST_DLG", [](test::DialogUser& user) {
    EXPECT_EQ(user.Caption(), "Test dialog");
    EXPECT_EQ(user.Text(101), "LS001");
    EXPECT_TRUE(user.HasFocus(101));  // the first control that takes the focus
    EXPECT_TRUE(user.IsChecked(103));
    EXPECT_TRUE(user.IsChecked(105));
    EXPECT_TRUE(user.IsChecked(113));
    EXPECT_EQ(user.Items(107).size(), 3u);
    EXPECT_EQ(user.Selection(107), 1);
    EXPECT_EQ(user.Items(108), (std::vector<std::string>{"125 Hz", "250 Hz", "500 Hz"}));
    // Edit 101 keeps 20 characters, so "Hall with a long name to cut" is cut to "Hall with a long
    // nam", as checked after the loop ends.
    user.Type(101, "Hall with a long name to cut");  // limit 20
    user.Type(102, "2,5");
    user.Press(103);
    // The two radio groups are separate: checking 106 moves phase from 105 but leaves the unit on
    // 113.
    user.Press(106);  // leaves the unit group alone
    user.Choose(107, 2);
    user.Choose(108, 2);
    user.Press(110);
  });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), 1);
  EXPECT_EQ(record.name, "Hall with a long nam");
  EXPECT_EQ(record.value, "2.5");
  EXPECT_FALSE(record.shading);
  EXPECT_EQ(record.phase, 106);
  EXPECT_EQ(record.unit, 113);
  EXPECT_EQ(record.row, 2);
  EXPECT_EQ(record.combo, 2);
  EXPECT_EQ(script.opened(), std::vector<std::string>{"TEST_DLG"});
  EXPECT_EQ(script.leftOpen(), 0);
  // Only the user's actions notified: nothing from the filling in init.
  auto count = [&](const std::string& what) { return std::count(record.heard.begin(), record.heard.end(), what); };
  // Only the 20 characters kept raise an edit change; the 8 cut off raise none, and the filling in
  // init adds nothing.
  EXPECT_EQ(count("101:768"), 20);  // one edit change per character kept
  // At least one, since the comma rewrite may add changes of its own.
  EXPECT_GE(count("102:768"), 1);
  EXPECT_EQ(count("103:0"), 1);
  EXPECT_EQ(count("106:0"), 1);
  EXPECT_EQ(count("107:1"), 1);
  EXPECT_EQ(count("108:1"), 1);
  EXPECT_EQ(count("110:0"), 1);
}

// Each case closes TEST_DLG one way and gives the result it must return.
TEST_F(DialogTest, EscapeTheCloseBoxAndAMissingTemplate) {
  struct Case {
    const char* name;
    std::function<void(test::DialogUser&)> act;
    int result;
  };
  const Case cases[] = {
      {"escape", [](test::DialogUser& u) { u.Key(kKeyEscape); }, 0},
      {"close box", [](test::DialogUser& u) { u.Close(); }, 0},
      {"enter in a field", [](test::DialogUser& u) { u.Type(102, "7"), u.Key(kKeyEnter); }, 1},
      {"cancel button", [](test::DialogUser& u) { u.Press(111); }, 0},
  };
  for (const Case& c : cases) {
    Edited record;
    test::DialogScript script;
    script.On("TEST_DLG", c.act);
    // The owner is focused first so that the check after the dialog shows the focus came back to
    // it.
    SetFocus(window_);
    Pump();
    ASSERT_EQ(GetFocus(), window_) << c.name;
    EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), c.result) << c.name;
    EXPECT_EQ(record.value, c.result ? "7" : "0.5") << c.name;
    EXPECT_EQ(script.leftOpen(), 0) << c.name;
    // The keys go back to the owner.
    Pump();
    EXPECT_EQ(GetFocus(), window_) << c.name;
  }
  // A template that cannot be found gives -1 from the modal call and no window from the modeless
  // one.
  EXPECT_EQ(DialogBox(instance_, "NO_SUCH_DLG", window_, TestProc), -1);
  EXPECT_EQ(CreateDialog(instance_, "NO_SUCH_DLG", window_, TestProc), Window::kNone);
}

// Keys typed straight away go to the first field, and replace what it
// shows, as they do after Tab: a prompt showing "0.5" takes "2" as 2.
TEST_F(DialogTest, TypingIntoAFieldTheDialogFocusedReplacesItsText) {
  // The first field has the focus and its text is selected, so "Hall" replaces "LS001"; Tab
  // selects all of 102, so "7" replaces "0.5".
  Edited record;
  test::DialogScript script;
  script.On("TEST_DLG", [](test::DialogUser& user) {
    test::TypeText("Hall");
    user.Key(kKeyTab);
    test::TypeText("7");
    user.Key(kKeyEnter);
  });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), 1);
  EXPECT_EQ(record.name, "Hall");
  EXPECT_EQ(record.value, "7");
}

// Tab goes 101 to 102, shift-Tab back to 101, and with 102 disabled the next Tab lands on 103.
TEST_F(DialogTest, TabMovesAlongTheControlsAndADoubleClickNotifies) {
  Edited record;
  test::DialogScript script;
  std::vector<bool> focus;
  script.On("TEST_DLG", [&](test::DialogUser& user) {
    user.Key(kKeyTab);
    focus.push_back(user.HasFocus(102));
    user.Key(kKeyTab, kMouseShift);
    focus.push_back(user.HasFocus(101));
    EnableWindow(GetDialogItem(user.dialog(), 102), false);
    user.Key(kKeyTab);
    focus.push_back(user.HasFocus(103));  // a disabled field is passed over
    // The double-click on row 0 must show up as "107:2" among the notifications heard.
    user.DoubleClick(107, 0);
    user.Press(111);
  });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), 0);
  EXPECT_EQ(focus, (std::vector<bool>{true, true, true}));
  EXPECT_NE(std::find(record.heard.begin(), record.heard.end(), "107:2"), record.heard.end());
}

// A scroll-bar control tells the dialog with its code and itself; an
// owner-drawn button is painted by the dialog's procedure and clicks.
TEST_F(DialogTest, ScrollBarsAndOwnerDrawnButtonsOfADialog) {
  // Static, because a lambda without captures is needed to become a WindowProc; it is cleared
  // since it outlives each run.
  static std::vector<Message> heard;
  heard.clear();
  WindowProc proc = [](Window dialog, unsigned kind, WParam wParam, LParam lParam) -> LParam {
    if (kind == msg::kInitDialog) {
      // The bar starts at 40 of 0 to 100, which the script reads back before scrolling.
      SetScrollRange(GetDialogItem(dialog, 114), ScrollBar::kControl, 0, 100, false);
      SetScrollPosition(GetDialogItem(dialog, 114), ScrollBar::kControl, 40, true);
    }
    if (kind == msg::kVerticalScroll || kind == msg::kDrawItem || kind == msg::kCommand)
      heard.push_back({dialog, kind, wParam, lParam});
    if (kind == msg::kDrawItem) {
      auto* item = reinterpret_cast<const DrawItem*>(lParam);
      Brush red = CreateSolidBrush(Rgb(255, 0, 0));
      FillRect(item->context, item->bounds, red);
      DeleteObject(red);
    }
    if (kind == msg::kCommand && LowWord(wParam) == 115) EndDialog(dialog, 5);
    return DefaultDialogProc(dialog, kind, wParam, lParam);
  };
  test::DialogScript script;
  Window bar = Window::kNone, button = Window::kNone;
  script.On("TEST_DLG", [&](test::DialogUser& user) {
    bar = GetDialogItem(user.dialog(), 114);
    button = GetDialogItem(user.dialog(), 115);
    EXPECT_EQ(GetScrollPosition(bar, ScrollBar::kControl), 40);
    // One line down must reach the dialog as a vertical-scroll message with the action in its low
    // word and the bar in lParam.
    test::ScrollAction(bar, ScrollBar::kControl, kScrollLineDown);
    Message m;
    while (PeekMessage(m)) DispatchMessage(m);  // the paint of the owner-drawn button
    // Pixel (3,3) lies inside the bounds the procedure filled in red.
    EXPECT_EQ(test::SurfacePixel(button, 3, 3), Rgb(255, 0, 0));
    user.Press(115);
  });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, proc), 5);
  ASSERT_FALSE(heard.empty());
  std::vector<unsigned> kinds;
  for (const Message& m : heard) kinds.push_back(m.kind);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), msg::kDrawItem), kinds.end());
  auto scroll =
      std::find_if(heard.begin(), heard.end(), [](const Message& m) { return m.kind == msg::kVerticalScroll; });
  ASSERT_NE(scroll, heard.end());
  EXPECT_EQ(LowWord(scroll->wParam), kScrollLineDown);
  EXPECT_EQ(ParamWindow(scroll->lParam), bar);
  // The last message heard is the command from pressing 115, whose lParam is the button.
  EXPECT_EQ(ParamWindow(heard.back().lParam), button);
}

// A procedure that leaves the dialog open is ended for it, so a test
// cannot hang on it.
TEST_F(DialogTest, AScriptThatLeavesAModalDialogOpenEndsIt) {
  // The script types but never closes the dialog: it is ended with 0 and counted as left open.
  Edited record;
  test::DialogScript script;
  script.On("TEST_DLG", [](test::DialogUser& user) { user.Type(101, "x"); });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), 0);
  EXPECT_EQ(script.leftOpen(), 1);
}

// The controls by id, as the programs' procedures use them.
TEST_F(DialogTest, ControlCallsReadAndChangeTheControls) {
  Edited record;
  test::DialogScript script;
  script.On("TEST_DLG", [](test::DialogUser& user) {
    Window d = user.dialog();
    struct IntCase {
      const char* text;
      bool isSigned;
      bool ok;
      long value;
    };
    // ok starts as the opposite of the expected value, so each check proves GetDialogItemInt wrote
    // it; spaces around " 42 " are passed over, while "-7" without signed reading, "1.5" and ""
    // all fail with 0.
    for (IntCase c : {IntCase{" 42 ", false, true, 42}, IntCase{"-7", true, true, -7}, IntCase{"-7", false, false, 0},
                      IntCase{"1.5", false, false, 0}, IntCase{"", false, false, 0}, IntCase{"+3", true, true, 3}}) {
      SetDialogItemText(d, 102, c.text);
      bool ok = !c.ok;
      EXPECT_EQ(GetDialogItemInt(d, 102, &ok, c.isSigned), c.value) << c.text;
      EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_TRUE(SetDialogItemInt(d, 102, -12));
    EXPECT_EQ(user.Text(102), "-12");
    EXPECT_FALSE(IsEditModified(d, 102));
    SetFocus(GetDialogItem(d, 102));
    // Making the focused field read-only moves the focus on, and typing leaves its text as it was.
    SetEditReadOnly(d, 102, true);
    EXPECT_FALSE(user.HasFocus(102));  // the keys move on
    user.Type(102, "typed");
    EXPECT_EQ(user.Text(102), "-12");

    ResetList(d, 107);
    for (const char* name : {"b", "C", "a"}) AddListItem(d, 107, name);
    // Inserting at 0 returns the new index, giving first, b, C, a.
    EXPECT_EQ(InsertListItem(d, 107, 0, "first"), 0);
    EXPECT_EQ(user.Items(107), (std::vector<std::string>{"first", "b", "C", "a"}));
    // The match ignores case: "c" selects "C" at 2, and from 2 the search for "F" wraps round to
    // "first" at 0; a miss gives -1 and keeps the selection.
    EXPECT_EQ(SelectListItem(d, 107, -1, "c"), 2);
    EXPECT_EQ(SelectListItem(d, 107, 2, "F"), 0);  // wraps round
    EXPECT_EQ(SelectListItem(d, 107, -1, "zz"), -1);
    EXPECT_EQ(GetListSelection(d, 107), 0);
    // A delete returns the rows left, 3; index 3 is then past the end and gives -1.
    EXPECT_EQ(DeleteListItem(d, 107, 0), 3);
    EXPECT_EQ(DeleteListItem(d, 107, 3), -1);
    EXPECT_TRUE(SetListSelection(d, 107, -1));
    EXPECT_EQ(GetListSelection(d, 107), -1);
    EXPECT_EQ(GetListItemText(d, 107, 9), "");

    EXPECT_TRUE(SetDialogItemText(d, 110, "Start"));
    EXPECT_EQ(user.Text(110), "Start");
    // Setting the text of button 110 works, but checking it fails because it is no check box; an
    // unknown id 999 fails too.
    EXPECT_FALSE(CheckDialogButton(d, 110, true));  // not a check box
    EXPECT_FALSE(SetDialogItemText(d, 999, "x"));
    EXPECT_EQ(GetCheckedRadioButton(d, 112, 113), 113);
    EXPECT_TRUE(CheckRadioButton(d, 112, 113, 112));
    EXPECT_FALSE(user.IsChecked(113));
    ShowWindow(GetDialogItem(d, 103), ShowMode::kHide);
    EXPECT_FALSE(user.IsVisible(103));
    EXPECT_TRUE(SetControlColours(GetDialogItem(d, 109), Rgb(255, 0, 0), 0xFFFFFF));
    // With Cancel as default, the Enter below ends the dialog with 0.
    EXPECT_TRUE(SetDefaultButton(d, 111));
    user.Key(kKeyEnter);  // now presses Cancel
  });
  EXPECT_EQ(DialogBox(instance_, "TEST_DLG", window_, TestProc, LParam(&record)), 0);
  EXPECT_EQ(script.leftOpen(), 0);
}

// The template's tab stops (list 107: 18 and 54) are the list's from the
// start: its rows look the same before and after the program sets them.
TEST_F(DialogTest, AListShowsItsColumnsAtTheTemplatesTabStops) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "dialog_test_tabs";
  fs::create_directories(dir);
  Edited record;
  // A modeless dialog needs no script: its list can be captured right away.
  Window d = CreateDialog(instance_, "TEST_DLG", window_, TestProc, LParam(&record));
  ASSERT_NE(d, Window::kNone);
  const std::string asMade = (dir / "made.png").string(), asSet = (dir / "set.png").string();
  // The selection is cleared before both captures so they differ only if the columns moved.
  SetListSelection(d, 107, -1);
  ASSERT_TRUE(test::SaveWindowPng(GetDialogItem(d, 107), asMade));
  ASSERT_TRUE(SetListTabStops(d, 107, {18, 54}));
  ASSERT_TRUE(test::SaveWindowPng(GetDialogItem(d, 107), asSet));
  const Bitmap made = test::LoadImageFile(asMade), set = test::LoadImageFile(asSet);
  // No differing pixels means the template already gave the list the tab stops 18 and 54.
  EXPECT_EQ(DifferingPixels(set, made), 0);
  DeleteObject(made);
  DeleteObject(set);
  DestroyWindow(d);
  fs::remove_all(dir);
}

// kab's loop: every message goes to the panel first, so posted keys work in
// it, and the panel's own commands reach its procedure.
TEST_F(DialogTest, AModelessDialogTakesItsMessagesInTheProgramsLoop) {
  std::vector<int> commands;
  bool open = true;
  // Static pointers let the capture-free procedure reach the test's locals.
  static std::vector<int>* heard = nullptr;
  static bool* alive = nullptr;
  heard = &commands;
  alive = &open;
  WindowProc panelProc = [](Window dialog, unsigned kind, WParam wParam, LParam lParam) -> LParam {
    if (kind == msg::kCommand) {
      heard->push_back(int(LowWord(wParam)));
      // Command 204 destroys the panel, and its destroy message clears open, which ends the loop
      // below.
      if (LowWord(wParam) == 204) DestroyWindow(dialog);
      return 0;
    }
    if (kind == msg::kDestroy) *alive = false;
    return DefaultDialogProc(dialog, kind, wParam, lParam);
  };
  Window panel = CreateDialog(instance_, "MODELESS_DLG", window_, panelProc);
  ASSERT_NE(panel, Window::kNone);
  EXPECT_TRUE(IsDialog(panel));
  EXPECT_TRUE(IsWindowVisible(panel));
  Window first = GetDialogItem(panel, 201);
  EXPECT_EQ(GetFocus(), first);
  // The posted Tab and Enter are taken by the panel through IsDialogMessage, giving the 203
  // command expected at the end.
  PostMessage(first, msg::kKeyDown, kKeyTab);
  PostMessage(first, msg::kKeyDown, kKeyEnter);
  // Posted to the owner, not the panel, so IsDialogMessage leaves it to be dispatched and received
  // once.
  PostMessage(window_, msg::kUser + 1);
  int step = 0;
  // The first idle wait clicks 204; any later one posts a quit so GetMessage returns and the loop
  // cannot wait on.
  test::SetIdleHook([&] {
    if (step++ == 0) test::ClickControl(GetDialogItem(panel, 204));
    else PostQuitMessage(0);
  });
  Message m;
  while (open && GetMessage(m))
    if (!IsDialogMessage(panel, m)) DispatchMessage(m);
  test::SetIdleHook(nullptr);
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_EQ(commands, (std::vector<int>{203, 204}));
  EXPECT_EQ(Received(msg::kUser + 1).size(), 1u);  // not the panel's: left to the loop
}

// A dialog narrower than its caption is widened to show it whole, for the
// template's caption and for one set while the dialog is made, and stays
// centred on its owner.
TEST_F(DialogTest, ADialogIsAsWideAsItsCaptionNeeds) {
  // Static for the capture-free procedure; null leaves the template's caption, "Panel", in place.
  static const char* caption = nullptr;
  WindowProc proc = [](Window dialog, unsigned kind, WParam wParam, LParam lParam) -> LParam {
    if (kind == msg::kInitDialog && caption) SetWindowText(dialog, caption);
    return DefaultDialogProc(dialog, kind, wParam, lParam);
  };
  std::vector<Rect> placed;
  for (const char* set : {static_cast<const char*>(nullptr), "Enter the description of the stored map :"}) {
    caption = set;
    Window panel = CreateDialog(instance_, "MODELESS_DLG", window_, proc);
    ASSERT_NE(panel, Window::kNone);
    EXPECT_EQ(test::DialogUser(panel).ShownCaption(), set ? set : "Panel");
    placed.push_back(GetWindowRect(panel));
    DestroyWindow(panel);
  }
  EXPECT_GT(placed[1].right - placed[1].left, placed[0].right - placed[0].left);
  // left plus right is twice the centre, so a gap of up to 4 lets the centres differ by 2.
  EXPECT_NEAR(placed[1].left + placed[1].right, placed[0].left + placed[0].right, 4);  // within the frame's border
}

// The templates: faults are named with their line; every template in the
// tree reads.
TEST(DialogTemplateTest, FaultsAreNamedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // CheckDialogTemplate returns "" for a good template and otherwise "line N: " and the fault,
  // counting lines from 1; an unclosed quote is named on the line where it opens.
  const Case cases[] = {
      {"dialog 100 50 \"x\"\nbutton 1 \"OK\" 0 0 10 10 default\n", ""},
      {"button 1 \"OK\" 0 0 10 10\n", "line 1: a control before the dialog line"},
      {"# nothing\n", "line 1: no dialog line"},
      {"dialog 100 50 \"x\"\nslider 1 0 0 10 10\n", "line 2: unknown control kind 'slider'"},
      {"dialog 100 50 \"x\"\nedit 1 0 0 10\n", "line 2: expected a height"},
      {"dialog 100 50 \"x\"\nedit 1 0 0 10 10 default\n", "line 2: unknown option 'default'"},
      {"dialog 100 50 \"x\"\nedit 7 0 0 10 10\nlist 7 0 0 9 9\n", "line 3: id 7 used twice"},
      {"dialog 100 50 \"x\"\nbutton 1 \"a\" 0 0 1 1 cancel\nbutton 2 \"b\" 0 0 1 1 cancel\n",
       "line 3: a second default or Cancel button"},
      {"dialog 100 50 \"x\nlabel -1 \"a\" 0 0 1 1\n", "line 1: a text without its closing quote"},
      {"dialog 0 50 \"x\"\n", "line 1: a dialog size below 1"},
      {"dialog 100 50 \"x\"\nedit 70000 0 0 1 1\n", "line 2: the id must be -1 or 0 to 65535"},
      {"dialog 100 50 \"x\"\nlist 3 0 0 9 9 tabs\n", "line 2: expected tab stops after tabs"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckDialogTemplate(c.text), c.error) << c.text;
}

TEST(DialogTemplateTest, EveryTemplateOfEveryProgramReads) {
  namespace fs = std::filesystem;
  int checked = 0;
  // Only .dlg files under the resource tree are checked, in every subdirectory.
  for (const auto& entry : fs::recursive_directory_iterator(KORVANE_RESOURCE_DIR)) {
    if (entry.path().extension() != ".dlg") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(CheckDialogTemplate(text.str()), "") << entry.path();
    ++checked;
  }
  // At least one template must have been read, so the loop cannot pass with nothing found.
  EXPECT_GT(checked, 0);
}

}  // namespace
