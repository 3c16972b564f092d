/*
 * Checks the CSV export of STI results. ExportStiMap writes every grid point of a map into one
 * file named from the project path and the export time. SinglePointText appends a clicked point's
 * lines to a second file through a SinglePointExport target. Each test works in a fresh folder
 * under the temp directory, reads the files back byte for byte, and records the messages shown
 * through MessageRecorder. Failures are forced with a missing folder or a file size limit, and the
 * output is also checked under a decimal-comma locale.
 */
#include "design/acoustics/result_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "design/acoustics/result_map.h"
#include "tests/support/comma_locale.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// 2024-03-05 14:07:09.
std::tm ExportTime() {
  std::tm time{};
  // The tm starts zeroed, so any field strptime does not set stays 0.
  strptime("2024-03-05 14:07:09", "%Y-%m-%d %H:%M:%S", &time);
  return time;
}
// Both names put the export time as 20240305_140709 after the project file's name, so with the
// time fixed, repeated exports in one test land in the same file.
constexpr char kMapFile[] = "hall.KPR_KO_Exp_20240305_140709.csv";
constexpr char kSinglePointFile[] = "hall.KPR_SinglePoints_KO_Exp_20240305_140709.csv";

GridPoint PointOfLevel(float level) {
  GridPoint point;
  // Every band gets the same linear level, and the fixture's 10, 1000 and 1e5 come out in the
  // files as 10, 30 and 50 dB, ten times the base-10 logarithm.
  point.level.fill(level);
  return point;
}

// Without reverberant energy every band transmits fully, and its level is
// the point's own: the lines can be written down.
std::string FullTransmissionLines(int dB) {
  std::string lines;
  // Band 0 at 30 dB, for one, gives "0,1.000000,30.0": the band index, the transmission to six
  // decimals and the level to one.
  for (int b = 0; b < kBandCount; ++b) lines += std::to_string(b) + ",1.000000," + std::to_string(dB) + ".0\n";
  return lines;
}

class ResultExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs in parallel processes out of each other's folder.
    dir_ = fs::temp_directory_path() / ("result_export_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    project_ = (dir_ / "hall.KPR").string();
    points_ = {PointOfLevel(10), PointOfLevel(1000), PointOfLevel(1e5f)};
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Contents(const char* name) const {
    // Binary mode compares the exact bytes written, with no newline translation.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string AllPointLines() const {
    return FullTransmissionLines(10) + FullTransmissionLines(30) + FullTransmissionLines(50);
  }
  int Export(int band = kAllBands) { return ExportStiMap(points_, StiRoom{}, band, project_, ExportTime()); }

  fs::path dir_;
  std::string project_;
  std::vector<GridPoint> points_;
};

TEST_F(ResultExportTest, TwoExportsInOneSecondAppendToOneFile) {
  MessageRecorder messages;
  EXPECT_EQ(Export(), 1);
  EXPECT_EQ(Contents(kMapFile), AllPointLines());  // 7 lines a point
  EXPECT_EQ(Export(), 1);
  EXPECT_EQ(Contents(kMapFile), AllPointLines() + AllPointLines());
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[1].text, kExportFinished);
  EXPECT_EQ(messages.messages()[1].caption, "Export");
  // The folder holds one entry, so the second export appended to the first file rather than making
  // a new one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ResultExportTest, OneBandShowsTheMessageAndWritesNothing) {
  MessageRecorder messages;
  EXPECT_EQ(Export(3), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kExportNeedsAllBands});
  EXPECT_EQ(messages.messages()[0].caption, "Export");
  // The band is refused before any file is made.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ResultExportTest, AFileThatCannotBeWrittenIsReportedNotFinished) {
  struct Case {
    const char* what;
    std::string project;
    rlim_t sizeLimit;  // 0 for none
    std::string message;
  };
  const Case cases[] = {
      {"a missing folder", (dir_ / "missing" / "hall.KPR").string(), 0,
       std::string("Failed to open log file: ") + std::strerror(ENOENT)},
      // Room for the message captured, not for a point's lines.
      {"a full disk", project_, 64, std::string("Failed to write log file: ") + std::strerror(EFBIG)},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    // A failure is also printed to stderr, followed by a newline.
    CaptureStderr();
    {
      // The size limit lives only inside the block, so it ends before stderr is read and before
      // the next case runs.
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
      EXPECT_EQ(ExportStiMap(points_, StiRoom{}, kAllBands, c.project, ExportTime()), 0) << c.what;
    }
    EXPECT_EQ(GetCapturedStderr(), c.message + "\n") << c.what;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(messages.messages()[0].caption, "Export") << c.what;
  }
  // The export does not create the missing folder.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(ResultExportTest, ADecimalCommaLocaleStillWritesPoints) {
  ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.why();
  MessageRecorder messages;
  EXPECT_EQ(Export(), 1);
  // The bytes match those of the default locale, so numbers keep their decimal point.
  EXPECT_EQ(Contents(kMapFile), AllPointLines());
}

TEST_F(ResultExportTest, SinglePointsAppendTheirLinesInTheExportModeWithAllBands) {
  ReverberantTerms terms;  // no reverberant energy
  SinglePointExport target{project_, ExportTime()};
  // A point in the STI export mode with all bands returns its read-out and appends its seven lines
  // to the single-point file.
  EXPECT_EQ(SinglePointText(kResultStiExport, kAllBands, points_[0], terms, target), "1.00");
  EXPECT_EQ(SinglePointText(kResultStiExport, kAllBands, points_[1], terms, target), "1.00");
  EXPECT_EQ(Contents(kSinglePointFile), FullTransmissionLines(10) + FullTransmissionLines(30));

  // Other modes and one band write nothing.
  EXPECT_EQ(SinglePointText(kResultStiExport, 2, points_[2], terms, target), "1.00");
  EXPECT_EQ(SinglePointText(kResultSti, kAllBands, points_[2], terms, target), "1.00");
  EXPECT_EQ(SinglePointText(kResultDirectLevel, 2, points_[2], terms, target), "50.00");
  EXPECT_EQ(Contents(kSinglePointFile), FullTransmissionLines(10) + FullTransmissionLines(30));

  // A value that is not finite has no read-out.
  GridPoint damaged = points_[0];
  damaged.level[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(SinglePointText(kResultDirectLevel, 2, damaged, terms, target), "");
  // A value without a read-out does not mark the target failed.
  EXPECT_FALSE(target.failed);
}

TEST_F(ResultExportTest, ASinglePointFileThatCannotBeOpenedIsReportedOnce) {
  MessageRecorder messages;
  SinglePointExport target{(dir_ / "missing" / "hall.KPR").string(), ExportTime()};
  CaptureStderr();
  // Three points are tried, yet the recorder holds a single message, and each call still returns
  // the read-out.
  for (const GridPoint& point : points_)
    EXPECT_EQ(SinglePointText(kResultStiExport, kAllBands, point, ReverberantTerms{}, target), "1.00");
  GetCapturedStderr();
  EXPECT_TRUE(target.failed);
  EXPECT_EQ(messages.texts(),
            std::vector<std::string>{std::string("Failed to open log file: ") + std::strerror(ENOENT)});
}

}  // namespace
