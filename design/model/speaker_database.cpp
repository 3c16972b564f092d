/*
 * Reads, writes and converts speaker database files, and keeps the editor's in-memory database of
 * open records with their shape lists. Reading checks the 32-byte header, then reads records one
 * at a time through ReadDatabaseRecord. Each record is unsealed and its shape chain is read by
 * ReadShapeChain, which rebuilds every object's kind from its items. Writing goes the other way:
 * WriteSpeakerDatabaseRecord seals a copy of each record and fills in the chain length, then
 * WriteShapeChain writes the objects. A V130 file is first converted in place by
 * ConvertV130Database, which keeps the old file as a backup under a free name. After that, the
 * rewritten V140 file is read like any other. SelectCurrentRecord and StoreCurrentRecord copy a
 * record between the list and the working copy.
 */
#include "design/model/speaker_database.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "design/model/shape_file.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/model/packed_object.h"

namespace {

void ShowText(const char* text) { ShowMessage(text, nullptr, kMsgOk); }

// The name of a path without its folder.
std::string FileNameOf(const std::string& path) { return path.substr(FolderOfPath(path).size()); }

// Moves the objects of `from` to the end of `to`.
void AppendList(ObjectList& from, ObjectList& to) {
  // Each pass takes the current head of `from`, so the objects keep their order and `from` ends
  // empty.
  while (GraphicObject* o = from.first) {
    UnlinkObjectFromList(o, from);
    AppendObjectToList(o, to);
  }
}

enum class RecordRead { kOk, kCut, kFailsCheck, kDamagedShape, kNoMemory };

// Why a record was not taken, as the message says it.
const char* RecordReadFailure(RecordRead read) {
  switch (read) {
    case RecordRead::kOk: break;
    case RecordRead::kCut: return "is cut short";
    case RecordRead::kFailsCheck: return "fails its check";
    case RecordRead::kDamagedShape: return "has a damaged shape";
    case RecordRead::kNoMemory: return "does not fit in memory";
  }
  // Only reached for kOk, which is never put into a message.
  return "";
}

// One V140 record with its chain into `record`: the record opened, its +192
// and +196 cleared, its shape read; what its shape's read left out goes
// into `shapeLosses`.
RecordRead ReadDatabaseRecord(ByteReader& reader, SpeakerDatabaseRecord& record,
                              std::vector<PackedObjectLoss>& shapeLosses) {
  record.type = AllocSpeakerType();
  if (!record.type) return RecordRead::kNoMemory;
  if (!reader.Bytes(record.type->bytes.data(), kSpeakerTypeSize)) return RecordRead::kCut;
  // The record is unsealed in place, and anything but 1 means it fails its check.
  if (UnsealSpeakerRecord(record.type->Bytes()) != 1) return RecordRead::kFailsCheck;
  // The chain length is read first and then both slots are cleared, because a held record keeps 0
  // there and its shape lives in the object list.
  const uint32_t chainLength = LoadU32(&record.type->bytes[kTypeShapeField]);
  StoreU32(&record.type->bytes[kTypeShapeSlot], 0);
  StoreU32(&record.type->bytes[kTypeShapeField], 0);
  if (chainLength == 0) return RecordRead::kOk;
  // A length greater than what is left means the record is cut. This is caught here, before any
  // chain byte is read.
  if (chainLength > reader.Remaining()) return RecordRead::kCut;
  switch (ReadShapeChain(reader, chainLength, record.shape.list(), &shapeLosses)) {
    case ShapeChainResult::kOk: return RecordRead::kOk;
    case ShapeChainResult::kBadFormat: return RecordRead::kDamagedShape;
    case ShapeChainResult::kNoMemory: return RecordRead::kNoMemory;
  }
  return RecordRead::kDamagedShape;
}

// Appends a record read from a file and makes it current.
void AppendLoadedRecord(SpeakerDatabase& database, SpeakerDatabaseRecord record) {
  database.records.push_back(std::move(record));
  // Each loaded record becomes current in turn, so after a read the last record loaded is the
  // current one.
  SelectCurrentRecord(database, int(database.records.size()) - 1);
}

bool WriteDatabase(ByteWriter& writer, const std::vector<SpeakerDatabaseRecord>& records) {
  // The stored count is an i16, so more than 32767 records cannot be written.
  if (records.size() > size_t(INT16_MAX) || !WriteSpeakerDatabaseHeader(writer, int16_t(records.size()))) return false;
  for (const SpeakerDatabaseRecord& record : records)
    if (!WriteSpeakerDatabaseRecord(writer, *record.type, record.shape.list())) return false;
  return true;
}

// The version of the file at `path`, kNone when it has none; false when it
// cannot be opened.
bool ProbeDatabaseVersion(const std::string& path, SpeakerDatabaseVersion& version) {
  FileReader reader(path);
  if (!reader.IsOpen()) return false;
  std::array<uint8_t, kSpeakerDatabaseHeaderSize> header{};
  // The header is zero-initialised. A file shorter than 32 bytes reads as kNone, not as a failure.
  version =
      reader.Bytes(header.data(), header.size()) ? SpeakerDatabaseVersionOf(header) : SpeakerDatabaseVersion::kNone;
  return true;
}

}  // namespace

