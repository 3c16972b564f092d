/*
 * Turns a speaker record's header into the dialog's texts and back. FormatSpeakerHeader formats
 * every band from the record. ApplySpeakerHeader edits a copy and stores only the band texts that
 * differ from those shown, each through StoreBandText. It writes the copy back only when every
 * changed field was accepted.
 */
#include "speakerbase/speaker_header_fields.h"

#include <limits>

#include "design/model/balloon_codes.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"
#include "framework/core/text_lines.h"

namespace {

// A typed field (ReadTypedNumber and ReadTypedInteger, text_lines.h);
// false when it is no number, or no whole one for an integer.
bool ReadField(const std::string& text, int& value) { return ReadTypedInteger(text, value); }
// Any target but int reads a decimal number and converts it; StoreBandText calls this only with a
// double.
template <typename T>
bool ReadField(const std::string& text, T& value) {
  double read = 0;
  if (!ReadTypedNumber(text, read)) return false;
  value = T(read);
  return true;
}

// The record holds Q times ten, so a stored 25 shows as 2.5.
double StoredQ(const SpeakerType& record, int band) { return record.DirectivityQ10(band) / 10.0; }

// An impedance is whole ohms, never negative, within the record's 16-bit word.
bool IsImpedance(int ohms) { return ohms >= 0 && ohms <= std::numeric_limits<int16_t>::max(); }

// The rows OK stores, in the dialog's order.
constexpr BandTexts SpeakerHeaderFields::*kStoredRows[] = {
    &SpeakerHeaderFields::power, &SpeakerHeaderFields::sensitivity, &SpeakerHeaderFields::impedance,
    &SpeakerHeaderFields::efficiency};

// The text of band `band` of `row` into the record; false when the row's
// field cannot take it.
bool StoreBandText(SpeakerType& record, BandTexts SpeakerHeaderFields::*row, int band, const std::string& text) {
  // Impedance is tested first because it alone must parse as a whole number; every other row is
  // read as a double.
  if (row == &SpeakerHeaderFields::impedance) {
    int ohms = 0;
    if (!ReadField(text, ohms) || !IsImpedance(ohms)) return false;
    record.SetImpedance(band, int16_t(ohms));
    return true;
  }
  double value = 0;
  if (!ReadField(text, value)) return false;
  if (row == &SpeakerHeaderFields::efficiency) {
    int16_t stored = 0;
    if (!EfficiencyToStored(value, stored)) return false;
    record.SetEfficiency(band, stored);
  } else if (row == &SpeakerHeaderFields::power) {
    if (!IsRatedPower(value)) return false;
    record.SetRatedPower(band, float(value));
  } else {
    // The remaining row is sensitivity, which is stored with no range check.
    record.SetSensitivity(band, float(value));
  }
  return true;
}

}  // namespace

SpeakerHeaderFields FormatSpeakerHeader(const SpeakerType& record) {
  SpeakerHeaderFields f;
  f.brand = record.Brand();
  f.typeName = record.TypeName();
  f.comment = record.Comment();
  // Bit i of the band selection becomes crossover box i, so a mask of 5 (binary 101) checks the
  // first and third.
  for (int i = 0; i < kCrossoverCount; ++i) f.crossovers[size_t(i)] = (record.BandSelection() >> i) & 1;
  for (int b = 0; b < kBandCount; ++b) {
    const size_t band = size_t(b);
    f.power[band] = FormatText("%4.1f", record.RatedPower(b));
    f.sensitivity[band] = FormatText("%3.1f", record.Sensitivity(b));
    f.impedance[band] = FormatText("%3d", record.Impedance(b));
    f.directivity[band] = FormatText("%2.1f", StoredQ(record, b));
    // Efficiency is not read from a stored field but derived from the sensitivity and the stored
    // Q.
    f.efficiency[band] = FormatText("%2.1f", EfficiencyPercent(record.Sensitivity(b), record.DirectivityQ10(b)));
  }
  return f;
}

void CopyFirstBandToAll(BandTexts& texts) {
  // Element 0 is copied onto itself first and so stays as it was.
  for (std::string& text : texts) text = texts[0];
}

void RecomputeEfficiencyTexts(SpeakerHeaderFields& fields, const SpeakerType& record) {
  for (int b = 0; b < kBandCount; ++b) {
    double sensitivity = 0;
    // The sensitivity typed in the dialog is used, not the record's, paired with the record's
    // stored Q.
    if (ReadField(fields.sensitivity[size_t(b)], sensitivity))
      fields.efficiency[size_t(b)] = FormatText("%3.1f", EfficiencyPercent(sensitivity, record.DirectivityQ10(b)));
  }
}

HeaderApply ApplySpeakerHeader(const SpeakerHeaderFields& shown, const SpeakerHeaderFields& typed, SpeakerType& record,
                               HeaderBandField* refused) {
  if (record.Composition() != kCompositionComplete) return HeaderApply::kIncomplete;
  // Working on a copy means a refusal part-way leaves the record untouched.
  SpeakerType edited = record;
  edited.SetBrand(typed.brand);
  edited.SetTypeName(typed.typeName);
  edited.SetComment(typed.comment);
  uint16_t mask = 0;
  for (int i = 0; i < kCrossoverCount; ++i)
    if (typed.crossovers[size_t(i)]) mask = uint16_t(mask | (1u << i));
  edited.SetBandSelection(mask);
  // The rows in the dialog's order, band by band.
  for (BandTexts SpeakerHeaderFields::*row : kStoredRows) {
    for (int b = 0; b < kBandCount; ++b) {
      const std::string& text = (typed.*row)[size_t(b)];
      // A text left as shown is skipped, so a stored 12.34 W shown as "12.3" is not rounded down
      // on OK.
      if (text == (shown.*row)[size_t(b)] || StoreBandText(edited, row, b, text)) continue;
      ShowMessage(kInvalidEntryMessage, nullptr, kMsgOk);
      if (refused) *refused = {row, b};
      return HeaderApply::kRefused;
    }
  }
  record = edited;
  return HeaderApply::kStored;
}
