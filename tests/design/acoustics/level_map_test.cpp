/*
 * Checks the audience level map from the choice of spacing to the finished result.
 * ChooseGridSpacing turns an audience area and a size index into a spacing. BuildMapGrid lays
 * points over the sorted audience faces of gObjects.model. The reverberant-term functions derive
 * room values per band, and RunLevelTimeCalculation ties these together and stores the result in
 * gLevelMap. Tests on MapModelTest build a model with AddAudience, AddHall and PlaceSpeaker before
 * calling in, and a MessageRecorder captures the messages shown while it lives. Loops that rebuild
 * the model call ResetObjectStore first so that one case's faces do not leak into the next.
 */
#include "design/acoustics/level_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/model/layers.h"
#include "tests/design/acoustics/map_fixtures.h"
#include "tests/support/fake_services.h"
#include "tests/support/message_recorder.h"

namespace {

// Text the user is shown when even the coarsest index cannot hold the grid; tests compare it
// character for character.
constexpr char kGridTooFine[] = "Insufficient memory for grid size. Please select larger grid";

// ---- Grid spacing ----

TEST(GridSpacingTest, AFixedIndexStepsUpUntilTheGridHasRoom) {
  // Each case gives an audience area in m2, the index passed in, and the spacing and index
  // expected back. Index 0 is 0.25 m, 1 is 0.5 m, 2 is 1 m and 7 is 50 m. At 0.25 m, 1000 m2 makes
  // 1000 / 0.0625 = 16000 points, which fits. 5000 m2 would make 80000, so the index steps to 1,
  // where 5000 / 0.25 = 20000. 4000 m2 at 0.25 m gives exactly 64000, which is refused, so the
  // limit is strictly below 64000.
  struct Case {
    const char* what;
    double area;
    int16_t index;
    float spacing;
    int16_t indexAfter;
  };
  const Case cases[] = {
      {"1000 m2 at 0.25 m is 16000 points", 1000, 0, 0.25f, 0},
      {"5000 m2 steps up to 0.5 m, 20000 points", 5000, 0, 0.5f, 1},
      {"exactly 64000 points do not fit", 4000, 0, 0.5f, 1},
      {"a coarse index stays", 10, 7, 50.0f, 7},
      {"no area with a fixed index", 0, 2, 1.0f, 2},
  };
  MessageRecorder messages;
  for (const Case& c : cases) {
    int16_t index = c.index;
    // The index is passed by reference, and the call writes back the index it stepped up to.
    EXPECT_EQ(ChooseGridSpacing(c.area, index), c.spacing) << c.what;
    EXPECT_EQ(index, c.indexAfter) << c.what;
  }
  // Stepping up is silent; only a grid that never fits shows a message.
  EXPECT_TRUE(messages.texts().empty());
}

TEST(GridSpacingTest, AutomaticSpacingAndAGridThatNeverFits) {
  MessageRecorder messages;
  int16_t automatic = kAutomaticGridSize;
  // Automatic spacing splits the area into 64000 cells and widens the side by 1 / 0.95: 6400 /
  // 64000 = 0.1 m2, its square root is 0.3162 m, and divided by 0.95 that is 0.3329 m. The
  // automatic marker is not replaced by an index.
  EXPECT_NEAR(ChooseGridSpacing(6400, automatic), std::sqrt(0.1) / 0.95, 1e-6);  // 0.3329 m
  EXPECT_EQ(automatic, kAutomaticGridSize);
  // Zero area with the automatic marker gives a spacing of 0, which callers must take as no grid.
  EXPECT_EQ(ChooseGridSpacing(0, automatic), 0.0f);  // nothing to lay a grid on
  EXPECT_TRUE(messages.texts().empty());

  int16_t index = 0;
  // At 50 m each point covers 2500 m2, so this area is exactly 64000 points and fails at the last
  // index too. The spacing is 0, the index is left where it started rather than at the last one
  // tried, and the message is shown once.
  EXPECT_EQ(ChooseGridSpacing(64000.0 * 2500, index), 0.0f);  // 64000 points even at 50 m
  EXPECT_EQ(index, 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kGridTooFine});
}

