/*
 * Turns a dry 16-bit mono WAV file into an auralised one. Each output sample sums delayed,
 * weighted copies of the input held in a mirrored ring buffer, then passes through a bank of
 * octave band-pass biquads mixed by per-band gains. A command runs AllocProcessingBuffers, then
 * ReadAudioProfile (which applies the profile through SetImpulses and the band records), then
 * ResetProcessing, then ProcessWavFile, which feeds batches through ProcessSamples and commits the
 * output only after every sample is written. gAuralisation holds the chosen input, profile and
 * output paths between commands, and ProcessAndPlay chains the steps and plays the result through
 * the SoundSystem it is given.
 */
#include "design/acoustics/auralisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "design/acoustics/wav_file.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/core/state_reset.h"
#include "framework/core/text_encoding.h"

// ---- Filters ----

namespace {

// The analogue denominator's s and s-squared coefficients for one characteristic; the constant
// term is always 1 in DesignBiquad.
struct Prototype {
  double d1, d2;
};

// Any characteristic outside the named cases, kCriticalDamping included, takes the default pair,
// so an unknown value still designs a filter.
Prototype PrototypeOf(int32_t characteristic) {
  switch (characteristic) {
    case kBessel: return {1.3617, 0.6180};
    case kButterworth: return {1.4142, 1.0};
    case kChebyshev05dB: return {1.3614, 1.3827};
    case kChebyshev1dB: return {1.3022, 1.5515};
    case kChebyshev2dB: return {1.1813, 1.7775};
    case kChebyshev3dB: return {1.0650, 1.9305};
    default: return {1.2872, 0.4142};
  }
}

constexpr double kPi = 3.141592654;
constexpr float kLeastQ = 0.1f, kMostQ = 1000.0f;
constexpr float kLeastCentre = 0.1f, kMostCentre = 20000.0f;

}  // namespace

void DesignBiquad(AudioFilter& filter, float sampleRate) {
  const Prototype prototype = PrototypeOf(filter.characteristic);
  double d0 = 1, d1 = prototype.d1, d2 = prototype.d2;
  double n0 = 0, n1 = 0, n2 = 0;
  // Chooses the numerator. Low-pass keeps only the constant term and high-pass only s squared,
  // while band-stop keeps both. All-pass mirrors the denominator with its middle term negated.
  // Every other type, band-pass included, keeps only the s term.
  switch (filter.type) {
    case kLowPass: n0 = 1; break;
    case kHighPass: n2 = 1; break;
    case kBandStop: n0 = n2 = 1; break;
    case kAllPass:
      n0 = d0;
      n1 = -d1;
      n2 = d2;
      break;
    default: n1 = 1; break;
  }
  // Q is clamped and written back before use, so a Q of 0 becomes 0.1 and the divisions below
  // never divide by zero.
  filter.q = std::clamp(filter.q, kLeastQ, kMostQ);
  const double q = filter.q;
  // Band-stop divides its even terms by Q, while band-pass and any unnamed type divide the middle
  // terms; low-, high- and all-pass ignore Q. For Butterworth at the band Q of 1.4, d1 becomes
  // 1.4142 / 1.4, about 1.01, and n1 becomes about 0.71.
  if (filter.type == kBandStop) {
    n0 /= q;
    n2 /= q;
    d0 /= q;
    d2 /= q;
  } else if (filter.type != kLowPass && filter.type != kHighPass && filter.type != kAllPass) {
    n1 /= q;
    d1 /= q;
  }
  filter.centreFrequency = std::clamp(filter.centreFrequency, kLeastCentre, kMostCentre);

  // This is the pre-warped bilinear constant K = 1/tan(pi f0/fs). At 22050 Hz and 1000 Hz,
  // pi/22.05 is about 0.1425, so K is about 6.97. As f0 nears fs/2, K falls toward 0, which is why
  // BuildBandFilters skips bands near the rate's limit.
  const double k = 1.0 / std::tan(kPi / (double(sampleRate) / filter.centreFrequency));
  const double k2 = k * k;
  // Every coefficient is divided by s so that y[n] has weight 1. For a band-pass n0 = n2 = 0, so
  // b1 = 0 and b2 = -b0, which is the form FilterSample relies on.
  const double s = d1 * k + d0 + d2 * k2;
  filter.b0 = float((n1 * k + n0 + n2 * k2) / s);
  filter.b1 = float(2 * (n0 - n2 * k2) / s);
  filter.b2 = float((n0 - n1 * k + n2 * k2) / s);
  // The feedback terms are stored negated, so the filter adds them.
  filter.minusA1 = float(-2 * (d0 - d2 * k2) / s);
  filter.minusA2 = float(-(d0 - d1 * k + d2 * k2) / s);
}

