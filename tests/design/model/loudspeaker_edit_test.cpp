/*
 * Tests the loudspeaker dialog model. OpenLoudspeakerEdit builds an edit that holds a copy of the
 * record (edit.speaker) and the texts the dialog shows (edit.shown). Each test types over a copy
 * of those texts and hands it to ApplyLoudspeakerEdit. That call returns 1 and writes both the
 * record and the type name, or returns 0 with a message and the refused field, leaving both as
 * they were. TakeEditSpeakerType and TakeEditEqGains change only the edit's copy and texts.
 * EditEqGains reads the typed gains for the equaliser.
 */
#include "design/model/loudspeaker_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/core/state_reset.h"
#include "tests/design/model/speaker_fixtures.h"
#include "tests/support/message_recorder.h"

namespace {

// The angle cases compare floats exactly, so each expected radian value is built from degrees with
// this factor and then rounded to float.
constexpr double kRadiansPerDegree = 0.017453292522222223;

// A type header rated 100 W and 96 dB in every band but the last (400 W).
SpeakerType Header() {
  SpeakerType type;
  for (int b = 0; b < kBandCount; ++b) {
    // Only band 6 differs, so a test can tell the last band's power from the rest. At -9 dB, band
    // 0 shows 12.59 and band 6 shows four times that, 50.36.
    type.SetRatedPower(b, b == 6 ? 400.0f : 100.0f);
    type.SetSensitivity(b, 96.0f);
  }
  return type;
}

class LoudspeakerEditTest : public ::testing::Test {
 protected:
  // Tests set gUnitFlag and other global state, so resetting here makes the next test start in
  // metres.
  void TearDown() override { ResetAllState(); }
};

TEST_F(LoudspeakerEditTest, OpeningShowsTheFieldsInTheirFormatsAndUnits) {
  const SpeakerType header = Header();
  const LoudspeakerEdit edit = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", &header);
  const LoudspeakerEditTexts& t = edit.shown;
  EXPECT_EQ(t.typeName, "HORN12");
  EXPECT_EQ(t.group, "FOH");
  EXPECT_EQ(t.name, "MAIN L");
  EXPECT_EQ(t.position, (std::array<std::string, 3>{"1.235", "-7.500", "3.333"}));
  EXPECT_EQ(t.angles, (std::array<std::string, 3>{"  7", "-29", "172"}));
  EXPECT_EQ(t.delay, "12.346");
  EXPECT_TRUE(t.on);
  EXPECT_FALSE(t.positive);
  EXPECT_EQ(t.gains[0], "-3.1");
  EXPECT_EQ(t.gains[3], "0.0");
  EXPECT_EQ(t.powers[0], "40.10");
  EXPECT_EQ(t.powerSum, "377.50");
  EXPECT_EQ(t.totalGain, "3.62");

  // With gUnitFlag set to 1, positions are shown in feet. For example, -7.500 m × 3.28084 gives
  // -24.606.
  gUnitFlag = 1;
  const LoudspeakerEdit feet = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", &header);
  EXPECT_EQ(feet.shown.position, (std::array<std::string, 3>{"4.050", "-24.606", "10.936"}));
}

TEST_F(LoudspeakerEditTest, OkWithoutChangesLeavesTheLoudspeakerByteForByte) {
  // Both unit settings run against an awkward record and a default-built one, so no conversion or
  // text rounding may creep back into the stored floats.
  for (uint32_t unit : {0u, 1u}) {
    gUnitFlag = unit;
    for (Loudspeaker record : {AwkwardLoudspeaker(), Loudspeaker{}}) {
      record.on = uint16_t(unit ? 2 : record.on);  // an "off" word other than 0 stays too
      record.polarity = int16_t(unit ? 0 : record.polarity);
      const auto before = LoudspeakerBlock(record);
      const LoudspeakerEdit edit = OpenLoudspeakerEdit(record, "HORN12", nullptr);
      std::string typeName;
      // Passing the shown texts back untouched must return 1 and change nothing. The byte
      // comparison also catches floats that would drift through their three-decimal texts.
      ASSERT_EQ(ApplyLoudspeakerEdit(edit, edit.shown, record, typeName), 1);
      EXPECT_EQ(LoudspeakerBlock(record), before) << "unit " << unit;
      EXPECT_EQ(typeName, "HORN12");
    }
  }
}

TEST_F(LoudspeakerEditTest, TypedFieldsAreReadBackInTheModelsUnits) {
  using Texts = LoudspeakerEditTexts;
  struct Case {
    const char* what;
    uint32_t unit;
    std::function<void(Texts&)> type;
    std::function<void(const Loudspeaker&)> check;
  };
  auto radians = [](double degrees) { return float(degrees * kRadiansPerDegree); };
  // Together these cases pin the angle range to above -180 and up to 180. 270 minus 360 gives -90,
  // -190 plus 360 gives 170, and 540 minus 360 gives 180, which is kept rather than turned into
  // -180.
  const Case cases[] = {
      {"3.28084 ft is 1 m", 1, [](Texts& t) { t.position[0] = "3.28084"; },
       [](const Loudspeaker& s) { EXPECT_EQ(s.position[0], 1.0f); }},
      {"metres as typed", 0, [](Texts& t) { t.position[2] = "-0.25"; },
       [](const Loudspeaker& s) { EXPECT_EQ(s.position[2], -0.25f); }},
      {"270 degrees are -90", 0, [](Texts& t) { t.angles[0] = "270"; },
       [&](const Loudspeaker& s) { EXPECT_EQ(s.horizontal, radians(-90)); }},
      {"180 degrees stay", 0, [](Texts& t) { t.angles[1] = "180"; },
       [&](const Loudspeaker& s) { EXPECT_EQ(s.vertical, radians(180)); }},
      {"-190 degrees are 170", 0, [](Texts& t) { t.angles[2] = "-190"; },
       [&](const Loudspeaker& s) { EXPECT_EQ(s.rotation, radians(170)); }},
      {"540 degrees are 180", 0, [](Texts& t) { t.angles[0] = "540"; },
       [&](const Loudspeaker& s) { EXPECT_EQ(s.horizontal, radians(180)); }},
      {"a comma in every number field", 0,
       [](Texts& t) {
         // A comma is read as the decimal separator in position, angle, delay and gain fields
         // alike.
         for (std::string& text : t.position) text = "2,5";
         for (std::string& text : t.angles) text = "2,5";
         t.delay = "2,5";
         for (std::string& text : t.gains) text = "-9,5";  // seven of them total -1.05 dB
       },
       [&](const Loudspeaker& s) {
         EXPECT_EQ(s.position, (std::array<float, 3>{2.5f, 2.5f, 2.5f}));
         EXPECT_EQ(s.horizontal, radians(2.5));
         EXPECT_EQ(s.rotation, radians(2.5));
         EXPECT_EQ(s.delay, 2.5f);
         for (float gain : s.eqGain) EXPECT_EQ(gain, -9.5f);
       }},
      {"names keep 10 characters", 0,
       [](Texts& t) {
         // The name keeps its first 10 characters, and an empty group is taken as empty.
         t.name = "DELAY RING 12";
         t.group = "";
       },
       [](const Loudspeaker& s) {
         EXPECT_EQ(s.name, "DELAY RING");
         EXPECT_EQ(s.group, "");
       }},
      {"off and plus", 0,
       [](Texts& t) {
         t.on = false;
         t.positive = true;
       },
       [](const Loudspeaker& s) {
         // Unticking "on" stores 0, and ticking "positive" stores a polarity of 1.
         EXPECT_EQ(s.on, 0);
         EXPECT_EQ(s.polarity, 1);
       }},
  };
  for (const Case& c : cases) {
    gUnitFlag = c.unit;
    // Each case opens a fresh edit and applies to a fresh record, so no case sees another's
    // typing.
    const LoudspeakerEdit edit = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", nullptr);
    Texts typed = edit.shown;
    c.type(typed);
    Loudspeaker stored = AwkwardLoudspeaker();
    std::string typeName;
    ASSERT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName), 1) << c.what;
    SCOPED_TRACE(c.what);
    c.check(stored);
    // Powers are the calling command's.
    EXPECT_EQ(stored.power, AwkwardLoudspeaker().power);
  }
}