// ---- The grid ----

using GridBuildTest = MapModelTest;

// Columns sit at minX + s/2 + i s and are kept only while more than 0.01 m inside the far edge;
// rows work the same in y. At 1 m, a 10.505 m face would get its eleventh column at 10.5, 0.005 m
// short of the edge, so that column is dropped. At 10.52 m the gap is 0.02 m and the column stays.
// A 0.5 m face has its first column on the edge itself, so it gets no point. 2 x 2 m at 0.25 m
// gives 8 x 8 = 64 points.
TEST_F(GridBuildTest, PointsStartHalfASpacingInAndStopShortOfTheFarEdges) {
  struct Case {
    const char* what;
    float width, depth;
    int16_t index;
    uint32_t points;
  };
  const Case cases[] = {
      {"10 x 5 m at 1 m", 10, 5, 2, 50},
      {"the last column would lie within 0.01 m of the edge", 10.505f, 1, 2, 10},
      {"farther from the edge it stays", 10.52f, 1, 2, 11},
      {"the same for rows", 1, 10.505f, 2, 10},
      {"a face 0.5 m wide gets no point at 1 m", 0.5f, 5, 2, 0},
      {"2 x 2 m at 0.25 m", 2, 2, 0, 64},
  };
  for (const Case& c : cases) {
    ResetObjectStore();
    AddAudience(RectangleXY(0, 0, c.width, c.depth));
    MappingFaceTable faces;
    MapGrid grid;
    int16_t index = c.index;
    // The build reports success (1) even when the face yields no point, as in the 0.5 m case.
    EXPECT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1) << c.what;
    EXPECT_EQ(grid.PointCount(), c.points) << c.what;
  }
}

// x varies fastest: point k lies in column k % 4 and row k / 4 of a 4 x 3 m face at 1 m, counted
// from (2.5, 1.5). Its z comes from the face plane, so at y = 3.5 it is 1.0 + 0.2 * 2.5 = 1.5.
TEST_F(GridBuildTest, PointsRunRowByRowOnTheFacePlaneAtPositionsFromTheCounters) {
  // A rake rising 0.2 m per metre in y.
  AddAudience({{2, 1, 1.0f}, {6, 1, 1.0f}, {6, 4, 1.6f}, {2, 4, 1.6f}});
  MappingFaceTable faces;
  MapGrid grid;
  int16_t index = 2;
  ASSERT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1);
  ASSERT_EQ(grid.PointCount(), 12u);
  EXPECT_EQ(grid.spacing, 1.0f);
  EXPECT_EQ(grid.HalfSpacing(), 0.5f);
  for (uint32_t k = 0; k < 12; ++k) {
    const GridPoint& p = grid.points[k];
    EXPECT_EQ(p.x, 2.5f + float(k % 4)) << k;
    EXPECT_EQ(p.y, 1.5f + float(k / 4)) << k;
    EXPECT_NEAR(p.z, 1.0 + 0.2 * (p.y - 1), 1e-5) << k;
    EXPECT_EQ(p.face, 0) << k;
  }

  // A long row at the automatic spacing: every position is min + s/2 + i s,
  // where summing the steps would drift.
  ResetObjectStore();
  // 100 m2 at automatic spacing gives sqrt(100 / 64000) / 0.95 = 0.0416 m, about 2400 columns
  // along the 100 m row. That is enough for float rounding to show if positions were summed, so
  // exact equality checks each one against its counter.
  AddAudience(RectangleXY(0.3f, 0, 100.3f, 1));
  index = kAutomaticGridSize;
  ASSERT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1);
  const float s = grid.spacing;
  EXPECT_NEAR(s, std::sqrt(100.0 / 64000) / 0.95, 1e-7);
  uint32_t column = 0;
  for (const GridPoint& p : grid.points) {
    // The first row ends at the first point whose y differs.
    if (p.y != grid.points[0].y) break;
    EXPECT_EQ(p.x, 0.3f + grid.HalfSpacing() + float(column) * s) << column;
    ++column;
  }
  EXPECT_GT(column, 2000u);
}

