/*
 * Converts absorber material records between their 256-byte stored form and AbsorberRecord, and
 * reads and writes tables of them, either as a counted section or as a .KAB file of a magic field
 * followed by records to the end. Decoding keeps each record's original bytes. Encoding starts
 * from those bytes and overwrites only the fields whose values no longer match what the bytes
 * decode to, so content the fields cannot show survives a save. Table reads build into a separate
 * heap table and move it into the destination only after every record was read, so a failed read
 * leaves the destination as it was.
 */
#include "design/model/absorber_database.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"
#include "framework/core/text_lines.h"

namespace {

// Field offsets and widths of the stored record.
constexpr size_t kNameOffset = 0, kNameWidth = 22;
// Bytes 22, 103 to 111, 140 to 147 and 228 to 255 lie outside every field and are never decoded;
// an encode copies them from the stored bytes or leaves them 0.
constexpr size_t kDescriptionOffset = 23, kDescriptionWidth = 80;
constexpr size_t kAbsorptionOffset = 112;
constexpr size_t kCategoryOffset = 148, kCategoryWidth = 80;

// The text of a field, cut where a write would cut it (width - 1).
std::string DecodeText(std::span<const uint8_t, kAbsorberRecordSize> bytes, size_t offset, size_t width) {
  // The field's last byte is never read, so a name that fills all 22 bytes decodes to its first 21
  // characters.
  return ReadTextField(bytes.subspan(offset, width - 1));
}

void DecodeFields(std::span<const uint8_t, kAbsorberRecordSize> bytes, AbsorberRecord& record) {
  record.name = DecodeText(bytes, kNameOffset, kNameWidth);
  record.description = DecodeText(bytes, kDescriptionOffset, kDescriptionWidth);
  record.category = DecodeText(bytes, kCategoryOffset, kCategoryWidth);
  // Band b lies at 112 + 4 * b, so the seven coefficients take bytes 112 to 139; no range check
  // happens here, and a NaN or 1.5 decodes as it is.
  for (int b = 0; b < kAbsorberBandCount; ++b) record.absorption[b] = LoadF32(&bytes[kAbsorptionOffset + 4 * b]);
}

// The name as a write stores it: the stored field whole while the name is
// what it decodes to, else the name field.
std::string StoredName(const AbsorberRecord& record) {
  // The full 22 bytes count only while the name is unchanged since the read, so two stored names
  // that share 21 characters but differ in the 22nd compare unequal; a renamed or in-memory record
  // uses its name string.
  if (record.stored && DecodeText(*record.stored, kNameOffset, kNameWidth) == record.name)
    return ReadTextField(std::span(*record.stored).subspan(kNameOffset, kNameWidth));
  return record.name;
}

bool FillsField(std::span<const uint8_t, kAbsorberRecordSize> bytes, size_t offset, size_t width) {
  const auto field = bytes.subspan(offset, width);
  // True when the field holds no NUL at all, the case in which DecodeText drops the last byte.
  return std::find(field.begin(), field.end(), uint8_t(0)) == field.end();
}

// `line` with the names; none for no record.
void NoteValuesNotShown(ReadLosses& losses, const char* line, const std::vector<std::string>& names) {
  // Nothing is noted when every record could be shown.
  if (!names.empty()) losses.NoteKept(line + ListOfNames(names));
}

// Moves the first `count` records of `source` into `table` and empties the
// entries behind them.
void TakeRecords(AbsorberTable& table, AbsorberTable& source, int16_t count) {
  // Entries from count up to 199 are reset to default records, so a table that held more entries
  // before keeps none of them.
  for (int i = 0; i < kMaxAbsorberRecords; ++i)
    table.records[i] = i < count ? std::move(source.records[i]) : AbsorberRecord{};
  table.count = count;
}

// Notes what a read of a file of `stored` whole records and `partialBytes`
// more left out, having loaded `loaded` records.
void NoteLeftOut(ReadLosses& losses, uint64_t stored, int16_t loaded, uint64_t partialBytes) {
  // With 205 whole records stored and 200 loaded, this notes the limit message and then a line
  // giving 200 loaded and 5 left out.
  if (stored > uint64_t(loaded)) {
    losses.Note(kTooManyMaterialsMessage);
    losses.Note("Loaded " + std::to_string(loaded) + " of the file's " + CountedNoun(stored, "material") +
                "; left out " + std::to_string(stored - uint64_t(loaded)) + ".");
  }
  if (partialBytes > 0) {
    losses.Note("The file ends in a partial record (" + CountedNoun(partialBytes, "byte") + "), which was left out.");
    // The loaded count is given here only when the limit cut nothing, since the branch above
    // already gave it otherwise.
    if (stored == uint64_t(loaded)) losses.Note("Loaded " + CountedNoun(stored, "material") + ".");
  }
}

}  // namespace

