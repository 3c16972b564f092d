/*
 * Builds audio profiles from a model's RayPath objects and carries them to and from the byte
 * layout. ForEachRayPath visits the paths in list order. ComputeBandResponse turns their arrival
 * times and band levels into a response and weights for each band, which StoredAudioProfile and
 * TemporaryAudioProfile use as band records; the temporary form also uses them to scale its
 * impulse levels. WriteAudioProfileFile and ReadAudioProfileFile go through ByteWriter and
 * ByteReader. StoreAudioProfile writes a stored profile through SafeFileWriter and reports
 * failures.
 */
#include "design/acoustics/audio_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/core/text_lines.h"

namespace {

constexpr int kAnalysisFrequencies = 3 * kBandCount;  // 100 Hz to about 8674 Hz
constexpr double kLowestAnalysisFrequency = 100.0;
constexpr double kAnalysisStep = 1.25;
constexpr double kTwoPi = 6.28319;

template <typename Visit>
void ForEachRayPath(const ObjectList& model, Visit&& visit) {
  // Objects with a negative reflection count are not paths and are skipped.
  for (const GraphicObject* object = model.first; object; object = object->next)
    if (RayPathReflectionCount(object) >= 0) visit(object);
}

double WeightedBandSum(const GraphicObject* path, const ProfileBandRecord& weights) {
  double sum = 0;
  // For example, band levels of 1 with weights summing to 1 give 1.
  for (int b = 0; b < kBandCount; ++b) sum += RayPathLevel(path, b) * double(weights[size_t(b)]);
  return sum;
}

// The impulse of a path without its level.
ProfileImpulse PathImpulse(const GraphicObject* path, const RayResults& results) {
  ProfileImpulse impulse;
  // Arrivals before the search's earliest arrival are clamped to 0 ms.
  impulse.time = std::max(RayPathTime(path) - results.earliestArrival, 0.0f);
  // Needs at least two vertices; the direction is the last point minus the one before it.
  const ObjectVertex& target = path->vertices[path->vertexCount - 1];
  const ObjectVertex& before = path->vertices[path->vertexCount - 2];
  impulse.direction = {target.x - before.x, target.y - before.y, target.z - before.z};
  return impulse;
}

void WriteImpulseRecord(ByteWriter& writer, const ProfileImpulse& impulse) {
  writer.F32(impulse.time);
  writer.F32(impulse.level);
  // Time and level take bytes 0..7, so 24 zero bytes reach offset 32; x, y and z then end the
  // 44-byte record.
  writer.Zeros(kProfileDirectionOffset - 8);
  writer.F32(impulse.direction.x);
  writer.F32(impulse.direction.y);
  writer.F32(impulse.direction.z);
}

void WriteBandRecord(ByteWriter& writer, const ProfileBandRecord& values) {
  writer.F32(0.0f);
  for (float v : values) writer.F32(v);
  // After the leading 0 and seven floats (4 + 28 bytes), 12 zero bytes complete the 44.
  writer.Zeros(kProfileRecordSize - kProfileBandValuesOffset - 4 * values.size());
}

// Writes the profile to the path the user chose, with ".KAP" appended
// unless it ends so in any case.
int WriteProfileFile(const std::string& chosenPath, const AudioProfile& profile) {
  const std::string path = ForceExtension(chosenPath, kAudioProfileExtension);
  SafeFileWriter writer(path, NamingOf(chosenPath, path));
  // When the writer declines, nothing is written and no message is shown.
  if (writer.Declined()) return 0;
  if (!WriteAudioProfileFile(writer, profile) || !writer.Commit()) {
    ShowMessage(WithSystemReason(kCantWriteProfileMessage, writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}

}  // namespace

bool IsAudioProfileHeader(std::span<const uint8_t> header) {
  // Only the magic's characters are compared, without its NUL; a header shorter than the magic
  // fails.
  const size_t length = std::strlen(kAudioProfileMagic);
  return header.size() >= length && std::memcmp(header.data(), kAudioProfileMagic, length) == 0;
}

bool ReadAudioProfileFile(ByteReader& reader, AudioProfile& profile) {
  std::array<uint8_t, kProfileHeaderSize> header{};
  if (!reader.Bytes(header.data(), header.size()) || !IsAudioProfileHeader(header)) return false;
  const int32_t count = LoadI32(&header[kProfileCountOffset]);
  // Counts whose records cannot all lie in the remaining input are refused before anything is
  // allocated; the 64-bit product cannot overflow, even for 2^31 - 1 times 44.
  if (count < 0 || uint64_t(count) * kProfileRecordSize > reader.Remaining()) return false;

  AudioProfile read;
  read.description = ReadTextField(std::span(header).subspan(kProfileMagicSize, kProfileDescriptionSize))
                         .substr(0, kProfileDescriptionLength);
  read.listenAngle = LoadF32(&header[kProfileListenAngleOffset]);
  read.impulses.resize(size_t(count));
  std::array<uint8_t, kProfileRecordSize> record{};
  for (ProfileImpulse& impulse : read.impulses) {
    // Single reads are not checked here: the count check has already shown the impulses fit, and
    // reader.ok() is tested at the end.
    reader.Bytes(record.data(), record.size());
    const uint8_t* p = record.data();
    impulse.time = LoadF32(p);
    impulse.level = LoadF32(p + 4);
    impulse.direction = {LoadF32(p + kProfileDirectionOffset), LoadF32(p + kProfileDirectionOffset + 4),
                         LoadF32(p + kProfileDirectionOffset + 8)};
  }
  // Band records are read only while a whole 44 bytes remain, and at most three; a shorter tail is
  // ignored.
  while (read.bandRecords.size() < kTemporaryProfileBandRecords && reader.Remaining() >= kProfileRecordSize) {
    reader.Bytes(record.data(), record.size());
    ProfileBandRecord& values = read.bandRecords.emplace_back();
    for (int b = 0; b < kBandCount; ++b) values[size_t(b)] = LoadF32(&record[kProfileBandValuesOffset + 4 * size_t(b)]);
  }
  if (!reader.ok()) return false;
  // `profile` is replaced only after a complete, successful read.
  profile = std::move(read);
  return true;
}

bool WriteAudioProfileFile(ByteWriter& writer, const AudioProfile& profile) {
  std::array<uint8_t, kProfileHeaderSize> header{};
  // The header starts zeroed, so the NUL padding and bytes 128..131 are zero.
  WriteTextFieldFull(std::span(header).subspan(0, kProfileMagicSize), kAudioProfileMagic);
  WriteTextField(std::span(header).subspan(kProfileMagicSize, kProfileDescriptionSize), profile.description);
  StoreI32(&header[kProfileCountOffset], int32_t(profile.impulses.size()));
  StoreF32(&header[kProfileListenAngleOffset], profile.listenAngle);
  writer.Bytes(header.data(), header.size());
  for (const ProfileImpulse& impulse : profile.impulses) WriteImpulseRecord(writer, impulse);
  // As many band records are written as the profile holds: one for a stored profile, three for a
  // temporary one.
  for (const ProfileBandRecord& values : profile.bandRecords) WriteBandRecord(writer, values);
  return writer.ok();
}

BandResponse ComputeBandResponse(const ObjectList& model) {
  std::array<double, kAnalysisFrequencies> omega{}, c{}, s{};
  for (int k = 0; k < kAnalysisFrequencies; ++k)
    omega[size_t(k)] = kTwoPi * kLowestAnalysisFrequency * std::pow(kAnalysisStep, k);
  ForEachRayPath(model, [&](const GraphicObject* path) {
    // Arrival times are in ms, while the phase needs seconds.
    const double seconds = RayPathTime(path) / 1000.0;
    for (int b = 0; b < kBandCount; ++b) {
      const double level = RayPathLevel(path, b);
      // Band b sums frequencies 3b..3b+2; for example, band 1 uses k = 3, 4 and 5.
      for (int k = 3 * b; k < 3 * b + 3; ++k) {
        c[size_t(k)] += std::cos(seconds * omega[size_t(k)]) * level;
        s[size_t(k)] += std::sin(seconds * omega[size_t(k)]) * level;
      }
    }
  });

  BandResponse band;
  std::array<double, kBandCount> h{};
  for (int b = 0; b < kBandCount; ++b) {
    // Each frequency's cosine and sine sums form one complex value; its magnitude is averaged over
    // the band's three.
    for (int k = 3 * b; k < 3 * b + 3; ++k) h[size_t(b)] += std::hypot(c[size_t(k)], s[size_t(k)]);
    h[size_t(b)] /= 3;
  }
  const double largest = *std::max_element(h.begin(), h.end());
  // No paths, all-zero levels or a NaN leave every field 0.
  if (!(largest > 0)) return band;
  double sum = 0;
  // Each value is divided by the largest before it is added, so h = {4, 2, 2, 2, 2, 2, 2} becomes
  // {1, 0.5, ...} with sum 4, and the weights become {0.25, 0.125, ...}.
  for (double& value : h) sum += value /= largest;
  for (int b = 0; b < kBandCount; ++b) {
    band.response[size_t(b)] = float(h[size_t(b)]);
    band.weights[size_t(b)] = float(h[size_t(b)] / sum);
  }
  ForEachRayPath(model, [&](const GraphicObject* path) {
    // The largest weighted sum becomes the divisor that gives the temporary profile's loudest path
    // level 1.
    band.largestWeightedSum = std::max(band.largestWeightedSum, WeightedBandSum(path, band.weights));
  });
  return band;
}

AudioProfile StoredAudioProfile(const ObjectList& model, const RayResults& results, const std::string& description,
                                float listenAngle) {
  AudioProfile profile;
  profile.description = description.substr(0, kProfileDescriptionLength);
  profile.listenAngle = listenAngle;
  // The highest level in dB is converted to power; for example, 60 dB gives 10^6.
  const double reference = std::pow(10.0, results.highestLevel / 10.0);
  ForEachRayPath(model, [&](const GraphicObject* path) {
    ProfileImpulse impulse = PathImpulse(path, results);
    float largest = RayPathLevel(path, 0);
    for (int b = 1; b < kBandCount; ++b) largest = std::max(largest, RayPathLevel(path, b));
    // Each path's strongest band sets its level relative to that reference.
    impulse.level = float(largest / reference);
    profile.impulses.push_back(impulse);
  });
  profile.bandRecords.push_back(ComputeBandResponse(model).response);
  return profile;
}

AudioProfile TemporaryAudioProfile(const ObjectList& model, const RayResults& results) {
  const BandResponse band = ComputeBandResponse(model);
  AudioProfile profile;
  ForEachRayPath(model, [&](const GraphicObject* path) {
    ProfileImpulse impulse = PathImpulse(path, results);
    const double sum = WeightedBandSum(path, band.weights);
    // When no path has a positive weighted sum, every level is 0 rather than a division by zero.
    impulse.level = band.largestWeightedSum > 0 ? float(sum / band.largestWeightedSum) : 0.0f;
    profile.impulses.push_back(impulse);
  });
  ProfileBandRecord times{}, ratios{};
  for (int b = 0; b < kBandCount; ++b) {
    times[size_t(b)] = results.reverberationTime[size_t(b)];
    // For example, a reverberant level 3 dB above the early level gives about 2.0.
    ratios[size_t(b)] =
        float(std::pow(10.0, (results.reverberantLevel[size_t(b)] - results.earlyLevel[size_t(b)]) / 10.0));
  }
  // The order H_b, times, ratios is the file order readers expect.
  profile.bandRecords = {band.response, times, ratios};
  return profile;
}

std::optional<float> ParseListenAngle(std::string_view text) {
  // A blank entry means no angle was given, which is stored as 0.
  if (TrimBlanks(text).empty()) return 0.0f;
  const std::optional<double> angle = ReadTypedEntry(text);
  if (!angle) return std::nullopt;
  return float(*angle);
}

int StoreAudioProfile(const std::string& path, const ObjectList& model, const RayResults& results,
                      const std::string& description, float listenAngle) {
  return WriteProfileFile(path, StoredAudioProfile(model, results, description, listenAngle));
}
