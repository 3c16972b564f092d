// kv's shell on the example hall with its stored calculation: the start-up,
// the commands of its table and the ids it lacks, the result and RT60
// windows, the reflection windows of a ray file, the scroll bars in the
// perspective view, Shift on the drawing window, and help.
#include "viewer/viewer_shell.h"

#include <gtest/gtest.h>

#include <fstream>

#include "design/acoustics/level_map.h"
#include "design/acoustics/map_file.h"
#include "design/acoustics/ray_file.h"
#include "design/acoustics/reflection_search.h"
#include "design/acoustics/reverberation.h"
#include "design/acoustics/rt60_graph.h"
#include "design/commands/command_ids.h"
#include "design/model/design_tables.h"
#include "design/model/materials.h"
#include "design/model/project.h"
#include "design/windows/face_list_window.h"
#include "design/windows/ray_windows.h"
#include "design/windows/result_window.h"
#include "design/windows/rt60_window.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/framework_windows.h"
#include "framework/base/input_loop.h"
#include "framework/base/view_state.h"
#include "framework/core/byte_codec.h"
#include "framework/model/layers.h"
#include "framework/program/drawing_program.h"
#include "framework/view/view_transform.h"
#include "platform/menu.h"
#include "platform/test_seams.h"
#include "platform/window.h"
#include "tests/support/message_recorder.h"
#include "tests/viewer/kv_fixture.h"
#include "viewer/viewer_commands.h"

