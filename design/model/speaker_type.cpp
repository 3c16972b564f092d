/*
 * Keeps a project's loudspeaker types as fixed-size byte records and moves them between memory and
 * the project file. ScrambleBlock does both sealing and opening, and sums the plain bytes as it
 * goes. SealSpeakerRecord and UnsealSpeakerRecord run it over the record's regions in opposite
 * orders, and compare the sums with the stored checksum and check word. On writing, each type's
 * shape is stored as its index in the model list and a sealed copy is written. On reading, each
 * record is opened, or converted from the older layout, and its shape is linked back from that
 * index. A record that fails its check is reset and reported.
 */
#include "design/model/speaker_type.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "framework/model/layers.h"

// Frees the block without running a destructor; the static_assert in AllocSpeakerType keeps this
// valid.
void SpeakerTypeDeleter::operator()(SpeakerType* type) const { std::free(type); }

// Returns null when the block cannot be allocated, so callers must check before use.
SpeakerTypePtr AllocSpeakerType() {
  static_assert(std::is_trivially_destructible_v<SpeakerType>);
  void* block = CheckedAlloc(sizeof(SpeakerType));
  if (!block) return nullptr;
  return SpeakerTypePtr(new (block) SpeakerType{});
}

// Empties every slot, not only those below the count, so no stale record outlives a reload.
void ClearSpeakerTypeTable(SpeakerTypeTable& table) {
  for (SpeakerTypePtr& type : table.types) type.reset();
  table.count = 0;
}

// ---- The record scrambler ----

const std::array<uint8_t, 32> kSpeakerKeyTable = {
    0x5a, 0x3c, 0x91, 0xe0, 0x7b, 0xd2, 0x4f, 0x6a, 0x88, 0xc1, 0x03, 0x9e, 0x2d, 0x7b, 0x45, 0xf0,
    0xc6, 0xa9, 0x1e, 0x3d, 0x08, 0xb7, 0xf2, 0x5c, 0x4e, 0x9a, 0x61, 0xd3, 0xb7, 0x0c, 0x8f, 0x2e,
};

uint32_t SpeakerCheckWordMask() { return LoadU32(&kSpeakerKeyTable[4]); }

// XOR is its own inverse, so the same call seals and opens. Byte i is masked with record-key byte
// i mod key size and key-table byte 7i mod 32; for i = 5 that is table byte 3. The sum adds 255
// minus the plain byte: before masking when sealing, after it when opening. A plain 0x10 therefore
// adds 239 either way. With an empty key, only the table masks.
uint32_t ScrambleBlock(std::span<uint8_t> block, std::span<const uint8_t> recordKey, bool sealing) {
  uint32_t checksum = 0;
  size_t j = 0;  // record-key index
  size_t k = 0;  // key-table index: 7 x i mod 32 for byte i
  for (uint8_t& byte : block) {
    const uint8_t mask = uint8_t((recordKey.empty() ? 0 : recordKey[j]) ^ kSpeakerKeyTable[k]);
    if (sealing) checksum += 255u - byte;
    byte ^= mask;
    if (!sealing) checksum += 255u - byte;
    if (++j >= recordKey.size()) j = 0;
    k += 7;
    if (k >= 32) k -= 32;
  }
  return checksum;
}

namespace {

// The scrambled regions (offsets inclusive): text 0-70, band 72-453, owner
// 462-511, balloon 512 to the end. The first three and the balloon take the
// owner password as key, the owner region the 50 bytes from +21.
constexpr size_t kBandRegion = 72, kBandRegionSize = 382;
constexpr size_t kTextRegionSize = 71;
constexpr size_t kOwnerRegion = 462, kOwnerRegionSize = 50;
constexpr size_t kOwnerKey = kTypeName, kOwnerKeySize = 50;
// The header is everything in front of the balloon.
constexpr size_t kHeaderSize = kTypeBalloon;

struct Regions {
  std::span<uint8_t> text, band, owner, ownerKey, password;
};

// The spans share the record's storage, so scrambling one changes the record in place.
Regions RegionsOf(std::span<uint8_t> record) {
  return {record.subspan(0, kTextRegionSize), record.subspan(kBandRegion, kBandRegionSize),
          record.subspan(kOwnerRegion, kOwnerRegionSize), record.subspan(kOwnerKey, kOwnerKeySize),
          record.subspan(kTypePassword, kTypePasswordSize)};
}

// Opens the owner region and compares its sum with the check word.
bool OpenOwnerRegion(std::span<uint8_t> record, uint32_t& sum) {
  const Regions r = RegionsOf(record);
  const uint32_t expected = LoadU32(&record[kTypeCheckWord]) ^ SpeakerCheckWordMask();
  // The region stays opened even when the sums differ.
  sum = ScrambleBlock(r.owner, r.ownerKey, false);
  return sum == expected;
}

}  // namespace

