/*
 * Builds models of linked RayPath objects with chosen arrival times and band levels, then checks
 * how audio profiles are built, written and read back. The stored profile is compared byte by byte
 * against a header, impulse records and a band record laid out by hand. The band response is
 * checked against a direct evaluation of its formula, and a temporary profile is checked through
 * its three band records. Further tests cover listen-angle parsing, profile file naming and the
 * reader's refusal of malformed files. Each fixture test owns `model_` and `results_`, and the
 * model is freed before the folder is removed.
 */
#include "design/acoustics/audio_profile.h"

#include <gtest/gtest.h>

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "tests/design/acoustics/audio_fixtures.h"
#include "tests/support/message_recorder.h"

namespace {

using namespace audio_fixtures;

// H_b as the band response defines it, from arrival times in seconds.
std::array<double, kBandCount> ExpectedResponse(const std::vector<std::pair<double, std::array<float, 7>>>& paths) {
  // Each band averages three frequencies, k = 3b to 3b+2, at 100·1.25^k Hz, so band 0 covers 100,
  // 125 and 156 Hz. Each path adds its level as a phasor at its arrival time in seconds, and the
  // bands are then scaled so the largest is 1.
  std::array<double, kBandCount> h{};
  for (int b = 0; b < kBandCount; ++b) {
    for (int k = 3 * b; k < 3 * b + 3; ++k) {
      const double omega = 6.28319 * 100.0 * std::pow(1.25, k);
      std::complex<double> sum;
      for (const auto& [ms, levels] : paths) sum += double(levels[size_t(b)]) * std::polar(1.0, omega * ms / 1000);
      h[size_t(b)] += std::abs(sum) / 3;
    }
  }
  const double largest = *std::max_element(h.begin(), h.end());
  for (double& v : h) v /= largest;
  return h;
}

class AudioProfileTest : public AudioFolderTest {
 protected:
  // The paths are freed before the base class removes the folder and resets all state.
  void TearDown() override {
    FreeObjectList(model_);
    AudioFolderTest::TearDown();
  }
  // A direct path at 30 ms strongest at 1 kHz, and one reflection at 45 ms.
  void AddTwoPaths() {
    AddRayPath(model_, {{0, 0, 0}, {10, 0, 0}}, 30, kDirectLevels);
    AddRayPath(model_, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, 45, Levels(50));
    results_.earliestArrival = 30;
    results_.highestLevel = 30;  // dB: 1000, the direct path's 1 kHz level
  }
  static constexpr std::array<float, kBandCount> kDirectLevels = {100, 200, 400, 1000, 400, 200, 100};

  ObjectList model_;
  RayResults results_;
};

TEST_F(AudioProfileTest, StoredProfileHasTheLayout) {
  AddTwoPaths();
  ASSERT_EQ(StoreAudioProfile(Path("hall"), model_, results_, "Main floor", 30.5f), 1);
  const std::vector<uint8_t> file = ReadFile(Path("hall.KAP"));

  Bytes golden;
  // The header is 40 bytes of magic, 80 of description, then the impulse count, the angle and a
  // zero word, 132 bytes in all.
  golden.text("KORVANE AUDIO X-FORMER FILE V2.00", 40).text("Main floor", 80);
  golden.u32(2).f32(30.5f).u32(0);  // the listen angle
  ASSERT_EQ(golden.b.size(), 132u);
  // Each impulse takes 44 bytes: time, level, 24 zero bytes and a direction equal to the target
  // minus the point before it. For the direct path that direction is (10,0,0).
  golden.f32(0).f32(1.0f).zeros(24).f32(10).f32(0).f32(0);
  // The reflection arrives 45 − 30 = 15 ms after the earliest arrival, with level 50/1000. Its
  // direction is (10−5, 0−5, 0).
  golden.f32(15).f32(float(50 / 1000.0)).zeros(24).f32(5).f32(-5).f32(0);
  const size_t bandRecord = golden.b.size();
  ASSERT_EQ(bandRecord, 132u + 2 * 44);
  ASSERT_EQ(file.size(), bandRecord + 44);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + long(bandRecord)), golden.b);

  // The band record behind the last impulse: 0, H_b, zeros.
  const auto h = ExpectedResponse({{30, kDirectLevels}, {45, Levels(50)}});
  // The band record holds a leading zero, the seven H_b values and 12 zero bytes, 4 + 28 + 12 = 44
  // bytes.
  EXPECT_EQ(LoadF32(&file[bandRecord]), 0.0f);
  for (int b = 0; b < kBandCount; ++b) EXPECT_NEAR(LoadF32(&file[bandRecord + 4 + 4 * size_t(b)]), h[size_t(b)], 1e-5);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + long(bandRecord + 32), file.end()), std::vector<uint8_t>(12, 0));
}