namespace {

using platform::test::ClickControl;

// Walks the model's linked list from first through next and counts the objects on one layer. The
// tests use it to see what an open or a ray file put on the room, loudspeaker and ray path layers.
int CountOnLayer(uint32_t layer) {
  int n = 0;
  for (const GraphicObject* o = gObjects.model.first; o; o = o->next) n += o->layer == layer;
  return n;
}

// Fixture over KvTest whose dialog script records each dialog the program opens, so a test can
// check that a command asked nothing beyond the view panel opened at start-up.
class ViewerShellTest : public KvTest {
 protected:
  // No dialog but the view panel of the start-up opened.
  void ExpectNoDialog() const { EXPECT_EQ(dialogs_.opened(), std::vector<std::string>{"3DPANEL"}); }
  // Records the names of opened dialogs and lets a test answer one by name through On, as the
  // listing tests do.
  platform::test::DialogScript dialogs_;
};

TEST_F(ViewerShellTest, StartsAsTheViewerAndOpensTheHallWithItsCalculation) {
  Start();
  // rfind at position 0 checks only that the title begins with the name and version, so any text
  // after it does not matter.
  EXPECT_EQ(platform::GetWindowText(MainWindow.window).rfind("Korvane Viewer 2.90", 0), 0u)
      << platform::GetWindowText(MainWindow.window);
  EXPECT_TRUE(gProgramShell.splash);
  // kv's own texts of its menu.
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  EXPECT_EQ(platform::GetMenuItemText(menu, 5101), "&Level + Time");
  EXPECT_EQ(platform::GetMenuItemText(menu, 516), "1 unit = 1 &m");
  EXPECT_EQ(platform::GetMenuItemText(menu, 517), "1 unit = 1 &ft.");

  platform::test::FileDialogScript files;
  // The example is copied into the test folder, so the project path checked below is the test's
  // own and the example file stays untouched.
  std::filesystem::copy_file(std::filesystem::path(KORVANE_EXAMPLE_DIR) / "HALL_CALC.KPR", Path("HALL_CALC.KPR"));
  files.Choose(Path("HALL_CALC.KPR"));
  Command(kCmdOpenProject);
  EXPECT_EQ(gProject.path, Path("HALL_CALC.KPR"));
  EXPECT_EQ(gLevelMap.resultPresent, 1);
  EXPECT_EQ(CountOnLayer(kLoudspeakerLayer), 2);
  EXPECT_FALSE(gProgramShell.splash);
  ExpectNoDialog();
}

// kv reads projects with kdn's reader and says as kdn does, once, what a
// damaged or cut project lost; the rest opens.
TEST_F(ViewerShellTest, ADamagedOrCutProjectSaysOnceWhatItLost) {
  Start();
  std::vector<uint8_t> hall;
  ASSERT_TRUE(ReadWholeFile(std::string(KORVANE_EXAMPLE_DIR) + "/HALL_CALC.KPR", hall));
  // The example hall holds a 16-bit material count at this offset. Asserting that it reads 8 first
  // keeps the case that rewrites it meaningful.
  constexpr size_t kMaterialCountAt = 22634;  // of the example hall
  ASSERT_EQ(LoadI16(&hall[kMaterialCountAt]), 8);
  // Each case gives a name for the trace, how many bytes of the hall to keep, the count to write
  // at the offset, the one message expected, and the material count and result flag the opened
  // project must end with.
  struct Case {
    const char* what;
    size_t length;
    int16_t materialCount;
    const char* lost;
    int16_t materials;
    int resultPresent;
  };
  // Dropping the last byte loses only the stored calculation, so all 8 materials stay and no
  // result is present. Writing a count of 1 leaves bytes after one material unread, and the
  // project keeps one material while its result still loads.
  const Case cases[] = {
      {"cut calculation", hall.size() - 1, 8, "The stored calculation could not be read and was left out.", 8, 0},
      {"material count 8 -> 1", hall.size(), 1, "1792 bytes after the materials could not be read and were left out.",
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy keeps the first `length` bytes, so the first case drops one byte and the second
    // keeps the whole file.
    std::vector<uint8_t> bytes(hall.begin(), hall.begin() + ptrdiff_t(c.length));
    StoreI16(&bytes[kMaterialCountAt], c.materialCount);
    // trunc makes each case replace the previous case's file instead of adding to it.
    std::ofstream(Path("DAMAGED.KPR"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    platform::test::FileDialogScript files;
    files.Choose(Path("DAMAGED.KPR"));
    // A fresh recorder for each case makes its list hold only what that open said, and exactly one
    // text is expected.
    MessageRecorder messages;
    Command(kCmdOpenProject);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.lost});
    EXPECT_EQ(gProject.path, Path("DAMAGED.KPR"));
    // Both kinds of damage still bring in the eight room objects and the two loudspeakers.
    EXPECT_EQ(CountOnLayer(kRoomLayer), 8);
    EXPECT_EQ(CountOnLayer(kLoudspeakerLayer), 2);
    EXPECT_EQ(gMaterials.project.count, c.materials);
    EXPECT_EQ(gLevelMap.resultPresent, c.resultPresent);
  }
}

TEST_F(ViewerShellTest, EveryCommandOfItsTableIsBuiltAndEveryOtherIdIsIgnored) {
  StartWithCalculatedHall();
  const CommandRegistry& registry = gProgramShell.commands;
  for (const CommandSpec& c : ViewerCommandTable().commands) {
    // Help is the one id allowed to be absent from the built set. No table command may ask for a
    // snapshot first or for command buttons.
    EXPECT_TRUE(registry.IsBuilt(c.id) || c.id == kHelpCommand) << c.id;
    EXPECT_FALSE(c.flags & kSnapshotFirst) << c.id;
    EXPECT_FALSE(c.flags & kCommandButtons) << c.id;
  }
  // kdn's commands that kv lacks: editing, saving, databases, exchange and
  // new calculations change nothing and ask nothing.
  MessageRecorder messages;
  platform::test::FileDialogScript files;
  // Counts the objects before the foreign ids are sent. The count is compared afterwards to show
  // that none of them added or removed an object.
  const uint32_t objects = [] {
    uint32_t n = 0;
    for (const GraphicObject* o = gObjects.model.first; o; o = o->next) ++n;
    return n;
  }();
  // Ids of the other program's commands that kv's table lacks. Each must be missing from the
  // registry, and sending it must leave no command active.
  for (int id : {102,  103,  104,  110,  120,  121,  201,  202,  210,  507,  615,  1002, 1003, 1005, 1007,
                 1016, 1021, 2201, 2301, 2501, 2601, 2801, 2803, 3202, 4205, 5001, 5020, 5030, 5031, 5032}) {
    EXPECT_EQ(FindCommand(registry.Table(), id), nullptr) << id;
    Command(id);
    EXPECT_EQ(gInput.activeCommand, 0) << id;
  }
  uint32_t after = 0;
  for (const GraphicObject* o = gObjects.model.first; o; o = o->next) ++after;
  EXPECT_EQ(after, objects);
  // After all of these ids there is no message, no file dialog, no dialog but the panel, and the
  // project is not marked modified.
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_TRUE(files.dialogs().empty());
  ExpectNoDialog();
  EXPECT_EQ(gProject.modified, 0);
}

TEST_F(ViewerShellTest, TheStoredCalculationShowsAt1kHzWithTheMenusGreyedMeanwhile) {
  StartWithCalculatedHall();
  // The menu state is refreshed before reading whether Show Last Calculation is enabled.
  kv::UpdateMenuState();
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  EXPECT_TRUE(platform::IsMenuItemEnabled(menu, kCmdShowLastCalculation));
  constexpr int k1kHz = 3;
  // RunSteps issues the command and then runs each step in turn while the command waits, so the
  // steps act inside the open result window. The first step checks the greyed menus and picks the
  // band; the second checks the band and goes back.
  RunSteps([&] { Command(kCmdShowLastCalculation); },
           {[&] {
              ASSERT_NE(ResultWindowHandle(), platform::Window::kNone);
              // Menu positions 0 to 5 are greyed while the window is open; position 6 is Help and
              // stays enabled.
              for (int position = 0; position < 6; ++position)
                EXPECT_FALSE(platform::IsMenuBarItemEnabled(menu, position)) << position;
              EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, 6));  // Help
              ASSERT_TRUE(ClickControl(ResultWindowButton(kFirstBandButton + k1kHz)));
            },
            [&] {
              EXPECT_EQ(gResultWindow.band, k1kHz);
              ClickControl(ResultWindowButton(kResultBackButton));
            }});
  EXPECT_EQ(ResultWindowHandle(), platform::Window::kNone);
  for (int position = 0; position < 6; ++position) EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, position));
  // Only the listings are remembered for the right click.
  EXPECT_EQ(gInput.lastCommand, 0u);
}

