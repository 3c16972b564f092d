// ksb's shell: the command table and its dispatch, the menu state of both
// menus, the switch between database and drawing mode with what it does to
// the records' shapes, the title, the end of the program, the selector
// after a failed Open, Add Korvane Speakerbase and a V130 database named at
// the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "design/model/speaker_database.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/input_loop.h"
#include "framework/base/view_state.h"
#include "framework/core/file_dialog_state.h"
#include "framework/model/graphic_object.h"
#include "framework/model/undo_ring.h"
#include "framework/program/drawing_program.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/test_seams.h"
#include "platform/window.h"
#include "speakerbase/shell/record_selector.h"
#include "speakerbase/shell/record_view_windows.h"
#include "speakerbase/shell/speaker_command_table.h"
#include "speakerbase/shell/speaker_commands.h"
#include "speakerbase/shell/speaker_editor.h"
#include "tests/design/model/database_fixtures.h"
#include "tests/speakerbase/shell/ksb_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

// Every helper and test reaches the database through this reference, so each sees whatever the
// last Start, Open or Add left in the editor.
SpeakerDatabase& Db() { return gSpeakerEditor.database; }

// These query whichever menu is attached to the main window at the moment, so they read the
// drawing menu in drawing mode and the database menu otherwise.
bool Enabled(int id) { return platform::IsMenuItemEnabled(platform::GetWindowMenu(MainWindow.window), id); }
bool Checked(int id) { return platform::IsMenuItemChecked(platform::GetWindowMenu(MainWindow.window), id); }

// Walks the record's shape list from first along the next links, so an empty shape counts 0; the
// index must be a valid record.
int ShapeObjects(int record) {
  int n = 0;
  for (const GraphicObject* o = Db().records[size_t(record)].shape.list().first; o; o = o->next) ++n;
  return n;
}

// Type names in table order; tests compare this with Listed() to prove the selector shows exactly
// the table.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const SpeakerDatabaseRecord& r : Db().records) names.push_back(r.type->TypeName());
  return names;
}

using ShellTest = KsbTest;

// Drawing commands, and only they, must carry all three flags, and every command of the table must
// have been built into the shell's dispatch.
TEST_F(ShellTest, EveryCommandOfTheTableHasItsActionAndTheDrawingCommandsTheirFlags) {
  Start();
  const CommandTable& table = SpeakerEditorCommandTable();
  for (const CommandSpec& spec : table.commands) {
    // The range is inclusive: ids 1000 and 4999 count as drawing commands, 999 and 5000 do not.
    const bool drawing = spec.id >= 1000 && spec.id <= 4999;
    EXPECT_EQ((spec.flags & kCommandButtons) != 0, drawing) << spec.id;
    EXPECT_EQ((spec.flags & kRepeatCommand) != 0, drawing) << spec.id;
    EXPECT_EQ((spec.flags & kSnapshotFirst) != 0, drawing) << spec.id;
    EXPECT_TRUE(gProgramShell.commands.IsBuilt(spec.id)) << spec.id;
  }
  // The title is "KSB V2.90 > " followed by the upper-case database name; a bare Start gives
  // LS001.KSB.
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "KSB V2.90 > LS001.KSB");
}

