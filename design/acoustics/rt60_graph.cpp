/*
 * Turns an Rt60Graph and a RoomClosure into the RT60 window's figure: lists of texts, lines and
 * curves that the window only paints. LayoutRt60Graph fixes the frame from the window size, then
 * places each band's vertical line and read-outs while tracking the longest shown time. From that
 * time it derives the whole-second scale, then places the two curves or the no-measured-times
 * note, and finally the volume, area and closure lines. The scale has to follow the band loop,
 * because pixelsPerSecond depends on the longest time. AddProjection advances a row position
 * shared by the closure lines.
 */
#include "design/acoustics/rt60_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/geometry.h"
#include "framework/core/text_format.h"

namespace {

// Rows below the baseline: the band texts, then the room lines.
constexpr int kBandRows[] = {20, 40, 60, 80, 100, 120};
// Offsets below the baseline for the room lines; the closure projections start at kProjectionRow
// and step by kProjectionSpacing.
constexpr int kVolumeRow = 150, kSurfaceRow = 170, kClosureRow = 190, kProjectionRow = 208, kProjectionSpacing = 18;
constexpr int kBandTextOffset = 24, kScaleTextOffset = 36, kRoomTextOffset = 88, kTitleOffset = 56;
constexpr int kTitleRow = 8, kWithoutAirLabelOffset = 136, kScaleLabelRise = 8;
// A projection is reported when its faces' projected areas add to less than
// this, or their signed sum exceeds it (m^2).
constexpr float kProjectionTolerance = 0.01f;

// A time as the graph shows it: 0 .. kMaxRt60, the cap for one that is not
// a number.
double ShownTime(double seconds) { return std::isnan(seconds) ? kMaxRt60 : std::clamp(seconds, 0.0, kMaxRt60); }

// "%5.1lf Sa" and "a = %3.1lf%" of an absorption area and its share of S.
void AddAbsorption(Rt60Figure& figure, int x, int row, int16_t colour, double area, double surface) {
  // Percent of the total area, 0 for a zero or negative S. Example: 20 m^2 of 200 m^2 prints "a =
  // 10.0%", since the doubled percent sign prints one.
  const double share = surface > 0 ? 100 * area / surface : 0;
  figure.texts.push_back({x, figure.baseline + row, colour, FormatText("%5.1lf Sa", area)});
  figure.texts.push_back({x, figure.baseline + row + 20, colour, FormatText("a = %3.1lf%%", share)});
}

// One projection's closure line: the sum of its absolute projected areas
// and the magnitude of their signed sum, when the projection is open.
void AddProjection(Rt60Figure& figure, int x, int& y, const char* plane, float absolute, float signedSum, bool feet) {
  // Reported when almost nothing projects onto the plane or the signed areas fail to cancel.
  // Otherwise it returns without moving y, so the next reported line takes this row.
  if (!(absolute < kProjectionTolerance || std::fabs(signedSum) > kProjectionTolerance)) return;
  const double area = feet ? MetricToImperial(absolute, kUnitArea) : absolute;
  const double error = feet ? MetricToImperial(std::fabs(signedSum), kUnitArea) : std::fabs(signedSum);
  const char* unit = feet ? "ft\xB2" : "m\xB2";
  figure.texts.push_back(
      {x, y, kRt60FrameColour,
       FormatText("%s Area : %6.2f %s, %s Error : %6.2f %s ", plane, area, unit, plane, error, unit)});
  y += kProjectionSpacing;
}

}  // namespace

const char* Rt60Title(int32_t method) {
  switch (method) {
    case kRt60Eyring: return "RT60 >Eyring<";
    case kRt60Fitzroy: return "RT60 >Fitzroy<";
    case kRt60Measured: return "RT60 >Measurement<";
    default: return "RT60 >Sabine<";
  }
}

