/*
 * Checks how acoustic results become map colours and read-outs. MakeColourScale turns a result
 * range into a stepped scale for each display mode, and ScaleColour and LegendBoxes map values and
 * labels onto that scale. ResultValue and ComputeResultRange give each point's value and the range
 * of a grid, for one band or for all. Further tests cover which modes and bands the model offers,
 * the legend's band and reverberation notes, cell corners lifted onto a mapping face's plane,
 * picking a clicked grid point, and the list of up to a hundred single points kept for a grid.
 */
#include "design/acoustics/result_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/state_reset.h"
#include "framework/model/layers.h"
#include "tests/support/object_fixtures.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The labels of the legend boxes that have one.
std::vector<std::string> Labels(const ColourScale& scale) {
  std::vector<std::string> labels;
  for (const LegendBox& box : LegendBoxes(scale))
    if (!box.label.empty()) labels.push_back(box.label);
  return labels;
}

ColourScale Scale(int16_t mode, int16_t step, double maximum, double minimum) {
  return MakeColourScale(mode, step, ResultRange{maximum, minimum});
}

// ---- The colour scale ----

TEST(ColourScaleTest, ScalesByModeAndStep) {
  struct Case {
    const char* what;
    int16_t mode, step;
    double maximum, minimum;
    int m, n, s, top, bottom;  // M, m, s, top, bottom
  };
  // In every case top and bottom lie fifteen steps apart. They count down from the rounded
  // maximum, except for time, which counts up from the minimum: 98 - 15 * 2 = 68 for the first
  // case, and 3 + 15 * 30 = 453 for time at 30 ms. An STI step of .05 is 5 here, and a fixed step
  // first lowers M to a multiple of it, so 87.3 gives 86 at .02, 85 at .05 and 80 at .1.
  const Case cases[] = {
      {"Ld Auto 62.4..97.6 dB", kResultDirectLevel, kAutoScaleStep, 97.6, 62.4, 98, 62, 2, 98, 68},
      {"Lt 2 dB", kResultTotalLevel, 1, 97.6, 62.4, 98, 62, 2, 98, 68},
      {"Ld Auto on a narrow range steps by 1", kResultDirectLevel, kAutoScaleStep, 70.2, 65, 70, 65, 1, 70, 55},
      {"Ld Auto takes a negative m as 0", kResultDirectLevel, kAutoScaleStep, 40, -20, 40, 0, 3, 40, -5},
      {"Ld-Lr Auto keeps a negative m", kResultDirectToReverb, kAutoScaleStep, 10, -22, 10, -22, 2, 10, -20},
      {"Ld-Lr rounds half away from zero", kResultDirectToReverb, 2, -2.5, -40.5, -3, -41, 3, -3, -48},
      {"Time Auto 3..40 ms", kResultTime, kAutoScaleStep, 40, 3, 40, 3, 3, 48, 3},
      {"Time 30 ms", kResultTime, 2, 90, 3, 90, 3, 30, 453, 3},
      {"STI Auto steps by .05 from M", kResultSti, kAutoScaleStep, 87.3, 40, 87, 40, 5, 87, 12},
      {"STI .02 puts M on the step", kResultSti, 0, 87.3, 40, 86, 40, 2, 86, 56},
      {"export .05", kResultStiExport, 1, 87.3, 40, 85, 40, 5, 85, 10},
      {"STI .1", kResultSti, 2, 87.3, 40, 80, 40, 10, 80, -70},
      {"STI .1 below zero", kResultSti, 2, -5, -40, -10, -40, 10, -10, -160},
  };
  for (const Case& c : cases) {
    const ColourScale scale = Scale(c.mode, c.step, c.maximum, c.minimum);
    EXPECT_EQ(scale.maximum, c.m) << c.what;
    EXPECT_EQ(scale.minimum, c.n) << c.what;
    EXPECT_EQ(scale.step, c.s) << c.what;
    EXPECT_EQ(scale.top, c.top) << c.what;
    EXPECT_EQ(scale.bottom, c.bottom) << c.what;
  }
}

