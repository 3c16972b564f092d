/*
 * Tests the auralisation code from filter design up to playback. Biquad designs are checked by
 * evaluating each filter's transfer function on the unit circle. The sample processor is checked
 * against hand-built delayed sums, and against itself run sample by sample versus in blocks.
 * Profile loading is checked for which impulses and band records it keeps. The file and playback
 * layer runs through fake services, a message recorder and a recording sound device, and it shares
 * the global gAuralisation state, which tests fill by choosing an input and a profile before
 * processing or playing. The Processor helper keeps the order the processor needs: allocate
 * buffers for a rate, apply a profile, then reset.
 */
#include "design/acoustics/auralisation.h"

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <functional>
#include <random>

#include "design/acoustics/wav_file.h"
#include "tests/design/acoustics/audio_fixtures.h"
#include "tests/support/fake_services.h"
#include "tests/support/message_recorder.h"
#include "tests/support/recording_sound.h"

namespace {

using namespace audio_fixtures;

constexpr double kPi = 3.14159265358979323846;

// The filter's response at `frequency`, from its coefficients.
double Magnitude(const AudioFilter& f, double frequency, double rate) {
  // z1 stands for z^-1 = e^(-j·2π·f/rate), so frequency 0 gives z1 = 1 and rate/2 gives z1 = -1.
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * frequency / rate);
  const std::complex<double> num = double(f.b0) + double(f.b1) * z1 + double(f.b2) * z1 * z1;
  // The stored feedback coefficients are already negated, so subtracting them gives the usual 1 +
  // a1·z^-1 + a2·z^-2.
  const std::complex<double> den = 1.0 - double(f.minusA1) * z1 - double(f.minusA2) * z1 * z1;
  return std::abs(num / den);
}

// Builds a filter at a fixed 22050 Hz rate. DesignBiquad fills in the coefficients and writes
// clamped q and centreFrequency back into f, which the clamping checks below read.
AudioFilter Filter(int32_t type, int32_t characteristic, float centre, float q = 1.0f) {
  AudioFilter f;
  f.type = type;
  f.characteristic = characteristic;
  f.centreFrequency = centre;
  f.q = q;
  DesignBiquad(f, 22050);
  return f;
}

// Each row pairs a characteristic with (D1, D2), and the expected magnitude is 1 / hypot(1 - D2,
// D1). Butterworth's (1.4142, 1.0) gives 1 / hypot(0, 1.4142) ≈ 0.7071. Characteristics 0 and 8
// expect the critical-damping pair.
TEST(Auralisation, BiquadsFollowTheirPrototypeAtTheCentreFrequency) {
  // At f0 the pre-warped design has the analogue response at s = j:
  // a low-pass gives 1 / |(1 - D2) + j D1|.
  const std::pair<int32_t, std::pair<double, double>> characteristics[] = {
      {0, {1.2872, 0.4142}},
      {kCriticalDamping, {1.2872, 0.4142}},
      {kBessel, {1.3617, 0.6180}},
      {kButterworth, {1.4142, 1.0}},
      {kChebyshev05dB, {1.3614, 1.3827}},
      {kChebyshev1dB, {1.3022, 1.5515}},
      {kChebyshev2dB, {1.1813, 1.7775}},
      {kChebyshev3dB, {1.0650, 1.9305}},
      {8, {1.2872, 0.4142}},
  };
  // Every low-pass must also pass DC at unity, whatever its characteristic.
  for (const auto& [characteristic, d] : characteristics) {
    const AudioFilter low = Filter(kLowPass, characteristic, 1000);
    EXPECT_NEAR(Magnitude(low, 1000, 22050), 1 / std::hypot(1 - d.second, d.first), 1e-4) << characteristic;
    EXPECT_NEAR(Magnitude(low, 0, 22050), 1.0, 1e-5);
  }
  const AudioFilter high = Filter(kHighPass, kButterworth, 1000);
  EXPECT_NEAR(Magnitude(high, 1000, 22050), std::sqrt(0.5), 1e-4);
  // A high-pass must block DC completely and pass the Nyquist frequency (11025 Hz at this rate) at
  // unity.
  EXPECT_NEAR(Magnitude(high, 0, 22050), 0.0, 1e-6);
  EXPECT_NEAR(Magnitude(high, 11025, 22050), 1.0, 1e-4);
  // Band-pass: N1 / D1 at f0 whatever the Q; band-stop: nothing there.
  EXPECT_NEAR(Magnitude(Filter(kBandPass, kButterworth, 2000, 4), 2000, 22050), 1 / 1.4142, 1e-4);
  // The band-stop notch has to reach zero exactly at its centre frequency.
  EXPECT_NEAR(Magnitude(Filter(kBandStop, kButterworth, 2000, 2), 2000, 22050), 0.0, 1e-4);
  // An all-pass keeps unit magnitude at every frequency tested, including ones far from its 1000
  // Hz centre.
  for (double f : {10.0, 500.0, 3000.0, 10000.0})
    EXPECT_NEAR(Magnitude(Filter(kAllPass, kBessel, 1000), f, 22050), 1.0, 1e-4) << f;

  // Q and the centre frequency are clamped and written back.
  EXPECT_EQ(Filter(kBandPass, kButterworth, 1000, 0.01f).q, 0.1f);
  // The two Q cases show the clamp bounds: 0.01 is raised to 0.1 and 5000 is lowered to 1000.
  EXPECT_EQ(Filter(kBandPass, kButterworth, 1000, 5000).q, 1000.0f);
  EXPECT_EQ(Filter(kLowPass, kButterworth, 30000).centreFrequency, 20000.0f);
  EXPECT_EQ(Filter(kLowPass, kButterworth, 0).centreFrequency, 0.1f);
}