// The view's own wait (the zoom box of "Z+") greys what the viewer's commands
// grey, and no more: Help stays.
TEST_F(ViewerShellTest, TheZoomBoxGreysTheViewersCommandMenusButNotHelp) {
  StartWithCalculatedHall();
  const platform::Menu menu = GetWindowMenu(&MainWindow);
  // ZoomIn starts the zoom box and the step runs while it waits. Escape ends the box, after which
  // all seven positions, Help included, are enabled.
  RunSteps(ZoomIn, {[&] {
             ASSERT_TRUE(gView.zoomInActive);
             for (int position = 0; position < 6; ++position)
               EXPECT_FALSE(platform::IsMenuBarItemEnabled(menu, position)) << position;
             EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, 6));  // Help
             platform::test::KeyPress(platform::kKeyEscape);
           }});
  EXPECT_FALSE(gView.zoomInActive);
  for (int position = 0; position < 7; ++position) EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, position));
}

// Pixels of `window` in {left, top, right, bottom} (right and bottom
// outside) in the palette's colour `index`.
int CountColour(platform::Window window, const platform::Rect& r, int16_t index) {
  // Compares each pixel with the palette entry, so any pixel of that exact colour counts, whatever
  // drew it. For example, {0, 0, 2, 2} checks the four pixels (0,0), (1,0), (0,1) and (1,1).
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      count += platform::test::SurfacePixel(window, x, y) == gPalette.colours[size_t(index)];
  return count;
}

