// kab's file and sort commands: Open takes the records the file's size
// holds, says what it left out and refuses another format without changing
// anything, New and Open ask before unsaved changes go, Save as makes the
// saved file the current one and guards a file loaded in part, a failed
// Save as keeps the old file and the unsaved state, and the sorts refill
// the panel.
#include "absorberbase/absorber_editor.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "absorberbase/material_panel.h"
#include "framework/base/drawing_layer.h"
#include "framework/core/byte_codec.h"
#include "framework/core/services.h"
#include "platform/window.h"
#include "tests/absorberbase/kab_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;
using AbsorberEditorTest = KabTest;

const std::string kStartTitle = "Korvane Absorber Database 2.90";

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < gAbsorberEditor.database.count; ++i) names.push_back(gAbsorberEditor.database.records[i].name);
  return names;
}

TEST_F(AbsorberEditorTest, StartsEmptyWithTheVersionInTheTitleAndNoPanel) {
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), kStartTitle);
  // The splash in the middle of the window, after any resize: its 1 kHz bar.
  platform::MoveWindow(MainWindow.window, 0, 0, 900, 700, true);
  Pump();
  const platform::Size client = platform::GetClientSize(MainWindow.window);
  EXPECT_EQ(platform::test::SurfacePixel(MainWindow.window, client.width / 2, client.height / 2), 0xA06030u);
  EXPECT_EQ(gAbsorberEditor.database.count, 0);
  EXPECT_EQ(gAbsorberEditor.panel, platform::Window::kNone);
  Command(kCmdEditRecord);  // no panel: nothing happens
  EXPECT_EQ(gAbsorberEditor.mode, PanelMode::kView);
  Command(kCmdNew);
  EXPECT_NE(gAbsorberEditor.panel, platform::Window::kNone);
  EXPECT_TRUE(Panel().Items(kPanelList).empty());
  EXPECT_EQ(platform::test::SurfacePixel(MainWindow.window, client.width / 2, client.height / 2), 0xC0C0C0u)
      << "the splash has gone";
}

TEST_F(AbsorberEditorTest, OpenTakesTheRecordsTheFileSizeHolds) {
  struct Case {
    size_t tail;
    int count;
  };
  for (Case c : {Case{0, 0}, Case{256, 1}, Case{512, 2}}) {
    std::vector<uint8_t> bytes = KabFileBytes({Material("Glass", "Glazing", 0.3f), Material("Oak", "Wood", 0.1f)});
    bytes.resize(32 + c.tail);
    const std::string path = WriteFile("sized" + std::to_string(c.tail) + ".kab", bytes);
    platform::test::FileDialogScript files;
    files.Choose(path);
    Command(kCmdOpen);
    ASSERT_EQ(files.dialogs().size(), 1u);
    EXPECT_FALSE(files.dialogs()[0].save);
    EXPECT_EQ(gAbsorberEditor.database.count, c.count) << c.tail;
    EXPECT_EQ(Panel().Items(kPanelList).size(), size_t(c.count));
    EXPECT_EQ(gAbsorberEditor.fileName, path);
    EXPECT_EQ(platform::GetWindowText(MainWindow.window), "Korvane Absorber Database " + path);
  }
  EXPECT_EQ(Panel().Text(kPanelCategory), "Glazing");
  EXPECT_EQ(Panel().Text(kPanelFirstCoefficient + 3), "0.30");
}

TEST_F(AbsorberEditorTest, ANameWithoutTheExtensionGetsIt) {
  const std::string path = WriteFile("HALL.KAB", KabFileBytes({Material("Glass", "Glazing", 0.3f)}));
  platform::test::FileDialogScript files;
  files.Choose((dir_ / "HALL").string());
  Command(kCmdOpen);
  EXPECT_EQ(gAbsorberEditor.fileName, path);
  EXPECT_EQ(Names(), std::vector<std::string>{"Glass"});
}

TEST_F(AbsorberEditorTest, AFileOfAnotherFormatChangesNothing) {
  const std::string good = WriteFile("good.KAB", KabFileBytes({Material("Glass", "Glazing", 0.3f)}));
  std::vector<uint8_t> bytes = KabFileBytes({Material("Oak", "Wood", 0.1f)});
  bytes[29] = '2';  // "... V1.2"
  const std::string bad = WriteFile("bad.KAB", bytes);
  platform::test::FileDialogScript files;
  files.Choose(good);
  files.Choose(bad);
  Command(kCmdOpen);
  const std::string title = platform::GetWindowText(MainWindow.window);
  MessageRecorder messages;
  Command(kCmdOpen);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kInvalidDatabaseMessage});
  EXPECT_FALSE(messages.messages()[0].hasCaption);
  EXPECT_EQ(Names(), std::vector<std::string>{"Glass"});
  EXPECT_EQ(gAbsorberEditor.fileName, good);
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), title);
  EXPECT_EQ(Panel().Items(kPanelList), std::vector<std::string>{"Glass"});
}

