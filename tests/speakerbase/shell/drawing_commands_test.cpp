// ksb's drawing menu: the drawing files through their commands (saved,
// opened and merged again), ksb's new-drawing defaults, the Ctrl key over
// the drawing window, and Sort in the database menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/drawing_layer.h"
#include "framework/base/view_state.h"
#include "framework/core/byte_codec.h"
#include "framework/core/services.h"
#include "framework/model/graphic_object.h"
#include "framework/model/layers.h"
#include "framework/view/view_panel.h"
#include "platform/system.h"
#include "platform/test_seams.h"
#include "platform/window.h"
#include "speakerbase/record_operations.h"
#include "speakerbase/shell/record_selector.h"
#include "speakerbase/shell/speaker_command_table.h"
#include "speakerbase/shell/speaker_editor.h"
#include "tests/speakerbase/shell/ksb_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

using Texts = std::vector<std::string>;

std::vector<uint32_t> Layers() {
  std::vector<uint32_t> layers;
  for (const GraphicObject* o = gObjects.model.first; o; o = o->next) layers.push_back(o->layer);
  return layers;
}

class DrawingCommandsTest : public KsbTest {
 protected:
  void SetUp() override {
    KsbTest::SetUp();
    StartWithExample();
    Command(kCmdDrawingMenu);
  }
};

TEST_F(DrawingCommandsTest, ANewDrawingHasKsbsScaleSnapLayersAndName) {
  gSpeakerEditor.drawingName = "OLD.TCF";
  UpdateSpeakerTitle();
  AppendSquareToDrawing(0.2f);
  gView.scale = 5.0f;
  Command(kCmdNewDrawing);
  EXPECT_EQ(CountDrawingObjects(), 0);
  EXPECT_EQ(gView.scale, 200.0f);
  EXPECT_EQ(gView.snapStep, 0.01f);
  EXPECT_EQ(gSpeakerEditor.drawingName, kNewSpeakerDrawingName);
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "KSB V2.90 > LS001");
  EXPECT_TRUE(gLayers.IsVisible(0));
  for (uint32_t layer = 1; layer < uint32_t(kLayerCount); ++layer) EXPECT_FALSE(gLayers.IsVisible(layer)) << layer;
  EXPECT_EQ(gLayers.records[31].name, "LAYER 32");
}

TEST_F(DrawingCommandsTest, SavedDrawingsOpenAndMergeAgain) {
  AppendSquareToDrawing(0.25f);
  AppendSquareToDrawing(0.5f);
  gObjects.model.last->layer = 2;
  gView.snapStep = 0.05f;
  {
    platform::test::FileDialogScript files;
    files.Choose(Path("shape"));
    Command(kCmdSaveDrawing);
    ASSERT_EQ(files.dialogs().size(), 1u);
    EXPECT_EQ(files.dialogs()[0].request.fileName, "KV12") << "named after the current record";
  }
  ASSERT_TRUE(std::filesystem::exists(Path("shape.TCF")));
  EXPECT_EQ(gSpeakerEditor.drawingName, Path("shape.TCF"));

  Command(kCmdNewDrawing);
  ASSERT_EQ(CountDrawingObjects(), 0);
  {
    platform::test::FileDialogScript files;
    files.Choose(Path("shape.TCF"));
    Command(kCmdOpenDrawing);
  }
  EXPECT_EQ(Layers(), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(gView.snapStep, 0.05f);
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "KSB V2.90 > " + platform::UpperCaseText(Path("shape.TCF")));

  // Merged, the drawing's objects come onto the current layer.
  gDrawing.currentLayer = 4;
  {
    platform::test::FileDialogScript files;
    files.Choose(Path("shape.TCF"));
    Command(kCmdMergeDrawing);
  }
  EXPECT_EQ(Layers(), (std::vector<uint32_t>{0, 2, 4, 4}));
}