SpeakerDatabaseVersion SpeakerDatabaseVersionOf(std::span<const uint8_t> header) {
  if (header.size() < kSpeakerDatabaseHeaderSize) return SpeakerDatabaseVersion::kNone;
  const std::string magic = ReadTextField(header.first(kSpeakerDatabaseMagicSize));
  if (magic == kSpeakerDatabaseV11Magic) return SpeakerDatabaseVersion::kV11;
  if (magic == kSpeakerDatabaseV130Magic) return SpeakerDatabaseVersion::kV130;
  if (magic == kSpeakerDatabaseV140Magic) return SpeakerDatabaseVersion::kV140;
  return SpeakerDatabaseVersion::kNone;
}

// ---- Shape chains ----

uint32_t ShapeKindFromItems(const GraphicObject& object) {
  if (object.kind == kKindGroupStart || object.kind == kKindGroupEnd) return object.kind;
  const auto closes = std::count_if(object.items, object.items + object.itemCount,
                                    [](const ObjectItem& item) { return item.op == kOpClose; });
  // For example, 0 closes gives 0, 1 close gives a face, and 3 closes give a solid.
  return closes == 0 ? 0 : closes == 1 ? uint32_t(kKindFace) : uint32_t(kKindSolid);
}

uint64_t ShapeChainLength(const ObjectList& shape) {
  uint64_t length = 0;
  for (const GraphicObject* o = shape.first; o; o = o->next)
    length += kPackedHeaderSize + 12 * uint64_t(o->vertexCount) + 4 * uint64_t(o->itemCount);
  return length;
}

bool WriteShapeChain(ByteWriter& writer, const ObjectList& shape) {
  for (const GraphicObject* o = shape.first; o; o = o->next) {
    PackedObjectHeader h = PackedHeaderOf(*o, 0, o->next ? kPackedNextFollows : 0);
    // No data block is ever written. This matches keepsData = false on reading and keeps the
    // length formula exact.
    h.dataSize = 0;
    if (!WritePackedHeader(writer, h) || !WritePackedBody(writer, *o, h)) return false;
  }
  return true;
}

