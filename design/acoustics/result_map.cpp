/*
 * Turns the level map's grid points into what the result window shows: the mode's value per band
 * or over all bands, the value range, a colour scale with its legend and notes, cell corners on
 * the mapping faces, and the picked single points. ResultValue feeds ComputeResultRange, whose
 * range MakeColourScale turns into a scale. ScaleColour and LegendBoxes both read that scale and
 * use the same brush numbering. gResultWindow holds the window's shared state, and
 * ResetResultWindow returns it to its defaults.
 */
#include "design/acoustics/result_map.h"

#include <algorithm>
#include <cmath>

#include "framework/core/state_reset.h"
#include "framework/core/text_format.h"
#include "framework/model/layers.h"

ResultWindowState gResultWindow;

void ResetResultWindow() { gResultWindow = ResultWindowState{}; }

namespace {

// Hands ResetResultWindow to StateReset when this file's statics are initialised.
const StateReset kReset(ResetResultWindow);

// An index from 0 to kBandCount-1 selects one band; any other value takes the all-band paths.
bool OneBand(int band) { return band >= 0 && band < kBandCount; }

// Converts energy to decibels, so 100 gives 20. Zero gives -infinity, which the finite checks
// later drop or colour as no data.
double Db(double energy) { return 10 * std::log10(energy); }

// The mode's value of one band for a level x (or a time t, in Time).
double BandValue(int16_t mode, int band, double x, double t, const ReverberantTerms& terms) {
  // Any mode not listed takes the default, the band's level in decibels.
  switch (mode) {
    case kResultTotalLevel: return TotalLevelBand(terms, band, x);
    case kResultTime: return t;
    case kResultSti:
    case kResultStiExport: return StiBand(band, x, terms.Sti());
    case kResultDirectToReverb: return DirectToReverbBand(terms, band, x);
    default: return Db(x);
  }
}

bool StiMode(int16_t mode) { return mode == kResultSti || mode == kResultStiExport; }

// A finite value as a whole number, half away from zero, within the range
// limit.
int WholeNumber(double value) { return int(std::round(std::clamp(value, -kResultRangeLimit, kResultRangeLimit))); }

// Rounds down to a multiple of step, negatives included: FloorTo(87, 5) is 85 and FloorTo(-3, 5)
// is -5.
int FloorTo(int value, int step) { return int(std::floor(double(value) / step)) * step; }

// The STI label of a whole-number 100 x STI: "%1.3f" without its leading
// "0", so 0.85 reads ".850", 1 "1.000" and -0.05 "-0.050".
std::string StiLabel(int hundredths) {
  std::string text = FormatText("%1.3f", hundredths / 100.0);
  if (text.size() > 1 && text[0] == '0') text.erase(0, 1);
  return text;
}

}  // namespace

// All mode buttons are offered as soon as any room-layer object is a face or a solid; the walk
// stops at the first such object.
int OfferedModeCount(const ObjectList& model) {
  for (const GraphicObject* o = model.first; o; o = o->next)
    if (o->layer == kRoomLayer && (o->kind & kKindFaceOrSolid)) return kModeButtonCount;
  return kModesWithoutRoom;
}

// Keeps the mode only if it is among the first `offered` entries of kModeButtonModes, else falls
// back to the direct level. An offered count of 0 always falls back.
int16_t OfferedMode(int16_t mode, int offered) {
  const int count = std::clamp(offered, 0, kModeButtonCount);
  const auto first = kModeButtonModes.begin();
  return std::find(first, first + count, mode) != first + count ? mode : int16_t(kResultDirectLevel);
}

// A band button is offered when its index is in range and its entry in counts.words is nonzero.
bool BandOffered(const BandSpeakerCounts& counts, int band) {
  return band >= 0 && band < kBandButtonCount && counts.words[size_t(band)] != 0;
}