// Rows lie at y = 0.5 to 4.5, and the diamond's width at each row gives 1, 3, 5, 3 and 1 points.
// At y = 1.5, for example, it spans x 1 to 4, giving 1.5, 2.5 and 3.5. The row y = 2.5 meets both
// side vertices and keeps all five points from 0.5 to 4.5. size_t(p.y) truncates 2.5 to row 2.
TEST_F(GridBuildTest, ADiamondKeepsTheRowThroughItsSideVertices) {
  // Vertices (0, 2.5) and (5, 2.5) lie on the row y = 2.5.
  AddAudience({{2.5f, 0}, {5, 2.5f}, {2.5f, 5}, {0, 2.5f}});
  MappingFaceTable faces;
  MapGrid grid;
  int16_t index = 2;
  ASSERT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1);
  std::array<int, 5> perRow{};
  for (const GridPoint& p : grid.points) ++perRow[size_t(p.y)];
  EXPECT_EQ(perRow, (std::array<int, 5>{1, 3, 5, 3, 1}));
}

// The used faces are ordered by maxZ, so the stalls at z 1 become face 0 although added last, and
// the upright face is left out of the table. The stalls' 3 x 1 m at 1 m give points 0 to 2,
// starting at x 10.5; the balcony's 2 x 1 m give points 3 and 4. The extent spans the used faces,
// 0 to 13 m in x.
TEST_F(GridBuildTest, FacesAreSortedByHeightUprightOnesLeftOutAndPointsNumberedFaceByFace) {
  AddAudience(RectangleXY(0, 0, 2, 1, 3.0f));                 // upper balcony, first in the list
  AddAudience({{0, 5, 0}, {2, 5, 0}, {2, 5, 2}, {0, 5, 2}});  // upright
  AddAudience(RectangleXY(10, 0, 13, 1, 1.0f));               // stalls
  MappingFaceTable faces;
  MapGrid grid;
  int16_t index = 2;
  ASSERT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1);
  ASSERT_EQ(faces.Count(), 2);
  EXPECT_EQ(faces.faces[0].maxZ, 1.0f);
  EXPECT_EQ(faces.faces[1].maxZ, 3.0f);
  EXPECT_EQ(faces.extent.minX, 0.0f);
  EXPECT_EQ(faces.extent.maxX, 13.0f);
  ASSERT_EQ(grid.PointCount(), 5u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(grid.points[k].face, k < 3 ? 0 : 1) << k;
  EXPECT_EQ(grid.points[0].x, 10.5f);
  EXPECT_FLOAT_EQ(grid.points[0].z, 1.0f);
  EXPECT_FLOAT_EQ(grid.points[3].z, 3.0f);
}

// The 1 m2 area keeps index 0 (0.25 m). At that spacing the 100 x 100 m solid, sorted first at z
// 0, would need 160000 points. Filling stops at kMaxGridPoints with the last point still on face
// 0, so the 1 m2 face gets none, yet the build still succeeds.
TEST_F(GridBuildTest, TheGridStopsAt64000Points) {
  // A solid on the audience layer has no audience area of its own, so the
  // 1 m2 face keeps the fine spacing that the large solid fills.
  AddAudience(RectangleXY(0, 0, 100, 100, 0.0f), kKindSolid);
  AddAudience(RectangleXY(0, 0, 1, 1, 1.0f));
  MappingFaceTable faces;
  MapGrid grid;
  int16_t index = 0;
  ASSERT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 1);
  EXPECT_EQ(grid.PointCount(), kMaxGridPoints);
  EXPECT_EQ(grid.points.back().face, 0);
}

// Each failing build returns 0 without a message.
TEST_F(GridBuildTest, WithoutAnAudienceAreaThereIsNoGrid) {
  MessageRecorder messages;
  MappingFaceTable faces;
  MapGrid grid;
  int16_t index = 2;
  EXPECT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 0);
  AddAudience({{0, 5, 0}, {2, 5, 0}, {2, 5, 2}, {0, 5, 2}});  // upright only
  EXPECT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 0);
  // A usable face that is no audience face (kind 8) gives no area, so no
  // automatic spacing: the build ends instead of looping on a zero step.
  AddAudience(RectangleXY(0, 0, 10, 10), kKindSolid);
  index = kAutomaticGridSize;
  EXPECT_EQ(BuildMapGrid(gObjects.model, faces, index, grid), 0);
  EXPECT_TRUE(messages.texts().empty());
}

