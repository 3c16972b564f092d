/*
 * Implements the pure helpers declared in geometry.h: segment intersection, angle wrapping, the
 * reach check on typed coordinates, and conversions between metric and imperial units. The only
 * state is gUnitFlag, which the user-unit conversions read. Any nonzero value means feet. kReset
 * hands ResetUnitFlag to a StateReset, so resetting all state brings lengths back to metres.
 */
#include "framework/core/geometry.h"

#include <algorithm>
#include <cmath>

#include "framework/core/state_reset.h"

uint32_t gUnitFlag = 0;

void ResetUnitFlag() { gUnitFlag = 0; }

namespace {
const StateReset kReset(ResetUnitFlag);
}  // namespace

// Writes each line as a*x + b*y + c = 0 and solves the pair by Cramer's rule. For (0,0)-(2,2) and
// (0,2)-(2,0), det = -8 and x = y = -8 / -8 = 1, which lies within both boxes, so the result is 1.
int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
                      double& y) {
  const double a1 = y1 - y2, b1 = x2 - x1, c1 = x1 * y2 - x2 * y1;
  const double a2 = y3 - y4, b2 = x4 - x3, c2 = x3 * y4 - x4 * y3;
  const double det = a1 * b2 - a2 * b1;
  if (std::fabs(det) < 1e-8) return 0;
  x = (b1 * c2 - b2 * c1) / det;
  y = (c1 * a2 - c2 * a1) / det;
  auto within = [](double v, double e1, double e2) { return std::min(e1, e2) <= v && v <= std::max(e1, e2); };
  return within(x, x1, x2) && within(y, y1, y2) && within(x, x3, x4) && within(y, y3, y4) ? 1 : 0;
}

double WrappedDegrees(double degrees) {
  // fmod keeps the sign of its dividend, so the result lies strictly between -360 and 360 before
  // the two corrections. For example, 540 leaves 180, which neither test changes.
  degrees = std::fmod(degrees, 360);
  if (degrees > 180) return degrees - 360;
  if (degrees < -180) return degrees + 360;
  return degrees;
}

bool IsTypedCoordinate(double metres) { return std::fabs(metres) <= kMaxTypedCoordinate; }

int AxisOutOfReach(double x, double y, double z) {
  // Checks x, then y, then z, so only the first failing axis is reported.
  return !IsTypedCoordinate(x) ? 0 : !IsTypedCoordinate(y) ? 1 : !IsTypedCoordinate(z) ? 2 : -1;
}

namespace {
constexpr double kFeetPerMetre = 3.28084;
constexpr double kSquareFeetPerSquareMetre = 10.76391;
constexpr double kCubicFeetPerCubicMetre = 35.31467;
constexpr double kPoundsPerKilogram = 2.204622;

double ImperialFactor(int kind) {
  // Any kind other than area or volume, including an unknown one, converts as a length.
  return kind == kUnitArea ? kSquareFeetPerSquareMetre : kind == kUnitVolume ? kCubicFeetPerCubicMetre : kFeetPerMetre;
}
// 6.4516 is 2.54 squared, the square centimetres in a square inch.
double CentimetreFactor(int kind) { return kind == kUnitArea ? 6.4516 : 2.54; }
}  // namespace

double MetricToImperial(double value, int kind) { return value * ImperialFactor(kind); }
double ImperialToMetric(double value, int kind) { return value / ImperialFactor(kind); }
double CentimetresToInches(double value, int kind) { return value / CentimetreFactor(kind); }
double InchesToCentimetres(double value, int kind) { return value * CentimetreFactor(kind); }
double PoundsToKilograms(double value) { return value / kPoundsPerKilogram; }
double KilogramsToPounds(double value) { return value * kPoundsPerKilogram; }

// Any nonzero flag means feet. For example, 10 m shows as 32.8084 ft.
double LengthInUserUnit(double metres) { return gUnitFlag ? MetricToImperial(metres, kUnitLength) : metres; }
double LengthFromUserUnit(double value) { return gUnitFlag ? ImperialToMetric(value, kUnitLength) : value; }
double AreaInUserUnit(double squareMetres) {
  return gUnitFlag ? MetricToImperial(squareMetres, kUnitArea) : squareMetres;
}