// The fixed steps behind these labels are in MakeColourScale: 5, 10 and 30 ms; 2, 5 and 10
// hundredths of STI; 1, 2 and 3 dB.
std::array<const char*, kScaleStepButtonCount> ScaleStepLabels(int16_t mode) {
  if (mode == kResultTime) return {"Auto", "5 ms", "10ms", "30ms"};
  if (StiMode(mode)) return {"Auto", ".02", ".05", ".1"};
  return {"Auto", "1 dB", "2 dB", "3 dB"};
}

bool ModeUsesRoom(int16_t mode) { return mode == kResultTotalLevel || StiMode(mode) || mode == kResultDirectToReverb; }

// In a room mode, a single band needs that band's reverberant energy, while all bands take the
// all-band check. Other modes never report a lack.
bool LacksReverberantEnergy(int16_t mode, int band, const ReverberantTerms& terms) {
  if (!ModeUsesRoom(mode)) return false;
  return OneBand(band) ? !HasReverberantEnergy(terms.reverberant, band) : !HasReverberantEnergy(terms.reverberant);
}

// One band reads that band's level and time. Otherwise each mode combines the point's per-band
// arrays, and the time mode takes the earliest arrival.
double ResultValue(int16_t mode, int band, const GridPoint& point, const ReverberantTerms& terms) {
  if (OneBand(band)) return BandValue(mode, band, point.level[size_t(band)], point.time[size_t(band)], terms);
  switch (mode) {
    case kResultTotalLevel: return TotalLevelAll(terms, point.level);
    case kResultTime: return EarliestTime(point.time);
    case kResultSti:
    case kResultStiExport: return StiAll(point.level, terms.Sti());
    case kResultDirectToReverb: return DirectToReverbAll(terms, point.level);
    default: return DirectLevelAll(point.level);
  }
}

// STI modes carry 100 x STI, which suits the scale's whole numbers. The read-out divides by 100,
// so 85 shows as 0.85.
double SinglePointValue(int16_t mode, int band, const GridPoint& point, const ReverberantTerms& terms) {
  const double value = ResultValue(mode, band, point, terms);
  return StiMode(mode) ? value * 0.01 : value;
}

// For one band, the range comes from the grid's stored band extremes, passed through the same
// BandValue. A non-finite end leaves that end of the range at its default.
ResultRange ComputeResultRange(int16_t mode, int band, const MapGrid& grid, const ReverberantTerms& terms) {
  ResultRange range;
  if (OneBand(band)) {
    const size_t b = size_t(band);
    const BandRanges& ranges = grid.ranges;
    const double top = BandValue(mode, band, ranges.maxLevel[b], ranges.maxTime[b], terms);
    const double bottom = BandValue(mode, band, ranges.minLevel[b], ranges.minTime[b], terms);
    if (std::isfinite(top)) range.maximum = top;
    if (std::isfinite(bottom)) range.minimum = bottom;
    return range;
  }
  // All bands need each point's value. Non-finite values, and in the time mode times at or past
  // kNoArrivalMs, are left out; if none remain, the range keeps its defaults.
  for (const GridPoint& point : grid.points) {
    const double value = ResultValue(mode, band, point, terms);
    if (!std::isfinite(value) || (mode == kResultTime && value >= kNoArrivalMs)) continue;
    range.maximum = std::max(range.maximum, value);
    range.minimum = std::min(range.minimum, value);
  }
  return range;
}