// All band filters have the b1 = 0, b2 = -b0 band-pass form with Q 1.4. The band-gain check shows
// that rebuilding the filters for another rate changes the coefficients but keeps gains already
// set.
TEST(Auralisation, BandFiltersAreBandPassesTheRateCanHold) {
  BandFilters filters;
  BuildBandFilters(filters, 22050);
  for (const AudioFilter& f : filters) {
    EXPECT_EQ(f.b1, 0.0f);
    EXPECT_EQ(f.b2, -f.b0);
    EXPECT_EQ(f.q, 1.4f);
    EXPECT_GT(f.b0, 0.0f);
  }
  // (rate, band) -> whether the band is filtered: its centre must lie below
  // 0.45 of the rate.
  const std::tuple<float, int, bool> cases[] = {
      {22050, 6, true},  {17778, 6, true}, {17777, 6, false}, {16000, 6, false}, {16000, 5, true},
      {11025, 6, false}, {11025, 5, true}, {8000, 5, false},  {8000, 4, true},
  };
  // The pair 17778/17777 brackets band 6's centre: 0.45 × 17778 ≈ 8000.1 and 0.45 × 17777 ≈
  // 7999.65. A band above the limit is left with b0, minusA1 and minusA2 at zero.
  for (const auto& [rate, band, filtered] : cases) {
    // The gain is set before each rebuild so the last check shows BuildBandFilters leaves bandGain
    // alone.
    filters[size_t(band)].bandGain = 2.5f;
    BuildBandFilters(filters, rate);
    const AudioFilter& f = filters[size_t(band)];
    EXPECT_EQ(f.b0 != 0, filtered) << rate << " " << band;
    EXPECT_EQ(f.minusA1 != 0 && f.minusA2 != 0, filtered) << rate << " " << band;
    EXPECT_EQ(f.bandGain, 2.5f);
  }
}

// A processor for `rate` with the given impulses (time in ms, level), reset.
AudioProcessor Processor(float rate, const std::vector<std::pair<float, float>>& impulses) {
  AudioProcessor p;
  // AllocProcessingBuffers returns 1 on success. The remaining steps assume the buffers exist.
  EXPECT_EQ(AllocProcessingBuffers(p, rate), 1);
  AudioProfile profile;
  for (const auto& [ms, level] : impulses) profile.impulses.push_back({ms, level, {}});
  ApplyAudioProfile(p, profile);
  // ResetProcessing runs after the profile is applied, so each processor starts from an empty
  // delay line.
  ResetProcessing(p);
  return p;
}

// Feeds samples one at a time, giving the reference output that block processing and file
// processing must match.
std::vector<int16_t> ProcessAll(AudioProcessor& p, const std::vector<int16_t>& input) {
  std::vector<int16_t> out;
  for (int16_t x : input) out.push_back(ProcessSample(p, x));
  return out;
}