void SealSpeakerRecord(std::span<uint8_t, kSpeakerTypeSize> record) {
  const Regions r = RegionsOf(record);
  uint32_t sum = ScrambleBlock(r.text, r.password, true);
  sum += ScrambleBlock(r.band, r.password, true);
  sum += ScrambleBlock(record.subspan(kTypeBalloon), r.password, true);
  // The owner region is sealed last, and its key is read from bytes already sealed as text.
  // Opening must therefore run in the reverse order, owner first.
  const uint32_t ownerSum = ScrambleBlock(r.owner, r.ownerKey, true);
  sum += ownerSum;
  StoreU32(&record[kTypeChecksum], sum);
  // The check word covers only the owner region, but that region's key includes the type name. A
  // damaged name therefore shows up in the check word alone.
  StoreU32(&record[kTypeCheckWord], ownerSum ^ SpeakerCheckWordMask());
}

// Returns 0 after the owner check fails, with only that region opened. Returns 1 only when the
// check word and the whole-record sum both match.
int UnsealSpeakerRecord(std::span<uint8_t, kSpeakerTypeSize> record) {
  uint32_t sum = 0;
  if (!OpenOwnerRegion(record, sum)) return 0;
  const Regions r = RegionsOf(record);
  sum += ScrambleBlock(record.subspan(kTypeBalloon), r.password, false);
  sum += ScrambleBlock(r.band, r.password, false);
  sum += ScrambleBlock(r.text, r.password, false);
  return sum == LoadU32(&record[kTypeChecksum]) ? 1 : 0;
}

// Works on a header-only span. It opens the text and band regions without checking their sum,
// which would need the balloon too.
int UnsealSpeakerHeader(std::span<uint8_t> record) {
  uint32_t sum = 0;
  if (record.size() < kHeaderSize || !OpenOwnerRegion(record, sum)) return 0;
  const Regions r = RegionsOf(record);
  ScrambleBlock(r.text, r.password, false);
  ScrambleBlock(r.band, r.password, false);
  return 1;
}

void ResetSpeakerType(SpeakerType& type) {
  constexpr size_t kResetHeadSize = 132;  // names, flags, sensitivity and rated power
  std::fill_n(type.bytes.begin(), kResetHeadSize, uint8_t(0));
  // The record stays in the current layout: with any other flag its next
  // save would be read back as an older, shorter record.
  type.SetLayoutFlag(kCurrentSpeakerLayout);
  for (int band = 0; band < kBandCount; ++band) type.SetDirectivityQ10(band, 1);
  std::fill(type.bytes.begin() + kTypeBalloon, type.bytes.end(), kBalloonCodeZeroDb);
}

void ConvertOlderSpeakerRecord(std::span<const uint8_t, kOlderSpeakerTypeSize> older, SpeakerType& type) {
  // Older records store one balloon row fewer per band. The last stored row is copied into the
  // missing one.
  constexpr size_t kStoredRows = kBalloonRows - 1;
  constexpr size_t kStoredBandSize = kStoredRows * kBalloonColumns;  // 2592
  // Everything in the header beyond the older head stays zero.
  std::fill_n(type.bytes.begin(), kTypeBalloon, uint8_t(0));
  std::copy_n(older.begin(), kOlderSpeakerHeadSize, type.bytes.begin());
  for (int band = 0; band < kBandCount; ++band) {
    std::span<uint8_t, kBalloonBandSize> rows = type.BalloonBand(band);
    std::copy_n(older.begin() + kOlderSpeakerHeadSize + kStoredBandSize * band, kStoredBandSize, rows.begin());
    std::copy_n(rows.begin() + kStoredBandSize - kBalloonColumns, kBalloonColumns, rows.begin() + kStoredBandSize);
  }
  type.SetLayoutFlag(kCurrentSpeakerLayout);
}

// ---- The shape link and its list position ----

void StoreShapePosition(SpeakerType& type, const ObjectList& list) {
  // The pointer cannot be saved, so its list index goes into the record instead.
  type.SetShapeField(GetObjectIndexInList(type.shape, list));
}