// Stepindex values 0 to kScaleStepButtonCount-2 pick a fixed step; any other value, negatives
// included, picks the automatic step. Range ends are rounded and limited to plus or minus
// kResultRangeLimit.
ColourScale MakeColourScale(int16_t mode, int16_t stepIndex, const ResultRange& range) {
  ColourScale scale;
  scale.mode = mode;
  scale.maximum = WholeNumber(range.maximum);
  scale.minimum = WholeNumber(range.minimum);
  const bool fixed = stepIndex >= 0 && stepIndex < kScaleStepButtonCount - 1;
  const int spread = scale.maximum - scale.minimum;
  if (mode == kResultTime) {
    static constexpr int kTimeSteps[] = {5, 10, 30};
    // Time scales grow upward from the minimum. The automatic step is the spread over
    // kScaleClasses, rounded up, and at least 1, so a spread of 0 gives 1.
    scale.step = fixed ? kTimeSteps[stepIndex] : std::max(1, int(std::ceil(spread / double(kScaleClasses))));
    scale.bottom = scale.minimum;
    scale.top = scale.bottom + (kScaleClasses - 1) * scale.step;
    return scale;
  }
  if (StiMode(mode)) {
    static constexpr int kStiSteps[] = {2, 5, 10};
    // The automatic STI step is 5 hundredths. A fixed step floors the top to a multiple, so 87
    // with step 2 gives 86.
    scale.step = fixed ? kStiSteps[stepIndex] : 5;
    if (fixed) scale.maximum = FloorTo(scale.maximum, scale.step);
  } else if (fixed) {
    scale.step = stepIndex + 1;
  } else {
    // The automatic dB step is the spread over kScaleClasses, rounded down, and at least 1.
    // Raising a negative minimum to 0 only affects the legend labels, because the bottom is taken
    // from the top.
    scale.step = std::max(1, int(std::floor(spread / double(kScaleClasses))));
    if (mode != kResultDirectToReverb) scale.minimum = std::max(scale.minimum, 0);
  }
  scale.top = scale.maximum;
  // Level and STI scales hang down from the top.
  scale.bottom = scale.top - (kScaleClasses - 1) * scale.step;
  return scale;
}

// Each rounded step below the top lowers the colour by one from kLevelScaleTop; in the time mode
// it counts steps above the bottom instead. The result is clamped to the level scale. With top 85
// and step 5, a value of 72 is 2.6 steps down, which rounds to kLevelScaleTop-3.
int16_t ScaleColour(const ColourScale& scale, double value) {
  if (!std::isfinite(value)) return kNoDataColour;
  const double below = scale.mode == kResultTime ? value - scale.bottom : scale.top - value;
  const double colour = kLevelScaleTop - std::round(below / scale.step);
  return int16_t(std::clamp(colour, double(kLevelScaleBottom), double(kLevelScaleTop)));
}

// Box i gets brush kLevelScaleTop-i, matching ScaleColour. Its label is the value i steps from the
// top, or from the minimum in the time mode. Once a value lies a full step past the minimum, or
// past the maximum for time, that box and all later ones stay unlabelled.
std::array<LegendBox, kLegendBoxCount> LegendBoxes(const ColourScale& scale) {
  std::array<LegendBox, kLegendBoxCount> boxes;
  bool labelled = true;  // labels stop at the first that falls outside the range
  for (int i = 0; i < kLegendBoxCount; ++i) {
    LegendBox& box = boxes[size_t(i)];
    box.brush = int16_t(kLevelScaleTop - i);
    if (scale.mode == kResultTime) {
      const int value = scale.minimum + i * scale.step;
      labelled = labelled && value < scale.maximum + scale.step;
      if (labelled) box.label = FormatText("%3d", value);
      continue;
    }
    const int value = scale.top - i * scale.step;
    labelled = labelled && value > scale.minimum - scale.step;
    if (labelled) box.label = StiMode(scale.mode) ? StiLabel(value) : FormatText("%3d", value);
  }
  return boxes;
}

const char* LegendTitle(int16_t mode) {
  switch (mode) {
    case kResultTotalLevel: return "Lt[dB]";
    case kResultTime: return "t0[ms]";
    case kResultSti: return "STI";
    case kResultStiExport: return "STIexp";
    case kResultDirectToReverb: return "Ld-Lr[dB]";
    default: return "Ld[dB]";
  }
}