// A number field typed over with what it cannot take is refused, named,
// and nothing is taken; not even what was typed right before it.
TEST_F(LoudspeakerEditTest, ARefusedNumberFieldIsNamedAndNothingIsTaken) {
  using Field = LoudspeakerEditField;
  struct Case {
    std::function<void(LoudspeakerEditTexts&)> type;
    Field field;
  };
  // The bad inputs are a float overflow, a value beyond the accepted range, a letter O in place of
  // a zero, a word, a negative delay, an empty field and a NaN. Each case names the field it
  // expects to be refused.
  const Case cases[] = {
      {[](LoudspeakerEditTexts& t) { t.position[1] = "1e99"; }, {Field::kPosition, 1}},
      {[](LoudspeakerEditTexts& t) { t.position[2] = "10000.5"; }, {Field::kPosition, 2}},
      {[](LoudspeakerEditTexts& t) { t.angles[2] = "1O"; }, {Field::kAngle, 2}},
      {[](LoudspeakerEditTexts& t) { t.delay = "soon"; }, {Field::kDelay, 0}},
      {[](LoudspeakerEditTexts& t) { t.delay = "-1"; }, {Field::kDelay, 0}},
      {[](LoudspeakerEditTexts& t) { t.gains[4] = ""; }, {Field::kGain, 4}},
      {[](LoudspeakerEditTexts& t) { t.gains[0] = "nan"; }, {Field::kGain, 0}},
  };
  for (const Case& c : cases) {
    const LoudspeakerEdit edit = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", nullptr);
    LoudspeakerEditTexts typed = edit.shown;
    // The name and the first position are typed validly before the bad field, so the checks below
    // prove that valid fields are not taken either.
    typed.name = "TYPED";
    typed.position[0] = "3";
    c.type(typed);
    Loudspeaker stored = AwkwardLoudspeaker();
    // The type name starts as "OLD" and must come back unchanged on refusal.
    std::string typeName = "OLD";
    Field refused;
    MessageRecorder messages;
    // The optional out-parameter receives the refused field, which the dialog can then point at.
    EXPECT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName, &refused), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kInvalidEntryMessage});
    EXPECT_EQ(refused, c.field);
    EXPECT_EQ(LoudspeakerBlock(stored), LoudspeakerBlock(AwkwardLoudspeaker()));
    EXPECT_EQ(typeName, "OLD");
  }
  // "EQ" refuses a gain that is no number before the equaliser opens.
  LoudspeakerEdit edit = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", nullptr);
  LoudspeakerEditTexts typed = edit.shown;
  // The valid gain in band 0 comes before the bad one in band 3. EditEqGains must still refuse and
  // leave the copy's gains unchanged.
  typed.gains[0] = "-6";
  typed.gains[3] = "-6x";
  EqualizerBands gains{};
  Field refused;
  MessageRecorder messages;
  EXPECT_FALSE(EditEqGains(edit, typed, gains, &refused));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kInvalidEntryMessage});
  EXPECT_EQ(refused, (Field{Field::kGain, 3}));
  EXPECT_EQ(edit.speaker.eqGain, AwkwardLoudspeaker().eqGain);
}