ShapeChainResult ReadShapeChain(ByteReader& reader, uint32_t length, ObjectList& objects,
                                std::vector<PackedObjectLoss>* losses) {
  if (losses) losses->clear();
  std::vector<uint8_t> bytes;
  // The whole chain is read into a buffer first, so the reader moves on by `length` even when
  // parsing then fails.
  if (length > reader.Remaining() || !reader.Block(length, bytes)) return ShapeChainResult::kBadFormat;
  // The chain is written back without data blocks.
  PackedChainFormat format;
  format.keepsData = false;
  PackedChainRead chain;
  switch (ReadPackedChain(bytes, format, chain)) {
    case PackedChainResult::kOk: break;
    case PackedChainResult::kBadFormat: return ShapeChainResult::kBadFormat;
    case PackedChainResult::kNoMemory: return ShapeChainResult::kNoMemory;
  }
  // A chain that does not end in a whole object at its length is not the
  // chain its length says: the length itself may be damaged.
  if (chain.tail > 0) return ShapeChainResult::kBadFormat;
  // The stored colour is dropped, and the kind is always derived again from the items.
  for (GraphicObject* o = chain.objects.list().first; o; o = o->next) {
    o->colour = 0;
    o->kind = ShapeKindFromItems(*o);
  }
  // Objects reach `objects` only after the whole chain has passed, so a bad chain appends nothing.
  AppendList(chain.objects.list(), objects);
  if (losses) *losses = std::move(chain.losses);
  return ShapeChainResult::kOk;
}

// ---- Writing ----

bool WriteSpeakerDatabaseHeader(ByteWriter& writer, int16_t count) {
  // Being zero-filled, every header byte the magic does not write is NUL.
  std::array<uint8_t, kSpeakerDatabaseHeaderSize> header{};
  WriteTextFieldFull(std::span(header).first(kSpeakerDatabaseMagicSize), kSpeakerDatabaseV140Magic);
  StoreI16(&header[kSpeakerDatabaseCountOffset], count);
  return writer.Bytes(header.data(), header.size());
}

bool WriteSpeakerDatabaseRecord(ByteWriter& writer, const SpeakerType& type, const ObjectList& shape) {
  const uint64_t chainLength = ShapeChainLength(shape);
  // The chain length must fit the u32 at +196, otherwise the record is not written.
  if (chainLength > UINT32_MAX) return false;
  std::array<uint8_t, kSpeakerTypeSize> sealed = type.bytes;
  // Every record of the file is in the current layout, whatever the flag of
  // a record built elsewhere said.
  sealed[kTypeLayoutFlag] = kCurrentSpeakerLayout;
  // The slots are set only on the sealed copy. The held record keeps its zeros.
  StoreU32(&sealed[kTypeShapeSlot], chainLength ? kStoredShapeFollows : 0);
  StoreU32(&sealed[kTypeShapeField], uint32_t(chainLength));
  SealSpeakerRecord(sealed);
  return writer.Bytes(sealed.data(), sealed.size()) && WriteShapeChain(writer, shape);
}

// ---- Names ----

void TrimTrailingSpaces(std::span<uint8_t> text) {
  const auto end = std::find(text.begin(), text.end(), uint8_t(0));
  // The walk goes back from the first NUL (or the end) while the byte before it is a space. For
  // example, "HORN  " followed by NULs becomes "HORN" followed by NULs, and inner spaces stay.
  for (auto it = end; it != text.begin() && *(it - 1) == ' ';) *--it = 0;
}

std::string FindShapeFile(const std::string& folder, std::string_view typeName) {
  // A name made only of blanks has no last non-blank character, so it yields no path.
  const size_t last = typeName.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  const std::string_view name = typeName.substr(0, last + 1);
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) return {};
  return FindFileIgnoringCase(folder + std::string(name) + kShapeFileExtension);
}

// ---- The editor's database ----

void ResetSpeakerDatabase(SpeakerDatabase& database) {
  database.records.clear();
  database.currentRecordIndex = 0;
  database.modified = false;
  database.fileName = kNewSpeakerDatabaseName;
  database.partlyRead.paths.clear();
}

int ConfirmDiscardDatabase(const SpeakerDatabase& database) {
  if (!database.modified) return 1;
  return ShowMessage(kDatabaseNotSavedMessage, kWarningCaption, kMsgOkCancel) == kIdOk ? 1 : 0;
}

int NewSpeakerDatabase(SpeakerDatabase& database) {
  if (!ConfirmDiscardDatabase(database)) return 0;
  // The reset would clear the modified flag, so it is saved and put back, and the next discard
  // still asks.
  const bool modified = database.modified;
  ResetSpeakerDatabase(database);
  database.modified = modified;
  return 1;
}

