/*
 * Tests that a project document carries the level-map calculation with it. NewProject must empty
 * the result and every receiver-engine table. A save and reopen must bring the stored result back
 * at the precision it is stored in, and a material named like the map file's magic must stay a
 * material. A stored calculation that is damaged must be reported, and the project must then count
 * as read in part. Each test builds the hall, runs the calculation, then saves with SaveProjectAs
 * and reopens with ReadProjectFile inside a per-process temporary folder.
 */
#include "design/document/project_document.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "design/acoustics/map_file.h"
#include "design/acoustics/receiver_engine.h"
#include "design/model/map_file_header.h"
#include "design/model/materials.h"
#include "design/model/project.h"
#include "tests/design/acoustics/map_fixtures.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

// Added to resultAt, the offset where the stored calculation begins, this reaches the byte the
// first damage case overwrites with 9.
constexpr size_t kFaceCountAt = 128;  // of a map block

class ProjectDocumentTest : public MapModelTest {
 protected:
  void SetUp() override {
    MapModelTest::SetUp();
    // The process id keeps test processes that run at once out of each other's folders; remove_all
    // clears anything a run with the same id left behind.
    dir_ = fs::temp_directory_path() / ("korvane_document_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The folder goes before the base fixture is torn down, the reverse of the order SetUp used.
    fs::remove_all(dir_);
    MapModelTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(ProjectDocumentTest, NewProjectDropsTheResultAndTheEngineTables) {
  AddHall();
  CalcOptions options;
  // On the calling thread, so that the program's own context holds a point.
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables(), kReferenceExecution), LevelMapRun::kDone);
  ASSERT_GT(gCalcFaceTable.Count(), 0);
  ASSERT_GT(gReceiverEngine.context.arrivalCount, 0u);
  // Beyond the result flag, each engine table filled by the run above is checked to be emptied:
  // speakers, arrivals, bands, face table and model.
  EXPECT_EQ(NewProject(), 1);
  EXPECT_EQ(gLevelMap.resultPresent, 0);
  EXPECT_EQ(gLevelMap.result.grid.PointCount(), 0u);
  EXPECT_EQ(gReceiverEngine.activeSpeakers.Count(), 0);
  EXPECT_EQ(gReceiverEngine.activeSpeakers.counts.words, BandSpeakerCounts{}.words);
  EXPECT_EQ(gReceiverEngine.context.arrivalCount, 0u);
  EXPECT_EQ(gReceiverEngine.context.speakers, nullptr);
  EXPECT_EQ(gReceiverEngine.context.bands[0].values[0], 0.0f);
  EXPECT_EQ(gCalcFaceTable.Count(), 0);
  EXPECT_EQ(gObjects.model.first, nullptr);
  EXPECT_EQ(gProject.path, kDefaultProjectPath);
}

TEST_F(ProjectDocumentTest, AResultSavedWithTheProjectComesBackWithIt) {
  AddHall();
  CalcOptions options;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  gLevelMap.description = "Balcony";
  gLevelMap.singlePoints.count = 1;
  gLevelMap.singlePoints.indices[0] = 69;
  // Index 69 is the last of 70 points, so the single point sits at the grid's end.
  gLevelMap.singlePoints.pointCount = 70;
  // A copy taken before the save, compared point by point after the read.
  const MapResult calculated = gLevelMap.result;
  const std::string path = (dir_ / "hall.KPR").string();
  MessageRecorder messages;
  ASSERT_EQ(SaveProjectAs(path), 1);

  NewProject();
  ResetLevelMap();
  ASSERT_EQ(ReadProjectFile(path), 1);
  EXPECT_EQ(gLevelMap.resultPresent, 1);
  EXPECT_EQ(gLevelMap.description, "Balcony");
  EXPECT_EQ(gLevelMap.singlePoints.count, 1);
  EXPECT_EQ(gLevelMap.singlePoints.indices[0], 69);
  const MapGrid& grid = gLevelMap.result.grid;
  ASSERT_EQ(grid.PointCount(), 70u);
  EXPECT_EQ(grid.spacing, calculated.grid.spacing);
  EXPECT_EQ(gLevelMap.result.faces.Count(), 1);
  for (size_t i = 0; i < grid.points.size(); ++i) {
    EXPECT_EQ(grid.points[i].y, calculated.grid.points[i].y);
    // Levels come back through the 16-bit level code and times come back cut down to whole units,
    // so the expected values pass through the same steps.
    EXPECT_EQ(grid.points[i].level[3], LevelFromCode(int16_t(LevelCode(calculated.grid.points[i].level[3]))));
    EXPECT_EQ(grid.points[i].time[3], std::floor(calculated.grid.points[i].time[3]));
  }
  // The read also refills the receiver engine's active-speaker list.
  EXPECT_EQ(gReceiverEngine.activeSpeakers.Count(), 2);

  // Without a result the project ends at its materials.
  ASSERT_EQ(SaveProjectAs(path), 1);
  const uintmax_t withResult = fs::file_size(path);
  gLevelMap.resultPresent = 0;
  ASSERT_EQ(SaveProjectAs(path), 1);
  const uintmax_t withoutResult = fs::file_size(path);
  // The extra bytes are the map header, blocks of 24 and 40 bytes, the grid header, 70 points of
  // 42 bytes each (2940), then 4 and 2 bytes.
  EXPECT_EQ(withResult - withoutResult, kMapHeaderSize + 24 + 40 + kMapGridHeaderSize + 70 * 42 + 4 + 2);

  EXPECT_TRUE(messages.texts().empty());
}

// A material whose stored name spells the map file's magic (its 22
// characters without a NUL) is a material like any other: a project kdn
// writes with it opens whole, with a stored calculation behind its materials
// and without one.
TEST_F(ProjectDocumentTest, AMaterialNamedLikeTheMapFileMagicStaysAMaterial) {
  AddHall();
  std::array<uint8_t, kAbsorberRecordSize> named{};
  std::copy_n(kMapFileMagic, 22, named.begin());
  StoreF32(&named[112], 0.5f);
  gMaterials.database.count = 1;
  DecodeAbsorberRecord(named, gMaterials.database.records[0]);
  // The index 2 returned here is the records[2] entry compared with the stored bytes below.
  ASSERT_EQ(AddMaterialFromDatabase(0), 2);
  CalcOptions options;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  const std::string path = (dir_ / "hall.KPR").string();
  // With 1 the magic-named material lies just before the stored calculation; with 0 it ends the
  // file.
  for (int result : {1, 0}) {
    SCOPED_TRACE(result);
    gLevelMap.resultPresent = result;
    MessageRecorder messages;
    ASSERT_EQ(SaveProjectAs(path), 1);
    NewProject();
    ASSERT_EQ(ReadProjectFile(path), 1);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_FALSE(IsPartlyReadFile(gProject.partlyRead, path));
    ASSERT_EQ(gMaterials.project.count, 3);
    EXPECT_TRUE(gMaterials.project.records[2].stored == named);
    EXPECT_EQ(gLevelMap.resultPresent, result);
  }
}

// A stored calculation that does not read whole is said when the project
// opens, and so are bytes behind one that does; either way the project is
// read in part.
TEST_F(ProjectDocumentTest, AStoredCalculationThatDoesNotReadWholeIsSaid) {
  AddHall();
  CalcOptions options;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  const std::string path = (dir_ / "hall.KPR").string();
  ASSERT_EQ(SaveProjectAs(path), 1);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(ReadWholeFile(path, saved));
  gLevelMap.resultPresent = 0;
  MemoryWriter withoutResult;
  ASSERT_TRUE(WriteProjectDocument(withoutResult));
  // A document written without the result ends at its materials, so its length is the offset of
  // the stored calculation within saved.
  const size_t resultAt = withoutResult.Take().size();

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string lost;
    int resultPresent;
  };
  // A wrong face count or a missing last byte loses the calculation; six added bytes keep it, and
  // the message counts 2 of them as unread.
  const Case cases[] = {
      {"nine faces, where there is one", [&](std::vector<uint8_t>& b) { b[resultAt + kFaceCountAt] = 9; },
       kStoredCalculationLostMessage, 0},
      {"cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }, kStoredCalculationLostMessage, 0},
      {"six bytes behind it", [](std::vector<uint8_t>& b) { b.insert(b.end(), 6, 0); },
       "2 bytes after the stored calculation could not be read and were left out.", 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = saved;
    c.damage(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Each read starts from a new project, so a kept result cannot be left over from the previous
    // case.
    NewProject();
    MessageRecorder messages;
    ASSERT_EQ(ReadProjectFile(path), 1) << c.what;
    EXPECT_EQ(gLevelMap.resultPresent, c.resultPresent) << c.what;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.lost}) << c.what;
    EXPECT_TRUE(IsPartlyReadFile(gProject.partlyRead, path)) << c.what;
  }
}

}  // namespace