void BuildBandFilters(BandFilters& filters, float sampleRate) {
  for (int b = 0; b < kBandCount; ++b) {
    AudioFilter& filter = filters[size_t(b)];
    filter.type = kBandPass;
    filter.characteristic = kButterworth;
    filter.centreFrequency = float(kBandCentreFrequencies[size_t(b)]);
    filter.q = kBandFilterQ;
    // Bands at or above 0.45 times the rate are zeroed instead of designed. At 11025 Hz the limit
    // is about 4961 Hz, so an 8000 Hz band outputs nothing. Zeroing leaves bandGain as it was.
    if (filter.centreFrequency < kHighestBandCentreRatio * sampleRate) {
      DesignBiquad(filter, sampleRate);
    } else {
      filter.b0 = filter.b1 = filter.b2 = filter.minusA1 = filter.minusA2 = 0;
    }
  }
}

// ---- Processing ----

namespace {

// One starting reverberation time per band, kept until a profile's second band record replaces
// them.
constexpr ProfileBandRecord kDefaultReverberationTimes = {0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f};

}  // namespace

// Each tap offset is kRingLength - delay, so reading from writePosition + offset lands `delay`
// samples back in the mirrored ring. A delay of 0 reads the second copy of the sample just
// written. The longest delay, 220499, gives offset 1025, one past the block of at most 1024 just
// written into the first copy. No range check is made here.
void SetImpulses(AudioProcessor& processor, std::vector<uint32_t> delays, std::vector<float> amplitudes) {
  processor.delays = std::move(delays);
  processor.amplitudes = std::move(amplitudes);
  processor.tapOffsets.clear();
  for (uint32_t delay : processor.delays) processor.tapOffsets.push_back(kRingLength - delay);
}

// The ring is twice kRingLength long, so every sample is stored at its position and again
// kRingLength further on. If allocation fails, the processor is reset to its defaults before
// returning 0, so no partly sized buffers remain.
int AllocProcessingBuffers(AudioProcessor& processor, float sampleRate) {
  try {
    processor.delayLine.assign(2 * size_t(kRingLength), 0);
    processor.sums.assign(kProcessBlock, 0.0f);
    processor.delays.reserve(kMaxImpulses);
    processor.amplitudes.reserve(kMaxImpulses);
    processor.tapOffsets.reserve(kMaxImpulses);
  } catch (const std::bad_alloc&) {
    processor = AudioProcessor{};
    ShowMessage("Insufficient memory", nullptr, kMsgOk);
    return 0;
  }
  processor.sampleRate = sampleRate;
  for (AudioFilter& filter : processor.filters) filter.bandGain = 1.0f;
  BuildBandFilters(processor.filters, sampleRate);
  processor.reverberationTimes = kDefaultReverberationTimes;
  processor.reverberantRatios = {};
  // The starting table is one impulse of delay 0 and amplitude 0, so processing before any profile
  // is applied outputs silence.
  SetImpulses(processor, {0}, {0.0f});
  return 1;
}

void ApplyAudioProfile(AudioProcessor& processor, const AudioProfile& profile) {
  std::vector<uint32_t> delays;
  std::vector<float> amplitudes;
  for (const ProfileImpulse& impulse : profile.impulses) {
    // The cap counts accepted impulses only; skipped records do not use up the kMaxImpulses
    // places.
    if (delays.size() == kMaxImpulses) break;
    // The time is scaled by 0.001 before the rate. For example, 50 at 22050 Hz gives 1102.5, which
    // truncates to 1102 samples.
    const double delay = std::trunc(double(impulse.time) * 0.001 * processor.sampleRate);
    // The tests are negated so that a NaN delay or level, for which every comparison is false, is
    // skipped as well.
    if (!(delay >= 0 && delay < kDelayLineLength) || !std::isfinite(impulse.level) ||
        !(impulse.level >= kImpulseLevelThreshold))
      continue;
    delays.push_back(uint32_t(delay));
    amplitudes.push_back(impulse.level);
  }
  SetImpulses(processor, std::move(delays), std::move(amplitudes));

  // Applies one band record through `set`. If the profile has too few records or a band value is
  // non-finite, the processor keeps its current value; for example, gains stay at 1.0 from
  // AllocProcessingBuffers.
  const auto take = [&](size_t record, auto&& set) {
    if (record >= profile.bandRecords.size()) return;
    for (int b = 0; b < kBandCount; ++b)
      if (std::isfinite(profile.bandRecords[record][size_t(b)])) set(b, profile.bandRecords[record][size_t(b)]);
  };
  take(0, [&](int b, float v) { processor.filters[size_t(b)].bandGain = v; });
  take(1, [&](int b, float v) { processor.reverberationTimes[size_t(b)] = v; });
  take(2, [&](int b, float v) { processor.reverberantRatios[size_t(b)] = v; });
}