bool SelectCurrentRecord(SpeakerDatabase& database, int index) {
  if (index < 0 || size_t(index) >= database.records.size()) return false;
  database.currentRecordIndex = index;
  // The record's bytes are copied into the working copy; the shape is not copied.
  database.currentRecord.bytes = database.records[size_t(index)].type->bytes;
  return true;
}

void StoreCurrentRecord(SpeakerDatabase& database) {
  const int index = database.currentRecordIndex;
  // An index outside the list is ignored, so storing after all records were cleared does nothing.
  if (index >= 0 && size_t(index) < database.records.size())
    database.records[size_t(index)].type->bytes = database.currentRecord.bytes;
}

DatabaseReadResult ReadSpeakerDatabase(ByteReader& reader, SpeakerDatabase& database, DatabaseLoad how,
                                       ReadLosses& losses) {
  std::array<uint8_t, kSpeakerDatabaseHeaderSize> header{};
  const bool headerRead = reader.Bytes(header.data(), header.size());
  // The count is read even when the header read failed. The header was zero-filled, and that case
  // is rejected just below anyway.
  const int16_t count = LoadI16(&header[kSpeakerDatabaseCountOffset]);
  if (!headerRead || SpeakerDatabaseVersionOf(header) != SpeakerDatabaseVersion::kV140 || count < 0) {
    ShowText(kInvalidDatabaseMessage);
    return DatabaseReadResult::kNotRead;
  }

  // Only Open clears the database, and it does so after the header passed. An invalid file
  // therefore leaves the database alone.
  if (how == DatabaseLoad::kOpen) ResetSpeakerDatabase(database);
  // The count only says how many records to expect: the records behind it
  // are read as well, so that a count damaged low loses none of them.
  std::string stop;
  int taken = 0;
  for (;; ++taken) {
    const uint64_t left = reader.Remaining();
    const bool counted = taken < count;
    // Past the count, a clean end of the file is the normal way out of the loop.
    if (!counted && left == 0) break;
    if (!counted && left < kSpeakerTypeSize) {
      stop = "The file ends in a partial record (" + CountedNoun(left, "byte") + "), which was left out.";
      break;
    }
    // While still counted, a remainder smaller than a record is not stopped here. It falls through
    // to ReadDatabaseRecord, which reports it as cut.
    if (left == 0) {  // counted: the file ends after its last whole record
      stop = "The header counts " + CountedNoun(uint64_t(count), "record") + "; the file holds " +
             std::to_string(taken) + ".";
      break;
    }
    // The limit counts the records already held, so a merge can stop here earlier than an open.
    if (database.records.size() >= kMaxDatabaseRecords) {
      stop = "The database holds " + std::to_string(kMaxDatabaseRecords) +
             " records, its most: the rest of the file (" + CountedNoun(left, "byte") + ") was left out.";
      break;
    }
    SpeakerDatabaseRecord record;
    std::vector<PackedObjectLoss> shapeLosses;
    const RecordRead read = ReadDatabaseRecord(reader, record, shapeLosses);
    if (read != RecordRead::kOk) {
      stop = "Record " + std::to_string(taken + 1) + " " + RecordReadFailure(read) +
             ": it was left out with the rest of the file (" + CountedNoun(left, "byte") + ").";
      break;
    }
    NotePackedObjectLosses(
        losses, shapeLosses,
        " of the shape of record " + std::to_string(taken + 1) + " (" + record.type->TypeName() + ")");
    AppendLoadedRecord(database, std::move(record));
  }
  // A merge changes the database as much as any edit: it must be saved.
  if (how == DatabaseLoad::kMerge && taken > 0) database.modified = true;

  std::string uncounted;
  // For example, a count of 3 over 5 whole records reads all 5, with beyond = 2. With no stop that
  // is noted as kept, so it is said but the file is not marked as read in part.
  if (taken > count) {
    const int beyond = taken - count;
    uncounted = "The header counts " + CountedNoun(uint64_t(count), "record") + "; " +
                CountedNoun(uint64_t(beyond), "more record") + " behind them " + (beyond == 1 ? "was" : "were") +
                " loaded too.";
  }
  if (stop.empty()) {
    if (!uncounted.empty()) losses.NoteKept(uncounted);
    return DatabaseReadResult::kLoaded;
  }
  losses.Note(kCantLoadDatabaseMessage);
  if (!uncounted.empty()) losses.Note(uncounted);
  losses.Note(stop);
  return DatabaseReadResult::kStopped;
}