// A file of more records than the database holds, or one that ends inside a
// record, is opened with a message saying what was left out. Save as then
// proposes no name, so that Enter does not drop what was left out, and
// asks before it writes over that file; once written, the file is whole
// and proposed again.
TEST_F(AbsorberEditorTest, AFileLoadedInPartSaysSoAndIsNotProposedForSaveAs) {
  struct Case {
    int records;
    size_t partialBytes;
    int loaded;
    std::string firstLine;
  };
  const Case cases[] = {
      {270, 0, 200, kTooManyMaterialsMessage},
      {90, 143, 90, "The file ends in a partial record (143 bytes), which was left out."},
      {0, 100, 0, "The file ends in a partial record (100 bytes), which was left out."},
  };
  for (const Case& c : cases) {
    std::vector<AbsorberRecord> records;
    for (int i = 0; i < c.records; ++i) records.push_back(Material("R" + std::to_string(i), "Test", 0.5f));
    std::vector<uint8_t> bytes = KabFileBytes(records);
    bytes.resize(bytes.size() + c.partialBytes, 0x41);
    const std::string path = WriteFile("part.KAB", bytes);
    platform::test::FileDialogScript files;
    files.Choose(path);
    {
      MessageRecorder messages;
      Command(kCmdOpen);
      ASSERT_EQ(messages.texts().size(), 1u) << c.records;
      EXPECT_EQ(messages.texts()[0].substr(0, c.firstLine.size()), c.firstLine);
      EXPECT_FALSE(messages.messages()[0].hasCaption);
    }
    EXPECT_EQ(gAbsorberEditor.database.count, c.loaded);
    EXPECT_EQ(Panel().Items(kPanelList).size(), size_t(c.loaded));
    EXPECT_EQ(gAbsorberEditor.fileName, path);

    // Save as over it: asked, and Cancel writes nothing.
    files.Choose(path);
    {
      MessageRecorder messages;
      messages.Answer(kIdCancel);
      Command(kCmdSaveAs);
      ASSERT_EQ(files.dialogs().size(), 2u);
      EXPECT_EQ(files.dialogs()[1].request.fileName, "") << "no name is proposed";
      ASSERT_EQ(messages.texts(), std::vector<std::string>{kOverwritePartlyReadDatabaseMessage});
      EXPECT_EQ(messages.messages()[0].caption, kWarningCaption);
      EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOkCancel | kMsgDefaultButton2));
      EXPECT_EQ(fs::file_size(path), bytes.size());
    }
    // OK writes the database over it, which is then whole.
    files.Choose(path);
    {
      MessageRecorder messages;
      messages.Answer(kIdOk);
      Command(kCmdSaveAs);
      EXPECT_EQ(messages.texts().size(), 1u);
      EXPECT_EQ(fs::file_size(path), 32u + 256u * unsigned(c.loaded));
    }
    MessageRecorder messages;
    files.Cancel();
    Command(kCmdSaveAs);
    ASSERT_EQ(files.dialogs().size(), 4u);
    EXPECT_EQ(files.dialogs()[3].request.fileName, "part.KAB");
    EXPECT_TRUE(messages.texts().empty());
  }
}