// The dry path is compared with the predicted sum of the band-pass responses, each evaluated at
// one band centre. The power of the second second is measured against the input's, after one
// second has let the filters settle. The result in dB must be within 0.1 dB of 20·log10|sum|.
TEST(Auralisation, TheDryPathHasTheBandSumsResponse) {
  AudioProcessor dry = Processor(22050, {{0, 1.0f}});
  for (const float centre : kBandCentreFrequencies) {
    std::complex<double> sum;
    for (const AudioFilter& f : dry.filters) {
      const std::complex<double> z1 = std::polar(1.0, -2 * kPi * centre / 22050);
      sum += double(f.b0) * (1.0 - z1 * z1) / (1.0 - double(f.minusA1) * z1 - double(f.minusA2) * z1 * z1);
    }
    // The same processor is reused for each centre frequency, so it must be reset to drop the
    // previous tone's delay and filter state.
    ResetProcessing(dry);
    const std::vector<int16_t> input = Sine(centre, 22050, 2 * 22050);
    const std::vector<int16_t> output = ProcessAll(dry, input);
    double in2 = 0, out2 = 0;
    for (size_t i = 22050; i < input.size(); ++i) {
      in2 += double(input[i]) * input[i];
      out2 += double(output[i]) * output[i];
    }
    const double measured = 10 * std::log10(out2 / in2);
    EXPECT_NEAR(measured, 20 * std::log10(std::abs(sum)), 0.1) << centre;
  }
}

// The delay is derived from the impulse time: 100 ms × 22050 / 1000 = 2205 samples. A
// zero-millisecond impulse gives delay 0.
TEST(Auralisation, ImpulsesAddDelayedInputBeforeTheFilters) {
  // (0 ms, 1.0) and (100 ms, 0.5) at 22050 Hz: the filters see x[n] + 0.5
  // x[n - 2205], as a dry run of that sum shows.
  AudioProcessor two = Processor(22050, {{0, 1.0f}, {100, 0.5f}});
  EXPECT_EQ(two.delays, (std::vector<uint32_t>{0, 2205}));
  std::mt19937 random(7);
  std::vector<int16_t> input(8000), summed(8000);
  // Input stays within ±8000, so input plus half a delayed sample (at most 12000) cannot overflow
  // int16 in the hand-built sum.
  for (int16_t& x : input) x = int16_t(2 * (int(random() % 8000) - 4000));
  for (size_t n = 0; n < input.size(); ++n) summed[n] = int16_t(input[n] + (n >= 2205 ? input[n - 2205] / 2 : 0));
  AudioProcessor dry = Processor(22050, {{0, 1.0f}});
  // The outputs must match exactly, so the processor's delayed sum must round like the int16 sum
  // built here.
  EXPECT_EQ(ProcessAll(two, input), ProcessAll(dry, summed));
}

// The 9999.97 ms impulse is about 220499.3 samples at 22050 Hz, which the test expects to be the
// last slot of the delay line.
TEST(Auralisation, BlocksGiveWhatSingleSamplesGiveAcrossTheRingsEnd) {
  // The longest delay the line holds, and runs of every length past the
  // ring's end.
  const std::vector<std::pair<float, float>> impulses = {{0, 1.0f}, {0.1f, 0.3f}, {9999.97f, 0.5f}};
  AudioProcessor single = Processor(22050, impulses);
  AudioProcessor blocks = Processor(22050, impulses);
  EXPECT_EQ(single.delays.back(), kDelayLineLength - 1);
  std::mt19937 random(3);
  // The input length goes past the ring's end by more than three process blocks, so block runs
  // must wrap the ring several times.
  std::vector<int16_t> input(kRingLength + 3 * kProcessBlock + 17);
  for (int16_t& x : input) x = int16_t(int(random() % 20000) - 10000);
  std::vector<int16_t> output = input;
  // Run lengths follow run = run·7 mod 2500 + 1: 1, 8, 57, 400, 301, 2108, 2257… This mixes short
  // runs with runs longer than a process block. The last run is cut to what remains.
  for (size_t at = 0, run = 1; at < output.size(); at += run, run = run * 7 % 2500 + 1)
    ProcessSamples(blocks, std::span(output).subspan(at, std::min(run, output.size() - at)));
  EXPECT_EQ(output, ProcessAll(single, input));
  // processedSamples must count every sample across all the uneven calls.
  EXPECT_EQ(blocks.processedSamples, input.size());
}

