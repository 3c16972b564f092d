#include "design/model/loudspeaker_edit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"
#include "framework/core/text_lines.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kRadiansPerDegree = 0.017453292522222223;  // pi / 180
constexpr size_t kNameChars = 10;                           // group and name

// A changed text, converted, into `value` when `valid` takes it; false,
// `value` untouched, when it gives no float or one `valid` refuses. An
// unchanged text leaves the value as it is.
template <typename Convert, typename Valid>
bool TakeChanged(const std::string& typed, const std::string& shown, float& value, Convert convert, Valid valid) {
  if (typed == shown) return true;
  double read = 0;
  if (!ReadTypedNumber(typed, read)) return false;
  const float converted = float(convert(read));
  if (!std::isfinite(converted) || !valid(converted)) return false;
  value = converted;
  return true;
}
// What TakeChanged converts and checks where a field has nothing to add.
constexpr auto kAsTyped = [](double value) { return value; };
constexpr auto kAnyFloat = [](float) { return true; };
bool TakeChanged(const std::string& typed, const std::string& shown, float& value) {
  return TakeChanged(typed, shown, value, kAsTyped, kAnyFloat);
}

// "Invalid entry !" for `field`; false.
bool Refuse(LoudspeakerEditField field, LoudspeakerEditField* refused) {
  ShowMessage(kInvalidEntryMessage, nullptr, kMsgOk);
  if (refused) *refused = field;
  return false;
}

void ShowBands(LoudspeakerEdit& edit, const char* gainFormat) {
  const Loudspeaker& s = edit.speaker;
  EqualizerBands gains{};
  for (size_t b = 0; b < kBandCount; ++b) {
    edit.shown.gains[b] = FormatText(gainFormat, s.eqGain[b]);
    edit.shown.powers[b] = FormatText("%3.2f", s.power[b]);
    gains[b] = s.eqGain[b];
  }
  edit.shown.powerSum = FormatText("%3.2f", std::accumulate(s.power.begin(), s.power.end(), 0.0));
  edit.shown.totalGain = FormatText("%3.2f", TotalEqGain(gains));
}

// Gains changed from the loudspeaker's (typed, or taken into the copy by
// "EQ" before its Cancel) keep to the equaliser's total-gain rule, with its
// message; the first changed band is the field refused. Gains as they were
// stored are left alone, so that OK on an untouched dialog never fails.
bool GainsKeepEqRule(const Loudspeaker& edited, const Loudspeaker& stored, LoudspeakerEditField* refused) {
  // Compared as stored, so that a damaged gain (a NaN) left as it was counts as unchanged.
  const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
  const auto changed = std::mismatch(edited.eqGain.begin(), edited.eqGain.end(), stored.eqGain.begin(), same).first;
  if (changed == edited.eqGain.end()) return true;
  EqualizerBands gains{};
  std::copy(edited.eqGain.begin(), edited.eqGain.end(), gains.begin());
  if (AcceptEqGains(gains)) return true;
  if (refused) *refused = {LoudspeakerEditField::kGain, int(changed - edited.eqGain.begin())};
  return false;
}

// The copy's band powers and intensities from its gains and the chosen type.
void ComputeSpeakerBandPower(LoudspeakerEdit& edit) { UpdateSpeakerBandPower(edit.speaker, edit.type); }

}  // namespace

LoudspeakerEdit OpenLoudspeakerEdit(const Loudspeaker& speaker, std::string_view typeName, const SpeakerType* type) {
  LoudspeakerEdit edit;
  edit.speaker = speaker;
  edit.typeName = std::string(typeName.substr(0, kTypeNameSize));
  if (type) std::copy_n(type->bytes.begin(), kTypeBalloon, edit.type.bytes.begin());

  LoudspeakerEditTexts& t = edit.shown;
  t.typeName = edit.typeName;
  t.group = speaker.group;
  t.name = speaker.name;
  for (size_t i = 0; i < 3; ++i) t.position[i] = FormatText("%3.3f", LengthInUserUnit(speaker.position[i]));
  const std::array<float, 3> angles = {speaker.horizontal, speaker.vertical, speaker.rotation};
  for (size_t i = 0; i < 3; ++i) t.angles[i] = FormatText("%3.0f", angles[i] * 180 / kPi);
  t.delay = FormatText("%3.3f", speaker.delay);
  t.on = (speaker.on & 1) != 0;
  t.positive = speaker.polarity > -1;
  ShowBands(edit, "%3.1f");
  return edit;
}

