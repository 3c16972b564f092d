// The absorber material record, the tables of 200 that hold it (the
// project's materials and a loaded absorber database) and the absorber
// database file (.KAB). The design program and the absorber-database editor
// share this code, so it depends on nothing but the byte codec and the
// message box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"
#include "framework/core/partial_read.h"

constexpr int kAbsorberBandCount = 7;  // 125 Hz .. 8 kHz
constexpr int16_t kMaxAbsorberRecords = 200;
constexpr size_t kAbsorberRecordSize = 256;

// The 32-byte magic field that opens a .KAB file: this text and two NULs.
inline constexpr char kAbsorberDatabaseMagic[] = "KORVANE ABSORBER DATABASE V1.1";
constexpr size_t kAbsorberMagicSize = 32;
// The file dialogs' filter, and the extension a chosen name is given.
inline constexpr char kAbsorberDatabaseFilter[] = "*.KAB|*.kab|";
inline constexpr char kAbsorberDatabaseExtension[] = ".KAB";

inline constexpr char kTooManyMaterialsMessage[] = "Database can\xB4t contain more than 200 materials";
// What the editors of a database say of a coefficient outside 0..1.
inline constexpr char kInvalidAbsorptionMessage[] = "Valid coefficients only 0...1";

// One material. Stored as 256 bytes: name at 0 (22 bytes, at most 21
// characters), description at 23 (80 bytes), the seven coefficients at 112
// (f32), category at 148 (80 bytes); the other bytes are unused and stored 0.
// The name is the key by which database and project entries are matched
// (SameMaterialName); an empty name marks a free project entry.
//
// A record read from a file keeps the bytes it was read from, and a write
// stores those bytes again but for the fields that are no longer what they
// decode to: what the programs cannot show or keep (a text that fills its
// whole field, a coefficient that is no number or outside 0..1, unused bytes
// that are not 0) is saved unchanged in every field nobody changed, also
// when another field of the record was. A changed field is stored from its
// value.
struct AbsorberRecord {
  std::string name;                                    // at most 21 characters
  std::string description;                             // at most 79 characters
  std::string category;                                // at most 79 characters
  std::array<float, kAbsorberBandCount> absorption{};  // 0..1 per octave band
  // The bytes the record was read from; none for a record made in memory.
  std::optional<std::array<uint8_t, kAbsorberRecordSize>> stored = std::nullopt;

  // The fields alone: the stored bytes are how the record was read, not
  // what it holds.
  bool operator==(const AbsorberRecord& other) const {
    return name == other.name && description == other.description && category == other.category &&
           absorption == other.absorption;
  }
};

// A signed 16-bit count followed by room for 200 records. Entries at and
// above the count are empty.
struct AbsorberTable {
  int16_t count = 0;
  std::array<AbsorberRecord, kMaxAbsorberRecords> records;

  bool operator==(const AbsorberTable&) const = default;
};
// The project's materials: face attribute items index it, and indexes never
// move (unused entries are emptied, not removed). Entry 0 is the default.
using MaterialTable = AbsorberTable;
// A loaded absorber database.
using AbsorberDatabase = AbsorberTable;

// A coefficient as the programs show and print it: "%1.2f".
std::string FormatAbsorption(float coefficient);
// A coefficient as the programs read their fields, whose templates let no
// more be typed than the few characters a coefficient takes ("1.00"): the
// whole text as a typed number (ReadTypedNumber, text_lines.h: "+0.5" is
// 0.5, "-0" is 0). False when it is no number ("0.5x") or one outside 0..1.
bool ReadAbsorptionText(std::string_view text, float& value);
// A coefficient field of a record being edited, as the editor's OK takes it
// into the record's `value`: a field that still shows that value
// (FormatAbsorption) keeps it as it is, with the digits "%1.2f" hides and a
// value outside 0..1; any other text is read as ReadAbsorptionText reads it.
// A new record's fields read alike: its values are 0, which "0.00" shows.
// False, `value` as it was, when that refuses it.
bool ReadEditedAbsorption(std::string_view text, float& value);

