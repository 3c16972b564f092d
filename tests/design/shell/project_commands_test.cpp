// kdn's File/Open and the recent projects on the example hall: the undo
// history goes only when another project has been read; a damaged or cut
// project says once what it lost and is not saved over in silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design/acoustics/level_map.h"
#include "design/model/loudspeaker.h"
#include "design/model/materials.h"
#include "design/model/project.h"
#include "design/model/project_file.h"
#include "design/shell/core/command_table.h"
#include "design/shell/design_shell.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"
#include "framework/model/packed_object.h"
#include "framework/model/undo_ring.h"
#include "platform/test_seams.h"
#include "tests/design/shell/kdn_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

class ProjectCommandsTest : public KdnTest {
 protected:
  void SetUp() override {
    KdnTest::SetUp();
    StartWithHall();
  }
};

TEST_F(ProjectCommandsTest, TheUndoHistoryStaysUntilAProjectIsRead) {
  TakeUndoSnapshot();
  ASSERT_TRUE(CanUndo());
  // File/Open cancelled in its dialog.
  {
    platform::test::FileDialogScript files;
    files.Cancel();
    Command(kCmdOpenProject);
  }
  EXPECT_TRUE(CanUndo());
  // A recent project whose file has gone.
  gDesignShell.history.recent[1] = Path("GONE.KPR");
  {
    MessageRecorder messages;
    Command(kCmdRecentProject + 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Can\xB4t locate file"});
  }
  EXPECT_TRUE(CanUndo());
  EXPECT_EQ(CountOnLayer(kRoomLayer), 8);
  // A project read: its history starts afresh.
  platform::test::FileDialogScript files;
  files.Choose(Path("HALL.KPR"));
  Command(kCmdOpenProject);
  EXPECT_FALSE(CanUndo());
}

// Where the sections of a current-format project file begin.
struct ProjectSections {
  size_t firstType = 0;      // the first type record
  size_t materialCount = 0;  // the material count
  size_t materialsEnd = 0;   // behind the records the count names
};

ProjectSections SectionsOf(const std::vector<uint8_t>& file) {
  MemoryReader r(file);
  r.Skip(kProjectHeaderSize + kStoredLayersSize);
  PackedObjectHeader h;
  do {
    EXPECT_TRUE(ReadPackedHeader(r, PackedLayout::kCurrent, h) && SkipPackedBody(r, PackedLayout::kCurrent, h));
  } while (h.next != 0 && r.ok());
  ProjectSections s;
  int16_t count = 0;
  EXPECT_TRUE(r.I16(count));
  s.firstType = size_t(r.Position());
  r.Skip(uint64_t(count) * kSpeakerTypeSize);
  s.materialCount = size_t(r.Position());
  EXPECT_TRUE(r.I16(count));
  s.materialsEnd = size_t(r.Position()) + size_t(count) * kAbsorberRecordSize;
  return s;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  SafeFileWriter writer(path);
  writer.Bytes(bytes.data(), bytes.size());
  ASSERT_TRUE(writer.Commit()) << path;
}

// A project damaged or cut on disk opens with one message that names what
// was left out, and keeps the rest. Save as then proposes no name, and a
// save over that file, by its name or through a link to it, asks first:
// Cancel leaves the file and makes no backup; OK saves what was read, and
// that reads back whole. A damage that costs nothing (the layout flag, which
// a current project's version already gives) is repaired without a word.
TEST_F(ProjectCommandsTest, ADamagedOrCutProjectSaysOnceWhatItLostAndIsNotSavedOverInSilence) {
  const std::string typeName = gSpeakerModel.types.At(0)->TypeName();
  ASSERT_FALSE(typeName.empty());
  const std::string calc = "The stored calculation could not be read and was left out.";
  const std::string typeReset = std::string(kSpeakerTypesResetMessage) + typeName;
  using Damage = std::function<void(std::vector<uint8_t>&, const ProjectSections&)>;
  auto setMaterialCount = [](int16_t count) {
    return [count](std::vector<uint8_t>& f, const ProjectSections& s) { StoreI16(&f[s.materialCount], count); };
  };
  const Damage cutByOne = [](std::vector<uint8_t>& f, const ProjectSections&) { f.pop_back(); };
  const Damage damagedType = [](std::vector<uint8_t>& f, const ProjectSections& s) {
    f[s.firstType + kTypeBalloon + 100] ^= 0x01;
  };
  struct Case {
    const char* what;
    const char* example;
    Damage damage;
    std::string lost;  // the message; empty when nothing was lost
    int16_t materials;
    int resultPresent;
    bool typeKept;
  };
  const Damage none = [](std::vector<uint8_t>&, const ProjectSections&) {};
  const Case cases[] = {
      // Read whole and saved unedited: the same bytes, the half of the 8 kHz
      // maximum time that the calculation stores included.
      {"no damage, with a calculation", "HALL_CALC.KPR", none, "", 8, 1, true},
      {"cut calculation", "HALL_CALC.KPR", cutByOne, calc, 8, 0, true},
      {"material count 8 -> 1", "HALL.KPR", setMaterialCount(1),
       "1792 bytes after the materials could not be read and were left out.", 1, 0, true},
      {"material count 8 -> 1 before a calculation", "HALL_CALC.KPR", setMaterialCount(1),
       "1792 bytes after the materials could not be read and were left out.", 1, 1, true},
      {"material count 8 -> 9", "HALL.KPR", setMaterialCount(9), "The file counts 9 materials but holds only 8.", 8, 0,
       true},
      {"material count 8 -> 9 before a calculation", "HALL_CALC.KPR", setMaterialCount(9),
       "The file counts 9 materials but holds only 8.", 8, 1, true},
      {"cut within the materials", "HALL.KPR",
       [](std::vector<uint8_t>& f, const ProjectSections& s) { f.resize(s.materialsEnd - 300); },
       "The file counts 8 materials but holds only 6.\n"
       "212 bytes after the materials could not be read and were left out.",
       6, 0, true},
      {"damaged type", "HALL.KPR", damagedType, typeReset, 8, 0, false},
      {"damaged type and cut calculation", "HALL_CALC.KPR",
       [&](std::vector<uint8_t>& f, const ProjectSections& s) {
         damagedType(f, s);
         cutByOne(f, s);
       },
       typeReset + "\n" + calc, 8, 0, false},
      // "KORVANE V3.80": read as the version the program knows, and said.
      {"version 3.80", "HALL.KPR", [](std::vector<uint8_t>& f, const ProjectSections&) { f[9] ^= 0x01; },
       "The project is of version 3.80, which this program does not know: it was read as a version 2.80 project.", 8, 0,
       true},
      {"layout flag", "HALL.KPR",
       [](std::vector<uint8_t>& f, const ProjectSections& s) { f[s.firstType + kTypeLayoutFlag] ^= 0x02; }, "", 8, 0,
       true},
  };
  const std::string path = Path("DAMAGED.KPR");
  const std::string backup = Path("DAMAGED_old.KPR");
  const std::string link = Path("LINK.KPR");
  std::filesystem::create_symlink(path, link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(backup);
    std::vector<uint8_t> bytes = FileBytes(CopyExample(c.example));
    c.damage(bytes, SectionsOf(bytes));
    WriteBytes(path, bytes);

    platform::test::FileDialogScript files;
    MessageRecorder messages;
    files.Choose(path);
    Command(kCmdOpenProject);
    ASSERT_EQ(gProject.path, path);
    EXPECT_EQ(messages.texts(), c.lost.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.lost});
    EXPECT_EQ(CountOnLayer(kRoomLayer), 8);
    EXPECT_EQ(CountOnLayer(kLoudspeakerLayer), 2);
    ASSERT_EQ(gSpeakerModel.types.count, 1);
    EXPECT_EQ(gSpeakerModel.types.At(0)->TypeName(), c.typeKept ? typeName : "");
    EXPECT_EQ(gSpeakerModel.types.At(0)->LayoutFlag(), kCurrentSpeakerLayout);
    EXPECT_EQ(gMaterials.project.count, c.materials);
    EXPECT_EQ(gLevelMap.resultPresent, c.resultPresent);

    // The messages shown since the first `shown`, with their captions.
    auto shownSince = [&](size_t shown) {
      std::vector<std::string> texts;
      for (size_t i = shown; i < messages.messages().size(); ++i)
        texts.push_back(messages.messages()[i].caption + ": " + messages.messages()[i].text);
      return texts;
    };
    const std::vector<std::string> question = {"WARNING: Only part of this project was loaded. Overwrite the file ?"};
    if (c.lost.empty()) {
      files.Choose(path);
      Command(kCmdSaveProjectAs);
      EXPECT_EQ(files.dialogs().back().request.fileName, "DAMAGED.KPR");
      EXPECT_TRUE(messages.texts().empty());
      EXPECT_TRUE(FileBytes(path) == FileBytes(CopyExample(c.example))) << "saved as it was before the damage";
      continue;
    }
    for (const std::string& target : {path, link}) {
      const size_t shown = messages.messages().size();
      files.Choose(target);
      messages.Answer(kIdCancel);
      Command(kCmdSaveProjectAs);
      EXPECT_EQ(files.dialogs().back().request.fileName, "") << target;
      EXPECT_EQ(shownSince(shown), question) << target;
      EXPECT_TRUE(FileBytes(path) == bytes) << target;
      EXPECT_FALSE(std::filesystem::exists(backup)) << target;
    }
    const size_t shown = messages.messages().size();
    files.Choose(path);
    messages.Answer(kIdOk);
    Command(kCmdSaveProjectAs);
    EXPECT_EQ(shownSince(shown), question);
    EXPECT_TRUE(FileBytes(backup) == bytes);  // the damaged file, kept as the backup
    files.Choose(path);
    Command(kCmdOpenProject);
    EXPECT_EQ(shownSince(shown), question) << "what was saved reads back whole";
    EXPECT_EQ(gMaterials.project.count, c.materials);
  }
}

}  // namespace