DatabaseReadResult ReadSpeakerDatabaseFile(SpeakerDatabase& database, const std::string& path, DatabaseLoad how) {
  SpeakerDatabaseVersion version = SpeakerDatabaseVersion::kNone;
  // The version is probed on its own open of the file, so that a V130 file can be converted before
  // the real read starts.
  if (!ProbeDatabaseVersion(path, version)) return DatabaseReadResult::kNotRead;
  if (version != SpeakerDatabaseVersion::kV140 && version != SpeakerDatabaseVersion::kV130) {
    ShowText(kInvalidDatabaseMessage);
    return DatabaseReadResult::kNotRead;
  }
  ReadLosses losses;
  if (version == SpeakerDatabaseVersion::kV130) {
    const std::string copyPath = V130CopyPath(path);
    // Without a free backup name, the V130 file could not be kept, so conversion is refused.
    if (copyPath.empty()) {
      ShowText(kCantWriteDatabaseMessage);
      return DatabaseReadResult::kNotRead;
    }
    const std::string question =
        std::string(how == DatabaseLoad::kOpen ? kConvertOnOpenMessage : kConvertOnMergeMessage) +
        "\nThe V130 file is kept as \"" + FileNameOf(copyPath) + "\", its shape files (.TCF) as they are.";
    if (ShowMessage(question.c_str(), kObsoleteFormatCaption, kMsgOkCancel) != kIdOk ||
        !ConvertV130Database(path, copyPath, losses))
      return DatabaseReadResult::kNotRead;
  }
  // After a conversion the file at `path` is the new V140 file, and it is read like any other.
  FileReader reader(path);
  if (!reader.IsOpen()) return DatabaseReadResult::kNotRead;
  const DatabaseReadResult result = ReadSpeakerDatabase(reader, database, how, losses);
  // On kNotRead the name and the read-in-part report stay untouched.
  if (result != DatabaseReadResult::kNotRead) {
    if (how == DatabaseLoad::kOpen) database.fileName = path;
    ReportFileRead(database.partlyRead, path, losses);
  }
  return result;
}

int SaveSpeakerDatabaseAs(SpeakerDatabase& database, const std::string& path, FileNaming naming) {
  // An empty database returns -1 before any file is opened.
  if (database.records.empty()) return -1;
  SafeFileWriter writer(path, naming);
  // Declined covers the writer's own question over a file read only in part. Nothing is written
  // and no message is shown.
  if (writer.Declined()) return 0;
  if (!WriteDatabase(writer, database.records) || !writer.Commit()) {
    ShowText(WithSystemReason(kWriteFailedMessage, writer.SystemError()).c_str());
    return 0;
  }
  database.fileName = path;
  database.modified = false;
  return 1;
}

std::string V130CopyPath(const std::string& path) {
  // When forcing the extension leaves the length the same, the path is taken to end in it already,
  // and that many characters are cut off. For example, "SPK.ksb" gives "SPK_V130.KSB", then
  // "SPK_V130_2.KSB" and so on.
  const bool endsInExtension = ForceExtension(path, kSpeakerDatabaseExtension).size() == path.size();
  const std::string stem =
      path.substr(0, path.size() - (endsInExtension ? std::string_view(kSpeakerDatabaseExtension).size() : 0)) +
      kV130CopySuffix;
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = stem + (n == 1 ? "" : "_" + std::to_string(n)) + kSpeakerDatabaseExtension;
    std::error_code error;
    // symlink_status with an error code does not throw, and it sees a link under its exact name.
    // The case-blind searches catch files and folders that differ only in case.
    const bool taken = std::filesystem::exists(std::filesystem::symlink_status(candidate, error)) ||
                       !FindFileIgnoringCase(candidate).empty() || !FindFolderIgnoringCase(candidate).empty();
    if (!taken) return candidate;
  }
  return {};
}