TEST_F(ShellTest, ASecondCommandWhileARecordViewIsOpenIsDroppedAndTheMenusComeBack) {
  StartWithExample();
  const size_t records = Db().records.size();
  // The idle hook fires while Command(kCmdDataSheet) is still inside its loop. Step 0 finds the
  // record view open and posts a Delete, and step 1 posts Back so the view closes and Command can
  // return.
  int step = 0;
  platform::test::SetIdleHook([&] {
    if (step == 0) {
      EXPECT_NE(OpenRecordViewWindow(), platform::Window::kNone);
      // While a record view is open, the first menu bar item is greyed.
      EXPECT_FALSE(platform::IsMenuBarItemEnabled(platform::GetWindowMenu(MainWindow.window), 0));
      platform::PostMessage(MainWindow.window, platform::msg::kCommand, platform::WParam(kCmdDeleteSpeaker));
    } else if (step == 1) {
      platform::PostMessage(MainWindow.window, platform::msg::kCommand, platform::WParam(kBackButtonId));
    }
    ++step;
  });
  {
    MessageRecorder messages;  // a Delete that ran would ask
    // This returns only after the hook's Back has closed the data sheet.
    Command(kCmdDataSheet);
    EXPECT_TRUE(messages.texts().empty());
  }
  // The hook is cleared first, so it cannot post into the Pump or commands that follow.
  platform::test::SetIdleHook(nullptr);
  EXPECT_EQ(OpenRecordViewWindow(), platform::Window::kNone);
  // An unchanged record count is the second proof that the dropped Delete never ran.
  EXPECT_EQ(Db().records.size(), records);
  const platform::Menu menu = platform::GetWindowMenu(MainWindow.window);
  // Once the view is closed, every menu bar item is enabled again.
  for (int i = 0; i < platform::MenuBarItemCount(menu); ++i) EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, i));
}

TEST_F(ShellTest, TheStartTakesTheWholeRecordTableOrEndsWithTheMemoryMessage) {
  Start();
  // Start reserves the whole record table at once, so its capacity is at least
  // kMaxDatabaseRecords.
  EXPECT_GE(Db().records.capacity(), kMaxDatabaseRecords);

  // AddressSanitizer's operator new ends the program where memory runs out
  // instead of throwing, so the refusal is seen in the other builds only.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no std::bad_alloc under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "no std::bad_alloc under AddressSanitizer";
#endif
#endif
  // The recorder must exist before the allocation so that it catches the memory message.
  MessageRecorder messages;
  SpeakerDatabase database;
  // A table no memory can hold.
  EXPECT_EQ(AllocSpeakerTables(database, database.records.max_size() / 2), 0);
  // A failed allocation returns 0 and leaves the table with no storage; the message is shown once,
  // without a caption.
  EXPECT_EQ(database.records.capacity(), 0u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Insufficient memory for system start");
  EXPECT_FALSE(messages.messages()[0].hasCaption);
}

TEST_F(ShellTest, MenuStateFollowsTheRecordsAndTheDrawing) {
  Start();
  // The menu state is recomputed before each read; with no records, the record and view commands
  // are greyed.
  UpdateSpeakerMenuState();
  for (int id : {kCmdSaveDatabaseAs, kCmdDeleteSpeaker, kCmdSortSpeakers, kCmdEditSpeakerHeader, kCmdRotate90,
                 kCmdRotateMinus5, kCmdDataSheet, kCmdPolarPlots, kCmdBalloons})
    EXPECT_FALSE(Enabled(id)) << id;
  for (int id : {kCmdNewDatabase, kCmdOpenDatabase, kCmdAddGdf, kCmdDrawingMenu}) EXPECT_TRUE(Enabled(id)) << id;

  // Once a database with records is open, the record commands become enabled.
  OpenSpeakerDatabaseAt(CopyExample("EXAMPLE.KSB"));
  UpdateSpeakerMenuState();
  for (int id : {kCmdSaveDatabaseAs, kCmdDeleteSpeaker, kCmdRotatePlus5, kCmdDataSheet, kCmdBalloons})
    EXPECT_TRUE(Enabled(id)) << id;

  Command(kCmdDrawingMenu);
  UpdateSpeakerMenuState();
  // An empty drawing has nothing to save, zoom or undo.
  for (int id : {kCmdSaveDrawing, kCmdZoomAll, kCmdZoomWindow, kCmdUndoDrawing}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kCmdOpenDrawing));
  // Defaults on entering drawing mode: coordinate snap is on, node snap is off, and the view is
  // wireframe.
  EXPECT_TRUE(Checked(kCmdCoordinateSnapOn));
  EXPECT_FALSE(Checked(kCmdCoordinateSnapOff));
  EXPECT_TRUE(Checked(kCmdNodeSnapOff));
  EXPECT_TRUE(Checked(kCmdWireframe));
  // The snapshot comes before the square, so Undo has a state to return to, and the square makes
  // the drawing non-empty.
  TakeUndoSnapshot();
  AppendSquareToDrawing(0.2f);
  UpdateSpeakerMenuState();
  for (int id : {kCmdSaveDrawing, kCmdZoomAll, kCmdZoomWindow, kCmdUndoDrawing}) EXPECT_TRUE(Enabled(id)) << id;
  // Choosing through the menu moves the check mark, so the on and off items act as a pair.
  ASSERT_TRUE(ChooseItem(kCmdNodeSnapOn));
  EXPECT_TRUE(Checked(kCmdNodeSnapOn));
  EXPECT_FALSE(Checked(kCmdNodeSnapOff));
}