// ---- Room terms and per-point values ----

using RoomTermsTest = MapModelTest;

// Q10 words are tenths, so 50 is Q = 5 in every band of type 0. Each switched-on speaker adds its
// power times 4 pi / (Q + 1e-6). The 1000 and 3000 on type 0 give 4000 * 12.566 / 5 = 10053, and
// the omni gives 2000 * 12.566 = 25133, about 35186 per band. The 1e9 speaker is switched off and
// adds nothing.
TEST_F(RoomTermsTest, AcousticPowerAddsTheSwitchedOnLoudspeakersAsEnergies) {
  for (int b = 0; b < kBandCount; ++b) Type().SetDirectivityQ10(b, 50);  // Q = 5
  SpeakerTypeTable& types = gSpeakerModel.types;
  types.types[1] = AllocSpeakerType();
  // Raising the count makes index 1 a valid type for the omni speaker.
  types.count = 2;  // type 1: Q words 0, which count as Q = 1
  PlaceSpeaker(Speaker({0, 0, 0}, 1000));
  PlaceSpeaker(Speaker({1, 0, 0}, 3000));
  Loudspeaker omni = Speaker({2, 0, 0}, 2000);
  omni.typeIndex = 1;
  PlaceSpeaker(omni);
  Loudspeaker off = Speaker({3, 0, 0}, 1.0e9f);
  off.on = 0;
  PlaceSpeaker(off);

  const BandValues power = SumSpeakerAcousticPower(ProjectTables());
  const double fourPi = 12.566370616;
  for (double p : power) EXPECT_NEAR(p, 4000 * fourPi / (5 + 1e-6) + 2000 * fourPi / (1 + 1e-6), 1e-6);
}

TEST_F(RoomTermsTest, TheReverberantEnergyFollowsVolumeAndTime) {
  BandValues power;
  power.fill(1000);
  RoomResults room;
  room.rt60 = {0.5, 1, 1.5, 2, 2.5, 3, 0};
  room.volume = 1.0;  // a room of 1 m3 or less has no reverberant field to speak of
  // At a volume of 1 m3, every band's reverberant energy is exactly 1.0 whatever its rt60.
  for (double r : ReverberantEnergy(power, room)) EXPECT_EQ(r, 1.0);
  room.volume = 1000;
  const BandValues r = ReverberantEnergy(power, room);
  for (size_t b = 0; b < 6; ++b) EXPECT_NEAR(r[b], 1000 * 4 * 1.047 * room.rt60[b] / 161, 1e-9) << b;
  EXPECT_TRUE(std::isnan(r[6]));  // no reverberation time, no reverberant energy to add
  // Given a band, HasReverberantEnergy checks that band alone; without one it needs every band, so
  // the NaN in band 6 makes it false.
  EXPECT_FALSE(HasReverberantEnergy(r, 6));
  EXPECT_TRUE(HasReverberantEnergy(r, 5));
  EXPECT_FALSE(HasReverberantEnergy(r));

  // On the model: the project's method on the room, the power of its
  // loudspeakers.
  SetMaterial(0, 0.1f);
  AddBoxRoom({10, 10, 10});
  PlaceSpeaker(Speaker({5, 5, 5}, 1000));
  gProject.reverbMethod = kRt60Eyring;
  const ReverbSettings eyring = ProjectReverbSettings(gProject);
  EXPECT_EQ(eyring.method, kRt60Eyring);
  // The bundled terms must agree with room results and reverberant energy computed one by one, and
  // the Sti() view carries the same energy and rt60.
  const ReverberantTerms terms = ComputeReverberantTerms(ProjectTables(), eyring);
  EXPECT_EQ(terms.room.rt60, ComputeRoomResults(eyring, ProjectTables()).rt60);
  EXPECT_EQ(terms.reverberant, ReverberantEnergy(SumSpeakerAcousticPower(ProjectTables()), terms.room));
  EXPECT_EQ(terms.Sti().reverberant, terms.reverberant);
  EXPECT_EQ(terms.Sti().rt60, terms.room.rt60);
}

