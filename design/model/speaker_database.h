// The speaker database file (.KSB) and the speaker-database editor's database
// in memory. The design program reads these files too (speaker_database_index.h)
// and writes one for a computed cluster, so the format lives here, beside the
// record it stores.
//
// Version V140, little-endian:
//   0   char[30]  "KORVANE SPEAKER DATABASE V140" and NULs (byte 29 is NUL)
//   30  i16       record count
//   32  records back to back, each:
//       - the 19160-byte SpeakerType, sealed. Its u32 at +196 is the byte
//         length of the shape chain that follows it, 0 when none does; +192
//         is 1 when a chain follows and 0 otherwise (readers ignore it);
//       - the shape chain: per object of the shape, in list order, the 48-byte
//         packed header (word 1 "next" 1 on all but the last, 0 on the last;
//         kind, state, colour and layer as held; word 11, the data size,
//         always 0), the vertices (3 x f32) and the 4-byte items. Its length
//         is the sum of 48 + 12 x vertices + 4 x items over the objects.
//       Readers take back state and layer, set the colour to 0 and the kind
//       from the items (ShapeKindFromItems).
// Version V130 (read to convert it): a 32-byte header opening with
// "KORVANE SPEAKER DATABASE V130" and its NUL, then (size - 32) / 19160
// sealed records; each type's shape lies beside the database in the older
// shape file "<type name>.TCF". A conversion keeps the V130 file under a
// new name beside it and leaves the shape files as they are, so that no
// byte the user had is lost to it.
// Version V1.1 (the design program reads it): a 32-byte header opening with
// "KORVANE SPEAKER DATABASE V1.1" and its NUL, then (size - 32) / 18344 plain
// records of the older layout.
//
// In memory the editor holds each record open (unsealed) together with the
// objects of its shape; records are sealed only on their way to disk, so a
// save seals copies and never the records themselves. The +192 and +196 slots
// of a held record are 0: the shape is the record's object list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/model/speaker_type.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"
#include "framework/core/partial_read.h"
#include "framework/model/graphic_object.h"
#include "framework/model/packed_object.h"

inline constexpr char kSpeakerDatabaseV11Magic[] = "KORVANE SPEAKER DATABASE V1.1";
inline constexpr char kSpeakerDatabaseV130Magic[] = "KORVANE SPEAKER DATABASE V130";
inline constexpr char kSpeakerDatabaseV140Magic[] = "KORVANE SPEAKER DATABASE V140";
constexpr size_t kSpeakerDatabaseHeaderSize = 32;
constexpr size_t kSpeakerDatabaseMagicSize = 30;
constexpr size_t kSpeakerDatabaseCountOffset = 30;
inline constexpr char kSpeakerDatabaseExtension[] = ".KSB";
// The name of a new database.
inline constexpr char kNewSpeakerDatabaseName[] = "LS001.KSB";
// The extension of the older shape files beside a V130 database.
inline constexpr char kShapeFileExtension[] = ".TCF";
// +192 of a stored record that a shape chain follows.
constexpr uint32_t kStoredShapeFollows = 1;

inline constexpr char kDatabaseNotSavedMessage[] = "Database has not been saved !";
inline constexpr char kInvalidDatabaseMessage[] = "Invalid file";
inline constexpr char kConvertOnOpenMessage[] = "Database will be converted to V2.30-format";
inline constexpr char kConvertOnMergeMessage[] = "Database will be converted to V2.xx-format";
inline constexpr char kObsoleteFormatCaption[] = "Obsolete format";
inline constexpr char kCantWriteDatabaseMessage[] = "Can\xB4t write file to Disk";
inline constexpr char kCantReadRecordMessage[] = "Can\xB4t read record";
inline constexpr char kCantLoadDatabaseMessage[] = "Can\xB4t load entire database";
// What a conversion adds to the name of the V130 file it keeps.
inline constexpr char kV130CopySuffix[] = "_V130";

enum class SpeakerDatabaseVersion : int { kNone = 0, kV11 = 1, kV130 = 2, kV140 = 3 };

