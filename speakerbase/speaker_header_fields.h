// The texts of the "Edit Speaker Data" dialog and their way back into a
// record: the dialog shows SpeakerHeaderFields made from the record's first
// 512 bytes, its buttons call the helpers below, and OK stores the fields
// with ApplySpeakerHeader. Numbers are shown and read with '.', whatever the
// locale; a comma typed in a power or sensitivity field counts as a point.
// Band fields are read whole (ReadTypedNumber and ReadTypedInteger,
// text_lines.h).
//
// Per band (125 Hz .. 8 kHz): rated power "%4.1f" (W, +104), sensitivity
// "%3.1f" (dB at 1 W / 1 m, +76), impedance "%3d" (ohms, +174), the stored
// directivity Q x 10 / 10 "%2.1f" (+146, shown only) and the efficiency in
// percent "%2.1f", computed from sensitivity and Q when the dialog opens and
// stored x 10 at +160 on OK (clamped to its 16-bit word).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "design/model/speaker_type.h"

constexpr int kCrossoverCount = 6;  // 125/250 .. 4k/8kHz, bits 0 to 5

using BandTexts = std::array<std::string, kBandCount>;

struct SpeakerHeaderFields {
  std::string brand;     // at most 20 characters
  std::string typeName;  // at most 8
  std::string comment;   // at most 40
  std::array<bool, kCrossoverCount> crossovers{};
  BandTexts power, sensitivity, impedance, directivity, efficiency;
};

SpeakerHeaderFields FormatSpeakerHeader(const SpeakerType& record);

// The buttons beside the rows: the first band's text into the other six.
void CopyFirstBandToAll(BandTexts& texts);
// Recomputes the efficiency texts ("%3.1f") from the sensitivity texts and
// the record's stored Q; a band whose sensitivity does not parse keeps its
// text.
void RecomputeEfficiencyTexts(SpeakerHeaderFields& fields, const SpeakerType& record);

// A band field of the dialog: its row and band.
struct HeaderBandField {
  BandTexts SpeakerHeaderFields::*row = nullptr;
  int band = 0;
  bool operator==(const HeaderBandField&) const = default;
};

enum class HeaderApply { kStored, kIncomplete, kRefused };
// OK with the texts `typed` of a dialog that showed `shown`: the texts and
// the crossover mask, and the band values whose text the user changed
// (power, sensitivity, impedance and efficiency), into `record`, kStored; a
// band field left as shown keeps the record's exact value. kIncomplete,
// without a change, when the record is no complete loudspeaker (component
// kind 1). kRefused, without a change, after "Invalid entry !" for the first
// changed band field that is no number (no whole one for an impedance), a
// rated power below 0 W, or an impedance below 0 or beyond the record's
// 16-bit word; `refused` (when given) names it. The dialog stays open but
// for kStored.
HeaderApply ApplySpeakerHeader(const SpeakerHeaderFields& shown, const SpeakerHeaderFields& typed, SpeakerType& record,
                               HeaderBandField* refused = nullptr);