// Measured times in some bands only: a band without one gives no value
// that takes the reverberant energy (no total level, no Ld-Lr, no STI, and
// none of all bands together), rather than its direct level as the total
// and an STI of 1; the measured bands give theirs.
TEST_F(RoomTermsTest, ABandWithoutAMeasuredTimeGivesNoValueThatNeedsIt) {
  SetMaterial(0, 0.1f);
  AddBoxRoom({10, 10, 10});
  PlaceSpeaker(Speaker({5, 5, 5}, 1000));
  // The measured array is value-initialised, so every band but band 3 holds 0.
  ReverbSettings settings{kRt60Measured, {}};
  settings.measured[3] = 1.5;
  const ReverberantTerms terms = ComputeReverberantTerms(ProjectTables(), settings);
  const std::array<float, kBandCount> levels = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
  // Band 2 has no measured time, so every band-2 value comes out NaN instead of falling back to
  // the direct level.
  EXPECT_TRUE(std::isnan(TotalLevelBand(terms, 2, levels[2])));
  EXPECT_TRUE(std::isnan(DirectToReverbBand(terms, 2, levels[2])));
  EXPECT_TRUE(std::isnan(StiBand(2, levels[2], terms.Sti())));
  // One NaN band makes each all-band value NaN.
  EXPECT_TRUE(std::isnan(TotalLevelAll(terms, levels)));
  EXPECT_TRUE(std::isnan(DirectToReverbAll(terms, levels)));
  EXPECT_TRUE(std::isnan(StiAll(levels, terms.Sti())));
  // The band measured.
  EXPECT_GT(terms.reverberant[3], 1.0);
  EXPECT_NEAR(TotalLevelBand(terms, 3, levels[3]), 10 * std::log10(1e9 + terms.reverberant[3] + 1e-12), 1e-9);
  EXPECT_FALSE(std::isnan(StiBand(3, levels[3], terms.Sti())));
}

// With reverberant energy 1 and direct 9, the total is 10 log10(10) = 10 dB; at 1 kHz, 91 + 9 =
// 100 gives 20 dB. All bands together sum 145 direct and 15 reverberant, 160. The ratio divides
// direct by reverberant + 1, so 1 / (9 + 1) gives -10 dB.
TEST(PointValueTest, LevelsAddTheReverberantEnergy) {
  ReverberantTerms terms;
  terms.reverberant = {1, 1, 1, 9, 1, 1, 1};
  const std::array<float, kBandCount> levels = {9, 9, 9, 91, 9, 9, 9};
  EXPECT_NEAR(TotalLevelBand(terms, 0, 9), 10.0, 1e-9);
  EXPECT_NEAR(TotalLevelBand(terms, 3, 91), 20.0, 1e-9);
  EXPECT_NEAR(TotalLevelAll(terms, levels), 10 * std::log10(160.0), 1e-9);
  EXPECT_NEAR(DirectToReverbBand(terms, 0, 20), 10.0, 1e-9);  // 20 / (1 + 1)
  EXPECT_NEAR(DirectToReverbBand(terms, 3, 1), -10.0, 1e-9);
  // 9 / 2 in every band but 91 / 10 at 1 kHz, weighted.
  double weighted = 0;
  for (size_t b = 0; b < kBandCount; ++b) weighted += BandSpeechWeights[b] * (b == 3 ? 9.1 : 4.5);
  EXPECT_NEAR(DirectToReverbAll(terms, levels), 10 * std::log10(weighted + 1e-12), 1e-9);
  // DirectLevelAll sums the direct levels, 145, and adds 0.001.
  EXPECT_NEAR(DirectLevelAll(levels), 10 * std::log10(145.001), 1e-9);
  // EarliestTime takes the smallest band time, 7.5 ms here, and caps the answer at 1e6 when every
  // band is later.
  EXPECT_EQ(EarliestTime({12, 10000, 7.5f, 30, 10000, 9, 8}), 7.5);
  EXPECT_EQ(EarliestTime({2.0e6f, 2.0e6f, 2.0e6f, 2.0e6f, 2.0e6f, 2.0e6f, 2.0e6f}), 1.0e6);
}