// The version whose magic the 32-byte header holds, compared as text up to
// its NUL; kNone for anything else, a short header included.
SpeakerDatabaseVersion SpeakerDatabaseVersionOf(std::span<const uint8_t> header);

// ---- Shape chains ----

// The kind of a shape object from its items: no close item 0, one a face
// (8), more a solid (16). A group marker keeps its kind, which is no shape's.
uint32_t ShapeKindFromItems(const GraphicObject& object);
// The stored length of a shape's chain.
uint64_t ShapeChainLength(const ObjectList& shape);
bool WriteShapeChain(ByteWriter& writer, const ObjectList& shape);

enum class ShapeChainResult { kOk, kBadFormat, kNoMemory };
// Reads a chain of exactly `length` bytes into `objects` (appended, unlinked
// from any other list), to its length whatever the next words say. A
// damaged object costs only itself (ReadPackedChain): an item naming a
// vertex its object lacks is dropped, an object whose counts do not fit its
// items or that holds nothing is left out; each goes into `losses` (when
// given; it is emptied) and the chain is kOk. A chain whose bytes do not end
// in a whole object is kBadFormat with nothing appended. The reader stands
// behind the chain's `length` bytes whenever they were there, whatever the
// result.
ShapeChainResult ReadShapeChain(ByteReader& reader, uint32_t length, ObjectList& objects,
                                std::vector<PackedObjectLoss>* losses = nullptr);

// ---- Writing ----

bool WriteSpeakerDatabaseHeader(ByteWriter& writer, int16_t count);
// Writes a sealed copy of the open record `type` with +192 and +196 set for
// the chain of `shape`, then the chain. The record itself is not touched.
bool WriteSpeakerDatabaseRecord(ByteWriter& writer, const SpeakerType& type, const ObjectList& shape);

// ---- Names ----

// Replaces the blanks at the end of a NUL-padded text by NULs, in place.
void TrimTrailingSpaces(std::span<uint8_t> text);
// The older shape file of a type beside a database: `folder` + the type name
// without trailing blanks + ".TCF", found without regard to case. Empty when
// there is none, and for a name that is empty or would reach outside the
// folder ('/' or "..").
std::string FindShapeFile(const std::string& folder, std::string_view typeName);

// ---- The editor's database ----

constexpr size_t kMaxDatabaseRecords = kMaxSpeakerTypes;  // 500

// One record: its image, held open, and its shape.
struct SpeakerDatabaseRecord {
  SpeakerTypePtr type;
  OwnedObjectList shape;
};

struct SpeakerDatabase {
  std::vector<SpeakerDatabaseRecord> records;  // at most kMaxDatabaseRecords
  // The working copy of the selected record (CurrentRecord): the views and
  // the record operations work on it and store it back with
  // StoreCurrentRecord. Its shape is the selected record's list.
  SpeakerType currentRecord;
  int currentRecordIndex = 0;
  bool modified = false;  // DatabaseModified
  std::string fileName = kNewSpeakerDatabaseName;
  // Files opened or merged whose reading left something out: they hold
  // more than the database took from them.
  PartlyReadFiles partlyRead{kOverwritePartlyReadDatabaseMessage};
};

// Frees every record: no records, index 0, not modified, the new name, no
// file read in part.
void ResetSpeakerDatabase(SpeakerDatabase& database);

// 1 to go on; when the database is modified asks "Database has not been
// saved !" ("WARNING", OK/Cancel) and gives 0 unless OK.
int ConfirmDiscardDatabase(const SpeakerDatabase& database);
// New Database: after ConfirmDiscardDatabase frees every record, makes index
// 0 current and names the database "LS001.KSB"; the modified flag stays as it
// was, so unsaved work is still asked about. 0 when the user cancelled.
int NewSpeakerDatabase(SpeakerDatabase& database);

// Makes record `index` current and copies it into the working copy; false
// when there is no such record.
bool SelectCurrentRecord(SpeakerDatabase& database, int index);
// Copies the working copy over the current record.
void StoreCurrentRecord(SpeakerDatabase& database);

