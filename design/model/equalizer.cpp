/*
 * Keeps seven band values within a mode's range and turns bar scroll actions into value changes.
 * Every operation reads its range, steps and bar scale from ScaleOf for the mode held in the
 * values. A thumb step is turned back into a value by its distance from the current bar position.
 */
#include "design/model/equalizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"

namespace {

// A mode's range and steps. Every bar grows downwards while its value grows
// upwards: position = (top - value) x barStepsPerUnit.
struct ModeScale {
  double bottom, top;
  double line, page;
  double barStepsPerUnit;
};

// RT60 maps 10 s to bar 0 and 0 s to bar 100 at ten steps per second; every other mode maps 0 dB
// to bar 0 and -100 dB to bar 100.
ModeScale ScaleOf(EqualizerMode mode) {
  if (mode == EqualizerMode::kRt60) return {0.0, 10.0, 0.1, 1.0, 10.0};
  return {-100.0, 0.0, 1.0, 10.0, 1.0};
}

double Held(const ModeScale& scale, double value) { return std::clamp(value, scale.bottom, scale.top); }

double ValueOf(const EqualizerValues& eq, int control) {
  return control == kEqualizerMaster ? EqualizerMaster(eq) : eq.values[size_t(control)];
}

bool IsControl(int control) { return control >= 0 && control < kEqualizerControls; }

}  // namespace

EqualizerValues OpenEqualizer(const EqualizerBands& values, EqualizerMode mode,
                              const std::array<double, kEqualizerControls>& offsets) {
  EqualizerValues eq;
  eq.mode = mode;
  eq.offsets = offsets;
  const ModeScale scale = ScaleOf(mode);
  for (size_t b = 0; b < values.size(); ++b)
    eq.values[b] = std::isnan(values[b]) ? scale.bottom : Held(scale, values[b]);
  return eq;
}

double EqualizerMaster(const EqualizerValues& eq) { return *std::max_element(eq.values.begin(), eq.values.end()); }

int EqualizerBarPosition(const EqualizerValues& eq, int control) {
  if (!IsControl(control)) return 0;
  const ModeScale scale = ScaleOf(eq.mode);
  // For example, -9.4 dB gives 9.4, rounded to 9; 2.35 s in RT60 gives 76.5, which lround rounds
  // away from zero to 77.
  const long position = std::lround((scale.top - ValueOf(eq, control)) * scale.barStepsPerUnit);
  return int(std::clamp(position, 0L, long(kEqualizerBarRange)));
}

void StepEqualizer(EqualizerValues& eq, int control, EqualizerStep step, int thumbPosition) {
  if (!IsControl(control)) return;
  const ModeScale scale = ScaleOf(eq.mode);
  const double current = ValueOf(eq, control);
  double target = current;
  switch (step) {
    case EqualizerStep::kLineUp: target += scale.line; break;
    case EqualizerStep::kLineDown: target -= scale.line; break;
    case EqualizerStep::kPageUp: target += scale.page; break;
    case EqualizerStep::kPageDown: target -= scale.page; break;
    case EqualizerStep::kThumb:
      // Bars grow downwards, so a larger position lowers the value: 3.0 s at bar 70 dragged to 75
      // gives 3.0 - 5 / 10 = 2.5 s.
      target -= (thumbPosition - EqualizerBarPosition(eq, control)) / scale.barStepsPerUnit;
      break;
    case EqualizerStep::kTop: target = scale.top; break;
    case EqualizerStep::kBottom: target = scale.bottom; break;
  }
  target = Held(scale, target);
  if (control != kEqualizerMaster) {
    eq.values[size_t(control)] = target;
    return;
  }
  const double moved = target - current;
  // The largest band is the master, so it lands exactly on the held target; lower bands pushed
  // past the bottom stop there and lose their spacing to the others.
  for (double& value : eq.values) value = Held(scale, value + moved);
}

std::string EqualizerFieldText(const EqualizerValues& eq, int control) {
  if (!IsControl(control)) return {};
  return FormatText("%2.1f", ValueOf(eq, control) + eq.offsets[size_t(control)]);
}

std::string EqualizerWholeText(const EqualizerValues& eq) {
  if (eq.mode == EqualizerMode::kRt60)
    return FormatText("%2.1f", std::accumulate(eq.values.begin(), eq.values.end(), 0.0) / kBandCount);
  return FormatText("%2.1f", TotalEqGain(eq.values));
}

EqualizerLabels EqualizerLabelsOf(EqualizerMode mode) {
  if (mode == EqualizerMode::kRt60) return {"RT 60", " s", "mean"};
  return {"Equalizer", "dB", "total"};
}

double TotalEqGain(std::span<const double, kBandCount> gains) {
  // Summed relative to the largest gain, so that gains whose powers lie
  // beyond a double (a typed 1e9 dB, or -1e9 dB in every band) still give
  // their finite total.
  const double top = *std::max_element(gains.begin(), gains.end());
  if (!std::isfinite(top)) return top;
  double sum = 0;
  for (double gain : gains) sum += std::pow(10.0, (gain - top) / 10.0);
  // The largest term is 10^0 = 1, so the sum is at least 1 and its log is defined; seven gains of
  // -9 dB give -9 + 10 log10(7) = -0.55.
  return top + 10.0 * std::log10(sum);
}

bool AcceptEqGains(std::span<const double, kBandCount> gains) {
  if (TotalEqGain(gains) <= 0.0) return true;
  ShowMessage(kEqTotalExceededMessage, kEqNotAppliedCaption, kMsgOk);
  return false;
}