// RT60 Measurement and "M" need no dialog in kv. With nothing measured the
// window says so in the middle of the graph, clear of its lines, and the
// project keeps the method before (Eyring, then Sabine), since no band could
// give its reverberant level; with a band measured "M" switches at once.
TEST_F(ViewerShellTest, RT60MeasurementWithoutMeasuredTimesSaysSoAndKeepsTheMethodBefore) {
  StartWithCalculatedHall();
  gProject.reverbMethod = kRt60Eyring;
  gProject.measuredRt = {};
  // The graph lies one pixel inside the left margin and the top, and runs to half of the height
  // below the top. With a client 600 high and a top of 40, it ends at row 280.
  const auto graphOf = [](platform::Window window) {
    const platform::Size client = platform::GetClientSize(window);
    return platform::Rect{kRt60MarginX + 1, kRt60GraphTop + 1, client.width - kRt60MarginX,
                          (client.height - kRt60GraphTop) / 2};
  };
  // Checks the window with nothing measured: the Measured button is pressed, no pixel of either
  // curve colour appears inside the graph, and frame-coloured text sits about its middle.
  const auto saysNothingMeasured = [&] {
    const platform::Window window = Rt60WindowHandle();
    ASSERT_NE(window, platform::Window::kNone);
    EXPECT_TRUE(platform::IsButtonPressed(Rt60WindowButton(kFirstRt60MethodButton + kRt60Measured)));
    // Inside the graph no curve, and in its middle the words that say why,
    // with the 1 kHz line stopping short of them.
    const platform::Rect graph = graphOf(window);
    EXPECT_EQ(CountColour(window, graph, kRt60WithAirColour), 0);
    EXPECT_EQ(CountColour(window, graph, kRt60WithoutAirColour), 0);
    // middle is 12 rows above the point halfway between top and bottom, and band3 is the margin
    // plus three sixths of the graph's width. With a margin of 40 and a right edge of 640, band3
    // is 40 + 3 * 100 = 340.
    const int middle = (kRt60GraphTop + graph.bottom) / 2 - 12;  // above the half-second line
    const int centre = (kRt60MarginX + graph.right) / 2;
    const int band3 = kRt60MarginX + 3 * ((graph.right - kRt60MarginX) / 6);  // the 1 kHz line
    // The words are counted on each side of the 1 kHz line but never on its own column, so the
    // line adds nothing to the count.
    const int words = CountColour(window, {centre - 100, middle - 8, band3, middle + 10}, kRt60FrameColour) +
                      CountColour(window, {band3 + 1, middle - 8, centre + 100, middle + 10}, kRt60FrameColour);
    EXPECT_GT(words, 100);
    // At the words' row the line's column shows palette entry 30 rather than the frame colour,
    // while 40 rows higher the line is in the frame colour. This shows that the line stops short
    // of the text.
    EXPECT_EQ(platform::test::SurfacePixel(window, band3, middle), gPalette.colours[30]);
    EXPECT_EQ(platform::test::SurfacePixel(window, band3, middle - 40), gPalette.colours[kRt60FrameColour]);
  };
  // The four steps are these: with nothing measured, Eyring stays; Sabine is picked; Measured is
  // pressed again and Sabine stays; then, with band 3 given 1.5 s, Measured takes at once and a
  // with-air curve appears.
  RunSteps([&] { Command(kCmdRt60Measurement); },
           {[&] {
              saysNothingMeasured();
              EXPECT_EQ(gProject.reverbMethod, kRt60Eyring);
              ASSERT_TRUE(ClickControl(Rt60WindowButton(kFirstRt60MethodButton + kRt60Sabine)));
            },
            [&] {
              EXPECT_EQ(gProject.reverbMethod, kRt60Sabine);
              ASSERT_TRUE(ClickControl(Rt60WindowButton(kFirstRt60MethodButton + kRt60Measured)));
            },
            [&] {
              saysNothingMeasured();
              EXPECT_EQ(gProject.reverbMethod, kRt60Sabine);
              // A measured time set inside the step counts on the next click, with no dialog
              // between.
              gProject.measuredRt[3] = 1.5;
              ASSERT_TRUE(ClickControl(Rt60WindowButton(kFirstRt60MethodButton + kRt60Measured)));
            },
            [&] {
              EXPECT_EQ(gProject.reverbMethod, kRt60Measured);
              EXPECT_GT(CountColour(Rt60WindowHandle(), graphOf(Rt60WindowHandle()), kRt60WithAirColour), 0);
              ClickControl(Rt60WindowButton(kRt60BackButton));
            }});
  EXPECT_EQ(Rt60WindowHandle(), platform::Window::kNone);
  ExpectNoDialog();
}

// kv cannot save, so nothing it does leaves the project to be saved: after
// a loaded calculation and methods chosen in the RT60 window, File/Open and
// Exit ask nothing.
TEST_F(ViewerShellTest, NothingItDoesIsAskedAboutOnOpenOrExit) {
  StartWithCalculatedHall();
  // Saves a map file with the description "Seats" for Load Calculation to open.
  ASSERT_EQ(SaveMapFile(Path("hall.KMF"), "Seats"), 1);
  MessageRecorder messages;
  platform::test::FileDialogScript files;
  // The script answers the first file dialog, from the load, with the map, and the second, from
  // File/Open, with Cancel.
  files.Choose(Path("hall.KMF"));
  files.Cancel();
  // The result window that the load opens is closed at once with its back button.
  RunSteps([&] { Command(kCmdLoadCalculation); }, {[] { ClickControl(ResultWindowButton(kResultBackButton)); }});
  EXPECT_EQ(gLevelMap.resultPresent, 1);
  // In the RT60 window the steps press Eyring, then Measured, then Back. Measured cannot take, so
  // Eyring remains.
  RunSteps([&] { Command(kCmdRt60Sabine); },
           {[] { ClickControl(Rt60WindowButton(kFirstRt60MethodButton + kRt60Eyring)); },
            [] { ClickControl(Rt60WindowButton(kFirstRt60MethodButton + kRt60Measured)); },
            [] { ClickControl(Rt60WindowButton(kRt60BackButton)); }});
  EXPECT_EQ(gProject.reverbMethod, kRt60Eyring);  // the hall holds no measured time
  EXPECT_EQ(gProject.modified, 0);
  Command(kCmdOpenProject);
  // Two file dialogs came, the load's and the cancelled open's, with no question about saving in
  // between.
  EXPECT_EQ(files.dialogs().size(), 2u);
  Command(kCmdExitProgram);
  EXPECT_FALSE(platform::IsWindow(MainWindow.window));
  // The only message is the map's description shown on loading; Exit asked nothing.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Seats"});  // the map's description alone
}