void TakeEditSpeakerType(LoudspeakerEdit& edit, std::string_view name, const SpeakerType& header) {
  edit.typeName = std::string(name.substr(0, kTypeNameSize));
  edit.shown.typeName = edit.typeName;
  std::copy_n(header.bytes.begin(), kTypeBalloon, edit.type.bytes.begin());
  Loudspeaker& s = edit.speaker;
  s.nominalPower = header.RatedPower(0);
  for (int b = 1; b < kBandCount; ++b) s.nominalPower = std::max(s.nominalPower, header.RatedPower(b));
  s.eqGain.fill(kChosenTypeGain);
  ComputeSpeakerBandPower(edit);
  ShowBands(edit, "%3.1f");
}

bool EditEqGains(LoudspeakerEdit& edit, const LoudspeakerEditTexts& typed, EqualizerBands& gains,
                 LoudspeakerEditField* refused) {
  Loudspeaker copy = edit.speaker;
  for (size_t b = 0; b < kBandCount; ++b)
    if (!TakeChanged(typed.gains[b], edit.shown.gains[b], copy.eqGain[b]))
      return Refuse({LoudspeakerEditField::kGain, int(b)}, refused);
  edit.speaker = copy;
  for (size_t b = 0; b < kBandCount; ++b) {
    edit.shown.gains[b] = typed.gains[b];
    gains[b] = edit.speaker.eqGain[b];
  }
  return true;
}

bool TakeEditEqGains(LoudspeakerEdit& edit, const EqualizerBands& gains) {
  if (!AcceptEqGains(gains)) return false;
  for (size_t b = 0; b < kBandCount; ++b) edit.speaker.eqGain[b] = float(gains[b]);
  ComputeSpeakerBandPower(edit);
  ShowBands(edit, "%3.2f");
  return true;
}

int ApplyLoudspeakerEdit(const LoudspeakerEdit& edit, const LoudspeakerEditTexts& typed, Loudspeaker& speaker,
                         std::string& typeName, LoudspeakerEditField* refused) {
  const LoudspeakerEditTexts& shown = edit.shown;
  const std::string name = typed.typeName != shown.typeName ? typed.typeName.substr(0, kTypeNameSize) : edit.typeName;
  if (name.empty()) {
    ShowMessage(kSpeakerTypeMissingMessage, nullptr, kMsgOk);
    return 0;
  }

  Loudspeaker s = edit.speaker;
  if (typed.group != shown.group) s.group = typed.group.substr(0, kNameChars);
  if (typed.name != shown.name) s.name = typed.name.substr(0, kNameChars);
  using Field = LoudspeakerEditField;
  for (size_t i = 0; i < 3; ++i)
    if (!TakeChanged(typed.position[i], shown.position[i], s.position[i], LengthFromUserUnit,
                     [](float metres) { return IsTypedCoordinate(metres); }))
      return Refuse({Field::kPosition, int(i)}, refused);
  std::array<float*, 3> angles = {&s.horizontal, &s.vertical, &s.rotation};
  const auto radians = [](double degrees) { return WrappedDegrees(degrees) * kRadiansPerDegree; };
  for (size_t i = 0; i < 3; ++i)
    if (!TakeChanged(typed.angles[i], shown.angles[i], *angles[i], radians, kAnyFloat))
      return Refuse({Field::kAngle, int(i)}, refused);
  if (!TakeChanged(typed.delay, shown.delay, s.delay, kAsTyped, [](float ms) { return IsTypedDelay(ms); }))
    return Refuse({Field::kDelay, 0}, refused);
  for (size_t b = 0; b < kBandCount; ++b)
    if (!TakeChanged(typed.gains[b], shown.gains[b], s.eqGain[b])) return Refuse({Field::kGain, int(b)}, refused);
  if (!GainsKeepEqRule(s, speaker, refused)) return 0;
  if (typed.on != shown.on) s.on = typed.on ? uint16_t(s.on | 1) : uint16_t(s.on & ~1u);
  if (typed.positive != shown.positive) s.polarity = typed.positive ? 1 : -1;

  speaker = s;
  typeName = name;
  return 1;
}