// The 10000 ms limit at 22050 Hz halves to 5000 ms at 44100 Hz, so the bound is a sample count,
// not a time. Negative, NaN and infinite times or levels are dropped. A level of 1e-7 falls under
// the threshold, while 1e-6 is kept.
TEST(Auralisation, ProfileRecordsOutsideTheDelayLineOrBelowTheThresholdAreLeftOut) {
  // (rate, time ms, level) -> kept.
  const std::tuple<float, float, float, bool> cases[] = {
      {22050, 9999.9f, 1, true}, {22050, 10000, 1, false}, {44100, 4999.99f, 1, true},  {44100, 5000, 1, false},
      {22050, -1, 1, false},     {22050, NAN, 1, false},   {22050, INFINITY, 1, false}, {22050, 5, 1e-7f, false},
      {22050, 5, 1e-6f, true},   {22050, 5, NAN, false},   {22050, 5, INFINITY, false},
  };
  for (const auto& [rate, ms, level, kept] : cases) {
    const AudioProcessor p = Processor(rate, {{ms, level}});
    EXPECT_EQ(p.delays.size(), kept ? 1u : 0u) << rate << " " << ms << " " << level;
    for (uint32_t delay : p.delays) EXPECT_LT(delay, kDelayLineLength);
  }
}

TEST(Auralisation, BandGainsComeFromTheRecordAfterAllImpulses) {
  AudioProfile profile;
  // Times of i × 0.01 ms across 10002 impulses; the expected delay count is only kMaxImpulses, so
  // the extra impulses are dropped.
  for (int i = 0; i < 10002; ++i) profile.impulses.push_back({float(i) * 0.01f, 0.25f, {}});
  // The first band record gives the band gains. Its NaN in band 6 leaves that gain at the 1.0 it
  // already had.
  profile.bandRecords.push_back({2, 3, 4, 5, 6, 7, NAN});
  // The second record gives the reverberation times. No third record exists, so reverberantRatios
  // must stay default-constructed.
  profile.bandRecords.push_back({0.5f, 1.5f, 2.5f, 0, -1, 0, 0});
  AudioProcessor p;
  ASSERT_EQ(AllocProcessingBuffers(p, 22050), 1);
  ApplyAudioProfile(p, profile);
  EXPECT_EQ(p.delays.size(), kMaxImpulses);
  EXPECT_EQ(p.filters[0].bandGain, 2.0f);
  EXPECT_EQ(p.filters[5].bandGain, 7.0f);
  EXPECT_EQ(p.filters[6].bandGain, 1.0f);  // not finite: left as it was
  EXPECT_EQ(p.reverberationTimes[2], 2.5f);
  EXPECT_EQ(p.reverberantRatios, ProfileBandRecord{});
}

TEST(Auralisation, OutputClipsToPlusMinus32767) {
  // Four unit impulses 0–3 ms apart add up to about four times a full-scale square wave, which
  // must saturate.
  AudioProcessor strong = Processor(22050, {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}});
  std::vector<int16_t> input;
  for (int i = 0; i < 4000; ++i) input.push_back((i / 200) % 2 ? int16_t(-32768) : int16_t(32767));
  const std::vector<int16_t> out = ProcessAll(strong, input);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  // The negative bound is -32767, not -32768, so the output range is symmetric.
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
  // Not a number (an overflowing filter) comes out as silence.
  AudioProcessor huge = Processor(22050, {{0, 3e38f}, {0, 3e38f}});
  // Two 3e38 levels overflow the filter state. The check only requires that -32768 never appears.
  for (int16_t x : ProcessAll(huge, {30000, -30000, 30000})) EXPECT_GE(x, -32767);
}

class AuralisationFileTest : public AudioFolderTest {
 protected:
  // A stored profile of (ms, level) impulses with the band gains.
  void WriteProfile(const std::string& name, const std::vector<std::pair<float, float>>& impulses,
                    const std::string& description = "Row 5") {
    // Every impulse gets direction {1, 0, 0}, and one band record of Levels(1) is added. The
    // profile is serialised in memory, then written under `name` in the test folder.
    AudioProfile profile;
    profile.description = description;
    for (const auto& [ms, level] : impulses) profile.impulses.push_back({ms, level, {1, 0, 0}});
    profile.bandRecords.push_back(Levels(1));
    MemoryWriter writer;
    ASSERT_TRUE(WriteAudioProfileFile(writer, profile));
    WriteFile(name, writer.bytes());
  }
  // Reads the whole data chunk of a 16-bit WAV file. The vector is shrunk to what Read returned,
  // so a short read shows up as a length mismatch.
  static std::vector<int16_t> Samples(const std::string& path) {
    WavInput input;
    EXPECT_EQ(input.Open(path), WavCheck::kOk) << path;
    std::vector<int16_t> samples(input.info().SampleCount());
    samples.resize(input.Read(samples));
    return samples;
  }