TEST_F(ViewerShellTest, ARayFileShowsItsPathsAndTheImpulseWindowHasRTAButNoAPF) {
  StartWithCalculatedHall();
  // A ray file of the hall, written by the search kdn runs.
  ASSERT_TRUE(PrepareCalculateRays(gRaySearch, ProjectTables()));
  // Paths are computed and stored as a ray file with the same description, then deleted from the
  // model, so any paths shown later come from loading the file.
  ASSERT_GT(CalculateRays(gRaySearch, ProjectTables(), 2, {15, 0, 0}), 0u);
  ASSERT_EQ(StoreRayFile(Path("hall.KRF"), gObjects.model, "Seats", gRaySearch.meanFreePathEstimate), 1);
  DeleteRayPaths(gRaySearch, gObjects.model);

  MessageRecorder messages;
  platform::test::FileDialogScript files;
  files.Choose(Path("hall.KRF"));
  // Loading opens the reflection window. Enter moves to the impulse window, where slot 8 has a
  // button and slot 9 has none, and Escape closes the ray windows.
  RunSteps([&] { Command(kCmdLoadRayFile); },
           {[&] {
              ASSERT_EQ(gRayWindows.open, RayWindowKind::kReflection);
              platform::test::KeyPress(platform::kKeyEnter);
            },
            [&] {
              ASSERT_EQ(gRayWindows.open, RayWindowKind::kImpulse);
              EXPECT_NE(gRayWindows.impulseButtons[8], platform::Window::kNone);  // "RTA"
              EXPECT_EQ(gRayWindows.impulseButtons[9], platform::Window::kNone);  // no "APF"
              platform::test::KeyPress(platform::kKeyEscape);
            }});
  // After Escape no ray window is open and the loaded paths are gone from the ray path layer.
  EXPECT_EQ(gRayWindows.open, RayWindowKind::kNone);
  EXPECT_EQ(CountOnLayer(kRayPathLayer), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Seats"});
}

TEST_F(ViewerShellTest, TheListingHasNoTypeChangesAndStillSelectsMarksAndPrints) {
  StartWithCalculatedHall();
  // The print dialog is answered by writing this PDF; the file existing afterwards shows that the
  // listing printed.
  platform::test::PrintDialogScript printing;
  printing.PrintToPdf(Path("summary.pdf"), 300);
  // Answers the speaker listing: it checks that 102 and 103 are hidden and that there is no OK
  // button, picks row 1 of list 101, pumps messages, checks that one loudspeaker is selected, then
  // presses 102 and 105.
  dialogs_.On("SPKRLIST_DLG", [](platform::test::DialogUser& user) {
    EXPECT_FALSE(user.IsVisible(102));
    EXPECT_FALSE(user.IsVisible(103));
    EXPECT_EQ(gProgramShell.okButton, platform::Window::kNone);
    EXPECT_EQ(user.Items(101).size(), 2u);
    user.Choose(101, 1);
    platform::Message m;
    while (platform::PeekMessage(m)) platform::DispatchMessage(m);
    int selected = 0;
    for (const GraphicObject* o = gObjects.model.first; o; o = o->next)
      selected += o->layer == kLoudspeakerLayer && (o->state & kStateSelected);
    EXPECT_EQ(selected, 1);
    user.Press(102);
    user.Press(105);
  });
  Command(kCmdSpeakerListing);
  EXPECT_TRUE(std::filesystem::exists(Path("summary.pdf")));
  EXPECT_EQ(gProject.modified, 0);
  // The listing is remembered as the last command for the right click, and the current layer is
  // left on the loudspeakers.
  EXPECT_EQ(gInput.lastCommand, uint32_t(kCmdSpeakerListing));
  EXPECT_EQ(uint32_t(gDrawing.currentLayer), kLoudspeakerLayer);
}

TEST_F(ViewerShellTest, TheFaceListHasNoMaterialChangesAndStillSelectsMarksAndPrints) {
  StartWithCalculatedHall();
  platform::test::PrintDialogScript printing;
  printing.PrintToPdf(Path("faces.pdf"), 300);
  // Counts the objects before the dialog, to show afterwards that the marker added for a chosen
  // row is removed again.
  const uint32_t objects = [] {
    uint32_t n = 0;
    for (const GraphicObject* o = gObjects.model.first; o; o = o->next) ++n;
    return n;
  }();
  dialogs_.On("FACELIST_DLG", [&](platform::test::DialogUser& user) {
    EXPECT_FALSE(user.IsVisible(102));
    EXPECT_FALSE(user.IsVisible(103));
    EXPECT_TRUE(user.IsVisible(105));
    EXPECT_EQ(gProgramShell.okButton, platform::Window::kNone);
    user.Choose(101, 1);
    platform::Message m;
    while (platform::PeekMessage(m)) platform::DispatchMessage(m);
    // Choosing row 1 sets the list's row and creates its marker object.
    EXPECT_EQ(gFaceList.row, 1);
    EXPECT_NE(gFaceList.marker, nullptr);
    user.Press(102);
    user.Press(105);
  });
  Command(kCmdFaceList);
  EXPECT_TRUE(std::filesystem::exists(Path("faces.pdf")));
  EXPECT_EQ(gProject.modified, 0);
  EXPECT_EQ(gInput.lastCommand, uint32_t(kCmdFaceList));
  uint32_t after = 0;
  for (const GraphicObject* o = gObjects.model.first; o; o = o->next) ++after;
  EXPECT_EQ(after, objects);  // the marker line is gone again
}

TEST_F(ViewerShellTest, TheScrollBarsMoveTheFlatViewsButNeverTurnThePerspective) {
  StartWithCalculatedHall();
  const platform::Window draw = DrawWindow->window;
  const float originX = gView.originX;
  // One line-down on the horizontal bar moves the flat view's origin.
  platform::SendMessage(draw, platform::msg::kHorizontalScroll, platform::WParam(platform::kScrollLineDown));
  EXPECT_NE(gView.originX, originX);

  // In perspective, every line and page code of both bars is sent, and the angles must come out
  // unchanged.
  gView.mode = kViewPerspective;
  const auto angles = gView.perspectiveAngles;
  for (unsigned kind : {platform::msg::kHorizontalScroll, platform::msg::kVerticalScroll})
    for (unsigned code :
         {platform::kScrollLineUp, platform::kScrollLineDown, platform::kScrollPageUp, platform::kScrollPageDown})
      platform::SendMessage(draw, kind, platform::WParam(code));
  EXPECT_EQ(gView.perspectiveAngles, angles);
}

TEST_F(ViewerShellTest, WithShiftHeldThePointerIsStillTracked) {
  StartWithCalculatedHall();
  const platform::Window draw = DrawWindow->window;
  // Packs x into the low 16 bits of the LParam and y into the next 16, then returns the tracked
  // cursor pixel. For (240, 130) this gives 240 | 130 << 16 = 8519920.
  const auto move = [draw](int x, int y, platform::WParam keys) {
    platform::SendMessage(draw, platform::msg::kMouseMove, keys, platform::LParam(uintptr_t(x) | (uintptr_t(y) << 16)));
    return gInput.cursorPixel;
  };
  const platform::Point plain = move(240, 130, 0);
  // Moving away first means the shifted move must update the cursor itself rather than leave the
  // earlier value in place.
  move(20, 20, 0);
  const platform::Point shifted = move(240, 130, platform::kMouseShift);
  EXPECT_EQ(shifted.x, plain.x);
  EXPECT_EQ(shifted.y, plain.y);
  // A further shifted move to another point changes x, so Shift does not freeze tracking.
  EXPECT_NE(shifted.x, move(20, 20, platform::kMouseShift).x);
}

TEST_F(ViewerShellTest, HelpOpensTheViewersHelpFile) {
  Start();
  platform::test::HelpRecorder help;
  // Creates the help file in the test folder; the single path the recorder takes must contain its
  // name.
  std::ofstream(Path(kViewerHelpFile)) << "<html></html>";
  Command(kHelpCommand);
  ASSERT_EQ(help.opened().size(), 1u);
  EXPECT_NE(help.opened()[0].find(kViewerHelpFile), std::string::npos) << help.opened()[0];
}

}  // namespace