TEST_F(AudioProfileTest, TemporaryProfileHasThreeBandRecords) {
  AddTwoPaths();
  for (int b = 0; b < kBandCount; ++b) {
    results_.reverberationTime[size_t(b)] = 0.5f + 0.1f * float(b);
    results_.earlyLevel[size_t(b)] = 80;
    results_.reverberantLevel[size_t(b)] = 70 + float(b);
  }
  MemoryWriter writer;
  ASSERT_TRUE(WriteAudioProfileFile(writer, TemporaryAudioProfile(model_, results_)));

  MemoryReader reader(writer.bytes());
  AudioProfile profile;
  ASSERT_TRUE(ReadAudioProfileFile(reader, profile));
  // The reader stops after two impulses and three band records.
  EXPECT_EQ(reader.Position(), 132u + 5 * 44);
  EXPECT_EQ(profile.description, "");
  EXPECT_EQ(profile.listenAngle, 0.0f);
  ASSERT_EQ(profile.impulses.size(), 2u);
  ASSERT_EQ(profile.bandRecords.size(), 3u);
  // Levels: each path's weighted band sum over the largest.
  const BandResponse band = ComputeBandResponse(model_);
  // Each impulse level is its path's band levels weighted by `band.weights`, divided by the direct
  // path's sum, which is the largest.
  double direct = 0, reflected = 0;
  for (int b = 0; b < kBandCount; ++b) {
    direct += kDirectLevels[size_t(b)] * double(band.weights[size_t(b)]);
    reflected += 50 * double(band.weights[size_t(b)]);
  }
  EXPECT_FLOAT_EQ(profile.impulses[0].level, 1.0f);
  EXPECT_FLOAT_EQ(profile.impulses[1].level, float(reflected / direct));
  for (int b = 0; b < kBandCount; ++b) {
    EXPECT_EQ(profile.bandRecords[0][size_t(b)], band.response[size_t(b)]);
    EXPECT_EQ(profile.bandRecords[1][size_t(b)], results_.reverberationTime[size_t(b)]);
    // The third record is the reverberant-to-early ratio per band. For band 0, 70 − 80 = −10 dB,
    // which gives 0.1.
    EXPECT_FLOAT_EQ(profile.bandRecords[2][size_t(b)], float(std::pow(10.0, (b - 10) / 10.0)));
  }
}

// At 100 Hz, t = 0.0004 s gives 2·cos(0.126) ≈ 1.98, nearly the full sum of 2.
TEST_F(AudioProfileTest, BandResponseTakesArrivalTimesInSeconds) {
  // Two equal paths 0.4 ms apart: |1 + e^(i w t)| = 2 |cos(pi f t)|.
  AddRayPath(model_, {{0, 0, 0}, {1, 0, 0}}, 10.0f, Levels(1));
  AddRayPath(model_, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, 10.4f, Levels(1));
  const BandResponse band = ComputeBandResponse(model_);
  const auto h = ExpectedResponse({{10.0f, Levels(1)}, {10.4f, Levels(1)}});
  double sum = 0;
  for (double v : h) sum += v;
  for (int b = 0; b < kBandCount; ++b) {
    EXPECT_NEAR(band.response[size_t(b)], h[size_t(b)], 1e-5) << b;
    // The weights are the band responses divided by their total.
    EXPECT_NEAR(band.weights[size_t(b)], h[size_t(b)] / sum, 1e-6) << b;
  }
  // The lowest band sums almost in phase, the highest well out of it.
  EXPECT_GT(band.response[0], 0.9f);
  EXPECT_LT(band.response[6], 0.6f);

  // With no paths, the largest weighted sum is zero and the response stays all zero.
  ObjectList none;
  const BandResponse empty = ComputeBandResponse(none);
  EXPECT_EQ(empty.largestWeightedSum, 0);
  EXPECT_EQ(empty.response, ProfileBandRecord{});
}

TEST_F(AudioProfileTest, ImpulsesBeforeTheEarliestArrivalStartAtZero) {
  AddRayPath(model_, {{0, 0, 0}, {2, 3, 4}}, 20, Levels(10));
  // The path arrives 5 ms before the earliest arrival, and its time is clamped to 0 instead of
  // going negative.
  results_.earliestArrival = 25;
  results_.highestLevel = 10;  // a single path at its highest band: level 1.0
  const AudioProfile profile = StoredAudioProfile(model_, results_, "", 0);
  ASSERT_EQ(profile.impulses.size(), 1u);
  EXPECT_EQ(profile.impulses[0].time, 0.0f);
  EXPECT_FLOAT_EQ(profile.impulses[0].level, 1.0f);
  EXPECT_EQ(profile.impulses[0].direction.z, 4.0f);
}