std::string FormatAbsorption(float coefficient) { return FormatText("%1.2f", double(coefficient)); }

bool ReadAbsorptionText(std::string_view text, float& value) {
  double read = 0;
  // The negated range test also refuses NaN, which fails both comparisons.
  if (!ReadTypedNumber(text, read) || !(read >= 0 && read <= 1)) return false;
  value = float(read);
  return true;
}

bool SameMaterialName(const AbsorberRecord& a, const AbsorberRecord& b) { return StoredName(a) == StoredName(b); }

bool ReadEditedAbsorption(std::string_view text, float& value) {
  // Because the shown text is compared first, an untouched field keeps 0.456 (shown "0.46") or 1.5
  // exactly; ReadAbsorptionText assigns only on success, so a refused text leaves value as it was.
  return text == FormatAbsorption(value) || ReadAbsorptionText(text, value);
}

// ---- The 256-byte record ----

void DecodeAbsorberRecord(std::span<const uint8_t, kAbsorberRecordSize> bytes, AbsorberRecord& record) {
  DecodeFields(bytes, record);
  // Any earlier stored form is replaced, so the record now encodes back to exactly these bytes
  // until a field changes.
  record.stored.emplace();
  std::copy(bytes.begin(), bytes.end(), record.stored->begin());
}

void EncodeAbsorberRecord(const AbsorberRecord& record, std::span<uint8_t, kAbsorberRecordSize> bytes) {
  // Holds the field values of the stored bytes, the baseline each field is compared with; it stays
  // default and is never used when there is no stored form, because every test checks
  // !record.stored first.
  AbsorberRecord read;  // what the stored form decodes to
  if (record.stored) {
    std::copy(record.stored->begin(), record.stored->end(), bytes.begin());
    DecodeFields(*record.stored, read);
  } else {
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
  }
  // A text is written only when it differs from its decoded baseline, so an unchanged 22-byte name
  // keeps its 22nd byte and its missing NUL.
  const auto text = [&](const std::string& value, const std::string& stored, size_t offset, size_t width) {
    if (!record.stored || value != stored) WriteTextField(bytes.subspan(offset, width), value);
  };
  text(record.name, read.name, kNameOffset, kNameWidth);
  text(record.description, read.description, kDescriptionOffset, kDescriptionWidth);
  text(record.category, read.category, kCategoryOffset, kCategoryWidth);
  for (int b = 0; b < kAbsorberBandCount; ++b) {
    const float value = record.absorption[b];
    // Comparing bit patterns keeps a stored NaN, which never equals itself, and tells -0 from 0,
    // so neither is rewritten unless the value really changed.
    if (!record.stored || std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(read.absorption[b]))
      StoreF32(&bytes[kAbsorptionOffset + 4 * b], value);
  }
}

bool HoldsValuesNotShown(std::span<const uint8_t, kAbsorberRecordSize> bytes) {
  if (FillsField(bytes, kNameOffset, kNameWidth) || FillsField(bytes, kDescriptionOffset, kDescriptionWidth) ||
      FillsField(bytes, kCategoryOffset, kCategoryWidth))
    return true;
  for (int b = 0; b < kAbsorberBandCount; ++b) {
    const float coefficient = LoadF32(&bytes[kAbsorptionOffset + 4 * b]);
    // The negated test flags NaN as well as values below 0 or above 1.
    if (!(coefficient >= 0 && coefficient <= 1)) return true;
  }
  return false;
}

bool ReadAbsorberRecord(ByteReader& reader, AbsorberRecord& record) {
  std::array<uint8_t, kAbsorberRecordSize> bytes;
  if (!reader.Bytes(bytes.data(), bytes.size())) return false;
  DecodeAbsorberRecord(bytes, record);
  return true;
}

bool WriteAbsorberRecord(ByteWriter& writer, const AbsorberRecord& record) {
  std::array<uint8_t, kAbsorberRecordSize> bytes;
  EncodeAbsorberRecord(record, bytes);
  return writer.Bytes(bytes.data(), bytes.size());
}

