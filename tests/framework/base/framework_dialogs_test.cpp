// The framework's small dialogs, worked through the design program's
// templates as a user works them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/framework_dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/base/printing.h"
#include "framework/base/view_state.h"
#include "framework/core/geometry.h"
#include "framework/model/layers.h"
#include "framework/model/plot_header.h"
#include "platform/application.h"
#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/test_seams.h"
#include "tests/support/gui_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

using platform::test::DialogScript;
using platform::test::DialogUser;

// The colour a dialog's field is filled with as the screen shows it, read
// just inside its right edge, clear of its text.
platform::Colour FieldPaper(const DialogUser& user, int id) {
  // Captures the field's window to a PNG in the temporary directory, loads it back and reads the
  // pixel 4 from the right at half height; 0xFFFFFFFF, which matches neither expected colour,
  // stands for a failed capture.
  const std::string png = (std::filesystem::temp_directory_path() / "framework_dialogs_field.png").string();
  if (!platform::test::SaveWindowPng(platform::GetDialogItem(user.dialog(), id), png)) return 0xFFFFFFFF;
  const platform::Bitmap image = platform::test::LoadImageFile(png);
  std::filesystem::remove(png);
  const platform::Size size = platform::GetBitmapSize(image);
  const platform::Context memory = platform::CreateMemoryContext();
  platform::SelectBitmap(memory, image);
  const platform::Colour paper = platform::GetPixel(memory, size.width - 4, size.height / 2);
  // Deselected before the context and the bitmap are deleted.
  platform::SelectBitmap(memory, platform::Bitmap::kNone);
  platform::DeleteContext(memory);
  platform::DeleteObject(image);
  return paper;
}

// Runs each test under the design program's application, kdn, keeping the framework's own instance
// in smoke_ for tests that need its templates.
class FrameworkDialogsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    smoke_ = gFramework.instance;
    gFramework.instance = platform::StartApplication("kdn");
  }
  platform::Instance smoke_ = platform::Instance::kNone;
};

// A text prompt keeps what its buffer holds; a number prompt hands back its
// whole text, for the caller to take or refuse as a whole.
TEST_F(FrameworkDialogsTest, InputLineShowsTheBufferAndGivesBackAtMostMaxLengthLessOne) {
  // The four handlers are used in order, one per InputLine call below.
  DialogScript script;
  std::string caption, shown;
  script.On("DIALOG_3", [&](DialogUser& user) {
    caption = user.Caption();
    shown = user.Text(105);
    user.Type(105, "abcdefghijklmno");
    user.Press(102);
  });
  script.On("DIALOG_3", [&](DialogUser& user) {
    user.Type(105, "2,5");
    user.Press(102);
  });
  script.On("DIALOG_3", [&](DialogUser& user) {
    user.Type(105, "changed");
    user.Close();
  });
  script.On("DIALOG_3", [&](DialogUser& user) {
    user.Type(105, "5.000000001e9");
    user.Press(102);
  });
  std::string buffer = "start";
  // A limit of 10 returns at most 9 characters: of the 15 typed, abcdefghi.
  EXPECT_EQ(InputLine("Prompt \xB0:", buffer, 10, 0), 1);
  EXPECT_EQ(caption, "Prompt \xC2\xB0:");
  EXPECT_EQ(shown, "start");
  EXPECT_EQ(buffer, "abcdefghi");
  // With the last argument 1 the comma is taken as a decimal point.
  EXPECT_EQ(InputLine("Number", buffer, 21, 1), 1);
  EXPECT_EQ(buffer, "2.5");
  EXPECT_EQ(InputLine("Number", buffer, 21, 1), 0);
  EXPECT_EQ(buffer, "2.5");
  // All 13 characters come back although the limit is 11.
  EXPECT_EQ(InputLine("Delay", buffer, 11, 1), 1);
  EXPECT_EQ(buffer, "5.000000001e9");
}