TEST(AudioProfile, ListenAngleIsATypedNumberOrLeftEmpty) {
  // Blank text means 0 and a comma is read as a decimal point. Trailing text, non-finite values
  // and values beyond float range such as 1e40 are refused with one message.
  const std::pair<const char*, std::optional<float>> cases[] = {{"", 0.0f},
                                                                {"  ", 0.0f},
                                                                {"30,5", 30.5f},
                                                                {" 12.5", 12.5f},
                                                                {"-45", -45.0f},
                                                                {"abc", std::nullopt},
                                                                {"inf", std::nullopt},
                                                                {"1e40", std::nullopt},
                                                                {"30 deg", std::nullopt}};
  for (const auto& [text, angle] : cases) {
    MessageRecorder messages;
    EXPECT_EQ(ParseListenAngle(text), angle) << text;
    EXPECT_EQ(messages.texts(), angle ? std::vector<std::string>{} : std::vector<std::string>{kInvalidEntryMessage})
        << text;
  }
}

TEST_F(AudioProfileTest, ProfileNamesGetTheirExtensionOnce) {
  AddTwoPaths();
  // An existing ".kap" or ".KAP" is kept as it is, and ".KAP" is added only when the name has
  // neither.
  for (const char* name : {"a.kap", "b.KAP", "c"}) ASSERT_EQ(StoreAudioProfile(Path(name), model_, results_, "", 0), 1);
  EXPECT_TRUE(fs::exists(Path("a.kap")));
  EXPECT_TRUE(fs::exists(Path("b.KAP")));
  EXPECT_TRUE(fs::exists(Path("c.KAP")));
  MessageRecorder messages;
  // A folder that does not exist makes the store return 0 and report the system reason ENOENT.
  EXPECT_EQ(StoreAudioProfile(Path("missing/d"), model_, results_, "", 0), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{WithSystemReason("Can\xB4t write file to disk", ENOENT)});
}

TEST(AudioProfile, ReaderRefusesWhatItCannotFollow) {
  const auto header = [](int32_t count, const std::string& description = "d") {
    Bytes b;
    b.text("KORVANE AUDIO X-FORMER FILE V2.00", 40).text(description, 80).u32(uint32_t(count)).f32(7.5f).u32(0);
    return b;
  };
  const auto read = [](const Bytes& bytes, AudioProfile& profile) {
    MemoryReader reader(bytes.b);
    return ReadAudioProfileFile(reader, profile);
  };
  AudioProfile held;
  held.description = "held";
  Bytes wrongMagic = header(0);
  wrongMagic.b[8] = 'X';
  Bytes oneShort = header(2);
  oneShort.f32(1).f32(1).zeros(36).zeros(43);
  // A changed magic byte, a negative count, a count of 1 with no impulse, and a second impulse one
  // byte short of 44 are all refused. After each refusal, `held` keeps its earlier description.
  for (const Bytes& bad : {wrongMagic, header(-1), header(1), oneShort}) {
    EXPECT_FALSE(read(bad, held));
    EXPECT_EQ(held.description, "held");
  }

  // Band records follow as far as they are whole; a description filling its
  // field is cut to 79 characters.
  Bytes good = header(1, std::string(80, 'x'));
  good.f32(2).f32(0.5f).zeros(24).f32(1).f32(2).f32(3);
  good.f32(0);
  for (int b = 0; b < kBandCount; ++b) good.f32(float(b));
  // The trailing 43 bytes are less than one band record and are ignored, leaving one band record.
  good.zeros(12).zeros(43);
  AudioProfile profile;
  ASSERT_TRUE(read(good, profile));
  // The 80-character field yields 79 characters.
  EXPECT_EQ(profile.description, std::string(79, 'x'));
  EXPECT_EQ(profile.listenAngle, 7.5f);
  ASSERT_EQ(profile.impulses.size(), 1u);
  EXPECT_EQ(profile.impulses[0].time, 2.0f);
  EXPECT_EQ(profile.impulses[0].direction.y, 2.0f);
  ASSERT_EQ(profile.bandRecords.size(), 1u);
  EXPECT_EQ(profile.bandRecords[0][6], 6.0f);
}

}  // namespace