// Gains typed into the dialog keep to the equaliser's rule: a total above
// 0 dB is refused with its message, the first changed gain named, nothing
// taken. Gains as they were stored (3.62 dB here) pass as they stand.
TEST_F(LoudspeakerEditTest, TypedGainsKeepTheEqualisersTotal) {
  using Field = LoudspeakerEditField;
  const Loudspeaker record = AwkwardLoudspeaker();
  // "40" and "1e9" both push the total above 0 dB. "1e9" shows that a huge value is refused by the
  // total rule, not passed through.
  for (const char* gain : {"40", "1e9"}) {
    const LoudspeakerEdit edit = OpenLoudspeakerEdit(record, "HORN12", nullptr);
    LoudspeakerEditTexts typed = edit.shown;
    typed.gains[1] = gain;
    // A valid delay typed alongside the gain must not be taken when the gains are refused.
    typed.delay = "5";
    Loudspeaker stored = record;
    std::string typeName = "OLD";
    Field refused;
    MessageRecorder messages;
    EXPECT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName, &refused), 0) << gain;
    ASSERT_EQ(messages.messages().size(), 1u) << gain;
    EXPECT_EQ(messages.messages()[0].text, kEqTotalExceededMessage);
    EXPECT_EQ(messages.messages()[0].caption, kEqNotAppliedCaption);
    EXPECT_EQ(refused, (Field{Field::kGain, 1})) << gain;
    EXPECT_EQ(LoudspeakerBlock(stored), LoudspeakerBlock(record)) << gain;
    EXPECT_EQ(typeName, "OLD");
  }
  // Within the total they are taken.
  LoudspeakerEdit edit = OpenLoudspeakerEdit(record, "HORN12", nullptr);
  LoudspeakerEditTexts typed = edit.shown;
  // Seven gains of -9 dB give a total of about -0.55 dB, which is below 0 and so accepted.
  for (std::string& text : typed.gains) text = "-9";
  Loudspeaker stored = record;
  std::string typeName;
  ASSERT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName), 1);
  EXPECT_EQ(stored.eqGain[3], -9.0f);

  // A gain typed before "EQ" whose equaliser was cancelled is held by the
  // copy alone: OK refuses it all the same.
  typed = edit.shown;
  typed.gains[2] = "40";
  EqualizerBands opened{};
  ASSERT_TRUE(EditEqGains(edit, typed, opened));
  stored = record;
  Field refused;
  MessageRecorder messages;
  EXPECT_EQ(ApplyLoudspeakerEdit(edit, edit.shown, stored, typeName, &refused), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kEqTotalExceededMessage});
  EXPECT_EQ(refused, (Field{Field::kGain, 2}));
  EXPECT_EQ(LoudspeakerBlock(stored), LoudspeakerBlock(record));
}