// Values the program cannot show or keep as they are (coefficients that are
// no number or outside 0...1, texts that fill their whole field) are named
// once when the file opens; the records are kept as stored, so sorted and
// saved over the same file they change nothing, and that save asks nothing.
// A record the user edits is stored as the panel holds it.
TEST_F(AbsorberEditorTest, ValuesThatCannotBeShownAreSaidAndSavedAsStored) {
  const std::string prefix =
      "Materials holding coefficients outside 0...1 or texts filling their field (saved as stored unless edited) : ";
  const std::vector<uint8_t> plain =
      KabFileBytes({Material("Glass", "Glazing", 0.3f), Material("Odd", "Test", 0.5f), Material("Oak", "Wood", 0.1f)});
  constexpr size_t kOdd = 32 + 256;  // the second record
  auto withCoefficient = [&](uint32_t bits) {
    std::vector<uint8_t> bytes = plain;
    StoreU32(&bytes[kOdd + 112 + 4 * 2], bits);
    return bytes;
  };
  auto withText = [&](size_t offset, size_t width) {
    std::vector<uint8_t> bytes = plain;
    std::fill_n(&bytes[kOdd + offset], width, uint8_t('W'));
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string named;  // the odd material as the list shows it
  };
  const Case cases[] = {
      {"not a number", withCoefficient(0x7FC00123u), "Odd"},
      {"5.0", withCoefficient(std::bit_cast<uint32_t>(5.0f)), "Odd"},
      {"-1.0", withCoefficient(std::bit_cast<uint32_t>(-1.0f)), "Odd"},
      {"1e30", withCoefficient(std::bit_cast<uint32_t>(1e30f)), "Odd"},
      {"infinite", withCoefficient(0x7F800000u), "Odd"},
      {"a name of 22 bytes", withText(0, 22), std::string(21, 'W')},
      {"a description of 80 bytes", withText(23, 80), "Odd"},
      {"a category of 80 bytes", withText(148, 80), "Odd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("odd.KAB", c.file);
    platform::test::FileDialogScript files;
    files.Choose(path);
    {
      MessageRecorder messages;
      Command(kCmdOpen);
      EXPECT_EQ(messages.texts(), std::vector<std::string>{prefix + c.named});
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Glass", c.named, "Oak"}));
    EXPECT_EQ(gAbsorberEditor.database.records[0], Material("Glass", "Glazing", 0.3f));

    // Sorted and saved over the same file: the records as they were stored.
    Command(kCmdSortByNames);
    files.Choose(path);
    {
      MessageRecorder messages;
      Command(kCmdSaveAs);
      EXPECT_TRUE(messages.texts().empty());
      ASSERT_EQ(files.dialogs().size(), 2u);
      EXPECT_EQ(files.dialogs()[1].request.fileName, "odd.KAB");
    }
    std::vector<uint8_t> expected(c.file.begin(), c.file.begin() + 32);
    for (const std::string& name : Names()) {
      const size_t stored = name == "Glass" ? 0 : name == "Oak" ? 2 : 1;
      expected.insert(expected.end(), c.file.begin() + std::ptrdiff_t(32 + 256 * stored),
                      c.file.begin() + std::ptrdiff_t(32 + 256 * (stored + 1)));
    }
    std::vector<uint8_t> saved;
    ASSERT_TRUE(ReadWholeFile(path, saved));
    EXPECT_EQ(saved, expected);
  }

  // Ten are named, then how many in all; a cut tail is said in the same
  // message and guards the file.
  std::vector<AbsorberRecord> many;
  for (int i = 0; i < 12; ++i) many.push_back(Material("M" + std::to_string(i), "Test", 2.0f));
  std::vector<uint8_t> bytes = KabFileBytes(many);
  bytes.resize(bytes.size() + 10, 0);
  const std::string path = WriteFile("many.KAB", bytes);
  platform::test::FileDialogScript files;
  files.Choose(path);
  files.Choose(path);
  MessageRecorder messages;
  messages.Answer(kIdOk);
  messages.Answer(kIdCancel);
  Command(kCmdOpen);
  Command(kCmdSaveAs);
  EXPECT_EQ(messages.texts(),
            (std::vector<std::string>{prefix + "M0, M1, M2, M3, M4, M5, M6, M7, M8, M9, ... (12 in all)\n"
                                               "The file ends in a partial record (10 bytes), which was left out.\n"
                                               "Loaded 12 materials.",
                                      kOverwritePartlyReadDatabaseMessage}));

  // The name of 22 bytes, its record's category edited: the name the user
  // left as shown keeps its 22 bytes, the category is stored as typed.
  const std::string named = WriteFile("named.KAB", cases[5].file);
  files.Choose(named);
  files.Choose(named);
  Command(kCmdOpen);
  Panel().Choose(kPanelList, 1);
  Pump();
  Command(kCmdEditRecord);
  Panel().Type(kPanelCategory, "Edited");
  Panel().Press(kPanelOk);
  Pump();
  Command(kCmdSaveAs);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(ReadWholeFile(named, saved));
  ASSERT_EQ(saved.size(), plain.size());
  EXPECT_EQ(ReadTextField(std::span(saved).subspan(kOdd, 22)), std::string(22, 'W'));
  EXPECT_EQ(ReadTextField(std::span(saved).subspan(kOdd + 148, 80)), "Edited");
}

// Edit Record keeps every field whose text the user left as shown: a
// coefficient shown as "0.12" stays 0.123 when only the description changed,
// and a changed coefficient is taken as typed beside the others kept.
TEST_F(AbsorberEditorTest, AnEditKeepsTheValuesOfTheFieldsLeftAsShown) {
  AbsorberRecord concrete = Material("Unpainted concrete", "Masonry", 0.02f);
  concrete.description = "Concrete";
  concrete.absorption[3] = 0.123f;
  concrete.absorption[4] = 0.456f;
  const std::vector<uint8_t> bytes = KabFileBytes({concrete});
  const std::string path = WriteFile("concrete.KAB", bytes);
  platform::test::FileDialogScript files;
  files.Choose(path);
  Command(kCmdOpen);
  Command(kCmdEditRecord);
  Panel().Type(kPanelDescription, "Concrete (edited)");
  Panel().Press(kPanelOk);
  Pump();
  files.Choose(path);
  Command(kCmdSaveAs);
  std::vector<uint8_t> expected = bytes;
  WriteTextField(std::span(expected).subspan(32 + 23, 80), "Concrete (edited)");
  std::vector<uint8_t> saved;
  ASSERT_TRUE(ReadWholeFile(path, saved));
  EXPECT_TRUE(saved == expected);

  Command(kCmdEditRecord);
  Panel().Type(kPanelFirstCoefficient + 3, "0.5");
  Panel().Press(kPanelOk);
  Pump();
  const AbsorberRecord& edited = gAbsorberEditor.database.records[0];
  EXPECT_EQ(edited.absorption[3], 0.5f);
  EXPECT_EQ(edited.absorption[4], 0.456f);
  EXPECT_EQ(edited.description, "Concrete (edited)");
}

// After Save as the file saved is the current one (the one Print heads its
// pages with): the title names it and the next Save as proposes it.
TEST_F(AbsorberEditorTest, SaveAsMakesTheSavedFileTheCurrentOne) {
  const std::string opened = WriteFile("opened.KAB", KabFileBytes({Material("Glass", "Glazing", 0.3f)}));
  const std::string copy = (dir_ / "copy.KAB").string();
  platform::test::FileDialogScript files;
  files.Choose(opened);
  Command(kCmdOpen);
  files.Choose((dir_ / "copy").string());
  Command(kCmdSaveAs);
  EXPECT_EQ(gAbsorberEditor.fileName, copy);
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), "Korvane Absorber Database " + copy);
  files.Cancel();
  Command(kCmdSaveAs);
  ASSERT_EQ(files.dialogs().size(), 3u);
  EXPECT_EQ(files.dialogs()[2].request.fileName, "copy.KAB");
}