TEST(ColourScaleTest, ClassesCountStepsFromTheTop) {
  const ColourScale oneDb = Scale(kResultDirectLevel, 0, 97.6, 62.4);  // top 98
  // With 1 dB steps, colour 63 marks the top and anything above it. Each step down lowers the
  // colour by one, but never below 37, so 30 dB down gives 37 rather than 33.
  EXPECT_EQ(ScaleColour(oneDb, 98), 63);
  EXPECT_EQ(ScaleColour(oneDb, 105), 63);   // above the top
  EXPECT_EQ(ScaleColour(oneDb, 78), 43);    // 20 dB below the top
  EXPECT_EQ(ScaleColour(oneDb, 68), 37);    // 30 dB below
  // The distance is rounded to whole steps: 77.6 is 20.4 dB down and gives 43, while 77.4 is 20.6
  // down and gives 42.
  EXPECT_EQ(ScaleColour(oneDb, 77.6), 43);  // to the nearest step
  EXPECT_EQ(ScaleColour(oneDb, 77.4), 42);
  EXPECT_EQ(ScaleColour(oneDb, -1e300), 37);

  // Time counts up from the bottom: the earliest points take the top colour.
  const ColourScale time = Scale(kResultTime, kAutoScaleStep, 40, 3);
  EXPECT_EQ(ScaleColour(time, 3), 63);
  // 9 ms is two 3 ms steps above the bottom of 3, so the colour is 63 - 2 = 61.
  EXPECT_EQ(ScaleColour(time, 9), 61);
  EXPECT_EQ(ScaleColour(time, 10000), 37);  // a band without arrival

  // Values that are not finite get kNoDataColour instead of a class.
  for (double value : {kNaN, kInf, -kInf}) EXPECT_EQ(ScaleColour(oneDb, value), kNoDataColour) << value;
}

TEST(ColourScaleTest, LegendLabelsRunOverTheRange) {
  const std::array<LegendBox, kLegendBoxCount> boxes = LegendBoxes(Scale(kResultDirectLevel, -1, 97.6, 62.4));
  // The box brushes run down from 63, one per box.
  for (int i = 0; i < kLegendBoxCount; ++i) EXPECT_EQ(boxes[size_t(i)].brush, 63 - i);
  std::vector<std::string> levels;
  // The labels run from the top of 98 down to 62 in 2 dB steps, each right-aligned to three
  // characters.
  for (int dB = 98; dB >= 62; dB -= 2) levels.push_back(" " + std::to_string(dB));
  EXPECT_EQ(Labels(Scale(kResultDirectLevel, -1, 97.6, 62.4)), levels);  // 19 labels

  // Time labels count up from the bottom of 3 in 10 ms steps.
  EXPECT_EQ(Labels(Scale(kResultTime, 1, 25, 3)), (std::vector<std::string>{"  3", " 13", " 23", " 33"}));
  EXPECT_EQ(Labels(Scale(kResultDirectToReverb, 0, 1, -2)), (std::vector<std::string>{"  1", "  0", " -1", " -2"}));

  // STI: a leading "0" goes, nothing else.
  const std::vector<std::string> sti = Labels(Scale(kResultSti, -1, 100, 86));
  // STI labels show the scale value divided by 100, to three decimals.
  EXPECT_EQ(sti, (std::vector<std::string>{"1.000", ".950", ".900", ".850"}));
  EXPECT_EQ(Labels(Scale(kResultStiExport, 2, 10, -15)),
            (std::vector<std::string>{".100", ".000", "-0.100", "-0.200"}));
}

TEST(ColourScaleTest, AResultWithoutFiniteValuesHasNoLabels) {
  // The start values stay: M below m, no label in range.
  const ResultRange none;
  for (int16_t mode : kModeButtonModes) {
    // Each mode is built from a default ResultRange, and its step must still come out at least 1.
    const ColourScale scale = MakeColourScale(mode, kAutoScaleStep, none);
    EXPECT_GE(scale.step, 1) << mode;
    EXPECT_TRUE(Labels(scale).empty()) << mode;
  }
  // Values beyond kResultRangeLimit are clamped to it, and Ld takes the negative minimum as 0.
  const ColourScale huge = MakeColourScale(kResultDirectLevel, kAutoScaleStep, {1e300, -1e300});
  EXPECT_EQ(huge.maximum, int(kResultRangeLimit));
  EXPECT_EQ(huge.minimum, 0);
}