TEST_F(ShellTest, TheModesSwitchMenusSelectorAndWindows) {
  StartWithExample();
  // The database menu handle is kept so that the menu after switching back can be compared with
  // it.
  const platform::Menu databaseMenu = platform::GetWindowMenu(MainWindow.window);
  EXPECT_TRUE(platform::IsWindowVisible(RecordSelector()));
  EXPECT_FALSE(platform::IsWindowVisible(gSpeakerEditor.drawingWindow));
  ASSERT_TRUE(ChooseItem(kCmdDrawingMenu));
  EXPECT_TRUE(gSpeakerEditor.drawingMode);
  EXPECT_NE(platform::GetWindowMenu(MainWindow.window), databaseMenu);
  EXPECT_FALSE(platform::IsWindowVisible(RecordSelector()));
  EXPECT_TRUE(platform::IsWindowVisible(gSpeakerEditor.drawingWindow));
  // The drawing layer's window is the editor's drawing window, so drawing output lands there.
  EXPECT_EQ(DrawWindow->window, gSpeakerEditor.drawingWindow);
  // The database menu the switch greyed is enabled again, and the drawing menu too.
  for (platform::Menu menu : {databaseMenu, platform::GetWindowMenu(MainWindow.window)})
    for (int i = 0; i < platform::MenuBarItemCount(menu); ++i) EXPECT_TRUE(platform::IsMenuBarItemEnabled(menu, i));
  ASSERT_TRUE(ChooseItem(kCmdDatabaseMenu));
  EXPECT_FALSE(gSpeakerEditor.drawingMode);
  EXPECT_EQ(platform::GetWindowMenu(MainWindow.window), databaseMenu);
  EXPECT_TRUE(platform::IsWindowVisible(RecordSelector()));
  EXPECT_FALSE(platform::IsWindowVisible(gSpeakerEditor.drawingWindow));
}

TEST_F(ShellTest, OnlyDrawingModeLaysTheViewOutForANewSizeOrAViewKey) {
  StartWithExample();
  // Keeps the window's top-left corner and sets its outer size.
  const auto resize = [](int width, int height) {
    const platform::Rect outer = platform::GetWindowRect(MainWindow.window);
    platform::MoveWindow(MainWindow.window, outer.left, outer.top, width, height, true);
  };
  const auto outerSize = [] {
    const platform::Rect outer = platform::GetWindowRect(MainWindow.window);
    return std::pair(outer.right - outer.left, outer.bottom - outer.top);
  };
  // Database mode: the main window, which is the view window there, stays
  // as the user made it.
  resize(760, 540);
  // Pump lets the size messages be handled before the size is measured.
  Pump();
  EXPECT_EQ(outerSize(), std::pair(760, 540));
  platform::SetFocus(MainWindow.window);
  // In database mode none of these function keys changes the window's size.
  for (int key : {1, 2, 4, 5, 7, 8}) {
    platform::test::KeyPress(platform::KeyF(key));
    Pump();
    EXPECT_EQ(outerSize(), std::pair(760, 540)) << "F" << key;
  }
  // Drawing mode: the drawing window follows the new size, and the keys act.
  ASSERT_TRUE(ChooseItem(kCmdDrawingMenu));
  resize(900, 640);
  Pump();
  EXPECT_EQ(outerSize(), std::pair(900, 640));
  const platform::Size main = platform::GetClientSize(MainWindow.window);
  const platform::Rect drawing = platform::GetWindowRect(gSpeakerEditor.drawingWindow);
  // The drawing window is inset from the client area by 64 pixels in width and 48 in height; for
  // example, a client width of 800 gives a drawing 736 wide.
  EXPECT_EQ(drawing.right - drawing.left, main.width - 64);
  EXPECT_EQ(drawing.bottom - drawing.top, main.height - 48);
  platform::SetFocus(MainWindow.window);
  platform::test::KeyPress(platform::KeyF(2));
  Pump();
  // In drawing mode, F2 switches the view to kViewYZ.
  EXPECT_EQ(gView.mode, kViewYZ);
}

