/*
 * Draws the RT60 window's graph onto the current output target. It computes the graph for the
 * settings' method on the design's room, lays it out for the target's client size and unit, and
 * clears the target to white. It then draws the figure's lines, each curve's segments and markers,
 * and its texts, and leaves the pen, brush and background in a fixed state afterwards.
 */
#include "design/windows/rt60_drawing.h"

#include "framework/base/drawing_layer.h"
#include "framework/core/geometry.h"

namespace {

constexpr int16_t kWhite = 30, kBackgroundAfter = 5;
constexpr int kMarkerHalf = kRt60MarkerSize / 2;

}  // namespace

Rt60Figure DrawRt60Graph(const ReverbSettings& settings, const DesignTables& design) {
  const int width = GetClientWidth(), height = GetClientHeight();
  const Rt60Figure figure = LayoutRt60Graph(settings.method, ComputeRt60Graph(settings, design),
                                            MeasureRoomClosure(*design.model), width, height, gUnitFlag != 0);
  SetBrushColor(kWhite);
  FillRectangle(0, 0, width, height);
  SetBackgroundColor(kWhite);
  for (const Rt60Line& line : figure.lines) {
    SetPenColor(line.pen);
    DrawLine(line.x1, line.y1, line.x2, line.y2);
  }
  for (const Rt60Curve& curve : figure.curves) {
    SetPenColor(curve.pen);
    // A segment is drawn only between neighbouring bands that both have a point, so a band without
    // a value breaks the curve into separate runs.
    for (size_t b = 1; b < kBandCount; ++b)
      if (curve.shown[b - 1] && curve.shown[b])
        DrawLine(curve.points[b - 1].x, curve.points[b - 1].y, curve.points[b].x, curve.points[b].y);
    SetBrushColor(curve.pen);
    for (size_t b = 0; b < kBandCount; ++b) {
      if (!curve.shown[b]) continue;
      const Rt60Point& p = curve.points[b];
      // Each marker is a square reaching kMarkerHalf pixels on each side of the point.
      FillRectangle(p.x - kMarkerHalf, p.y - kMarkerHalf, p.x + kMarkerHalf, p.y + kMarkerHalf);
    }
  }
  for (const Rt60Text& text : figure.texts) {
    // Opaque texts are drawn on a white box; the others are drawn straight over what is already
    // there.
    SetTextStyle("Arial", kRt60FontHeight, kRt60FontWidth, 0, text.colour, kWhite,
                 text.opaque ? platform::kBackOpaque : platform::kBackTransparent);
    DrawStyledText(text.x, text.y, width, text.y + kRt60FontHeight + 2, text.text.c_str(),
                   platform::kTextLeft | platform::kTextSingleLine);
  }
  // Leaves the pen black, the brush white and the background at kBackgroundAfter for whatever the
  // caller draws next, such as the drawing comment.
  SetPenColor(0);
  SetBrushColor(kWhite);
  SetBackgroundColor(kBackgroundAfter);
  return figure;
}
