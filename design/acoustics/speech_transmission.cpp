/*
 * Computes the speech transmission index of a receiver point from its seven band energies and the
 * room's per-band reverberant energy and reverberation time. ModulationTransferIndex averages
 * TransmissionIndex over the 14 modulation frequencies for one band. StiAllDetail collects that
 * index and the summed level for each band, and StiFromDetail combines the bands with the alpha
 * and beta weights. StiAllLogged runs the same computation, then appends the band lines through
 * OpenStiLogFile and AppendStiLines before it returns the scaled index; ReportLogFailure reports
 * any open or write failure.
 */
#include "design/acoustics/speech_transmission.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/core/file_save.h"
#include "framework/core/text_lines.h"

namespace {

// 2 pi, and the decay constant 60 dB / (10 log10 e) of T.
constexpr double kTwoPi = 6.283185308;
constexpr double kDecayConstant = 13.8;

// The transmission index of a modulation transfer m. m >= 1 is a channel
// without reverberant energy; m <= 0 (or a NaN, from energies that are not
// numbers) has no signal-to-noise ratio and counts as 0 with a warning.
double TransmissionIndex(double m, size_t frequencyIndex) {
  // Returns the top value directly, because at m = 1 the ratio m / (1 - m) would divide by zero,
  // and above 1 it would be negative.
  if (m >= 1) return 1;
  // Written as !(m > 0) so that a NaN takes this branch too; a negative m would leave log10
  // without a real result.
  if (!(m > 0)) {
    std::printf("Warning: result_m[%d] is out of valid range for log10 transformation\n", int(frequencyIndex));
    return 0;
  }
  // The apparent signal-to-noise ratio, limited to ±15 dB and mapped onto 0..1: m = 0.5 gives 0 dB
  // and 0.5; m = 0.9 gives 10 log10 9 ≈ 9.54 dB and about 0.82.
  const double snr = std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0);
  return (snr + 15) / 30;
}

// Writes "<what>: <the system's reason for `error`>" to standard error, and
// into `failure` when given.
void ReportLogFailure(const char* what, int error, std::string* failure) {
  const std::string line = std::string(what) + ": " + std::strerror(error);
  std::fprintf(stderr, "%s\n", line.c_str());
  if (failure) *failure = line;
}

double StiFromDetail(const BandValues& mti) {
  double sum = 0;
  for (size_t b = 0; b < kBandCount; ++b) sum += StiAlphaWeights[b] * mti[b];
  // Subtracts each neighbouring pair's weighted geometric mean; with every band at 0.5 the sum is
  // 0.5 x 1.381 - 0.5 x 0.381 = 0.5, so a uniform index passes through unchanged.
  for (size_t b = 1; b < kBandCount; ++b) sum -= StiBetaWeights[b - 1] * std::sqrt(mti[b - 1] * mti[b]);
  return sum;
}

}  // namespace

double ModulationTransferIndex(double x, double reverberant, double rt60) {
  // Without this test a NaN reverberant energy would give a NaN m at every frequency, each counted
  // as 0 with a warning; returning NaN keeps the band unknown instead.
  if (std::isnan(reverberant)) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0;
  for (size_t i = 0; i < ModulationFrequencies.size(); ++i) {
    // |x + R / (1 + j a)| / (x + R), with a = 2 pi F T / 13.8.
    const double a = ModulationFrequencies[i] * kTwoPi * (rt60 / kDecayConstant);
    const double n = reverberant / (1 + a * a);
    // m is the magnitude of x + R/(1 + j a) over x + R, with real part x + n and imaginary part of
    // size n a. Example: x = R = 1, T = 1.38 s, F = 1 Hz gives a ≈ 0.628, n ≈ 0.717 and m ≈ 1.775
    // / 2 ≈ 0.89; with R = 0, m is x / x = 1.
    const double m = std::sqrt((x + n) * (x + n) + (n * a) * (n * a)) / (x + reverberant);
    sum += TransmissionIndex(m, i);
  }
  // The plain mean over all 14 frequencies, each contributing 0..1.
  return sum / double(ModulationFrequencies.size());
}

float StiBand(int band, double x, const StiRoom& room) {
  // The bounds check comes before `band` indexes the room arrays; -1 lies outside the range of a
  // valid result.
  if (band < 0 || band >= kBandCount) {
    std::printf("Error: test_freq_idx is out of bounds for Reverberant_Power and RT60 arrays\n");
    return -1.0f;
  }
  return float(100 * ModulationTransferIndex(x, room.reverberant[size_t(band)], room.rt60[size_t(band)]));
}

void StiAllDetail(PointLevels levels, const StiRoom& room, StiDetail& detail) {
  for (size_t b = 0; b < kBandCount; ++b) {
    const double x = levels[b];
    detail.mti[b] = ModulationTransferIndex(x, room.reverberant[b], room.rt60[b]);
    // Direct and reverberant energy are both linear, so they add before the conversion: x + R =
    // 100 gives 20 dB.
    detail.level[b] = 10 * std::log10(x + room.reverberant[b]);
  }
}

float StiAll(PointLevels levels, const StiRoom& room) {
  StiDetail detail;
  StiAllDetail(levels, room, detail);
  return float(100 * StiFromDetail(detail.mti));
}

StiLogFile OpenStiLogFile(const std::string& path, std::string* failure) {
  int error = 0;
  StiLogFile file(OpenForAppend(path, error));
  // `error` holds the code that OpenForAppend reported; the file is returned empty or not, and the
  // caller tests it.
  if (!file) ReportLogFailure("Failed to open log file", error, failure);
  return file;
}

bool AppendStiLines(std::FILE* file, const StiDetail& detail, std::string* failure) {
  std::string lines;
  for (size_t b = 0; b < kBandCount; ++b) {
    lines += char('0' + b);
    lines += ',';
    AppendFixed(lines, detail.mti[b], 6);
    lines += ',';
    AppendFixed(lines, detail.level[b], 1);
    lines += '\n';
  }
  // The seven lines are built first and go out in one fwrite; the flush makes a buffered write
  // error appear here rather than at close, and errno is read right after the failing call.
  if (std::fwrite(lines.data(), 1, lines.size(), file) == lines.size() && std::fflush(file) == 0) return true;
  ReportLogFailure("Failed to write log file", errno, failure);
  return false;
}

std::string FormatStiExportName(const char* format, const std::tm& localTime) {
  char name[128];
  // strftime returns 0 when the formatted name does not fit the 128 bytes, which then yields an
  // empty string.
  const size_t length = std::strftime(name, sizeof name, format, &localTime);
  return std::string(name, length);
}

float StiAllLogged(PointLevels levels, const StiRoom& room, const std::string& projectPath, const std::string& fileName,
                   std::string* failure) {
  StiDetail detail;
  // The detail is computed before the file is opened, so a failed open or write discards it and
  // returns -1 in place of the index.
  StiAllDetail(levels, room, detail);
  StiLogFile file = OpenStiLogFile(projectPath + fileName, failure);
  if (!file || !AppendStiLines(file.get(), detail, failure)) return -1.0f;
  return float(100 * StiFromDetail(detail.mti));
}