// New and Open ask first while changes are unsaved: Cancel keeps the
// database as it is, OK goes on and leaves nothing unsaved.
TEST_F(AbsorberEditorTest, NewAndOpenAskBeforeUnsavedChangesGo) {
  const std::string path =
      WriteFile("two.KAB", KabFileBytes({Material("Glass", "Glazing", 0.3f), Material("Oak", "Wood", 0.1f)}));
  for (int command : {kCmdNew, kCmdOpen}) {
    ShowDatabase({Material("Felt", "Textiles", 0.6f)});
    gAbsorberEditor.modified = true;
    platform::test::FileDialogScript files;
    files.Choose(path);
    {
      MessageRecorder messages;
      messages.Answer(kIdCancel);
      Command(command);
      EXPECT_EQ(messages.texts(), std::vector<std::string>{kDatabaseNotSavedMessage});
      EXPECT_TRUE(files.dialogs().empty());
      EXPECT_EQ(Names(), std::vector<std::string>{"Felt"});
      EXPECT_TRUE(gAbsorberEditor.modified);
    }
    MessageRecorder messages;
    messages.Answer(kIdOk);
    Command(command);
    EXPECT_EQ(messages.texts().size(), 1u);
    const std::vector<std::string> expected =
        command == kCmdNew ? std::vector<std::string>{} : std::vector<std::string>{"Glass", "Oak"};
    EXPECT_EQ(Names(), expected);
    EXPECT_FALSE(gAbsorberEditor.modified);
    EXPECT_EQ(Panel().Items(kPanelList), Names());
  }
  // New after Open: no file, the title without one.
  Command(kCmdNew);
  EXPECT_EQ(gAbsorberEditor.fileName, "");
  EXPECT_EQ(platform::GetWindowText(MainWindow.window), kStartTitle);
}