// However far the gains lie, the total gain field shows a number.
TEST_F(LoudspeakerEditTest, TheTotalGainIsANumberForAnyGains) {
  const struct {
    float gain;
    const char* total;
  } cases[] = {{1e9f, "1000000008.45"}, {-1e9f, "-999999991.55"}};
  for (const auto& c : cases) {
    Loudspeaker record = AwkwardLoudspeaker();
    record.eqGain.fill(c.gain);
    EXPECT_EQ(OpenLoudspeakerEdit(record, "HORN12", nullptr).shown.totalGain, c.total);
  }
}

TEST_F(LoudspeakerEditTest, AnEmptyTypeNameKeepsTheDialogOpen) {
  Loudspeaker record = AwkwardLoudspeaker();
  const auto before = LoudspeakerBlock(record);
  // An empty type name makes Apply return 0 with the missing-type message, which has no caption,
  // and keeps the record and the type name unchanged.
  const LoudspeakerEdit edit = OpenLoudspeakerEdit(record, "", nullptr);
  LoudspeakerEditTexts typed = edit.shown;
  typed.name = "NEW";
  std::string typeName = "OLD";
  MessageRecorder messages;
  EXPECT_EQ(ApplyLoudspeakerEdit(edit, typed, record, typeName), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Speaker Type Missing !"});
  EXPECT_FALSE(messages.messages()[0].hasCaption);
  EXPECT_EQ(LoudspeakerBlock(record), before);
  EXPECT_EQ(typeName, "OLD");

  // After a name is typed, the same edit is accepted on a second Apply, and the other typed fields
  // are taken with it.
  typed.typeName = "NINECHARS+";  // the name field keeps 9
  ASSERT_EQ(ApplyLoudspeakerEdit(edit, typed, record, typeName), 1);
  EXPECT_EQ(typeName, "NINECHARS");
  EXPECT_EQ(record.name, "NEW");
}

TEST_F(LoudspeakerEditTest, AChosenTypeChangesOnlyTheCopyUntilOk) {
  const Loudspeaker record = AwkwardLoudspeaker();
  const auto before = LoudspeakerBlock(record);
  LoudspeakerEdit edit = OpenLoudspeakerEdit(record, "HORN12", nullptr);
  LoudspeakerEditTexts typed = edit.shown;
  // This delay was typed before the type was chosen, and the chosen type must not overwrite it.
  typed.delay = "40";  // typed before the choice, kept through it
  TakeEditSpeakerType(edit, "SUB18", Header());
  EXPECT_EQ(LoudspeakerBlock(record), before);  // what Cancel leaves

  EXPECT_EQ(edit.shown.typeName, "SUB18");
  EXPECT_EQ(edit.speaker.nominalPower, 400.0f);
  // Choosing a type resets every band's gain to -9.0, which the power and total figures below
  // depend on.
  for (size_t b = 0; b < kBandCount; ++b) EXPECT_EQ(edit.shown.gains[b], "-9.0");
  // 100 W x 10^-0.9; the intensity leaves the polarity to the calculations.
  EXPECT_EQ(edit.shown.powers[0], "12.59");
  EXPECT_EQ(edit.shown.powers[6], "50.36");
  EXPECT_GT(edit.speaker.intensity[0], 0.0f);
  // The power sum is 12.589 × 6 + 50.357 = 125.89, and the total is -9 + 8.45 = -0.55.
  EXPECT_EQ(edit.shown.powerSum, "125.89");
  EXPECT_EQ(edit.shown.totalGain, "-0.55");

  // The dialog shows the type's texts; OK takes the copy and the typed delay.
  typed.typeName = edit.shown.typeName;
  typed.gains = edit.shown.gains;
  Loudspeaker stored = record;
  std::string typeName;
  ASSERT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName), 1);
  EXPECT_EQ(typeName, "SUB18");
  EXPECT_EQ(stored.eqGain[2], -9.0f);
  EXPECT_EQ(stored.power, edit.speaker.power);
  EXPECT_EQ(stored.delay, 40.0f);
  EXPECT_EQ(stored.polarity, -1);
  EXPECT_EQ(stored.typeIndex, record.typeIndex);  // the command gives it the type
}