// What happens to the drawing between entering and leaving drawing mode.
struct DrawingCase {
  // Shown by SCOPED_TRACE, so a failure names the case.
  const char* name;
  // Runs after drawing mode has been entered and before it is left; posted commands take effect at
  // the Pump that follows.
  std::function<void(KsbTest&)> act;
  bool drawn;  // the drawing holds the new square when leaving
};

// Built once; of the five cases only "drawn" still holds the new square when drawing mode is left.
const std::vector<DrawingCase>& DrawingCases() {
  static const std::vector<DrawingCase> cases = {
      {"left empty", [](KsbTest&) {}, false},
      {"drawn", [](KsbTest&) { AppendSquareToDrawing(0.3f); }, true},
      {"emptied by New",
       [](KsbTest&) {
         AppendSquareToDrawing(0.3f);
         // Posted rather than called, so New goes through the command dispatch when the caller
         // pumps.
         platform::PostMessage(MainWindow.window, platform::msg::kCommand, platform::WParam(kCmdNewDrawing));
       },
       false},
      {"emptied by Delete",
       [](KsbTest&) {
         AppendSquareToDrawing(0.3f);
         FreeAllObjects();
       },
       false},
      {"emptied by Undo",
       [](KsbTest&) {
         // The snapshot is taken before the square, so the posted Undo returns to the drawing
         // without it.
         TakeUndoSnapshot();
         AppendSquareToDrawing(0.3f);
         platform::PostMessage(MainWindow.window, platform::msg::kCommand, platform::WParam(kCmdUndoDrawing));
       },
       false},
  };
  return cases;
}

class ModeMatrixTest : public KsbTest {
 protected:
  // Leaves drawing mode and checks the current record's shape, then saves,
  // opens the file again and checks the shape and the file's length.
  void LeaveSaveAndOpen(int expectedShape) {
    // Leaving drawing mode is what stores the drawing into the current record, here record 0.
    Command(kCmdDatabaseMenu);
    ASSERT_FALSE(gSpeakerEditor.drawingMode);
    ASSERT_EQ(ShapeObjects(0), expectedShape);
    // Two choices are queued: the first answers Save as, the second answers the Open at the end.
    platform::test::FileDialogScript files;
    files.Choose(Path("SAVED.KSB"));
    files.Choose(Path("SAVED.KSB"));
    Command(kCmdSaveDatabaseAs);
    // A saved file is the header plus, for each record, the type block and its shape chain; two
    // records with no shapes give header + 2 × kSpeakerTypeSize.
    uint64_t expectedSize = kSpeakerDatabaseHeaderSize;
    for (const SpeakerDatabaseRecord& r : Db().records)
      expectedSize += kSpeakerTypeSize + ShapeChainLength(r.shape.list());
    EXPECT_EQ(std::filesystem::file_size(Path("SAVED.KSB")), expectedSize);
    Command(kCmdOpenDatabase);
    // Reopening means the shape check below tests what was written to the file, and a fresh open
    // is unmodified.
    ASSERT_EQ(Db().fileName, Path("SAVED.KSB"));
    EXPECT_EQ(ShapeObjects(0), expectedShape);
    EXPECT_FALSE(Db().modified);
  }
};