// ---- Values and ranges ----

class ResultValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every band has the same reverberant term and a 1 s RT60, so the bands differ only through
    // the point's own values.
    terms_.reverberant = {10, 10, 10, 10, 10, 10, 10};
    terms_.room.rt60 = {1, 1, 1, 1, 1, 1, 1};
    point_.level = {100, 1000, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    point_.time = {30, 25, 20, 15, 12, 11, 10000};
  }
  ReverberantTerms terms_;
  GridPoint point_;
};

TEST_F(ResultValueTest, EachModeShowsItsQuantity) {
  struct Case {
    int16_t mode;
    double band2, all;
  };
  // For Ld, band 2 gives 10 log10(1e4) = 40 dB, and time over all bands is the earliest of the
  // bands, 11 ms. The other quantities are compared with the per-band and all-band functions they
  // come from.
  const Case cases[] = {
      {kResultDirectLevel, 40, DirectLevelAll(point_.level)},
      {kResultTotalLevel, TotalLevelBand(terms_, 2, 1e4), TotalLevelAll(terms_, point_.level)},
      {kResultTime, 20, 11},
      {kResultSti, StiBand(2, 1e4, terms_.Sti()), StiAll(point_.level, terms_.Sti())},
      {kResultStiExport, StiBand(2, 1e4, terms_.Sti()), StiAll(point_.level, terms_.Sti())},
      {kResultDirectToReverb, DirectToReverbBand(terms_, 2, 1e4), DirectToReverbAll(terms_, point_.level)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ResultValue(c.mode, 2, point_, terms_), c.band2, 1e-9) << c.mode;
    EXPECT_NEAR(ResultValue(c.mode, kAllBands, point_, terms_), c.all, 1e-9) << c.mode;
    // The read-out of a single point shows STI as a fraction.
    const double shown = c.mode == kResultSti || c.mode == kResultStiExport ? c.all / 100 : c.all;
    EXPECT_NEAR(SinglePointValue(c.mode, kAllBands, point_, terms_), shown, 1e-9) << c.mode;
  }
}

TEST_F(ResultValueTest, OneBandsRangeComesFromItsBandRanges) {
  MapGrid grid;
  BandRanges& ranges = grid.ranges;
  // Band 1 spans 1e5 to 1e9 linear, so its Ld range is 50 to 90 dB. Time ranges are taken as they
  // stand, 6 to 60 ms in band 2.
  ranges.maxLevel = {1e6f, 1e9f, 1e7f, 1e7f, 1e7f, 1e7f, 1e7f};
  ranges.minLevel = {1e2f, 1e5f, 1e3f, 1e4f, 1e4f, 1e4f, 1e4f};
  ranges.maxTime = {40, 50, 60, 30, 30, 30, 30};
  ranges.minTime = {3, 5, 6, 2, 7, 7, 7};
  const ResultRange band1 = ComputeResultRange(kResultDirectLevel, 1, grid, terms_);
  EXPECT_NEAR(band1.maximum, 90, 1e-5);
  EXPECT_NEAR(band1.minimum, 50, 1e-5);
  const ResultRange time = ComputeResultRange(kResultTime, 2, grid, terms_);
  EXPECT_EQ(time.maximum, 60);
  EXPECT_EQ(time.minimum, 6);
  // Lt takes its maximum from the band's largest level through TotalLevelBand.
  const ResultRange lt = ComputeResultRange(kResultTotalLevel, 0, grid, terms_);
  EXPECT_NEAR(lt.maximum, TotalLevelBand(terms_, 0, 1e6), 1e-9);

  // A damaged band leaves the start values.
  ranges.maxLevel[1] = float(kNaN);
  const ResultRange damaged = ComputeResultRange(kResultDirectLevel, 1, grid, terms_);
  // Only the maximum falls back to its start value; the minimum still comes from minLevel.
  EXPECT_EQ(damaged.maximum, -kResultRangeLimit);
  EXPECT_NEAR(damaged.minimum, 50, 1e-5);
}