// Whether two records carry the same name, the key by which database and
// project entries are matched: the whole name as stored, all 22 bytes of a
// name that fills its field without a NUL, though the fields show only its
// first 21 characters. A record made in memory, or whose name was changed,
// is stored under its name field.
bool SameMaterialName(const AbsorberRecord& a, const AbsorberRecord& b);

// ---- The 256-byte record ----

// Texts are read up to the width - 1 characters a write stores from the
// fields; the record keeps `bytes` as its stored form.
void DecodeAbsorberRecord(std::span<const uint8_t, kAbsorberRecordSize> bytes, AbsorberRecord& record);
// The stored form with every field that is not what it decodes to
// (coefficients compared bit for bit) written from its value, texts longer
// than their field cut to width - 1 characters; a record without a stored
// form from its fields, the unused bytes 0.
void EncodeAbsorberRecord(const AbsorberRecord& record, std::span<uint8_t, kAbsorberRecordSize> bytes);
// Whether the stored form holds what the fields cannot show or keep: a text
// without its NUL, a coefficient that is no number or outside 0..1.
bool HoldsValuesNotShown(std::span<const uint8_t, kAbsorberRecordSize> bytes);
bool ReadAbsorberRecord(ByteReader& reader, AbsorberRecord& record);
bool WriteAbsorberRecord(ByteWriter& writer, const AbsorberRecord& record);

// ---- A table as a count and its records (project files, undo snapshots) ----

// Reads an i16 count and that many records. A count outside 0..200, or one
// whose records are not all in the input, fails and leaves the table as it
// was.
bool ReadMaterialSection(ByteReader& reader, MaterialTable& table);
bool WriteMaterialSection(ByteWriter& writer, const MaterialTable& table);

// ---- The .KAB file: the magic field, then records to the end of the file ----

// What a program says of a database file it reads: the two programs word it
// differently, and keep what they cannot show to different ends.
struct AbsorberDatabaseWording {
  const char* badFormat;       // the message for a file that does not start with the magic
  const char* valuesNotShown;  // the line before the names of the materials HoldsValuesNotShown
};

// Reads the file at `path` (opened for reading only) into `database`:
// (size - 32) / 256 records, of which the first 200 are kept. Records past
// the 200th and a partial record at the file's end are left out, and
// `losses` says what was loaded and what left out (the line
// kTooManyMaterialsMessage first when records were left out); before those, a
// line (kept, not lost) of `wording.valuesNotShown` names the materials that
// HoldsValuesNotShown, ten of them and then how many in all. Returns 1 when
// loaded; 0 when the file does not start with the magic or cannot be read,
// after showing `wording.badFormat`, with the database as it was; -1 when
// the file cannot be opened (no message).
int ReadAbsorberDatabaseFile(const std::string& path, AbsorberDatabase& database,
                             const AbsorberDatabaseWording& wording, ReadLosses& losses);
// The same from the start of `reader`, with 0 or 1.
int ReadAbsorberDatabase(ByteReader& reader, AbsorberDatabase& database, const AbsorberDatabaseWording& wording,
                         ReadLosses& losses);

// Writes the magic field and the database's records in table order to
// `path`, named as `naming` says (SafeFileWriter). The file is replaced only
// when everything was written; otherwise shows kWriteFailedMessage (with the
// system's reason as a second line where it gave one), keeps the old file
// and returns 0. Returns 1 when written, -1 (nothing said, nothing written)
// when the user declined to replace a file read in part.
int WriteAbsorberDatabaseFile(const std::string& path, const AbsorberDatabase& database,
                              FileNaming naming = FileNaming::kByUser);
// The file's bytes to `writer`; false when a write failed.
bool WriteAbsorberDatabase(ByteWriter& writer, const AbsorberDatabase& database);