// ---- A table as a count and its records ----

bool ReadMaterialSection(ByteReader& reader, MaterialTable& table) {
  int16_t count = 0;
  // The byte check runs before any record is read: a count of 3 needs 768 bytes left, and failing
  // it leaves the table untouched.
  if (!reader.I16(count) || count < 0 || count > kMaxAbsorberRecords ||
      uint64_t(count) * kAbsorberRecordSize > reader.Remaining())
    return false;
  // Records go into a fresh table, so a short read partway through returns false with `table` as
  // it was.
  auto read = std::make_unique<MaterialTable>();
  for (int i = 0; i < count; ++i)
    if (!ReadAbsorberRecord(reader, read->records[i])) return false;
  TakeRecords(table, *read, count);
  return true;
}

bool WriteMaterialSection(ByteWriter& writer, const MaterialTable& table) {
  if (!writer.I16(table.count)) return false;
  for (int i = 0; i < table.count; ++i)
    if (!WriteAbsorberRecord(writer, table.records[i])) return false;
  return true;
}

// ---- The .KAB file ----

int ReadAbsorberDatabaseFile(const std::string& path, AbsorberDatabase& database,
                             const AbsorberDatabaseWording& wording, ReadLosses& losses) {
  FileReader reader(path);
  if (!reader.IsOpen()) return -1;
  return ReadAbsorberDatabase(reader, database, wording, losses);
}

int ReadAbsorberDatabase(ByteReader& reader, AbsorberDatabase& database, const AbsorberDatabaseWording& wording,
                         ReadLosses& losses) {
  std::string magic;
  // Only the first 32 bytes are checked; a failure here shows badFormat and returns 0 with
  // `database` unchanged.
  if (!reader.Text(kAbsorberMagicSize, magic) || magic != kAbsorberDatabaseMagic) {
    ShowMessage(wording.badFormat, nullptr, kMsgOk);
    return 0;
  }
  const uint64_t stored = reader.Remaining() / kAbsorberRecordSize;
  const uint64_t partialBytes = reader.Remaining() % kAbsorberRecordSize;
  // A file of 32 + 3 * 256 + 10 bytes gives stored 3, partialBytes 10 and count 3; with 250 whole
  // records the count is capped at 200 and the last 50 are never read.
  const auto count = int16_t(stored < uint64_t(kMaxAbsorberRecords) ? stored : kMaxAbsorberRecords);
  auto read = std::make_unique<AbsorberDatabase>();
  std::vector<std::string> notShown;
  for (int i = 0; i < count; ++i) {
    AbsorberRecord& record = read->records[i];
    if (!ReadAbsorberRecord(reader, record)) {
      ShowMessage(wording.badFormat, nullptr, kMsgOk);
      return 0;
    }
    // An unnamed material is listed by its 1-based position, such as "material 4".
    if (HoldsValuesNotShown(*record.stored))
      notShown.push_back(record.name.empty() ? "material " + std::to_string(i + 1) : record.name);
  }
  // The database is replaced only here, after every record was read, so a read failure above
  // leaves it as it was.
  TakeRecords(database, *read, count);
  NoteValuesNotShown(losses, wording.valuesNotShown, notShown);
  NoteLeftOut(losses, stored, count, partialBytes);
  return 1;
}

bool WriteAbsorberDatabase(ByteWriter& writer, const AbsorberDatabase& database) {
  std::array<uint8_t, kAbsorberMagicSize> magic;
  // The magic text is laid into the whole 32-byte field by WriteTextFieldFull before it is
  // written.
  WriteTextFieldFull(magic, kAbsorberDatabaseMagic);
  // The results of single writes are not checked; the outcome comes from writer.ok() once every
  // write was attempted.
  writer.Bytes(magic.data(), magic.size());
  for (int i = 0; i < database.count; ++i) WriteAbsorberRecord(writer, database.records[i]);
  return writer.ok();
}

int WriteAbsorberDatabaseFile(const std::string& path, const AbsorberDatabase& database, FileNaming naming) {
  SafeFileWriter writer(path, naming);
  // -1 means the user declined the replacement; nothing is written or shown.
  if (writer.Declined()) return -1;
  WriteAbsorberDatabase(writer, database);
  // Commit replaces the target only when all bytes went out; on failure the old file stays and the
  // system's reason is added to the message.
  if (!writer.Commit()) {
    ShowMessage(WithSystemReason(kWriteFailedMessage, writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}