// Damaged and cut drawings of two squares (116 bytes each, at 486 and 602):
// what reads whole is kept, one message says what was left out, and Save as
// neither proposes that file (the record's name would name it) nor writes
// over it unasked, by its own name or a link to it. A damaged end mark
// with nothing left out is read whole and saved over unasked.
TEST_F(DrawingCommandsTest, ADrawingReadInPartSaysWhatWasLeftOutAndIsNotSavedOverUnasked) {
  AppendSquareToDrawing(0.25f);
  AppendSquareToDrawing(0.5f);
  const std::string path = Path("KV12.TCF");
  {
    platform::test::FileDialogScript files;
    files.Choose(path);
    Command(kCmdSaveDrawing);
  }
  std::vector<uint8_t> whole;
  ASSERT_TRUE(ReadWholeFile(path, whole));
  ASSERT_EQ(whole.size(), 718u);
  auto withWord = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = whole;
    StoreU32(&bytes[offset], value);
    return bytes;
  };
  std::vector<uint8_t> junkBehind = withWord(486 + 4, 0);
  junkBehind.resize(whole.size() + 7, 0x41);
  const std::string lostTail = "The file ends in bytes that could not be read as objects (";
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int objects;
    std::string message;  // empty when nothing was left out
  };
  const Case cases[] = {
      {"end mark on the first square", withWord(486 + 4, 0), 2, ""},
      {"end mark on the first square, bytes behind the second", junkBehind, 2,
       lostTail + "7 bytes), which were left out.\nLoaded 2 objects."},
      {"the last square announces another", withWord(602 + 4, 1), 2,
       "The file ends where another object should follow: the drawing may be cut.\nLoaded 2 objects."},
      {"cut in the second square", std::vector<uint8_t>(whole.begin(), whole.end() - 30), 1,
       lostTail + "86 bytes), which were left out.\nLoaded 1 object."},
  };
  const std::string link = Path("link.TCF");
  std::filesystem::create_symlink(path, link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    }
    gSpeakerEditor.drawingModified = 0;
    platform::test::FileDialogScript files;
    files.Choose(path);
    {
      MessageRecorder messages;
      Command(kCmdOpenDrawing);
      EXPECT_EQ(messages.texts(), c.message.empty() ? Texts{} : Texts{c.message});
    }
    EXPECT_EQ(CountDrawingObjects(), c.objects);

    // Save as over it: asked, with Cancel first, and Cancel writes nothing.
    files.Choose(path);
    {
      MessageRecorder messages;
      messages.Answer(kIdCancel);
      Command(kCmdSaveDrawing);
      ASSERT_EQ(files.dialogs().size(), 2u);
      EXPECT_EQ(files.dialogs()[1].request.fileName, c.message.empty() ? "KV12" : "");
      if (c.message.empty()) {
        EXPECT_TRUE(messages.texts().empty());
        continue;
      }
      ASSERT_EQ(messages.texts(), Texts{"Only part of this drawing was loaded. Overwrite the file ?"});
      EXPECT_EQ(messages.messages()[0].caption, kWarningCaption);
      EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOkCancel | kMsgDefaultButton2));
    }
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadWholeFile(path, kept));
    EXPECT_EQ(kept, c.file);
    // OK, through the link: the drawing is written, and the file is whole.
    files.Choose(link);
    {
      MessageRecorder messages;
      messages.Answer(kIdOk);
      Command(kCmdSaveDrawing);
      EXPECT_EQ(messages.texts().size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(path), 486u + 116u * unsigned(c.objects));
    files.Choose(path);
    MessageRecorder messages;
    Command(kCmdSaveDrawing);
    ASSERT_EQ(files.dialogs().size(), 4u);
    EXPECT_EQ(files.dialogs()[3].request.fileName, "KV12");
    EXPECT_TRUE(messages.texts().empty());
  }

  // Merged, a file read in part is said once and guarded alike.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() - 30));
  platform::test::FileDialogScript files;
  files.Choose(path);
  files.Choose(path);
  MessageRecorder messages;
  messages.Answer(kIdOk);
  messages.Answer(kIdCancel);
  Command(kCmdMergeDrawing);
  Command(kCmdSaveDrawing);
  EXPECT_EQ(messages.texts(), (Texts{lostTail + "86 bytes), which were left out.\nLoaded 1 object.",
                                     "Only part of this drawing was loaded. Overwrite the file ?"}));
  EXPECT_EQ(std::filesystem::file_size(path), whole.size() - 30);
}