Rt60Figure LayoutRt60Graph(int32_t method, const Rt60Graph& graph, const RoomClosure& closure, int width, int height,
                           bool feet) {
  Rt60Figure figure;
  figure.left = kRt60MarginX;
  figure.right = width - kRt60MarginX;
  figure.top = kRt60GraphTop;
  // Example: h = 600 gives a baseline at 284.
  figure.baseline = (height - kRt60GraphTop) / 2;
  // Integer division: w = 800 gives 117, so band 6 stands at 750, two pixels short of right (752).
  figure.bandSpacing = (figure.right - figure.left) / (kBandCount - 1);
  figure.impossible = graph.impossible;
  const int left = figure.left, right = figure.right, top = figure.top, baseline = figure.baseline;
  const int centre = (left + right) / 2;

  figure.texts.push_back({centre - kTitleOffset, kTitleRow, kRt60FrameColour, Rt60Title(method)});
  figure.texts.push_back({left, kTitleRow, kRt60WithAirColour, "inc. air absorbtion"});
  figure.texts.push_back({right - kWithoutAirLabelOffset, kTitleRow, kRt60WithoutAirColour, "w/o air absorbtion"});

  // The frame, a vertical line per band and the band read-outs.
  figure.lines.push_back({left, top, right, top});
  figure.lines.push_back({left, baseline, right, baseline});
  figure.lines.push_back({right, top, right, baseline});
  const RoomResults& room = graph.withAir;
  double longest = 0;
  for (size_t b = 0; b < kBandCount; ++b) {
    const int x = left + int(b) * figure.bandSpacing;
    figure.bandX[b] = x;
    figure.lines.push_back({x, baseline, x, top});
    const int textX = x - kBandTextOffset;
    const double time = ShownTime(room.rt60[b]);
    figure.texts.push_back(
        {textX, baseline + kBandRows[0], kRt60FrameColour, FormatText("%d Hz", kBandCentreFrequencies[b])});
    // With no measured time only the frequency label is placed, and longest stays 0, giving a
    // one-second scale.
    if (graph.noMeasuredTimes) continue;
    if (!graph.timeShown[b]) {
      figure.texts.push_back({textX, baseline + kBandRows[1], kRt60FrameColour, "none"});
      continue;
    }
    figure.texts.push_back({textX, baseline + kBandRows[1], kRt60FrameColour, FormatText("%2.2lf s", time)});
    // The measured A_b is the total the time implies, air included, so the materials' share
    // subtracts D_b. A formula A_b is the materials' share alone, so the total adds D_b. Each
    // AddAbsorption writes two rows, 20 apart.
    const bool measured = method == kRt60Measured;
    const double materials = measured ? room.absorption[b] - graph.airAreas[b] : room.absorption[b];
    const double total = measured ? room.absorption[b] : room.absorption[b] + graph.airAreas[b];
    AddAbsorption(figure, textX, kBandRows[2], kRt60WithoutAirColour, materials, room.surface);
    AddAbsorption(figure, textX, kBandRows[4], kRt60WithAirColour, total, room.surface);
    longest = std::max({longest, time, ShownTime(graph.withoutAir[b])});
  }

  // The scale: whole and half seconds.
  figure.scaleSeconds = std::max(1, int(std::ceil(longest)));
  figure.pixelsPerSecond = double(baseline - top) / figure.scaleSeconds;
  const double pps = figure.pixelsPerSecond;
  // There are n + 1 whole-second lines (the first lies on the baseline) and n half-second lines
  // between them.
  for (int i = 0; i <= figure.scaleSeconds; ++i) {
    const int y = int(std::lround(baseline - i * pps));
    figure.lines.push_back({left, y, right, y});
    if (i < figure.scaleSeconds) {
      const int half = int(std::lround(baseline - (i + 0.5) * pps));
      figure.lines.push_back({left, half, right, half, kRt60HalfSecondColour});
    }
    const int labelY = int(std::lround(baseline - kScaleLabelRise - i * pps));
    figure.texts.push_back({left - kScaleTextOffset, labelY, kRt60FrameColour, FormatText("%d s", i)});
  }

  // The curves, without air absorption first; without measured times the
  // words that say so in their place, just above the half-second line.
  if (graph.noMeasuredTimes) {
    // The width is estimated from the average character width, so the centring is approximate.
    const int textWidth = kRt60FontWidth * int(std::strlen(kNoMeasuredTimes));
    const int halfSecond = int(std::lround(baseline - 0.5 * pps));
    figure.texts.push_back({centre - textWidth / 2, halfSecond - kRt60FontHeight - kScaleLabelRise / 2,
                            kRt60FrameColour, kNoMeasuredTimes, true});
  } else {
    // Both curves carry timeShown, so bands without a measured time get no point even though their
    // coordinates are filled in below.
    figure.curves = {Rt60Curve{kRt60WithoutAirColour, {}, graph.timeShown},
                     Rt60Curve{kRt60WithAirColour, {}, graph.timeShown}};
    for (size_t b = 0; b < kBandCount; ++b) {
      const double times[2] = {ShownTime(graph.withoutAir[b]), ShownTime(room.rt60[b])};
      for (size_t c = 0; c < 2; ++c)
        figure.curves[c].points[b] = {figure.bandX[b], int(std::lround(baseline - pps * times[c]))};
    }
  }

  // The room: volume and area, and where it is open.
  const int roomX = centre - kRoomTextOffset;
  const double volume = feet ? MetricToImperial(room.volume, kUnitVolume) : room.volume;
  const double surface = feet ? MetricToImperial(room.surface, kUnitArea) : room.surface;
  figure.texts.push_back({roomX, baseline + kVolumeRow, kRt60FrameColour,
                          FormatText(feet ? "V total : %6.1lf cu.ft" : "V total : %6.1lf cbm", volume)});
  figure.texts.push_back({roomX, baseline + kSurfaceRow, kRt60FrameColour,
                          FormatText(feet ? "S total : %6.1lf ft\xB2" : "S total : %6.1lf m\xB2", surface)});
  // The comparison is made in metres before any conversion: S = 400 m^2 reports errors above 2
  // m^2.
  if (closure.error > kRoomClosureTolerance * room.surface) {
    const double error = feet ? MetricToImperial(closure.error, kUnitArea) : closure.error;
    figure.texts.push_back(
        {roomX, baseline + kClosureRow, kRt60FrameColour,
         FormatText(feet ? "Total Area Error : %6.2f ft\xB2" : "Total Area Error : %6.2f m\xB2", error)});
    int y = baseline + kProjectionRow;
    // A projection onto a plane is the area vectors' component along its normal: XY takes z, YZ
    // takes x, XZ takes y.
    AddProjection(figure, roomX, y, "XY", closure.absoluteSum[2], closure.signedSum[2], feet);
    AddProjection(figure, roomX, y, "YZ", closure.absoluteSum[0], closure.signedSum[0], feet);
    AddProjection(figure, roomX, y, "XZ", closure.absoluteSum[1], closure.signedSum[1], feet);
  }
  return figure;
}