// ---- The calculation ----

using LevelMapRunTest = MapModelTest;

// Runs the full calculation on the hall, then reruns the engine point by point on tables built the
// same way and expects every stored level and time to match exactly. Times are stored in ms,
// converted from the engine's seconds. The grid's ranges must equal the per-band minima and maxima
// gathered here.
TEST_F(LevelMapRunTest, EveryPointHoldsWhatTheEngineGivesThere) {
  AddHall();
  CalcOptions options;
  options.phaseMode = 1;
  options.roomBits = kCalcShading | kCalcFirstReflection;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  EXPECT_EQ(gLevelMap.resultPresent, 1);
  const MapResult& result = gLevelMap.result;
  const MapGrid& grid = result.grid;
  ASSERT_EQ(grid.PointCount(), 70u);  // 10 x 7 m at 1 m
  EXPECT_EQ(result.phaseMode, 1);
  EXPECT_EQ(result.counts.words, (std::array<uint16_t, 8>{2, 2, 2, 2, 2, 2, 2, 1}));

  // The engine point by point, on tables of its own.
  ActiveSpeakerTable speakers;
  // Two switched-on speakers and the six faces of the hall's box.
  ASSERT_EQ(PrepareActiveSpeakers(speakers, gObjects.model, gSpeakerModel.types), 2);
  CalcFaceTable roomFaces;
  ASSERT_EQ(BuildCalcFaceTable(roomFaces, gObjects.model, gMaterials.project), 6);
  auto context = std::make_unique<ReceiverContext>();
  context->speakers = &speakers;
  context->faces = &roomFaces;
  context->materials = &gMaterials.project;
  // These options are chosen so that the engine reproduces the run's own values point by point.
  context->options = {true, true, PhaseRelations::kEnergy};
  BandRanges ranges;
  bool reflected = false;
  for (const GridPoint& p : grid.points) {
    CalcPointEchogram(*context, {p.x, p.y, p.z});
    // With two speakers, more than two arrivals at a point means at least one reflection reached
    // it, and the run must show one somewhere.
    reflected = reflected || context->arrivalCount > 2;
    for (size_t b = 0; b < kBandCount; ++b) {
      const BandEchogram& band = context->bands[b];
      ASSERT_GT(band.bandResult, 1.0f);
      EXPECT_EQ(p.level[b], band.bandResult);
      EXPECT_EQ(p.time[b], band.firstArrival * 1000.0f);
      ranges.minLevel[b] = std::min(ranges.minLevel[b], p.level[b]);
      ranges.maxLevel[b] = std::max(ranges.maxLevel[b], p.level[b]);
      ranges.minTime[b] = std::min(ranges.minTime[b], p.time[b]);
      ranges.maxTime[b] = std::max(ranges.maxTime[b], p.time[b]);
    }
  }
  EXPECT_TRUE(reflected);
  EXPECT_EQ(grid.ranges.minLevel, ranges.minLevel);
  EXPECT_EQ(grid.ranges.maxLevel, ranges.maxLevel);
  EXPECT_EQ(grid.ranges.minTime, ranges.minTime);
  EXPECT_EQ(grid.ranges.maxTime, ranges.maxTime);
}