TEST_F(ModeMatrixTest, ARecordWithAShapeKeepsItUnlessADrawingReplacesIt) {
  for (const DrawingCase& c : DrawingCases()) {
    SCOPED_TRACE(c.name);
    // The fixture is reset for each case because all cases run inside one TEST_F.
    TearDown();
    SetUp();
    StartWithExample();
    // The first record's shape: one square, stored from the drawing.
    Command(kCmdDrawingMenu);
    AppendSquareToDrawing(0.1f);
    Command(kCmdDatabaseMenu);
    // The record now holds the one square, and that counts as an unsaved change.
    ASSERT_EQ(ShapeObjects(0), 1);
    ASSERT_TRUE(Db().modified) << "a stored shape is a change to be saved";
    Command(kCmdDrawingMenu);
    // Re-entering draws the record's shape, and this leaves no undo step behind.
    EXPECT_EQ(CountDrawingObjects(), 1) << "the record's shape is drawn";
    EXPECT_FALSE(CanUndo());
    c.act(*this);
    Pump();
    // Only a drawn square replaces the shape (old square plus new gives 2). Emptying the drawing
    // by New, Delete or Undo keeps the stored square.
    LeaveSaveAndOpen(c.drawn ? 2 : 1);
  }
}

TEST_F(ModeMatrixTest, ARecordWithoutAShapeTakesOnlyADrawing) {
  for (const DrawingCase& c : DrawingCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartWithExample();
    Command(kCmdDrawingMenu);
    EXPECT_EQ(CountDrawingObjects(), 0);
    c.act(*this);
    Pump();
    // A record without a shape gains one only when something was drawn.
    LeaveSaveAndOpen(c.drawn ? 1 : 0);
  }
}

TEST_F(ModeMatrixTest, AnEmptyDatabaseAsksToStoreADrawingAsAFile) {
  for (const DrawingCase& c : DrawingCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Start alone leaves the database with no records.
    Start();
    Command(kCmdDrawingMenu);
    c.act(*this);
    Pump();
    MessageRecorder messages;
    // The first leave is answered OK, and the save dialog that follows picks SHAPE.TCF.
    messages.Answer(kIdOk);
    platform::test::FileDialogScript files;
    files.Choose(Path("SHAPE.TCF"));
    Command(kCmdDatabaseMenu);
    // An empty drawing asks nothing and simply leaves drawing mode.
    if (!c.drawn) {
      EXPECT_TRUE(messages.texts().empty());
      EXPECT_FALSE(gSpeakerEditor.drawingMode);
      continue;
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, kStoreDrawingMessage);
    EXPECT_EQ(messages.messages()[0].caption, kNoSpeakerCaption);
    EXPECT_TRUE(gSpeakerEditor.drawingMode) << "OK saves the drawing and stays";
    EXPECT_TRUE(std::filesystem::exists(Path("SHAPE.TCF")));
    // Cancel goes back to the database.
    messages.Answer(kIdCancel);
    Command(kCmdDatabaseMenu);
    EXPECT_FALSE(gSpeakerEditor.drawingMode);
    EXPECT_TRUE(Db().records.empty());
  }
}

TEST_F(ShellTest, AnUndoNeverBringsAnotherRecordsShapeBack) {
  StartWithExample();
  Command(kCmdDrawingMenu);
  // The snapshot belongs to the session on record 0.
  TakeUndoSnapshot();
  AppendSquareToDrawing(0.2f);
  Command(kCmdDatabaseMenu);
  ASSERT_EQ(ShapeObjects(0), 1);
  // With the selector rebuilt at 1, the next drawing session works on record 1.
  RebuildRecordSelector(1);
  Command(kCmdDrawingMenu);
  // Entering drawing mode clears the undo history, so record 0's snapshot cannot be undone into
  // record 1.
  EXPECT_FALSE(CanUndo());
  Command(kCmdUndoDrawing);
  EXPECT_EQ(CountDrawingObjects(), 0);
  Command(kCmdDatabaseMenu);
  EXPECT_EQ(ShapeObjects(1), 0);
  EXPECT_EQ(ShapeObjects(0), 1);
}