TEST_F(FrameworkDialogsTest, ThePolarAngleIsBroughtIntoOneTurnAndTheDistanceMadePositive) {
  struct Case {
    const char *distance, *angle;
    double metres, degrees;
  };
  // Angles come back in (-180, 180]: 200 - 360 = -160, -190 + 360 = 170, 540 - 360 = 180 and 900 -
  // 720 = 180, so 180 itself is kept. A negative distance, written with a comma, gives 2.5.
  for (const Case& c : {Case{"2", "200", 2, -160}, Case{"1", "-190", 1, 170}, Case{"1", "540", 1, 180},
                        Case{"-2,5", "45", 2.5, 45}, Case{"3", "900", 3, 180}}) {
    DialogScript script;
    std::string startDistance, startAngle;
    script.On("DIALOG_2", [&](DialogUser& user) {
      startDistance = user.Text(101);
      startAngle = user.Text(102);
      user.Type(101, c.distance);
      user.Type(102, c.angle);
      user.Press(103);
    });
    double distance = 7, angle = 9 * kPi / 180;
    EXPECT_EQ(PointPolarDialog(distance, angle), 1);
    EXPECT_EQ(startDistance, "0");
    EXPECT_EQ(startAngle, "0");
    EXPECT_NEAR(distance, c.metres, 1e-6) << c.distance;
    EXPECT_NEAR(angle * 180 / kPi, c.degrees, 1e-4) << c.angle;
  }
  DialogScript cancel;
  cancel.On("DIALOG_2", [](DialogUser& user) { user.Press(104); });
  double distance = 1, angle = 1;
  EXPECT_EQ(PointPolarDialog(distance, angle), 0);
  EXPECT_EQ(distance, 1.0);
}

// OK on a field without a number, or on a point its caller refuses, says
// "Invalid entry !" and leaves the dialog open with the field selected; the
// values stay as they were until OK takes them all.
TEST_F(FrameworkDialogsTest, ANumberDialogRefusesAFieldAndStaysOpenWithItSelected) {
  struct Step {
    int field;
    const char* typed;
  };
  // What OK did after each step: the field then selected, or 0 when closed.
  const auto work = [this](std::vector<Step> steps, int ok, std::vector<int>& selected) {
    // For each step: type, press ok, let messages run, then record the field holding focus with
    // all its text selected, or 0 once the dialog is hidden.
    return [this, steps, ok, &selected](DialogUser& user) {
      for (const Step& step : steps) {
        user.Type(step.field, step.typed);
        if (!*step.typed) user.Key(platform::kKeyBackspace);  // typing nothing leaves the text selected
        user.Press(ok);
        Pump();
        int shown = 0;
        for (int id = 101; id <= 106; ++id)
          if (user.HasFocus(id) && user.SelectedText(id) == user.Text(id)) shown = id;
        selected.push_back(platform::IsWindowVisible(user.dialog()) ? shown : 0);
      }
    };
  };
  std::vector<int> absolute, polar, text;
  DialogScript script;
  // 1e999 in z is refused (106); abc in y (105); 2 fixes y but z still holds 1e999 (106); 20001 is
  // a number the callback refuses (106); 3 lets OK close (0).
  script.On("DIALOG_1", work({{106, "1e999"}, {105, "abc"}, {105, "2"}, {106, "20001"}, {106, "3"}}, 102, absolute));
  // An emptied angle (102); 1.5x as distance (101); 2 fixes it but the angle is still empty (102);
  // 90 closes.
  script.On("DIALOG_2", work({{102, ""}, {101, "1.5x"}, {101, "2"}, {102, "90"}}, 103, polar));
  script.On("DIALOG_6", [&](DialogUser& user) {
    user.Type(106, "Stage");
    // The text is filled first, so only size and angle are refused: nan (105), 0.5 m (104), 0.5
    // while 105 still says nan (105), then 45 closes.
    work({{105, "nan"}, {104, "0.5 m"}, {104, "0.5"}, {105, "45"}}, 102, text)(user);
  });
  MessageRecorder messages;
  double x = 1, y = -4, z = 0;
  // The caller refuses a z beyond 10 km.
  EXPECT_EQ(PointAbsoluteDialog(x, y, z, "Point absolute :", [](double, double, double z) { return z > 1e4 ? 2 : -1; }),
            1);
  // The callback returns 2 for a z above 1e4, refusing it, and -1 otherwise.
  EXPECT_EQ(absolute, (std::vector<int>{106, 105, 106, 106, 0}));
  // Only the final OK writes back: x was never typed into and keeps 1.
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 2.0);
  EXPECT_EQ(z, 3.0);
  double distance = 7, angle = 1;
  EXPECT_EQ(PointPolarDialog(distance, angle), 1);
  EXPECT_EQ(polar, (std::vector<int>{102, 101, 102, 0}));
  EXPECT_EQ(distance, 2.0);
  EXPECT_NEAR(angle, kPi / 2, 1e-9);
  float size = 1, turn = 0;
  std::string words;
  EXPECT_EQ(TextDialog(size, turn, words, 80), 1);
  EXPECT_EQ(text, (std::vector<int>{105, 104, 105, 0}));
  EXPECT_EQ(words, "Stage");
  EXPECT_EQ(size, 0.5f);
  EXPECT_EQ(turn, 45.0f);
  // One message per refusal: 4 absolute, 3 polar, 3 text.
  EXPECT_EQ(messages.texts(), std::vector<std::string>(10, kInvalidEntryMessage));
}