  // FakeServices records progress titles and percents, and can cancel at a chosen update.
  // RecordingSound captures what is played, stops and beeps, and can refuse to open.
  FakeServices services_;
  RecordingSound sound_;
};

TEST_F(AuralisationFileTest, TheSpeechProcessesIntoAFileOfItsLengthAndFormat) {
  AudioProcessor p = Processor(16000, {{0, 1.0f}, {30, 0.5f}});
  // The rate given to Processor must be the input's rate (16000 Hz here) for the delays to be
  // right.
  ASSERT_EQ(ProcessWavFile(p, kSpeechFile, Path("out.wav")), ProcessOutcome::kDone);
  const std::vector<uint8_t> in = ReadFile(kSpeechFile);
  const std::vector<uint8_t> out = ReadFile(Path("out.wav"));
  ASSERT_EQ(out.size(), kWavHeaderSize + 2 * size_t(kSpeechSamples));
  // Bytes 20–35 of a canonical WAV header hold the format, channel count, sample rate, byte rate,
  // block align and bits per sample. The output must copy them unchanged.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.begin() + 36),
            std::vector<uint8_t>(in.begin() + 20, in.begin() + 36));
  const std::vector<int16_t> samples = Samples(Path("out.wav"));
  ASSERT_EQ(samples.size(), kSpeechSamples);
  // The same as the samples run one by one.
  AudioProcessor again = Processor(16000, {{0, 1.0f}, {30, 0.5f}});
  // File processing must give the same samples as feeding the decoded input through a fresh
  // processor one sample at a time.
  EXPECT_EQ(samples, ProcessAll(again, Samples(kSpeechFile)));
}