TEST_F(ShellTest, QuitExitAndTheCloseBoxAskBeforeAStoredShapeIsLost) {
  StartWithExample();
  Command(kCmdDrawingMenu);
  AppendSquareToDrawing(0.2f);
  // Exit from drawing mode takes the drawing into the record first.
  for (int id : {int(kCmdExitEditor), int(kCmdDatabaseMenu), int(kCmdQuit)}) {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    Command(id);
    if (id == kCmdDatabaseMenu) continue;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kDatabaseNotSavedMessage}) << id;
    // Cancel keeps the program running.
    EXPECT_TRUE(platform::IsWindow(MainWindow.window)) << id;
  }
  {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    // The close box goes through the same question as Quit.
    platform::test::RequestClose(MainWindow.window);
    Pump();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kDatabaseNotSavedMessage});
    EXPECT_TRUE(platform::IsWindow(MainWindow.window));
  }
  MessageRecorder messages;
  messages.Answer(kIdOk);
  // OK ends the program without saving, and the main window is destroyed.
  Command(kCmdQuit);
  EXPECT_FALSE(platform::IsWindow(MainWindow.window));
}

TEST_F(ShellTest, AFailedOrPartialOpenLeavesASelectorThatMatchesTheTable) {
  StartWithExample();
  const std::string bad = Path("BAD.KSB");
  // A text file with no database structure is refused as invalid.
  std::ofstream(bad) << "not a speaker database at all, just text";
  {
    MessageRecorder messages;
    platform::test::FileDialogScript files;
    files.Choose(bad);
    Command(kCmdOpenDatabase);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kInvalidDatabaseMessage});
  }
  // A refused Open keeps the previous two records, and the selector still matches them.
  EXPECT_EQ(Listed(), TableNames());
  EXPECT_EQ(Db().records.size(), 2u);

  // A copy cut inside its second record.
  const std::string cut = Path("CUT.KSB");
  std::filesystem::copy_file(Path("EXAMPLE.KSB"), cut);
  // Cut after one whole record plus 100 bytes of the second, so only record 1 is loaded and the
  // message names record 2 and the 100 bytes.
  std::filesystem::resize_file(cut, kSpeakerDatabaseHeaderSize + kSpeakerTypeSize + 100);
  MessageRecorder messages;
  platform::test::FileDialogScript files;
  files.Choose(cut);
  Command(kCmdOpenDatabase);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kCantLoadDatabaseMessage) +
                                                       "\nRecord 2 is cut short: it was left out with the rest of "
                                                       "the file (100 bytes)."});
  ASSERT_EQ(Db().records.size(), 1u);
  EXPECT_EQ(Listed(), TableNames());
  // A partial Open still adopts the file, and its upper-cased path goes into the title.
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "KSB V2.90 > " + platform::UpperCaseText(cut));
}

// Add Korvane Speakerbase discards nothing, so it asks nothing, and the
// database keeps its own name for the title and its name and folder for Save
// as, though the merged file lies in another folder; a merged file read in
// part is saved over only after a question.
TEST_F(ShellTest, AddKorvaneSpeakerbaseKeepsTheDatabasesNameAndAsksNothing) {
  StartWithExample();
  const std::string title = platform::GetWindowText(MainWindow.window);
  // The database is marked modified so that any discard question from Add would show up; the only
  // message expected is the cut report.
  Db().modified = true;
  std::filesystem::create_directory(dir_ / "other");
  const std::string cut = Path("other/CUT.KSB");
  std::filesystem::copy_file(Path("EXAMPLE.KSB"), cut);
  std::filesystem::resize_file(cut, kSpeakerDatabaseHeaderSize + kSpeakerTypeSize + 100);
  std::vector<uint8_t> cutBytes;
  // The cut file's bytes are kept so the cancelled Save as can be shown to leave them untouched.
  ASSERT_TRUE(ReadWholeFile(cut, cutBytes));
  {
    MessageRecorder messages;
    platform::test::FileDialogScript files;
    files.Choose(cut);
    Command(kCmdAddDatabase);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kCantLoadDatabaseMessage) +
                                                         "\nRecord 2 is cut short: it was left out with the rest of "
                                                         "the file (100 bytes)."});
  }
  // The example's two records plus the one whole record read from the cut file.
  EXPECT_EQ(Db().records.size(), 3u);
  EXPECT_EQ(Listed(), TableNames());
  EXPECT_EQ(Db().fileName, Path("EXAMPLE.KSB"));
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), title);

  MessageRecorder messages;
  messages.Answer(kIdCancel);
  platform::test::FileDialogScript files;
  files.Choose(cut);
  // Save as offers the database's own name and folder. Picking the partly read file triggers the
  // overwrite question, and Cancel keeps the file and the modified flag.
  Command(kCmdSaveDatabaseAs);
  ASSERT_EQ(files.dialogs().size(), 1u);
  EXPECT_EQ(files.dialogs()[0].request.fileName, "EXAMPLE.KSB");
  EXPECT_EQ(files.dialogs()[0].request.folder, FolderOfPath(Path("EXAMPLE.KSB")));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kOverwritePartlyReadDatabaseMessage});
  std::vector<uint8_t> after;
  ASSERT_TRUE(ReadWholeFile(cut, after));
  EXPECT_EQ(after, cutBytes);
  EXPECT_TRUE(Db().modified);
}