// All bands together show each point's value of all bands (for the levels
// a sum over the bands, above every band's own level), so their range is
// that of those values, not of the band ranges.
TEST_F(ResultValueTest, TheRangeOfAllBandsIsThatOfTheValuesShown) {
  MapGrid grid;
  grid.points = {point_, point_, point_};
  // Point 1 is the loudest, with 1e9 in all seven bands: their sum of 7e9 gives about 98.45 dB,
  // above the 90 dB of any single band.
  grid.points[1].level.fill(1e9f);  // 90 dB in every band
  grid.points[1].time = {8, 9, 9, 9, 9, 9, 9};
  grid.points[2].level.fill(kSilentLevel);  // nothing arrived
  grid.points[2].time.fill(kNoArrivalMs);
  for (const GridPoint& p : grid.points)
    for (size_t b = 0; b < kBandCount; ++b) {
      // The band ranges are filled from the points, so a range read off them would differ from the
      // all-bands range checked below.
      grid.ranges.maxLevel[b] = std::max(grid.ranges.maxLevel[b], p.level[b]);
      grid.ranges.minLevel[b] = std::min(grid.ranges.minLevel[b], p.level[b]);
    }
  for (int16_t mode : kModeButtonModes) {
    SCOPED_TRACE(mode);
    std::vector<double> shown;
    for (const GridPoint& p : grid.points) shown.push_back(ResultValue(mode, kAllBands, p, terms_));
    // The silent point has no arrival time, so the time range leaves it out, and the earliest time
    // is point 1's 8 ms.
    if (mode == kResultTime) shown.pop_back();  // the point nothing reached
    const ResultRange range = ComputeResultRange(mode, kAllBands, grid, terms_);
    EXPECT_EQ(range.maximum, *std::max_element(shown.begin(), shown.end()));
    EXPECT_EQ(range.minimum, *std::min_element(shown.begin(), shown.end()));
  }
  EXPECT_NEAR(ComputeResultRange(kResultDirectLevel, kAllBands, grid, terms_).maximum, 10 * std::log10(7e9 + 0.001),
              1e-6);
  EXPECT_EQ(ComputeResultRange(kResultTime, kAllBands, grid, terms_).minimum, 8);

  // A value that is not finite is left out; none at all leaves the start values.
  grid.points[0].level[0] = float(kNaN);
  EXPECT_NEAR(ComputeResultRange(kResultDirectLevel, kAllBands, grid, terms_).maximum, 10 * std::log10(7e9 + 0.001),
              1e-6);
  grid.points.clear();
  const ResultRange none = ComputeResultRange(kResultSti, kAllBands, grid, terms_);
  EXPECT_EQ(none.maximum, -kResultRangeLimit);
  EXPECT_EQ(none.minimum, kResultRangeLimit);
}

// ---- Modes, bands and texts ----

class ResultModesTest : public ::testing::Test {
 protected:
  // Both reset the global state, so objects added to gObjects.model do not leak between tests.
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
};

TEST_F(ResultModesTest, WithoutARoomOnlyLdAndTimeAreOffered) {
  EXPECT_EQ(OfferedModeCount(gObjects.model), kModesWithoutRoom);
  // A face on the audience layer and a line on the room layer leave the mode count unchanged; only
  // the solid on the room layer below opens every mode.
  AddObject({RectangleXY(0, 0, 1, 1)}, 0, kKindFace, kAudienceLayer);
  AddObject({RectangleXY(0, 0, 1, 1)}, 0, kKindLine, kRoomLayer);
  EXPECT_EQ(OfferedModeCount(gObjects.model), kModesWithoutRoom);
  // A mode not offered falls back to Ld, while time stays.
  EXPECT_EQ(OfferedMode(kResultTotalLevel, kModesWithoutRoom), kResultDirectLevel);
  EXPECT_EQ(OfferedMode(kResultSti, kModesWithoutRoom), kResultDirectLevel);
  EXPECT_EQ(OfferedMode(kResultTime, kModesWithoutRoom), kResultTime);

  AddObject({RectangleXY(0, 0, 1, 1)}, 0, kKindSolid, kRoomLayer);
  EXPECT_EQ(OfferedModeCount(gObjects.model), kModeButtonCount);
  EXPECT_EQ(OfferedMode(kResultTotalLevel, kModeButtonCount), kResultTotalLevel);
  EXPECT_EQ(OfferedMode(2, kModeButtonCount), kResultDirectLevel);  // the unused mode
}