TEST_F(AuralisationFileTest, CancelAndFailuresWriteNoFinishedFile) {
  // A pre-existing output shows that a cancelled or failed run leaves the old file untouched.
  WriteFile("out.wav", {'o', 'l', 'd'});
  services_.clockStep = 60;  // a progress report at every second batch
  services_.cancelAtUpdate = 2;
  AudioProcessor p = Processor(16000, {{0, 1.0f}});
  EXPECT_EQ(ProcessWavFile(p, kSpeechFile, Path("out.wav")), ProcessOutcome::kCancelled);
  EXPECT_EQ(ReadFile(Path("out.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // At least two progress reports must have been made before the cancel at update 2 took effect.
  EXPECT_GE(services_.percents.size(), 2u);

  // An input whose data chunk ends early.
  services_.cancelAtUpdate = 0;
  // Cutting 100 bytes off the end leaves a data chunk shorter than its header declares.
  std::vector<uint8_t> cut = MonoWav(22050, Sine(440, 22050, 3000));
  cut.resize(cut.size() - 100);
  WriteFile("cut.wav", cut);
  MessageRecorder messages;
  EXPECT_EQ(ProcessWavFile(p, Path("cut.wav"), Path("out.wav")), ProcessOutcome::kFailed);
  EXPECT_EQ(ProcessWavFile(p, kCastanetsFile, Path("out.wav")), ProcessOutcome::kFailed);
  EXPECT_EQ(ProcessWavFile(p, kSpeechFile, Path("missing/out.wav")), ProcessOutcome::kFailed);
  // One message per failure, in call order: read error for the cut file, format refusal for the
  // castanets file, and a write error with ENOENT for the missing folder.
  EXPECT_EQ(messages.texts(),
            (std::vector<std::string>{"Cannot read input WAVE file", "Input file must be a 16-bit mono PCM WAVE file",
                                      WithSystemReason("Cannot write output WAVE file", ENOENT)}));
  EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOk | kMsgIconExclamation));
  EXPECT_EQ(ReadFile(Path("out.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(AuralisationFileTest, ChoosingTheInputTakesItsRateAndRefusesOtherFormats) {
  MessageRecorder messages;
  // ChooseWavInput returns 1 on success and takes the sample rate from the file's header.
  ASSERT_EQ(ChooseWavInput(gAuralisation, kSpeechFile), 1);
  EXPECT_EQ(gAuralisation.sampleRate, 16000.0f);
  EXPECT_TRUE(HasWavInput());
  EXPECT_EQ(gAuralisation.wavFolder, kDataFolder.string() + "/");
  EXPECT_EQ(ChooseWavInput(gAuralisation, kCastanetsFile), 0);
  // Refused inputs keep the earlier path and rate. The folder, though, becomes that of the last
  // file tried, as the final check shows.
  EXPECT_EQ(ChooseWavInput(gAuralisation, Path("none.wav")), 0);
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Input file must be a 16-bit mono PCM WAVE file",
                                                        "Cannot read input WAVE file"}));
  EXPECT_EQ(gAuralisation.wavInputPath, kSpeechFile);
  EXPECT_EQ(gAuralisation.sampleRate, 16000.0f);
  EXPECT_EQ(gAuralisation.wavFolder, folder_.string() + "/");
}

// HALL.KAP and hall.kap must be distinct files, so this relies on a case-sensitive file system.
TEST_F(AuralisationFileTest, ChoosingAProfileNamesTheOutputBesideIt) {
  WriteProfile("HALL.KAP", {{0, 1}});
  WriteProfile("hall.kap", {{0, 1}}, "small");
  WriteFile("BAD.KAP", std::vector<uint8_t>(132, 'x'));
  MessageRecorder messages;
  // A name without an extension finds the .KAP file. The output keeps the profile's stem, with the
  // extension replaced by upper-case .WAV, as "hall.kap" → "hall.WAV" shows.
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL")), 1);
  EXPECT_EQ(gAuralisation.profilePath, Path("HALL.KAP"));
  EXPECT_EQ(gAuralisation.outputPath, Path("HALL.WAV"));
  EXPECT_EQ(gAuralisation.profileFolder, folder_.string() + "/");
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("hall.kap")), 1);
  EXPECT_EQ(gAuralisation.outputPath, Path("hall.WAV"));
  // Cancel of the description, a wrong magic and a missing file keep it.
  messages.Answer(kIdCancel);
  EXPECT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL.KAP")), 0);
  EXPECT_EQ(ChooseAudioProfile(gAuralisation, Path("BAD.KAP")), 0);
  EXPECT_EQ(ChooseAudioProfile(gAuralisation, Path("NONE.KAP")), 0);
  EXPECT_EQ(GetAudioProfilePath(), Path("hall.kap"));
  EXPECT_EQ(gAuralisation.outputPath, Path("hall.WAV"));
  // Four messages in all: the description "Row 5", the description "small", "Row 5" again
  // (cancelled), and the invalid-file message for BAD.KAP. NONE.KAP fails without a message.
  ASSERT_EQ(messages.messages().size(), 4u);
  EXPECT_EQ(messages.messages()[0].text, "Row 5");
  EXPECT_EQ(messages.messages()[0].caption, "Description");
  EXPECT_EQ(messages.messages()[1].text, "small");
  EXPECT_EQ(messages.messages()[3].text, "Invalid file, can\xB4t load");
}

TEST_F(AuralisationFileTest, ProcessAndPlayPlaysWhatItWrote) {
  WriteProfile("HALL.KAP", {{0, 1.0f}, {50, 0.3f}});
  MessageRecorder messages;
  ASSERT_EQ(ChooseWavInput(gAuralisation, kSpeechFile), 1);
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL.KAP")), 1);
  // With a profile of two impulses, ProcessAndPlay writes HALL.WAV, plays it at the input's rate
  // and clears busy afterwards.
  ASSERT_EQ(ProcessAndPlay(gAuralisation, sound_), 1);
  EXPECT_EQ(services_.progressTitle, "Processing 2 impulses...");
  ASSERT_EQ(sound_.played.size(), 1u);
  EXPECT_EQ(sound_.played[0].format.sampleRate, 16000u);
  EXPECT_EQ(sound_.played[0].samples, Samples(Path("HALL.WAV")));
  EXPECT_FALSE(gAuralisation.busy);

  // While busy nothing happens; a Cancel plays nothing.
  gAuralisation.busy = true;
  // A busy state makes ProcessAndPlay return 0 without messages, processing or playback.
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0);
  gAuralisation.busy = false;
  // The second run stops at progress update 2, after the overwrite question about the existing
  // HALL.WAV.
  services_.clockStep = 200;
  services_.cancelAtUpdate = 2;
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0);
  EXPECT_EQ(sound_.played.size(), 1u);
  // The description, then the question before the output made first is replaced.
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Row 5", kOverwriteOutputMessage}));
}