// A V130 database named on the command line is converted only after the
// user's OK; declined, nothing changes.
TEST_F(ShellTest, AV130DatabaseOnTheCommandLineIsConvertedOnlyAfterOk) {
  using namespace db_fixtures;
  Start();
  std::vector<uint8_t> v130 = DatabaseHeader(kSpeakerDatabaseV130Magic, 0);
  Append(v130, SealedBytes(MakeRecord("HORN12", 1)));
  Append(v130, SealedBytes(MakeRecord("SUB", 2)));
  // 100 trailing bytes form a partial third record.
  v130.resize(v130.size() + 100, 0xAB);
  const std::string path = Path("OLD.KSB");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v130.data()), std::streamsize(v130.size()));
  const std::string title = platform::GetWindowText(MainWindow.window);
  {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    // Cancel on the obsolete-format question loads nothing, keeps the title, leaves the file as it
    // was and makes no copy.
    OpenSpeakerDatabaseAt(path);
    Pump();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, kObsoleteFormatCaption);
    EXPECT_TRUE(Db().records.empty());
    EXPECT_EQ(platform::GetWindowText(MainWindow.window), title);
  }
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(path, file));
  EXPECT_EQ(file, v130);
  EXPECT_FALSE(std::filesystem::exists(Path("OLD_V130.KSB")));

  MessageRecorder messages;
  // Without a Cancel answer the conversion goes ahead. The second message reports the partial
  // record and the kept copy, whose bytes equal the original file's.
  OpenSpeakerDatabaseAt(path);
  Pump();
  ASSERT_EQ(messages.texts().size(), 2u);
  EXPECT_EQ(messages.texts()[1],
            "The V130 file ends in a partial record (100 bytes), which was left out.\n"
            "The V130 file is kept as \"OLD_V130.KSB\".");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"HORN12", "SUB"}));
  ASSERT_TRUE(ReadWholeFile(Path("OLD_V130.KSB"), file));
  EXPECT_EQ(file, v130);
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "KSB V2.90 > " + platform::UpperCaseText(path));
}

TEST_F(ShellTest, TheSessionPasswordIsAskedUntilGivenOrGivenUp) {
  Start();
  platform::test::DialogScript dialogs;
  int prompts = 0;
  // The first prompt is given an empty text, which brings kNoPasswordMessage; OK there asks again,
  // and the second prompt is given a long text.
  for (const char* typed : {"", "owner-password-of-25-chars"})
    dialogs.On("PASSWORD", [&prompts, typed](platform::test::DialogUser& user) {
      ++prompts;
      user.Type(105, typed);
      user.Press(102);
    });
  MessageRecorder messages;
  messages.Answer(kIdOk);  // asked again
  AskSessionPassword();
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kNoPasswordMessage});
  const auto password = gSpeakerEditor.session.Password();
  // Only the first 20 characters of the 26 typed are kept.
  EXPECT_EQ(std::string(password.begin(), password.end()), "owner-password-of-25");
}

}  // namespace