TEST_F(ResultModesTest, BandsWithoutLoudspeakersDoNothing) {
  BandSpeakerCounts counts;
  // Band 0 and bands 4 to 6 have no loudspeakers, and index 8 lies past the eight entries.
  counts.words = {0, 2, 2, 2, 0, 0, 0, 1};
  EXPECT_FALSE(BandOffered(counts, 0));
  EXPECT_TRUE(BandOffered(counts, 1));
  EXPECT_TRUE(BandOffered(counts, kAllBands));
  EXPECT_FALSE(BandOffered(counts, 8));
  // Each mode has its own list of step labels, indexed by the step.
  EXPECT_EQ(std::string(ScaleStepLabels(kResultTime)[3]), "30ms");
  EXPECT_EQ(std::string(ScaleStepLabels(kResultStiExport)[1]), ".02");
  EXPECT_EQ(std::string(ScaleStepLabels(kResultDirectToReverb)[2]), "2 dB");
}

TEST(LegendNotesTest, BandPhaseAndReverberationTexts) {
  ReverberantTerms rt60;
  rt60.room.rt60 = {2.04, 1.96, 1.5, 1.25, 1.0, 0.8, kNaN};
  // All bands name the span from 125 Hz to 8000 Hz, and Ld shows no RT60 method or times.
  LegendNotes notes = MakeLegendNotes(kResultDirectLevel, kAllBands, 2, kRt60Sabine, rt60);
  EXPECT_EQ(notes.bandLines, (std::vector<std::string>{"125 Hz -", "8000 Hz"}));
  EXPECT_EQ(notes.methodLine, "");
  EXPECT_TRUE(notes.rt60Lines.empty());

  notes = MakeLegendNotes(kResultTotalLevel, 3, 2, kRt60Eyring, rt60);
  // One band names its octave and centre frequency, and Lt shows the chosen method with that
  // band's RT60 alone.
  EXPECT_EQ(notes.bandLines, (std::vector<std::string>{"Octave", "1000 Hz"}));
  EXPECT_EQ(notes.methodLine, "RT60(E)");
  EXPECT_EQ(notes.rt60Lines, std::vector<std::string>{"1.2 s"});  // 1.25 s to one decimal

  notes = MakeLegendNotes(kResultSti, kAllBands, 1, 9, rt60);  // an unknown method computes Sabine
  EXPECT_EQ(notes.methodLine, "RT60(S)");
  // The NaN RT60 of band 6 is shown as 100.0 s, and both 2.04 and 1.96 round to 2.0.
  EXPECT_EQ(notes.rt60Lines,
            (std::vector<std::string>{"2.0 s", "2.0 s", "1.5 s", "1.2 s", "1.0 s", "0.8 s", "100.0 s"}));

  // The heading word follows the third argument: 2 gave "Octave", 1 gives "Energy" with a padded
  // frequency, and 3 gives "Freq.".
  EXPECT_EQ(MakeLegendNotes(kResultTime, 0, 1, 0, rt60).bandLines, (std::vector<std::string>{"Energy", " 125 Hz"}));
  EXPECT_EQ(MakeLegendNotes(kResultDirectToReverb, 6, 3, kRt60Measured, rt60).methodLine, "RT60(M)");
  EXPECT_EQ(MakeLegendNotes(kResultDirectToReverb, 6, 3, 3, rt60).bandLines[0], "Freq.");
  // A band not measured has no time to name.
  rt60.room.rt60[2] = 0;
  rt60.reverberant[2] = kNoReverberantEnergy;
  // A zero RT60 with kNoReverberantEnergy reads "none", both in the all-bands list and for the
  // single band.
  EXPECT_EQ(MakeLegendNotes(kResultSti, kAllBands, 2, kRt60Measured, rt60).rt60Lines[2], "none");
  EXPECT_EQ(MakeLegendNotes(kResultTotalLevel, 2, 2, kRt60Measured, rt60).rt60Lines, std::vector<std::string>{"none"});
  EXPECT_EQ(std::string(LegendTitle(kResultTime)), "t0[ms]");
  EXPECT_EQ(std::string(LegendTitle(kResultStiExport)), "STIexp");
}