// A drawing that ends in a settings object (the plot-header texts) is saved
// with it, as it was read; a new drawing has none to save.
TEST_F(DrawingCommandsTest, TheSettingsObjectIsSavedBackAsRead) {
  AppendSquareToDrawing(0.25f);
  {
    platform::test::FileDialogScript files;
    files.Choose(Path("square.TCF"));
    Command(kCmdSaveDrawing);
  }
  std::vector<uint8_t> withSettings;
  ASSERT_TRUE(ReadWholeFile(Path("square.TCF"), withSettings));
  ASSERT_EQ(withSettings.size(), 486u + 116u);
  // The square announces the settings object: kind 33, state 224, 742 bytes.
  StoreU32(&withSettings[486 + 4], 1);
  const uint32_t header[12] = {0, 0, 0, 0, 0, 33, 224, 0, 0, 0, 0, 742};
  for (uint32_t word : header)
    for (int i = 0; i < 4; ++i) withSettings.push_back(uint8_t(word >> (8 * i)));
  for (int i = 0; i < 742; ++i) withSettings.push_back(uint8_t('A' + i % 26));
  std::ofstream(Path("settings.TCF"), std::ios::binary)
      .write(reinterpret_cast<const char*>(withSettings.data()), std::streamsize(withSettings.size()));

  {
    platform::test::FileDialogScript files;
    files.Choose(Path("settings.TCF"));
    Command(kCmdOpenDrawing);
    files.Choose(Path("again.TCF"));
    Command(kCmdSaveDrawing);
  }
  std::vector<uint8_t> saved;
  ASSERT_TRUE(ReadWholeFile(Path("again.TCF"), saved));
  EXPECT_EQ(saved, withSettings);

  Command(kCmdNewDrawing);
  AppendSquareToDrawing(0.25f);
  {
    platform::test::FileDialogScript files;
    files.Choose(Path("new.TCF"));
    Command(kCmdSaveDrawing);
  }
  EXPECT_EQ(std::filesystem::file_size(Path("new.TCF")), 486u + 116u);
}

TEST_F(DrawingCommandsTest, AFileOfAnotherKindLeavesTheDrawing) {
  AppendSquareToDrawing(0.25f);
  const std::string bad = CopyFixture("speakerbase/imports/data", "gdf/speaker.gdf");
  MessageRecorder messages;
  platform::test::FileDialogScript files;
  files.Choose(bad);
  Command(kCmdOpenDrawing);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Invalid file format !"});
  EXPECT_EQ(CountDrawingObjects(), 1);
}

TEST_F(DrawingCommandsTest, CtrlOverTheDrawingHidesTheCrosshair) {
  platform::test::MouseMove(gSpeakerEditor.drawingWindow, 100, 100, platform::kMouseControl);
  Pump();
  EXPECT_EQ(platform::test::ShownCursor(gSpeakerEditor.drawingWindow), platform::CursorShape::kArrow);
}

// The view panel keeps its place over the drawing when the main window
// moves or changes size (a user restoring or maximising it).
TEST_F(DrawingCommandsTest, TheViewPanelFollowsTheMainWindow) {
  ASSERT_NE(gViewPanel, platform::Window::kNone);
  const auto offset = [] {
    const platform::Rect panel = platform::GetWindowRect(gViewPanel), main = platform::GetWindowRect(MainWindow.window);
    return std::pair{panel.left - main.left, panel.top - main.top};
  };
  const auto before = offset();
  const platform::Rect main = platform::GetWindowRect(MainWindow.window);
  platform::MoveWindow(MainWindow.window, main.left + 60, main.top + 40, 700, 500, true);
  Pump();
  EXPECT_EQ(offset(), before);
  platform::ShowWindow(MainWindow.window, platform::ShowMode::kMaximised);
  Pump();
  EXPECT_EQ(offset(), before);
}

TEST_F(KsbTest, SortListsTheRecordsInByteOrderAndMakesTheFirstCurrent) {
  StartWithExample();
  // A third record named so that it sorts first.
  gSpeakerEditor.database.currentRecord.SetTypeName("AA");
  AppendNewRecord(gSpeakerEditor.database, gSpeakerEditor.session);
  RebuildRecordSelector(2);
  Command(kCmdSortSpeakers);
  EXPECT_EQ(Listed().front(), "AA");
  EXPECT_EQ(gSpeakerEditor.database.currentRecordIndex, 0);
  EXPECT_EQ(gSpeakerEditor.database.currentRecord.TypeName(), "AA");
}

}  // namespace

namespace {

TEST_F(DrawingCommandsTest, AnOpenedDrawingIsShown) {
  platform::test::FileDialogScript files;
  files.Choose(CopyFixture("speakerbase/data", "drawing.TCF"));
  Command(kCmdOpenDrawing);
  ASSERT_EQ(CountDrawingObjects(), 2);
  for (const GraphicObject* o = gObjects.model.first; o; o = o->next) {
    EXPECT_EQ(o->state & kStateHiddenMask, 0u) << o->layer;
    EXPECT_TRUE(gLayers.IsVisible(o->layer)) << o->layer;
  }
}

}  // namespace