// The output, named after the profile, is never written over what the
// processing reads: a recording of the profile's name, or a link that makes
// the output the recording or the profile, refuses before anything is made.
TEST_F(AuralisationFileTest, TheOutputNeverReplacesTheRecordingOrTheProfile) {
  const std::vector<uint8_t> speech = ReadFile(kSpeechFile);
  WriteFile("dry.wav", speech);
  WriteProfile("HALL.KAP", {{0, 1.0f}, {50, 0.3f}});
  const std::vector<uint8_t> profile = ReadFile(Path("HALL.KAP"));
  MessageRecorder messages;
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL.KAP")), 1);
  ASSERT_EQ(gAuralisation.outputPath, Path("HALL.WAV"));
  const fs::path output = Path("HALL.WAV");
  // Each case builds something at the output path that aliases what the run would read: a real
  // file used as the input, or symbolic or hard links to the input or profile.
  struct Case {
    const char* name;
    const char* input;
    std::function<void()> makeOutput;
  } cases[] = {
      {"the profile's name", "HALL.WAV", [&] { WriteFile("HALL.WAV", speech); }},
      {"a symbolic link to the input", "dry.wav", [&] { fs::create_symlink(Path("dry.wav"), output); }},
      {"a hard link to the input", "dry.wav", [&] { fs::create_hard_link(Path("dry.wav"), output); }},
      {"a symbolic link to the profile", "dry.wav", [&] { fs::create_symlink(Path("HALL.KAP"), output); }},
  };
  for (const Case& c : cases) {
    // The previous case's output is removed first, since create_symlink and create_hard_link fail
    // if the name exists.
    fs::remove(output);
    c.makeOutput();
    ASSERT_EQ(ChooseWavInput(gAuralisation, Path(c.input)), 1) << c.name;
    EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0) << c.name;
    EXPECT_EQ(messages.texts().back(), "Output WAVE file would overwrite an input file") << c.name;
    EXPECT_EQ(ReadFile(Path(c.input)), speech) << c.name;
    EXPECT_EQ(ReadFile(Path("HALL.KAP")), profile) << c.name;
    // An empty progress title proves the refusal came before any processing started.
    EXPECT_TRUE(services_.progressTitle.empty()) << c.name;
  }
  EXPECT_TRUE(sound_.played.empty());
  // The only messages are the profile's description plus one refusal per case. No overwrite
  // question is ever asked for these aliases.
  EXPECT_EQ(messages.messages().size(), 1u + std::size(cases));
}

// Whatever has the output's name and is no input of the processing, an
// output file there already or a link to nowhere, is replaced only when the
// user says so: Cancel, the default, keeps it as it was and makes nothing.
TEST_F(AuralisationFileTest, ProcessAndPlayAsksBeforeReplacingAnOutputFile) {
  WriteProfile("HALL.KAP", {{0, 1.0f}, {50, 0.3f}});
  MessageRecorder messages;
  ASSERT_EQ(ChooseWavInput(gAuralisation, kSpeechFile), 1);
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL.KAP")), 1);

  const std::vector<uint8_t> older = {'o', 'l', 'd', 'e', 'r'};
  WriteFile("HALL.WAV", older);
  messages.Answer(kIdCancel);
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[1].text, "Output WAVE file exists. Overwrite it ?");
  EXPECT_FALSE(messages.messages()[1].hasCaption);
  // The overwrite question uses OK/Cancel with the second button, Cancel, as default, and has no
  // caption.
  EXPECT_EQ(messages.messages()[1].flags, unsigned(kMsgOkCancel | kMsgDefaultButton2 | kMsgIconExclamation));
  EXPECT_EQ(ReadFile(Path("HALL.WAV")), older);
  EXPECT_TRUE(services_.progressTitle.empty());
  EXPECT_TRUE(sound_.played.empty());

  // Answering OK replaces the file. Only the question is added, so the count goes from 2 to 3.
  messages.Answer(kIdOk);
  ASSERT_EQ(ProcessAndPlay(gAuralisation, sound_), 1);
  EXPECT_EQ(messages.messages().size(), 3u);
  ASSERT_EQ(sound_.played.size(), 1u);
  EXPECT_EQ(sound_.played[0].samples, Samples(Path("HALL.WAV")));

  fs::remove(Path("HALL.WAV"));
  // A dangling symbolic link still counts as an existing output.
  fs::create_symlink("nowhere.wav", Path("HALL.WAV"));
  messages.Answer(kIdCancel);
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0);
  ASSERT_EQ(messages.messages().size(), 4u);
  EXPECT_EQ(messages.messages()[3].text, "Output WAVE file exists. Overwrite it ?");
  // After Cancel, the link is unchanged and was not followed, so nowhere.wav is never created.
  EXPECT_EQ(fs::read_symlink(Path("HALL.WAV")), "nowhere.wav");
  EXPECT_FALSE(fs::exists(Path("nowhere.wav")));
}