// The speaker has power in band 0 only, so band 4 gets nothing at either point. A silent band
// stores kSilentLevel and kNoArrivalMs, and its times stay out of the ranges: maxTime stays 0 and
// minTime stays kNoArrivalMs, while band 0's times differ across the two points.
TEST_F(LevelMapRunTest, ABandWhereNothingArrivesIsSilentAndLeavesTheRangesAlone) {
  AddAudience(RectangleXY(0, 0, 2, 1));
  Loudspeaker low = Speaker({-5, 0.5, 1}, 0);
  low.intensity[0] = 1.0e6f;  // plays 125 Hz alone
  PlaceSpeaker(low);
  CalcOptions options;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  const MapGrid& grid = gLevelMap.result.grid;
  ASSERT_EQ(grid.PointCount(), 2u);
  for (const GridPoint& p : grid.points) {
    EXPECT_GT(p.level[0], 1.0f);
    EXPECT_LT(p.time[0], 30.0f);
    EXPECT_EQ(p.level[4], kSilentLevel);
    EXPECT_EQ(p.time[4], kNoArrivalMs);
  }
  EXPECT_EQ(grid.ranges.minLevel[4], kSilentLevel);
  EXPECT_EQ(grid.ranges.maxLevel[4], kSilentLevel);
  EXPECT_EQ(grid.ranges.minTime[4], kNoArrivalMs);
  EXPECT_EQ(grid.ranges.maxTime[4], 0.0f);
  EXPECT_GT(grid.ranges.maxTime[0], grid.ranges.minTime[0]);
}

// Modes 1 to 3 are computed as asked, and anything else falls back to 2. The result stores the
// computed mode, not the asked one.
TEST_F(LevelMapRunTest, TheResultHoldsThePhaseModeComputed) {
  AddHall();
  struct Case {
    int16_t asked, computed;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 2}, {4, 2}, {-1, 2}};
  for (const Case& c : cases) {
    CalcOptions options;
    options.phaseMode = c.asked;
    EXPECT_EQ(int(ReceiverOptionsOf(options).phase), c.computed) << c.asked;
    ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone) << c.asked;
    EXPECT_EQ(gLevelMap.result.phaseMode, c.computed) << c.asked;
  }
}

// A first run on the hall gives 70 points on one face. Each later run fails before replacing them,
// so the helper checks that this count, the face and one level stayed put.
TEST_F(LevelMapRunTest, ARunThatCannotStartKeepsTheLastResult) {
  AddHall();
  CalcOptions options;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  const float firstLevel = gLevelMap.result.grid.points[0].level[3];

  MessageRecorder messages;
  auto expectLastResult = [&](LevelMapRun run, LevelMapRun expected, const char* what) {
    EXPECT_EQ(run, expected) << what;
    EXPECT_EQ(gLevelMap.resultPresent, 1) << what;
    ASSERT_EQ(gLevelMap.result.grid.PointCount(), 70u) << what;
    EXPECT_EQ(gLevelMap.result.faces.Count(), 1) << what;
    EXPECT_EQ(gLevelMap.result.grid.points[0].level[3], firstLevel) << what;
  };

  // A grid too fine even at 50 m: the faces of the last result stay too.
  GraphicObject* huge = AddAudience(RectangleXY(0, 0, 20000, 10000));
  expectLastResult(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kNoGrid, "grid too fine");
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kGridTooFine});
  FreeObject(huge);

  // No audience face.
  std::vector<GraphicObject*> audience;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if (o->layer == kAudienceLayer) audience.push_back(o);
  // Moving the audience faces to another layer leaves no audience; they are put back before the
  // next case.
  for (GraphicObject* o : audience) o->layer = 7;
  expectLastResult(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kNoGrid, "no audience");
  for (GraphicObject* o : audience) o->layer = kAudienceLayer;

  // Loudspeakers, none switched on.
  std::vector<GraphicObject*> speakers;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if (IsLoudspeakerObject(o)) speakers.push_back(o);
  // Loudspeakers are read, switched off and written back to their objects, since the run reads
  // them from the model.
  for (GraphicObject* o : speakers) {
    Loudspeaker s;
    ReadLoudspeaker(o, s);
    s.on = 0;
    WriteLoudspeaker(s, o);
  }
  expectLastResult(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kNoActiveSpeakers, "all off");
  EXPECT_EQ(messages.texts().back(), "No speakers to process");

  // No loudspeaker at all: silently.
  for (GraphicObject* o : speakers) FreeObject(o);
  const size_t shown = messages.texts().size();
  // With no loudspeaker at all, the run shows nothing, as the unchanged message count proves.
  expectLastResult(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kNoSpeakers, "no loudspeaker");
  EXPECT_EQ(messages.texts().size(), shown);
}