// The polar dialog belongs to the window that is active when it opens (here
// another dialog); the others to the main window.
TEST_F(FrameworkDialogsTest, ThePolarDialogIsOwnedByTheActiveWindow) {
  DialogScript script;
  platform::Window input = platform::Window::kNone, polarOwner = platform::Window::kNone;
  // A polar dialog opened inside the line dialog; its handler below cancels it, so
  // PointPolarDialog returns 0 before this handler goes on.
  script.On("DIALOG_3", [&](DialogUser& user) {
    input = user.dialog();
    EXPECT_EQ(platform::GetParent(input), MainWindow.window);
    double distance = 0, angle = 0;
    EXPECT_EQ(PointPolarDialog(distance, angle), 0);
    user.Press(103);
  });
  script.On("DIALOG_2", [&](DialogUser& user) {
    polarOwner = platform::GetParent(user.dialog());
    user.Press(104);
  });
  std::string buffer;
  EXPECT_EQ(InputLine("Line", buffer, 10, 0), 0);
  ASSERT_NE(input, platform::Window::kNone);
  // The nested dialog's parent is the line dialog, not the main window.
  EXPECT_EQ(polarOwner, input);
}

TEST_F(FrameworkDialogsTest, AnAbsolutePointIsShownAndTakenInTheUsersUnit) {
  struct Case {
    uint32_t feet;
    const char* shown;
    const char* typed;
    double metres;
  };
  // gUnitFlag 0 shows metres to three decimals; 1 shows feet to two, 1 m as 3.28, and reads typed
  // feet back as metres: 6.56 / 3.28084.
  for (const Case& c : {Case{0, "1.000", "2,25", 2.25}, Case{1, "3.28", "6.56", 6.56 / 3.28084}}) {
    gUnitFlag = c.feet;
    DialogScript script;
    std::string caption, shown, z;
    script.On("DIALOG_1", [&](DialogUser& user) {
      caption = user.Caption();
      shown = user.Text(104);
      z = user.Text(106);
      user.Type(104, c.typed);
      user.Press(102);
    });
    double x = 1, y = -4, z0 = 0;
    EXPECT_EQ(PointAbsoluteDialog(x, y, z0, "Point absolute :"), 1);
    EXPECT_EQ(caption, "Point absolute :");
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(z, c.feet ? "0.00" : "0.000");
    EXPECT_NEAR(x, c.metres, 1e-6);
    EXPECT_EQ(y, -4.0);
  }
  // 3.28 ft read back is about 0.99974 m, not 1 m: taking a rounded read-out as typed would shift
  // the value.
  EXPECT_NEAR(3.28 / 3.28084, 0.99974, 1e-5);
}

// Fields shown rounded and left as shown keep their values; a field typed
// into takes the new one.
TEST_F(FrameworkDialogsTest, FieldsLeftAsShownKeepTheirValues) {
  gUnitFlag = 1;
  DialogScript script;
  script.On("DIALOG_1", [](DialogUser& user) {
    // x = 1.5 m shows as 4.92 ft; left alone it stays exactly 1.5, not 4.92 / 3.28084.
    EXPECT_EQ(user.Text(104), "4.92");
    user.Type(105, "3.28");
    user.Press(102);
  });
  script.On("DIALOG_6", [](DialogUser& user) {
    // Size 0.125 shows rounded as 0.41 and also stays exact, as does the angle 12.345.
    EXPECT_EQ(user.Text(104), "0.41");
    user.Type(106, "Stage");
    user.Press(102);
  });
  double x = 1.5, y = 0, z = 2.25;
  EXPECT_EQ(PointAbsoluteDialog(x, y, z, "Point absolute :"), 1);
  EXPECT_EQ(x, 1.5);
  EXPECT_NEAR(y, 3.28 / 3.28084, 1e-6);
  EXPECT_EQ(z, 2.25);
  float size = 0.125f, angle = 12.345f;
  std::string text;
  EXPECT_EQ(TextDialog(size, angle, text, 80), 1);
  EXPECT_EQ(size, 0.125f);
  EXPECT_EQ(angle, 12.345f);
}