// A save that cannot be written: the message, the old file as it was, and
// the database still unsaved under its old title. A read-only folder stops
// every user but root; a file-size limit stops root too.
TEST_F(AbsorberEditorTest, AFailedSaveKeepsTheOldFileAndTheUnsavedState) {
  const std::vector<uint8_t> old = KabFileBytes({Material("Glass", "Glazing", 0.3f)});
  const std::string path = WriteFile("kept.KAB", old);
  platform::test::FileDialogScript files;
  files.Choose(path);
  Command(kCmdOpen);
  for (int i = 0; i < 5; ++i)
    gAbsorberEditor.database.records[gAbsorberEditor.database.count++] = Material("M", "C", 0.5f);
  gAbsorberEditor.modified = true;
  const std::string title = platform::GetWindowText(MainWindow.window);

  for (bool sizeLimit : {false, true}) {
    if (!sizeLimit && ::geteuid() == 0) continue;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit) {
      rlimit small = saved;
      small.rlim_cur = 512;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
      fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
    files.Choose(path);
    MessageRecorder messages;
    Command(kCmdSaveAs);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    const std::string reason = sizeLimit ? "File too large" : "Permission denied";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Couldn\xB4t write data to disk !\n" + reason}) << sizeLimit;
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_EQ(now, old) << sizeLimit;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary left";
    EXPECT_TRUE(gAbsorberEditor.modified);
    EXPECT_EQ(platform::GetWindowText(MainWindow.window), title);
  }
  ASSERT_EQ(files.dialogs().size(), ::geteuid() == 0 ? 2u : 3u);
  EXPECT_TRUE(files.dialogs()[1].save);
  EXPECT_EQ(files.dialogs()[1].request.fileName, "kept.KAB");
}

// Save as over a file the user may not write (no write bit: root is held
// to it too) says so and leaves the file; over a private one it keeps the
// file private.
TEST_F(AbsorberEditorTest, SaveAsRefusesAWriteProtectedFileAndKeepsModes) {
  const std::vector<uint8_t> old = KabFileBytes({Material("Glass", "Glazing", 0.3f)});
  const std::string path = WriteFile("kept.KAB", old);
  platform::test::FileDialogScript files;
  files.Choose(path);
  Command(kCmdOpen);
  gAbsorberEditor.database.records[gAbsorberEditor.database.count++] = Material("M", "C", 0.5f);
  gAbsorberEditor.modified = true;

  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(path, readOnly);
  files.Choose(path);
  {
    MessageRecorder messages;
    Command(kCmdSaveAs);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Couldn\xB4t write data to disk !\nPermission denied"});
  }
  std::vector<uint8_t> now;
  ASSERT_TRUE(ReadWholeFile(path, now));
  EXPECT_EQ(now, old);
  EXPECT_EQ(fs::status(path).permissions(), readOnly);
  EXPECT_TRUE(gAbsorberEditor.modified);

  const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(path, privateMode);
  files.Choose(path);
  Command(kCmdSaveAs);
  EXPECT_FALSE(gAbsorberEditor.modified);
  EXPECT_EQ(fs::status(path).permissions(), privateMode);
  ASSERT_TRUE(ReadWholeFile(path, now));
  EXPECT_EQ(now.size(), 32u + 2 * 256u);
}

TEST_F(AbsorberEditorTest, SortsRefillThePanel) {
  ShowDatabase({Material("Banana", "Wood", 0.1f), Material("apple", "Wood", 0.2f), Material("Cherry", "Glass", 0.3f),
                Material("apple", "Wood", 0.4f)});
  Panel().Choose(kPanelList, 2);
  Pump();
  Command(kCmdSortByNames);
  EXPECT_EQ(Panel().Items(kPanelList), (std::vector<std::string>{"apple", "apple", "Banana", "Cherry"}));
  EXPECT_EQ(gAbsorberEditor.database.records[1].absorption[0], 0.4f);
  EXPECT_EQ(Panel().Selection(kPanelList), 0);
  EXPECT_EQ(Panel().Text(kPanelFirstCoefficient), "0.20");
  Command(kCmdSortByCategories);
  EXPECT_EQ(Panel().Items(kPanelList), (std::vector<std::string>{"Cherry", "apple", "apple", "Banana"}));
}

}  // namespace