// The run changes options: 5000 m2 at index 0 would need 80000 points, so it steps to index 1 and
// writes that back, giving 200 x 100 = 20000 points at 0.5 m.
TEST_F(LevelMapRunTest, TheRunKeepsTheSizeIndexItStepsUpTo) {
  AddAudience(RectangleXY(0, 0, 100, 50));  // 5000 m2
  PlaceSpeaker(Speaker({-1, 25, 3}));
  CalcOptions options;
  options.gridIndex = 0;
  ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables()), LevelMapRun::kDone);
  EXPECT_EQ(options.gridIndex, 1);
  EXPECT_EQ(gLevelMap.result.grid.spacing, 0.5f);
  EXPECT_EQ(gLevelMap.result.grid.PointCount(), 20000u);
}

// An update happens only when the ticks since lastUpdate exceed 100: 1100 - 1000 = 100 is not
// enough, and 101 is. The percent is done / total * 100, truncated, so 25 / 200 is 12.5 and is
// shown as 12. A call that shows nothing returns 0 and leaves lastUpdate alone.
TEST_F(LevelMapRunTest, ProgressIsShownOncePerHundredMillisecondsOfTicks) {
  FakeServices services;
  services.clock = 1100;
  MapProgress progress{1000};
  EXPECT_EQ(ReportMapProgress(progress, 25, 200), 0);
  EXPECT_EQ(progress.lastUpdate, 1000u);  // 100 ms is not more than 100 ms
  EXPECT_TRUE(services.percents.empty());
  services.clock = 1101;
  EXPECT_EQ(ReportMapProgress(progress, 25, 200), 0);
  EXPECT_EQ(progress.lastUpdate, 1101u);
  EXPECT_EQ(services.percents, std::vector<int>{12});  // 12.5 % as a whole number

  // The tick count wraps at 2^32.
  services.clock = 50;
  // Unsigned subtraction covers the wrap. 50 - 0xFFFFFFF0 is 66 ticks, too few; 150 gives 166,
  // which is enough, and 199 / 200 shows 99.
  progress.lastUpdate = 0xFFFFFFF0u;
  EXPECT_EQ(ReportMapProgress(progress, 199, 200), 0);
  EXPECT_EQ(progress.lastUpdate, 0xFFFFFFF0u);
  services.clock = 150;
  ReportMapProgress(progress, 199, 200);
  EXPECT_EQ(progress.lastUpdate, 150u);
  EXPECT_EQ(services.percents.back(), 99);
}

TEST_F(LevelMapRunTest, CancelLeavesNoResultAndNoPartialGrid) {
  AddHall();
  CalcOptions options;
  options.roomBits = kCalcShading | kCalcFirstReflection;
  // Each execution first runs once to a full result, so the cancel has a held result to clear.
  for (const CalcExecution execution : {kReferenceExecution, CalcExecution{4}}) {
    ASSERT_EQ(RunLevelTimeCalculation(options, ProjectTables(), execution), LevelMapRun::kDone);
    ASSERT_EQ(gLevelMap.resultPresent, 1);

    // Every tick count read moves the clock on by 200 ms, so the first look
    // at the progress shows it (on one thread after the first point, with
    // workers at the latest once they are done), and that update presses
    // Cancel.
    FakeServices services;
    services.clockStep = 200;
    services.cancelAtUpdate = 1;
    // A cancelled run closes the progress window, drops the held result and leaves the grid and
    // face table empty rather than half filled.
    EXPECT_EQ(RunLevelTimeCalculation(options, ProjectTables(), execution), LevelMapRun::kCancelled);
    EXPECT_EQ(services.progressTitle, "Calculation Status :");
    EXPECT_EQ(services.progressOpen, 0);
    EXPECT_EQ(services.percents.size(), 1u);
    EXPECT_EQ(gLevelMap.resultPresent, 0);
    EXPECT_EQ(gLevelMap.result.grid.PointCount(), 0u);
    EXPECT_EQ(gLevelMap.result.faces.Count(), 0);
  }
}

}  // namespace