// ---- Cells and single points ----

TEST(ResultCellTest, CornersLieOnTheFacesPlane) {
  // The plane z = 1 + 0.2 x: n = (-0.2, 0, 1), c = 1.
  MappingFaceTable faces;
  MappingFace face;
  face.normal = {-0.2f, 0, 1};
  face.planeConstant = 1;
  faces.faces.push_back(face);
  GridPoint point;
  point.x = 5;
  point.y = 2;
  point.z = 7;  // what a map file gave
  // At x = 5 the plane gives z = 1 + 0.2 * 5 = 2, replacing the stored 7.
  EXPECT_FLOAT_EQ(PointOnFace(faces, point).z, 2);
  // The corners lie half a cell, 0.5, either side of the point in x and y, each lifted to the
  // plane: x = 4.5 gives 1.9 and x = 5.5 gives 2.1.
  const std::array<ObjectVertex, 4> corners = CellCorners(faces, point, 0.5f);
  const float expected[4][3] = {{4.5f, 1.5f, 1.9f}, {5.5f, 1.5f, 2.1f}, {5.5f, 2.5f, 2.1f}, {4.5f, 2.5f, 1.9f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(corners[i].z, expected[i][2]) << i;
  }
  // No such face, or a plane that gives no height: the point's own z.
  point.face = 1;
  EXPECT_EQ(PointOnFace(faces, point).z, 7);
  point.face = 0;
  // A normal with almost no z component gives no usable height, so the stored z is kept.
  faces.faces[0].normal = {1e30f, 0, 1e-30f};
  EXPECT_EQ(PointOnFace(faces, point).z, 7);
}

TEST(SinglePointTest, AClickPicksTheNearestPointWithinTenPixels) {
  const std::vector<PixelPosition> points = {{100, 100}, {120, 100}, {100, 130}};
  // A point counts only when it is strictly closer than 10 px, and the nearest of those wins:
  // (104, 103) is 5 px from the first.
  EXPECT_EQ(NearestGridPoint(points, 104, 103), 0);
  EXPECT_EQ(NearestGridPoint(points, 111, 100), 1);   // 11 from the first, 9 from the second
  EXPECT_EQ(NearestGridPoint(points, 89, 100), -1);   // 11 px from every point
  EXPECT_EQ(NearestGridPoint(points, 100, 120), -1);  // 10 px is not closer than 10
  EXPECT_EQ(NearestGridPoint(std::vector<PixelPosition>{{0, 0}, {6, 0}}, 3, 0), 0);  // equally near: the first
  EXPECT_EQ(NearestGridPoint({}, 0, 0), -1);
}

TEST(SinglePointTest, TheListHoldsAHundredPointsOfItsGrid) {
  SinglePointList list;
  MatchSinglePointsToGrid(list, 500);
  // Indices 0, 3, ..., 297 fill the list to kMaxSinglePoints, and each add returns 1.
  for (uint16_t i = 0; i < kMaxSinglePoints; ++i) ASSERT_EQ(AddSinglePoint(list, uint16_t(i * 3)), 1);
  EXPECT_EQ(AddSinglePoint(list, 7), -1);  // the 101st
  EXPECT_EQ(list.count, kMaxSinglePoints);
  EXPECT_EQ(list.indices[99], 297);

  // Matching to the same point count keeps the list; another count clears it and records the new
  // count.
  MatchSinglePointsToGrid(list, 500);  // the same grid keeps them
  EXPECT_EQ(list.count, kMaxSinglePoints);
  EXPECT_EQ(ShownSinglePoints(list, 500).size(), 100u);
  // Only indices below the given point count are shown.
  EXPECT_EQ(ShownSinglePoints(list, 10).size(), 4u);  // 0, 3, 6, 9
  MatchSinglePointsToGrid(list, 499);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.pointCount, 499u);

  list.count = 1000;  // a damaged count shows no more than the list holds
  EXPECT_EQ(ShownSinglePoints(list, 499).size(), size_t(kMaxSinglePoints));
}

}  // namespace