ProfileLoad ReadAudioProfile(AudioProcessor& processor, const std::string& profilePath) {
  // With no path, one impulse of delay 0 and amplitude 1 passes each input sample once to the
  // filter bank.
  if (profilePath.empty()) {
    SetImpulses(processor, {0}, {1.0f});
    ShowMessage(kNoProfileMessage, kNoProfileCaption, kMsgOk);
    return ProfileLoad::kDry;
  }
  FileReader reader(profilePath);
  AudioProfile profile;
  // On failure the processor is left unchanged and keeps the silent impulse from
  // AllocProcessingBuffers; ProcessAndPlay stops on kFailed.
  if (!reader.IsOpen() || !ReadAudioProfileFile(reader, profile)) {
    ShowMessage(kInvalidProfileMessage, nullptr, kMsgOk);
    return ProfileLoad::kFailed;
  }
  ApplyAudioProfile(processor, profile);
  return ProfileLoad::kLoaded;
}

// Must run after the profile is applied and before the first ProcessSamples; otherwise old ring
// contents would reach the long taps and the filters would start from old outputs. The sums need
// no clearing because each run zeroes them.
void ResetProcessing(AudioProcessor& processor) {
  processor.processedSamples = 0;
  processor.writePosition = 0;
  std::fill(processor.delayLine.begin(), processor.delayLine.end(), int16_t(0));
  for (AudioFilter& filter : processor.filters) filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0;
}

namespace {

// The filter bank on one sum of the impulses.
int16_t FilterSample(BandFilters& filters, float acc) {
  // Every band sees the same input, so the first band's x2 stands for all.
  const float difference = acc - filters[0].x2;
  float out = 0;
  for (AudioFilter& filter : filters) {
    // Each band computes y[n] = b0 (x[n] - x[n-2]) + minusA1 y[n-1] + minusA2 y[n-2], using b1 = 0
    // and b2 = -b0 from the band-pass design. A zeroed band keeps y at 0.
    const float y = filter.b0 * difference + filter.minusA2 * filter.y2 + filter.minusA1 * filter.y1;
    out += y * filter.bandGain;
    // Every band shifts its input history, zeroed bands included, so each band's x2 stays equal to
    // the first band's.
    filter.x2 = filter.x1;
    filter.x1 = acc;
    filter.y2 = filter.y1;
    filter.y1 = y;
  }
  // The mix is clamped to -32767 .. 32767 and truncated toward zero: -40000 gives -32767 and 12.7
  // gives 12. A NaN mix gives 0.
  if (out >= 32767.0f) return 32767;
  if (out <= -32767.0f) return -32767;
  return std::isnan(out) ? 0 : int16_t(out);
}

}  // namespace

void ProcessSamples(AudioProcessor& processor, std::span<int16_t> samples) {
  int16_t* ring = processor.delayLine.data();
  float* sums = processor.sums.data();
  while (!samples.empty()) {
    // A run that fits the block and ends at the ring's end at the latest.
    const uint32_t at = processor.writePosition;
    // The count is the smallest of what is left, one block, and the room to the ring's end. With
    // at = 221000 and 2000 samples left, count = min(2000, 1024, 524) = 524, and writePosition
    // then wraps to 0.
    const size_t count = std::min({samples.size(), size_t(kProcessBlock), size_t(kRingLength - at)});
    // The run is written to both copies before any tap reads. A delay shorter than the run
    // therefore reads samples of this same run from the second copy.
    std::copy_n(samples.data(), count, ring + at);
    std::copy_n(samples.data(), count, ring + at + kRingLength);
    std::fill_n(sums, count, 0.0f);
    // Each impulse adds its delayed run scaled by its amplitude. Because every sample's sum is
    // built in impulse order, the rounding is the same however the input is split into calls.
    for (size_t k = 0; k < processor.tapOffsets.size(); ++k) {
      const int16_t* delayed = ring + at + processor.tapOffsets[k];
      const float amplitude = processor.amplitudes[k];
      for (size_t j = 0; j < count; ++j) sums[j] += float(delayed[j]) * amplitude;
    }
    // Samples are overwritten in place only after they have been copied into the ring.
    for (size_t j = 0; j < count; ++j) samples[j] = FilterSample(processor.filters, sums[j]);
    processor.writePosition = at + count == kRingLength ? 0 : uint32_t(at + count);
    processor.processedSamples += count;
    samples = samples.subspan(count);
  }
}