int ConvertV130Database(const std::string& path, const std::string& copyPath, ReadLosses& losses) {
  std::vector<SpeakerDatabaseRecord> converted;
  ReadLosses lost;
  uint64_t stored = 0;
  {
    // The reader lives only in this scope, so the V130 file is closed before the save below
    // replaces it.
    FileReader reader(path);
    if (!reader.IsOpen() || !reader.Skip(kSpeakerDatabaseHeaderSize)) return 0;
    stored = reader.Remaining() / kSpeakerTypeSize;
    const uint64_t partialBytes = reader.Remaining() % kSpeakerTypeSize;
    // The converted file stores its count as an i16, so more records than that are rejected as an
    // invalid file.
    if (stored > uint64_t(INT16_MAX)) {
      ShowText(kInvalidDatabaseMessage);
      return 0;
    }
    const std::string folder = FolderOfPath(path);
    for (uint64_t i = 0; i < stored; ++i) {
      const std::string number = std::to_string(i + 1);
      SpeakerDatabaseRecord record;
      record.type = AllocSpeakerType();
      // A failed allocation or a short read ends the conversion with 0 and no message. Nothing has
      // been written at that point.
      if (!record.type || !reader.Bytes(record.type->bytes.data(), kSpeakerTypeSize)) return 0;
      if (UnsealSpeakerRecord(record.type->Bytes()) != 1) {
        lost.Note(std::string(kCantReadRecordMessage) + " " + number +
                  " of the V130 file: it fails its check and was left out.");
        // A record that fails its check is noted and skipped, and the records after it are still
        // converted.
        continue;
      }
      TrimTrailingSpaces(record.type->Bytes().subspan(kTypeName, kTypeNameSize));
      StoreU32(&record.type->bytes[kTypeShapeSlot], 0);
      StoreU32(&record.type->bytes[kTypeShapeField], 0);
      const std::string shapePath = FindShapeFile(folder, record.type->TypeName());
      if (!shapePath.empty()) {
        std::vector<uint8_t> shapeBytes;
        GraphicObject* shape =
            ReadWholeFile(shapePath, shapeBytes) ? ReadShapeFileSilently(shapeBytes, ShapeForm::kDrawing) : nullptr;
        if (shape) {
          AppendObjectToList(shape, record.shape.list());
        } else {
          lost.Note("The shape file \"" + FileNameOf(shapePath) + "\" of record " + number +
                    " could not be read; the record has no shape.");
        }
      }
      converted.push_back(std::move(record));
    }
    if (partialBytes > 0)
      lost.Note("The V130 file ends in a partial record (" + CountedNoun(partialBytes, "byte") +
                "), which was left out.");
  }
  // A file that held no whole record at all still converts, to an empty V140 database.
  if (converted.empty() && stored > 0) {
    lost.Note("No record could be converted; the V130 file stays as it was.");
    ShowReadLosses(lost);
    return 0;
  }

  // The V130 file is kept under a name nothing has, as the backup of the
  // save that converts it.
  SafeFileWriter writer(path, FileNaming::kByUser,
                        {[&](const std::string&) { return copyPath; }, BackupKind::kNewName});
  if (writer.Declined()) return 0;
  if (!WriteDatabase(writer, converted) || !writer.Commit()) {
    ShowText(WithSystemReason(kCantWriteDatabaseMessage, writer.SystemError()).c_str());
    return 0;
  }
  if (lost.LostAny()) lost.Note("The V130 file is kept as \"" + FileNameOf(copyPath) + "\".");
  // Notes reach the caller's losses only after a successful save. Every failure path leaves them
  // unchanged.
  losses.Append(lost);
  return 1;
}