LegendNotes MakeLegendNotes(int16_t mode, int band, int16_t phaseMode, int32_t rt60Method,
                            const ReverberantTerms& terms) {
  LegendNotes notes;
  if (OneBand(band)) {
    // A phaseMode of 1 or 3 names its analysis; every other value shows "Octave".
    notes.bandLines.push_back(phaseMode == 1 ? "Energy" : phaseMode == 3 ? "Freq." : "Octave");
    notes.bandLines.push_back(FormatText("%4.0f Hz", double(kBandCentreFrequencies[size_t(band)])));
  } else {
    notes.bandLines = {"125 Hz -", "8000 Hz"};
  }
  if (!ModeUsesRoom(mode)) return notes;
  static constexpr const char* kMethodLetters[] = {"(S)", "(E)", "(F)", "(M)"};
  const bool known = rt60Method >= kRt60Sabine && rt60Method <= kRt60Measured;
  // A method outside kRt60Sabine to kRt60Measured shows Sabine's letter.
  notes.methodLine = std::string("RT60") + kMethodLetters[known ? rt60Method : kRt60Sabine];
  // Only the selected band is listed, or every band when none is selected. A band without
  // reverberant energy reads "none".
  for (int b = 0; b < kBandCount; ++b) {
    if (OneBand(band) && b != band) continue;
    if (!HasReverberantEnergy(terms.reverberant, b)) {
      notes.rt60Lines.push_back("none");
      continue;
    }
    // The times are at most kMaxRt60; a damaged one shows as that cap.
    const double time = terms.room.rt60[size_t(b)];
    notes.rt60Lines.push_back(FormatText("%2.1lf s", std::isfinite(time) ? std::clamp(time, 0.0, kMaxRt60) : kMaxRt60));
  }
  return notes;
}

// Lifts a grid point onto its mapping face's plane. An out-of-range face index or a non-finite
// plane height keeps the point's own z.
ObjectVertex PointOnFace(const MappingFaceTable& faces, const GridPoint& point) {
  ObjectVertex at{point.x, point.y, point.z};
  if (point.face < faces.faces.size()) {
    const float z = faces.faces[point.face].PlaneZ(point.x, point.y);
    if (std::isfinite(z)) at.z = z;
  }
  return at;
}

// Builds the cell's corners in order around the square, each lifted onto the point's own face, so
// a sloped face gives a sloped cell.
std::array<ObjectVertex, 4> CellCorners(const MappingFaceTable& faces, const GridPoint& point, float half) {
  static constexpr float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::array<ObjectVertex, 4> corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    GridPoint corner = point;
    corner.x = point.x + kSigns[i][0] * half;
    corner.y = point.y + kSigns[i][1] * half;
    corners[i] = PointOnFace(faces, corner);
  }
  return corners;
}

// Returns the closest position strictly within kPickRadius, or -1 if there is none. On a tie, the
// earlier index wins.
int NearestGridPoint(std::span<const PixelPosition> positions, int x, int y) {
  double best = 1000;
  int nearest = -1;
  for (size_t i = 0; i < positions.size(); ++i) {
    const double distance = std::hypot(double(positions[i].x) - x, double(positions[i].y) - y);
    if (distance < kPickRadius && distance < best) {
      best = distance;
      nearest = int(i);
    }
  }
  return nearest;
}

// A negative count is reset to 0 first. A full list returns -1 and keeps its entries. The same
// index can be added twice.
int AddSinglePoint(SinglePointList& list, uint16_t index) {
  if (list.count < 0) list.count = 0;
  if (list.count >= kMaxSinglePoints) return -1;
  list.indices[size_t(list.count++)] = index;
  return 1;
}

void MatchSinglePointsToGrid(SinglePointList& list, uint32_t pointCount) {
  // A changed point count drops every picked point, because their indices refer to the earlier
  // grid.
  if (list.pointCount != pointCount) list = SinglePointList{.pointCount = pointCount};
}

// Reads at most kMaxSinglePoints entries, even from a damaged count, and skips indices past the
// grid's end.
std::vector<uint16_t> ShownSinglePoints(const SinglePointList& list, uint32_t pointCount) {
  std::vector<uint16_t> shown;
  for (int32_t i = 0; i < std::clamp(list.count, 0, kMaxSinglePoints); ++i)
    if (list.indices[size_t(i)] < pointCount) shown.push_back(list.indices[size_t(i)]);
  return shown;
}