// Runs one sample through the same path as a block, so the ring position and filter state advance
// exactly as for one element of a longer span.
int16_t ProcessSample(AudioProcessor& processor, int16_t input) {
  ProcessSamples(processor, std::span(&input, 1));
  return input;
}

bool ShowProcessingProgress(double percent) {
  char text[32];
  // The bar gets the percentage truncated to a whole number: 37.68 shows 37 on the bar and "37.68
  // %" as text. A nonzero ReportProgress result means Cancel.
  std::snprintf(text, sizeof text, "%1.2f %%", percent);
  return ReportProgress(int(percent), text) != 0;
}

namespace {

// Samples processed between looks at the clock.
constexpr size_t kProcessBatch = 1024;
constexpr uint32_t kProgressIntervalMs = 100;

void ShowWavMessage(const char* text) { ShowMessage(text, nullptr, kMsgOk | kMsgIconExclamation); }

}  // namespace

ProcessOutcome ProcessWavFile(AudioProcessor& processor, const std::string& inputPath, const std::string& outputPath) {
  WavInput input;
  if (const WavCheck check = input.Open(inputPath); check != WavCheck::kOk) {
    ShowWavMessage(WavCheckMessage(check));
    return ProcessOutcome::kFailed;
  }
  const uint32_t total = input.info().SampleCount();
  // The output's name is the program's, made from the profile's.
  SafeFileWriter output(outputPath, FileNaming::kByProgram);
  if (!output.IsOpen() || !WriteWavHeader(output, input.info().formatRecord, total)) {
    ShowWavMessage(WithSystemReason(kCannotWriteWavMessage, output.SystemError()).c_str());
    return ProcessOutcome::kFailed;
  }
  // Each pass reads at most 1024 samples, and the last asks only for what remains, so exactly
  // `total` samples are read and written.
  std::vector<int16_t> samples(kProcessBatch);
  uint32_t lastShown = ServiceTickCount();
  // With total 0 the loop never runs, so the percentage below never divides by zero, and the file
  // with only its header is committed.
  for (uint32_t done = 0; done < total;) {
    const size_t read = input.Read(std::span(samples).first(std::min<size_t>(kProcessBatch, total - done)));
    // A read of 0 before `total` is reached means the data ended early.
    if (read == 0) {
      ShowWavMessage(kCannotReadWavMessage);
      return ProcessOutcome::kFailed;
    }
    ProcessSamples(processor, std::span(samples).first(read));
    if (!WriteWavSamples(output, std::span(samples).first(read))) {
      ShowWavMessage(WithSystemReason(kCannotWriteWavMessage, output.SystemError()).c_str());
      return ProcessOutcome::kFailed;
    }
    done += uint32_t(read);
    const uint32_t now = ServiceTickCount();
    // Unsigned subtraction keeps the 100 ms interval right when the tick counter wraps around.
    if (now - lastShown >= kProgressIntervalMs) {
      lastShown = now;
      if (ShowProcessingProgress(double(done) * 100.0 / total)) return ProcessOutcome::kCancelled;
    }
  }
  if (!output.Commit()) {
    ShowWavMessage(WithSystemReason(kCannotWriteWavMessage, output.SystemError()).c_str());
    return ProcessOutcome::kFailed;
  }
  return ProcessOutcome::kDone;
}

// ---- The commands ----

AuralisationState gAuralisation;

// Replaces the whole state with defaults: paths cleared, the sample rate back to 22050 and busy
// false.
void ResetAuralisation() { gAuralisation = AuralisationState{}; }

namespace {
// Hands ResetAuralisation to StateReset when this file's statics are initialised.
const StateReset kReset(ResetAuralisation);
}  // namespace

bool HasWavInput() { return !gAuralisation.wavInputPath.empty(); }
bool HasAudioProfile() { return !gAuralisation.profilePath.empty(); }
std::string GetAudioProfilePath() { return gAuralisation.profilePath; }
void SetAudioProfilePath(const std::string& path) { gAuralisation.profilePath = path; }