void LinkShapeAtPosition(SpeakerType& type, const ObjectList& list, GraphicObject* defaultSymbol) {
  // Only an object on the shape layer is accepted; any other index falls back to the default
  // symbol.
  GraphicObject* object = GetObjectByIndexInList(type.ShapeField(), list);
  type.shape = object && object->layer == kShapeLayer ? object : defaultSymbol;
}

// ---- The project file's speaker-type section ----

SpeakerSectionResult ReadSpeakerTypeSection(ByteReader& reader, SpeakerSectionLayout layout, SpeakerTypeTable& table,
                                            const ObjectList& model, GraphicObject* defaultSymbol,
                                            std::vector<DamagedSpeakerType>& damaged) {
  const bool currentOnly = layout == SpeakerSectionLayout::kCurrent;
  int16_t count = 0;
  // The size bound uses the smaller older record size when layouts may be mixed, so it is a lower
  // bound.
  if (!reader.I16(count) || count < 0 || count > kMaxSpeakerTypes ||
      uint64_t(count) * (currentOnly ? kSpeakerTypeSize : kOlderSpeakerTypeSize) > reader.Remaining())
    return SpeakerSectionResult::kBadFormat;

  SpeakerTypeTable read;
  std::vector<DamagedSpeakerType> reset;
  std::array<uint8_t, kOlderSpeakerTypeSize> older;
  std::array<uint8_t, kHeaderSize> sealedHeader;
  for (int i = 0; i < count; ++i) {
    SpeakerTypePtr type = AllocSpeakerType();
    if (!type) return SpeakerSectionResult::kNoMemory;
    // The layout flag lies inside the older head, so that head is read before the rest of the
    // record's length is known.
    if (!reader.Bytes(older.data(), kOlderSpeakerHeadSize)) return SpeakerSectionResult::kBadFormat;
    bool good = true;
    if (currentOnly || older[kTypeLayoutFlag] == kCurrentSpeakerLayout) {
      std::copy_n(older.begin(), kOlderSpeakerHeadSize, type->bytes.begin());
      if (!reader.Bytes(type->bytes.data() + kOlderSpeakerHeadSize, kSpeakerTypeSize - kOlderSpeakerHeadSize))
        return SpeakerSectionResult::kBadFormat;
      // Opening changes the record in place, so the sealed header is kept for naming a record that
      // fails.
      std::copy_n(type->bytes.begin(), sealedHeader.size(), sealedHeader.begin());
      good = UnsealSpeakerRecord(type->Bytes()) == 1;
      if (good) {
        type->SetLayoutFlag(kCurrentSpeakerLayout);
      } else {
        // The name is only as good as the check word that opens it.
        const bool named = UnsealSpeakerHeader(sealedHeader) == 1;
        reset.push_back({i, named ? ReadTextField(std::span(sealedHeader).subspan(kTypeName, kTypeNameSize)) : ""});
        ResetSpeakerType(*type);
      }
    } else {
      // Older records are stored plain and carry no check values.
      if (!reader.Bytes(older.data() + kOlderSpeakerHeadSize, kOlderSpeakerTypeSize - kOlderSpeakerHeadSize))
        return SpeakerSectionResult::kBadFormat;
      ConvertOlderSpeakerRecord(older, *type);
      WriteTextField(type->Bytes().subspan(kTypeOwnerBlock, kConvertedSpeakerStamp.size() + 1), kConvertedSpeakerStamp);
    }
    // A record that failed its check holds garbage in +196: it must not pick
    // an arbitrary object as its shape.
    if (good) LinkShapeAtPosition(*type, model, defaultSymbol);
    else type->shape = defaultSymbol;
    read.types[size_t(i)] = std::move(type);
    read.count = int16_t(i + 1);
  }
  // The table is replaced only after the whole section has been read; any early return leaves it
  // as it was.
  table = std::move(read);
  damaged = std::move(reset);
  return damaged.empty() ? SpeakerSectionResult::kOk : SpeakerSectionResult::kRecordsReset;
}

bool WriteSpeakerTypeSection(ByteWriter& writer, SpeakerTypeTable& table, const ObjectList& model) {
  writer.I16(table.count);
  std::array<uint8_t, kSpeakerTypeSize> sealed;
  for (int i = 0; i < table.count; ++i) {
    SpeakerType* type = table.At(i);
    if (!type) return false;
    // This updates the in-memory type's shape field, which is why the table is not const.
    StoreShapePosition(*type, model);
    // Sealing a copy keeps the in-memory record open.
    sealed = type->bytes;
    SealSpeakerRecord(sealed);
    writer.Bytes(sealed.data(), sealed.size());
  }
  return writer.ok();
}