// Without a sound device the processed file is still there, and the
// message says where.
TEST_F(AuralisationFileTest, ProcessAndPlayWithoutADeviceSaysWhereTheOutputIs) {
  WriteProfile("HALL.KAP", {{0, 1.0f}});
  MessageRecorder messages;
  ASSERT_EQ(ChooseWavInput(gAuralisation, kSpeechFile), 1);
  ASSERT_EQ(ChooseAudioProfile(gAuralisation, Path("HALL.KAP")), 1);
  // The device fails to open, yet ProcessAndPlay still returns 1. It writes the file, beeps once
  // and names the output path in the message.
  sound_.failOpen = true;
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 1);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[1].text,
            "Sound output device not available\nThe output WAVE file is " + Path("HALL.WAV"));
  EXPECT_EQ(sound_.beeps, 1);
  EXPECT_EQ(Samples(Path("HALL.WAV")).size(), kSpeechSamples);
}

TEST_F(AuralisationFileTest, WithoutAProfileTheRecordingPlaysDry) {
  ASSERT_EQ(ChooseWavInput(gAuralisation, kSpeechFile), 1);
  // No profile has been chosen, so processing falls back to a single unit impulse at 0 ms. Its
  // output must equal a one-impulse dry processor's.
  gAuralisation.outputPath = Path("dry.wav");
  MessageRecorder messages;
  ASSERT_EQ(ProcessAndPlay(gAuralisation, sound_), 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "No processing profile loaded yet");
  EXPECT_EQ(messages.messages()[0].caption, "Playing 'dry'");
  EXPECT_EQ(services_.progressTitle, "Processing 1 impulses...");
  AudioProcessor dry = Processor(16000, {{0, 1.0f}});
  EXPECT_EQ(Samples(Path("dry.wav")), ProcessAll(dry, Samples(kSpeechFile)));

  // A profile that went away is not played as silence.
  SetAudioProfilePath(Path("gone.KAP"));
  EXPECT_EQ(ProcessAndPlay(gAuralisation, sound_), 0);
  EXPECT_EQ(messages.texts().back(), "Invalid file, can\xB4t load");
  EXPECT_EQ(sound_.played.size(), 1u);
}

TEST_F(AuralisationFileTest, PlayingAFileStopsTheSoundBeforeAndNeedsADevice) {
  gAuralisation.wavInputPath = kSpeechFile;
  // Playing the input first stops any current sound once, then plays every sample of the file.
  ASSERT_TRUE(PlayInputFile(gAuralisation, sound_));
  EXPECT_EQ(sound_.stops, 1);
  ASSERT_EQ(sound_.played.size(), 1u);
  EXPECT_EQ(sound_.played[0].samples.size(), kSpeechSamples);
  sound_.failOpen = true;
  MessageRecorder messages;
  EXPECT_FALSE(PlayInputFile(gAuralisation, sound_));
  EXPECT_FALSE(PlayOutputFile(gAuralisation, sound_));
  // The input play reports the missing device. The output play reports a read failure. Only the
  // device failure beeps.
  EXPECT_EQ(messages.texts(),
            (std::vector<std::string>{"Sound output device not available", "Cannot read input WAVE file"}));
  EXPECT_EQ(sound_.beeps, 1);
}

}  // namespace