int ChooseWavInput(AuralisationState& state, const std::string& path) {
  // The folder is remembered even when the file is then refused.
  state.wavFolder = FolderOfPath(path);
  WavInput input;
  if (const WavCheck check = input.Open(path, false); check != WavCheck::kOk) {
    ShowWavMessage(WavCheckMessage(check));
    return 0;
  }
  // Only a file that passes the check changes the rate and the input path; the next
  // AllocProcessingBuffers uses this rate.
  state.sampleRate = float(input.info().sampleRate);
  state.wavInputPath = path;
  return 1;
}

int ChooseAudioProfile(AuralisationState& state, const std::string& chosenPath) {
  const std::string path = ForceExtension(chosenPath, kAudioProfileExtension);
  state.profileFolder = FolderOfPath(path);
  FileReader reader(path);
  // A file that cannot be opened returns 0 without a message, unlike one with a bad header.
  if (!reader.IsOpen()) return 0;
  std::array<uint8_t, kProfileHeaderSize> header{};
  if (!reader.Bytes(header.data(), header.size()) || !IsAudioProfileHeader(header)) {
    ShowMessage(kInvalidProfileMessage, nullptr, kMsgOk);
    return 0;
  }
  const std::string description = ReadTextField(std::span(header).subspan(kProfileMagicSize, kProfileDescriptionSize))
                                      .substr(0, kProfileDescriptionLength);
  if (ShowMessage(description.c_str(), "Description", kMsgOkCancel) != kIdOk) return 0;
  state.profilePath = path;
  // Replaces the last three characters, which ForceExtension made the extension: "room.kap"
  // becomes "room.WAV".
  state.outputPath = path.substr(0, path.size() - 3) + "WAV";
  return 1;
}

int ProcessAndPlay(AuralisationState& state, SoundSystem& sound) {
  // Refuses to start while an earlier command still holds the busy flag.
  if (state.busy) return 0;
  // The output is named after the profile, so a recording of the profile's
  // name (or a link to either) would be replaced by what was made from it.
  if (IsSameFile(state.outputPath, state.wavInputPath) || IsSameFile(state.outputPath, state.profilePath)) {
    ShowWavMessage(kOutputIsInputMessage);
    return 0;
  }
  // Whatever has the name, a link to nowhere too, is replaced: ask first.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(state.outputPath, error)) &&
      ShowMessage(kOverwriteOutputMessage, nullptr, kMsgOkCancel | kMsgDefaultButton2 | kMsgIconExclamation) != kIdOk)
    return 0;
  AudioProcessor processor;
  if (!AllocProcessingBuffers(processor, state.sampleRate)) return 0;
  // The busy flag is set only once the buffers exist, and the scope's destructor clears it on
  // every return below.
  ProcessingBusyScope busy(state);
  if (ReadAudioProfile(processor, state.profilePath) == ProfileLoad::kFailed) return 0;
  ResetProcessing(processor);
  // The dry case reports 1 impulse; a failed profile never reaches this line.
  const std::string title = "Processing " + std::to_string(processor.delays.size()) + " impulses...";
  BeginProgress(title.c_str(), "0 %", "Cancel");
  ShowProcessingProgress(0);
  const ProcessOutcome outcome = ProcessWavFile(processor, state.wavInputPath, state.outputPath);
  EndProgress();
  // Cancel and failure both return 0 without playing.
  if (outcome != ProcessOutcome::kDone) return 0;
  // Without a device the processed file is all the user gets: say where.
  const std::string noDevice =
      std::string(kNoSoundDeviceMessage) + "\n" + kOutputFileIsMessage + Utf8ToCp1252(state.outputPath);
  PlayWavFile(state.outputPath, sound, noDevice.c_str());
  return 1;
}

bool PlayWavFile(const std::string& path, SoundSystem& sound, const char* noDeviceMessage) {
  // Stops any current sound first, so nothing is left playing if the open below fails.
  sound.StopSound();
  // The lambda holds its own copy of the pointer, so the WavInput outlives this function for as
  // long as the callback is kept.
  auto input = std::make_shared<WavInput>();
  if (const WavCheck check = input->Open(path); check != WavCheck::kOk) {
    ShowWavMessage(WavCheckMessage(check));
    return false;
  }
  const SoundFormat format{input->info().sampleRate, 2, 1};
  if (!sound.PlayAsync(format, [input](std::span<int16_t> out) { return input->Read(out); })) {
    sound.Beep();
    ShowWavMessage(noDeviceMessage);
    return false;
  }
  return true;
}

bool PlayInputFile(const AuralisationState& state, SoundSystem& sound) {
  // Uses the default device message, which does not include the output path.
  return PlayWavFile(state.wavInputPath, sound);
}
bool PlayOutputFile(const AuralisationState& state, SoundSystem& sound) { return PlayWavFile(state.outputPath, sound); }