TEST_F(FrameworkDialogsTest, TheTextDialogNeedsATextAndTakesSizeAndAngle) {
  DialogScript script;
  std::string size, angle;
  // The fields open at the values passed, size 1 and angle 0, to two decimals.
  script.On("DIALOG_6", [&](DialogUser& user) {
    size = user.Text(104);
    angle = user.Text(105);
    user.Type(104, "0,5");
    user.Type(105, "90");
    user.Type(106, "Stage left");
    user.Press(102);
  });
  // An emptied text makes the dialog return 0 and clears the caller's text.
  script.On("DIALOG_6", [&](DialogUser& user) {
    user.Type(106, "");  // selects the text
    user.Key(platform::kKeyBackspace);
    user.Press(102);
  });
  float height = 1, turn = 0;
  std::string text;
  EXPECT_EQ(TextDialog(height, turn, text, 80), 1);
  EXPECT_EQ(size, "1.00");
  EXPECT_EQ(angle, "0.00");
  EXPECT_EQ(height, 0.5f);
  EXPECT_EQ(turn, 90.0f);
  EXPECT_EQ(text, "Stage left");
  EXPECT_EQ(TextDialog(height, turn, text, 80), 0);
  EXPECT_EQ(text, "");
}

TEST_F(FrameworkDialogsTest, TheLayerChooserOffersTwelveLayersAndTheDesignProgramHasNone) {
  // Layer 1 named and made current, so the chooser's opening state can be checked.
  ResetLayers(gLayers);
  gLayers.records[1].name = "AUDIENCE";
  gDrawing.currentLayer = 1;
  int layer = -1;
  {
    MessageRecorder messages;
    // Under kdn: a message, a result of 0 and layer 0.
    EXPECT_EQ(ChooseLayer(layer), 0);  // kdn carries no layer chooser
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Unable to display dialog"});
  }
  EXPECT_EQ(layer, 0);  // the last choice, none yet

  gFramework.instance = smoke_;
  DialogScript script;
  std::string name;
  bool currentChecked = false;
  // Shows the current layer's name in 105 with 118 ticked; the presses that follow end with layer
  // 9.
  script.On("DIALOG_5", [&](DialogUser& user) {
    name = user.Text(105);
    currentChecked = user.IsChecked(118);
    user.Press(126);
    user.Press(102);
  });
  script.On("DIALOG_5", [&](DialogUser& user) {
    user.Press(117);
    user.Press(103);
  });
  EXPECT_EQ(ChooseLayer(layer), 1);
  EXPECT_EQ(name, "AUDIENCE");
  EXPECT_TRUE(currentChecked);
  EXPECT_EQ(layer, 9);
  EXPECT_EQ(ChooseLayer(layer), 0);
  EXPECT_EQ(layer, 9);  // Cancel keeps the last choice
}

TEST_F(FrameworkDialogsTest, ThePlotHeaderEditsTheTitleBlockTextsAndTheCloseBoxKeepsThem) {
  gPlotHeader.SetLabel(0, "Project");
  gPlotHeader.SetText(7, "Hall 1");
  DialogScript script;
  std::string label, text;
  script.On("PLOT_HEADER", [&](DialogUser& user) {
    label = user.Text(101);
    text = user.Text(117);
    user.Type(102, "Drawn by");
    user.Type(120, "Free text one");
    // Pressing 140 returns 1 and stores both typed texts as label 1 and free text 0.
    user.Press(140);
  });
  script.On("PLOT_HEADER", [&](DialogUser& user) {
    user.Type(101, "Lost");
    user.Close();
  });
  EXPECT_EQ(PlotHeaderDialog(MainWindow.window), 1);
  EXPECT_EQ(label, "Project");
  EXPECT_EQ(text, "Hall 1");
  EXPECT_EQ(gPlotHeader.Label(1), "Drawn by");
  EXPECT_EQ(gPlotHeader.FreeText(0), "Free text one");
  EXPECT_EQ(gPlotHeader.Text(7), "Hall 1");
  EXPECT_EQ(PlotHeaderDialog(MainWindow.window), 0);
  EXPECT_EQ(gPlotHeader.Label(0), "Project");
}

