/*
 * Checks how the speaker header dialog's texts relate to a record. FormatSpeakerHeader turns a
 * SpeakerType into per-field and per-band texts. ApplySpeakerHeader compares the shown texts with
 * the edited ones, writes back only what changed, and refuses the whole dialog with a message and
 * the offending band field when a text cannot be taken. CopyFirstBandToAll and
 * RecomputeEfficiencyTexts work on the texts alone. HeaderRecord supplies one fixed record that
 * all four tests start from.
 */
#include "speakerbase/speaker_header_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "tests/support/message_recorder.h"

namespace {

SpeakerType HeaderRecord() {
  SpeakerType record;
  record.SetBrand("ACME");
  record.SetTypeName("HORN12");
  record.SetComment("Two-way horn");
  record.SetComposition(kCompositionComplete);
  record.SetBandSelection(0x0025);  // 125/250, 500/1k, 2k/4k
  for (int b = 0; b < kBandCount; ++b) {
    record.SetRatedPower(b, 250.0f);
    record.SetSensitivity(b, 99.0f + b);
    record.SetImpedance(b, 8);
    // Directivity is stored as Q × 10, so band b shows Q = b + 1, from "1.0" to "7.0".
    record.SetDirectivityQ10(b, int16_t(10 + 10 * b));
    record.SetEfficiency(b, 77);
  }
  return record;
}

TEST(SpeakerHeaderFieldsTest, FormatsTheRecordAsTheDialogShowsIt) {
  const SpeakerHeaderFields f = FormatSpeakerHeader(HeaderRecord());
  EXPECT_EQ(f.brand, "ACME");
  EXPECT_EQ(f.typeName, "HORN12");
  EXPECT_EQ(f.comment, "Two-way horn");
  // Bits 0, 2 and 5 of 0x0025 give crossovers 0, 2 and 5.
  EXPECT_EQ(f.crossovers, (std::array<bool, 6>{true, false, true, false, false, true}));
  EXPECT_EQ(f.power[0], "250.0");
  EXPECT_EQ(f.sensitivity[1], "100.0");
  // Impedance is shown right-aligned in three characters.
  EXPECT_EQ(f.impedance[2], "  8");
  EXPECT_EQ(f.directivity[0], "1.0");
  EXPECT_EQ(f.directivity[6], "7.0");
  // Efficiency from sensitivity and Q, not the stored word: 99 dB, Q 1 is 10 %;
  // 100 dB, Q 2 is 100 x 10^((100 - 3.0103 - 109) / 10) = 6.3 %.
  EXPECT_EQ(f.efficiency[0], "10.0");
  EXPECT_EQ(f.efficiency[1], "6.3");
}

TEST(SpeakerHeaderFieldsTest, OkStoresTheChangedFieldsAndKeepsTheRestExactly) {
  SpeakerType record = HeaderRecord();
  // 250.04 is shown as "250.0"; because that text is left unedited, the exact value survives.
  record.SetRatedPower(3, 250.04f);  // shown "250.0"
  const SpeakerHeaderFields shown = FormatSpeakerHeader(record);
  SpeakerHeaderFields f = shown;
  f.brand = "A brand name longer than twenty";
  f.typeName = "LONGNAME12";
  f.crossovers = {false, true, false, false, false, false};
  // A decimal comma is read as a point, so "1200,5" becomes 1200.5.
  f.power[0] = "1200,5";  // a decimal comma
  f.sensitivity[3] = " 80.5 ";
  f.impedance[4] = "16";
  f.efficiency[0] = "12.39";
  f.efficiency[1] = "1e9";  // clamped in the word
  MessageRecorder messages;
  ASSERT_EQ(ApplySpeakerHeader(shown, f, record), HeaderApply::kStored);
  // The brand is cut to 20 characters and the type name to 8.
  EXPECT_EQ(record.Brand(), "A brand name longer ");
  EXPECT_EQ(record.TypeName(), "LONGNAME");
  // Only crossover 1 is ticked, which gives bit 1, 0x0002.
  EXPECT_EQ(record.BandSelection(), 0x0002);
  EXPECT_EQ(record.RatedPower(0), 1200.5f);
  EXPECT_EQ(record.RatedPower(3), 250.04f);  // left as shown
  EXPECT_EQ(record.Sensitivity(3), 80.5f);
  EXPECT_EQ(record.Impedance(4), 16);
  // Efficiency is stored as tenths, rounded: 12.39 becomes 123, and 1e9 clamps to 32767. The
  // untouched band 2 keeps its 77.
  EXPECT_EQ(record.Efficiency(0), 123);
  EXPECT_EQ(record.Efficiency(1), 32767);
  EXPECT_EQ(record.Efficiency(2), 77);
  EXPECT_EQ(record.DirectivityQ10(6), 70);  // shown only

  // Only a complete loudspeaker's header is stored.
  SpeakerType driver = HeaderRecord();
  driver.SetComposition(2);
  const SpeakerType before = driver;
  // A record whose composition is not complete is refused as incomplete, and its bytes stay
  // identical.
  EXPECT_EQ(ApplySpeakerHeader(shown, f, driver), HeaderApply::kIncomplete);
  EXPECT_EQ(driver.bytes, before.bytes);
}

// A band field typed over with what it cannot take is refused and named,
// and nothing of the dialog is stored.
TEST(SpeakerHeaderFieldsTest, AFieldThatCannotTakeItsTextIsRefusedAndNothingStored) {
  using F = SpeakerHeaderFields;
  struct Case {
    // A member pointer selects the band row, so one loop can test every row.
    BandTexts F::*row;
    int band;
    const char* typed;
  } cases[] = {
      {&F::power, 1, "abc"},
      {&F::power, 2, " 80.5xyz"},
      {&F::sensitivity, 3, "nan"},
      {&F::sensitivity, 0, ""},
      {&F::impedance, 5, "99999"},
      {&F::impedance, 6, "-4"},
      {&F::impedance, 0, "7.5"},
      {&F::efficiency, 2, "1O"},
      {&F::power, 6, "7.000000000000000junk"},
      {&F::impedance, 3, "1.000000000000e9"},
  };
  const SpeakerType before = HeaderRecord();
  const SpeakerHeaderFields shown = FormatSpeakerHeader(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SpeakerHeaderFields f = shown;
    // Valid edits go along with the bad one, to show that none of them is stored.
    f.typeName = "RENAMED";
    f.power[0] = "300";
    (f.*c.row)[size_t(c.band)] = c.typed;
    SpeakerType record = before;
    HeaderBandField refused;
    MessageRecorder messages;
    EXPECT_EQ(ApplySpeakerHeader(shown, f, record, &refused), HeaderApply::kRefused);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kInvalidEntryMessage});
    // The refusal names the exact row and band that failed.
    EXPECT_EQ(refused, (HeaderBandField{c.row, c.band}));
    EXPECT_EQ(record.bytes, before.bytes);
  }
}

TEST(SpeakerHeaderFieldsTest, ButtonsCopyTheFirstBandAndRecomputeEfficiency) {
  const SpeakerType record = HeaderRecord();
  SpeakerHeaderFields f = FormatSpeakerHeader(record);
  f.sensitivity[0] = "109,0";
  CopyFirstBandToAll(f.sensitivity);
  f.sensitivity[6] = "x";
  // Efficiency is 100 × 10^((S − 10·log10 Q − 109) / 10); 109 dB gives 100 % at Q 1 and 50 % at Q
  // 2. The unreadable band 6 keeps the efficiency formatted from the record.
  RecomputeEfficiencyTexts(f, record);
  EXPECT_EQ(f.sensitivity[3], "109,0");  // the dialog's field turns the comma as it is typed
  EXPECT_EQ(f.efficiency[0], "100.0");   // Q 1
  EXPECT_EQ(f.efficiency[1], "50.0");    // Q 2
  EXPECT_EQ(f.efficiency[6], FormatSpeakerHeader(record).efficiency[6]);
}

}  // namespace