enum class DatabaseLoad {
  kOpen,   // the file's records replace the database's
  kMerge,  // they are appended to it
};

enum class DatabaseReadResult {
  kLoaded,   // every byte of the file was taken
  kStopped,  // "Can´t load entire database": the records before the stop were taken
  kNotRead,  // nothing changed: the file could not be opened (silently), was no
             // V140 or V130 database ("Invalid file"), or its conversion was
             // declined or failed
};

// Open Database and Add Korvane Speakerbase after their file dialogs. A V130
// file is converted first, only after OK to "Database will be converted to
// V2.30-format" (Merge: "... V2.xx-format"; caption "Obsolete format",
// OK/Cancel), whose second line names the copy the V130 file is kept as.
// Open replaces the records, Merge appends after them; either way each
// record read becomes current. Open gives the database the file's name and
// clears the modified flag; Merge keeps the database's name, and sets the
// flag when it added records. What the read left out (and what the
// conversion did) is said in one message, and the file is then remembered
// as read in part (ReportFileRead); a count that was low but hid nothing
// is said too.
DatabaseReadResult ReadSpeakerDatabaseFile(SpeakerDatabase& database, const std::string& path, DatabaseLoad how);

// The reading behind ReadSpeakerDatabaseFile, from the start of `reader`: a
// V140 database only, and the file name and the report are the caller's.
// "Invalid file" and kNotRead for another header or a negative count.
// Records are read as long as the header counts them, then while more
// follow: a count damaged low hides none. Reading stops at the 501st
// record, at a record that is cut, fails its check or has a shape chain
// that does not end in a whole object (a damaged shape), at the end of a
// file that holds fewer records than counted, and behind the counted
// records at a partial record; each stop notes
// kCantLoadDatabaseMessage and a line naming what was left out and why in
// `losses`. A damaged object of a shape costs only itself (ReadShapeChain):
// a line names it ("Object 2 of the shape of record 3 (HORN12) ...") and
// reading goes on. When records behind the count were loaded, a line of
// `losses` says so (a loss only beside a stop: otherwise nothing was left
// out).
DatabaseReadResult ReadSpeakerDatabase(ByteReader& reader, SpeakerDatabase& database, DatabaseLoad how,
                                       ReadLosses& losses);

// Save as after its dialog: writes every record with its shape into `path`
// through a temporary file. 1 when written (the database takes the name and
// is no longer modified); 0 after "Couldn´t write data to disk !" (and the
// system's reason where it gave one), with the old file, the name and the
// modified flag as they were; -1 when there is no record to write. Over a
// file read only in part it first asks that document's question (the
// database's kOverwritePartlyReadDatabaseMessage): 0, writing nothing,
// unless OK. `naming` says who named the file (SafeFileWriter).
int SaveSpeakerDatabaseAs(SpeakerDatabase& database, const std::string& path, FileNaming naming = FileNaming::kByUser);

// The name beside `path` under which a conversion keeps the V130 file:
// its name without ".KSB" (in any case), "_V130", then "_2", "_3", ... while
// a file or folder has that name in any case (or a link that exact name),
// and ".KSB". Empty when none of the first 999 names is free.
std::string V130CopyPath(const std::string& path);

// Converts the V130 database at `path` into a V140 database under the same
// path. Every record that passes its check is converted, its type name
// trimmed and its shape taken from its shape file; the shape files stay. The
// V130 file is kept as `copyPath`, a name nothing has, as the backup of the
// save that replaces it (SafeFileWriter, BackupKind::kNewName). 1 when converted (a file without records becomes an
// empty V140 database), with a line in `losses` for each record that fails
// its check ("Can´t read record" and its number), each shape file that
// could not be read and a partial record at the end, followed by the name
// of the copy. 0, with the files as they were: after "Can´t write file to
// Disk" (and the system's reason) when the copy or the new file could not
// be written; after a message with those lines when the file held records
// but none passed.
int ConvertV130Database(const std::string& path, const std::string& copyPath, ReadLosses& losses);