TEST_F(LoudspeakerEditTest, TheEqualizerTakesTypedGainsAndRefusesATotalAbove0Db) {
  const SpeakerType header = Header();
  LoudspeakerEdit edit = OpenLoudspeakerEdit(AwkwardLoudspeaker(), "HORN12", &header);
  LoudspeakerEditTexts typed = edit.shown;
  typed.gains[1] = "-6";
  EqualizerBands opened{};
  ASSERT_TRUE(EditEqGains(edit, typed, opened));
  // The typed -6 is read from its text. Band 2, which was not typed, keeps the copy's float
  // -12.345 widened to double rather than a value parsed from its text.
  EXPECT_EQ(opened[1], -6.0);
  EXPECT_EQ(opened[2], double(-12.345f));

  MessageRecorder messages;
  const Loudspeaker before = edit.speaker;
  // If the equaliser's gains are refused, TakeEditEqGains returns false, shows one message under
  // kEqNotAppliedCaption and leaves the copy byte for byte.
  EXPECT_FALSE(TakeEditEqGains(edit, {0, 0, 0, 0, 0, 0, 0}));  // 8.45 dB
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, kEqNotAppliedCaption);
  EXPECT_EQ(LoudspeakerBlock(edit.speaker), LoudspeakerBlock(before));

  // Six gains of -9 plus one of -10.126 stay below 0 dB, so these are taken.
  ASSERT_TRUE(TakeEditEqGains(edit, {-9, -9, -9, -9, -9, -9, -10.126}));
  // After the equaliser, gains are shown with two decimals, while opening shows one decimal.
  EXPECT_EQ(edit.shown.gains[0], "-9.00");
  EXPECT_EQ(edit.shown.gains[6], "-10.13");
  EXPECT_EQ(edit.shown.powers[0], "12.59");
  EXPECT_EQ(edit.speaker.eqGain[6], -10.126f);

  Loudspeaker stored;
  std::string typeName;
  typed.gains = edit.shown.gains;
  // Applying to a default-built record shows that OK writes the edited values whatever the target
  // held before.
  ASSERT_EQ(ApplyLoudspeakerEdit(edit, typed, stored, typeName), 1);
  EXPECT_EQ(stored.eqGain[6], -10.126f);  // not rounded by its text
}

}  // namespace