// The page's size is shown, not asked for: its fields are read-outs on the
// dialog's grey, and the keys pass them by, from the first focus on and
// round the whole dialog.
TEST_F(FrameworkDialogsTest, ThePageSizeFieldsAreReadOutsThatTheKeysPassBy) {
  platform::test::PrintDialogScript printer;
  platform::test::RecordingPrinter a4;
  a4.caps = {2480, 3508, 210, 297};
  // Answers the print dialog that PlotParametersDialog opens before its own.
  printer.Record(a4);
  DialogScript script;
  std::vector<int> focused;
  platform::Colour pageField = 0, measureField = 0;
  script.On("DIALOG_7", [&](DialogUser& user) {
    // Of these four only 105 and 106 ever take focus, starting at 106, so the list alternates over
    // the two rounds.
    for (int tab = 0; tab < 16; ++tab) {  // twice round the eight controls that take the keys
      for (int id : {102, 103, 105, 106})
        if (user.HasFocus(id)) focused.push_back(id);
      user.Key(platform::kKeyTab);
    }
    // The page field shows the dialog's grey, the measure field plain white.
    pageField = FieldPaper(user, 102);
    measureField = FieldPaper(user, 105);
    user.Press(111);
  });
  int metres = 0, millimetres = 0, mode = -1;
  EXPECT_EQ(PlotParametersDialog(metres, millimetres, mode), 0);
  EXPECT_EQ(focused, (std::vector<int>{106, 105, 106, 105}));
  EXPECT_EQ(pageField, platform::Rgb(192, 192, 192));
  EXPECT_EQ(measureField, platform::Rgb(255, 255, 255));
}

TEST_F(FrameworkDialogsTest, ThePlotParametersNeedAWholeMeasureAndAreRemembered) {
  platform::test::PrintDialogScript printer;
  platform::test::RecordingPrinter a4;
  a4.caps = {2480, 3508, 210, 297};
  // Two recorded answers for the two parameter dialogs, then a cancel for the third call.
  printer.Record(a4);
  printer.Record(a4);
  printer.Cancel();
  DialogScript script;
  std::string pageWidth, pageHeight, shownMetres, headerOpened;
  std::vector<std::string> messages, selected;
  script.On("DIALOG_7", [&](DialogUser& user) {
    pageWidth = user.Text(102);
    pageHeight = user.Text(103);
    shownMetres = user.Text(105);
    // Each measure that is no whole number above 0 is refused and selected.
    for (const auto& [field, typed] : {std::pair{105, "0"}, std::pair{106, "1e1"}}) {
      // Each round restores 5 in 105 first; 0 is not above 0 and 1e1 is no whole number, so OK
      // gives the message and selects the field's whole text.
      user.Type(105, "5");
      user.Type(field, typed);
      MessageRecorder recorder;
      user.Press(110);
      Pump();
      for (const std::string& text : recorder.texts()) messages.push_back(text);
      if (user.HasFocus(field)) selected.push_back(user.SelectedText(field));
    }
    user.Type(105, "5");
    // Spaces around the number are accepted: millimetres becomes 10.
    user.Type(106, " 10 ");
    // Opens the print header dialog, which its handler closes before OK.
    user.Press(130);
    Pump();
    user.Press(110);
  });
  script.On("PLOT_HEADER", [&](DialogUser& user) {
    headerOpened = user.Caption();
    user.Close();
  });
  script.On("DIALOG_7", [&](DialogUser& user) {
    shownMetres = user.Text(105) + " " + user.Text(106);
    // Switches the mode to zoom all, for which 105 is not read, so x is not refused and metres
    // stays 5.
    user.Press(109);
    user.Type(105, "x");  // not read for the whole model
    user.Press(110);
  });
  int metres = 0, millimetres = 0, mode = -1;
  EXPECT_EQ(PlotParametersDialog(metres, millimetres, mode), 1);
  EXPECT_EQ(pageWidth, "210");
  EXPECT_EQ(pageHeight, "297");
  EXPECT_EQ(messages, (std::vector<std::string>{kInvalidMeasureMessage, kInvalidMeasureMessage}));
  EXPECT_EQ(selected, (std::vector<std::string>{"0", "1e1"}));
  EXPECT_EQ(headerOpened, "Print Header");
  EXPECT_EQ(metres, 5);
  EXPECT_EQ(millimetres, 10);
  EXPECT_EQ(mode, kPlotMeasure);
  EXPECT_EQ(PlotParametersDialog(metres, millimetres, mode), 1);
  EXPECT_EQ(shownMetres, "5 10");
  EXPECT_EQ(mode, kPlotZoomAll);
  EXPECT_EQ(metres, 5);
  // A cancelled print dialog ends before the parameters.
  EXPECT_EQ(PlotParametersDialog(metres, millimetres, mode), 0);
  // Two parameter dialogs and the header; the cancelled third call opened none.
  EXPECT_EQ(script.opened().size(), 3u);
  EXPECT_FALSE(printer.presets()[0].landscape);
}

}  // namespace
