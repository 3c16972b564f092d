/*
 * Tests for reading and saving speaker databases: V140 files made of a 32-byte header and
 * 19160-byte sealed records, each optionally followed by a chain of shape objects. They cover how
 * a read takes records past a low header count, stops at a record that is damaged or cut, and
 * names what it left out in one message. A file read only in part is guarded: Save as over it asks
 * first. The tests also cover New, the working copy of the current record, deriving a shape's kind
 * from its items, trimming names, and converting a V130 file, which keeps a copy of the V130 file
 * beside the new one. `ScratchFolder` supplies the temporary folder and its file helpers.
 * `MessageRecorder` collects every message shown while it lives and supplies scripted answers, so
 * each expectation on texts covers only the calls made in its scope.
 */
#include "design/model/speaker_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database_fixtures.h"
#include "tests/support/message_recorder.h"

namespace {

using namespace db_fixtures;

using Texts = std::vector<std::string>;

// Walks the list through `next` and pairs each object with the part of the same place. The
// `ASSERT_LT` stops at the first object beyond `parts`, and the final check catches a list that is
// shorter than `parts`. Every object is expected to come back with no data bytes.
void ExpectShape(const ObjectList& shape, const std::vector<ShapePart>& parts) {
  size_t p = 0;
  for (const GraphicObject* o = shape.first; o; o = o->next, ++p) {
    ASSERT_LT(p, parts.size());
    const ShapePart& part = parts[p];
    EXPECT_EQ(o->state, part.state);
    EXPECT_EQ(o->layer, part.layer);
    EXPECT_EQ(o->colour, part.colour);
    EXPECT_EQ(o->kind, part.kind);
    EXPECT_EQ(o->dataSize, 0u);
    ASSERT_EQ(o->vertexCount, part.vertices.size());
    ASSERT_EQ(o->itemCount, part.items.size());
    for (size_t i = 0; i < part.vertices.size(); ++i) {
      EXPECT_EQ(o->vertices[i].x, part.vertices[i].x);
      EXPECT_EQ(o->vertices[i].y, part.vertices[i].y);
      EXPECT_EQ(o->vertices[i].z, part.vertices[i].z);
    }
    for (size_t i = 0; i < part.items.size(); ++i) {
      EXPECT_EQ(o->items[i].op, part.items[i].op);
      EXPECT_EQ(o->items[i].index, part.items[i].index);
    }
  }
  EXPECT_EQ(p, parts.size());
}

// The two-part shape as a read gives it back: colour 0, kind from the items.
std::vector<ShapePart> AsRead(std::vector<ShapePart> parts) {
  // `parts` arrives by value, so the caller's `written` shape stays as written for the byte
  // comparison with `ChainBytes`.
  parts[0].colour = parts[1].colour = 0;
  parts[0].kind = kKindFace;  // one close item
  parts[1].kind = 0;          // none
  return parts;
}

// An empty fixture; its tests use the scratch folder helpers `PathOf`, `WriteFile`, `ReadFile` and
// `FileCount` from `ScratchFolder`.
class SpeakerDatabaseFile : public ScratchFolder {};

TEST_F(SpeakerDatabaseFile, ThreeRecordsRoundTripAtTheirStoredOffsets) {
  const std::vector<SpeakerType> types = {MakeRecord("HORN12", 1), MakeRecord("SUB18", 2),
                                          MakeRecord("LOCKED", 3, "secret")};
  auto db = DatabaseOf(types, TwoPartShape());
  db->modified = true;
  ASSERT_EQ(SaveSpeakerDatabaseAs(*db, PathOf("three.KSB")), 1);
  EXPECT_EQ(db->fileName, PathOf("three.KSB"));
  EXPECT_FALSE(db->modified);

  const std::vector<uint8_t> file = ReadFile("three.KSB");
  // The chain: a triangle 48 + 3 x 12 + 3 x 4 = 96 bytes, a line 48 + 2 x 12 + 2 x 4 = 80.
  const size_t chain = 176;
  // 32 header bytes, three records of 19160 bytes each, and one chain of 176 bytes, because only
  // the first record has a shape.
  ASSERT_EQ(file.size(), 32 + 3 * 19160 + chain);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 29), "KORVANE SPEAKER DATABASE V140");
  // Byte 29 ends the 29-byte magic; bytes 30 and 31 hold the record count as a little-endian u16,
  // so 3 reads as 3 and 0.
  EXPECT_EQ(file[29], 0);
  EXPECT_EQ(file[30], 3);
  EXPECT_EQ(file[31], 0);

  // Each start is shifted by the chains before it: the second record begins 19160 + 176 bytes
  // after the first.
  const size_t starts[] = {32, 32 + 19160 + chain, 32 + 2 * 19160 + chain};
  const uint32_t lengths[] = {chain, 0, 0};
  for (int r = 0; r < 3; ++r) {
    SpeakerType stored;
    std::copy_n(file.begin() + std::ptrdiff_t(starts[r]), kSpeakerTypeSize, stored.bytes.begin());
    // Before unsealing, the stored name must differ from the plain one; this shows the record was
    // written sealed.
    EXPECT_NE(stored.TypeName(), types[size_t(r)].TypeName()) << "record " << r << " is sealed";
    ASSERT_EQ(UnsealSpeakerRecord(stored.Bytes()), 1) << r;
    // The write fills in +196 with the chain length and +192 with 1 for a record that has a chain,
    // and 0 in both for the others.
    EXPECT_EQ(LoadU32(&stored.bytes[196]), lengths[r]) << r;
    EXPECT_EQ(LoadU32(&stored.bytes[192]), lengths[r] ? 1u : 0u) << r;
    // Both words are cleared before the comparison, because the records in memory carry neither.
    StoreU32(&stored.bytes[192], 0);
    StoreU32(&stored.bytes[196], 0);
    ExpectSameRecord(stored, types[size_t(r)]);
  }
  std::vector<ShapePart> written = TwoPartShape();
  // The chain sits directly behind the first record and matches the fixture's own serialisation of
  // the shape.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 32 + 19160, file.begin() + 32 + 19160 + chain), ChainBytes(written));
  // The password is the record key: the locked record's text is mixed differently.
  EXPECT_EQ(ReadTextField(std::span(file).subspan(starts[2] + 470, 20)) == "secret", false);

  // The sealing never touched the records in memory.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(db->records[size_t(r)].type->bytes, types[size_t(r)].bytes);

  auto read = std::make_unique<SpeakerDatabase>();
  MessageRecorder messages;
  ASSERT_EQ(ReadSpeakerDatabaseFile(*read, PathOf("three.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
  EXPECT_TRUE(messages.texts().empty());
  ASSERT_EQ(read->records.size(), 3u);
  for (int r = 0; r < 3; ++r) ExpectSameRecord(*read->records[size_t(r)].type, types[size_t(r)]);
  ExpectShape(read->records[0].shape.list(), AsRead(written));
  EXPECT_TRUE(read->records[1].shape.empty());
  EXPECT_TRUE(read->records[2].shape.empty());
  // After a whole read, the last record becomes current: index 2, with its working copy in
  // `currentRecord`.
  EXPECT_EQ(read->currentRecordIndex, 2);
  EXPECT_EQ(read->currentRecord.TypeName(), "LOCKED");
  EXPECT_EQ(read->fileName, PathOf("three.KSB"));
  EXPECT_FALSE(read->modified);

  // What was read writes the same file again.
  ASSERT_EQ(SaveSpeakerDatabaseAs(*read, PathOf("again.KSB")), 1);
  // Only the length is compared; the resealed bytes are not checked one by one.
  EXPECT_EQ(ReadFile("again.KSB").size(), file.size());
}

// A V140 file of `count` sealed records named R0, R1, ... with no shapes.
std::vector<uint8_t> PlainDatabase(int count, int16_t storedCount) {
  // The stored count is passed separately from `count`, so a header can understate or overstate
  // the records that follow, or hold a negative value.
  std::vector<uint8_t> file = DatabaseHeader(kSpeakerDatabaseV140Magic, storedCount);
  for (int i = 0; i < count; ++i) Append(file, SealedBytes(MakeRecord("R" + std::to_string(i), i)));
  return file;
}

// Save as over `path`, answered Cancel if it asks: whether it asked first.
// A save that asked wrote nothing.
bool AsksBeforeSavingOver(SpeakerDatabase& db, const std::string& path) {
  // The bytes are captured first so that a cancelled save can be shown to have left the file
  // untouched.
  std::vector<uint8_t> before;
  EXPECT_TRUE(ReadWholeFile(path, before));
  MessageRecorder messages;
  // Cancel is the scripted answer to the overwrite question, if that question comes.
  messages.Answer(kIdCancel);
  const int saved = SaveSpeakerDatabaseAs(db, path);
  // Any other set of texts means the save did not ask. In that case no message at all is allowed,
  // and the save must have succeeded; it has then overwritten `path`.
  if (messages.texts() != Texts{kOverwritePartlyReadDatabaseMessage}) {
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(saved, 1);
    return false;
  }
  // A cancelled save returns 0 and writes nothing.
  EXPECT_EQ(saved, 0);
  std::vector<uint8_t> after;
  EXPECT_TRUE(ReadWholeFile(path, after));
  EXPECT_EQ(after, before);
  return true;
}

std::vector<std::string> TypeNames(const SpeakerDatabase& db) {
  std::vector<std::string> names;
  // Names are collected in record order, so a comparison also checks the order of the records.
  for (const SpeakerDatabaseRecord& r : db.records) names.push_back(r.type->TypeName());
  return names;
}

// Records behind the header's count are read while they are whole and pass
// their check, and whatever stands behind them is named. Only a file whose
// every byte was taken is saved over without a question.
TEST_F(SpeakerDatabaseFile, RecordsBehindTheCountAreReadAndWhatIsLeftOutIsNamed) {
  // The first line of every stopped read's message; the reasons follow it, one per line.
  const std::string cant = "Can\xB4t load entire database\n";
  // Three whole records under a count of 2, followed by 100 bytes that are less than a record.
  std::vector<uint8_t> lowTail = PlainDatabase(3, 2);
  lowTail.resize(lowTail.size() + 100, 0xAB);
  std::vector<uint8_t> lowBadBehind = PlainDatabase(4, 2);
  // The offset 32 + 3 × 19160 is the start of the fourth record; flipping a bit 600 bytes in makes
  // that record fail its check.
  lowBadBehind[32 + 3 * 19160 + 600] ^= 0x20;  // the fourth record's balloon
  std::vector<uint8_t> rightTail = PlainDatabase(2, 2);
  rightTail.resize(rightTail.size() + 100, 0xAB);
  // The second record's chain length damaged: the record fails its check.
  std::vector<uint8_t> damagedLength = DatabaseHeader(kSpeakerDatabaseV140Magic, 3);
  Append(damagedLength, SealedBytes(MakeRecord("R0", 0)));
  std::vector<uint8_t> chained = SealedBytes(MakeRecord("R1", 1), 176);
  // The flip makes R1 fail, so reading stops there. What is left out is R1, its 176-byte chain and
  // R2: 19160 + 176 + 19160 = 38496 bytes, as the case's message states.
  chained[196] ^= 0x40;
  Append(damagedLength, chained);
  Append(damagedLength, ChainBytes(TwoPartShape()));
  Append(damagedLength, SealedBytes(MakeRecord("R2", 2)));

  // `result` is `kLoaded` only when every byte of the file was taken, even past a low count. Bytes
  // left over or an overstated count give `kStopped`, and `asks` is true in exactly those cases.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    DatabaseReadResult result;
    std::vector<std::string> kept;
    std::string message;  // empty for none
    bool asks;
  } cases[] = {
      {"whole", PlainDatabase(3, 3), DatabaseReadResult::kLoaded, {"R0", "R1", "R2"}, "", false},
      {"low",
       PlainDatabase(3, 2),
       DatabaseReadResult::kLoaded,
       {"R0", "R1", "R2"},
       "The header counts 2 records; 1 more record behind them was loaded too.",
       false},
      {"zero",
       PlainDatabase(2, 0),
       DatabaseReadResult::kLoaded,
       {"R0", "R1"},
       "The header counts 0 records; 2 more records behind them were loaded too.",
       false},
      {"low with a tail",
       lowTail,
       DatabaseReadResult::kStopped,
       {"R0", "R1", "R2"},
       cant + "The header counts 2 records; 1 more record behind them was loaded too.\n"
              "The file ends in a partial record (100 bytes), which was left out.",
       true},
      {"low with a bad record behind",
       lowBadBehind,
       DatabaseReadResult::kStopped,
       {"R0", "R1", "R2"},
       cant + "The header counts 2 records; 1 more record behind them was loaded too.\n"
              "Record 4 fails its check: it was left out with the rest of the file (19160 bytes).",
       true},
      {"right with a tail",
       rightTail,
       DatabaseReadResult::kStopped,
       {"R0", "R1"},
       cant + "The file ends in a partial record (100 bytes), which was left out.",
       true},
      // Nothing is cut: the file ends after its last whole record.
      {"high",
       PlainDatabase(8, 12),
       DatabaseReadResult::kStopped,
       {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"},
       cant + "The header counts 12 records; the file holds 8.",
       true},
      {"damaged chain length",
       damagedLength,
       DatabaseReadResult::kStopped,
       {"R0"},
       cant + "Record 2 fails its check: it was left out with the rest of the file (38496 bytes).",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(std::string(c.name) + ".KSB", c.file);
    auto db = std::make_unique<SpeakerDatabase>();
    {
      MessageRecorder messages;
      EXPECT_EQ(ReadSpeakerDatabaseFile(*db, path, DatabaseLoad::kOpen), c.result);
      EXPECT_EQ(messages.texts(), c.message.empty() ? Texts{} : Texts{c.message});
    }
    EXPECT_EQ(TypeNames(*db), c.kept);
    // A read never marks the database modified, not even when it took records past the header's
    // count.
    EXPECT_FALSE(db->modified);
    EXPECT_EQ(AsksBeforeSavingOver(*db, path), c.asks);
  }
}

TEST_F(SpeakerDatabaseFile, ReadingStopsAtABadRecordAndKeepsThoseBefore) {
  // Seven records with the sixth damaged: five are kept, and the last two, 2 × 19160 = 38320
  // bytes, are left out.
  std::vector<uint8_t> failing = PlainDatabase(7, 7);
  failing[32 + 5 * 19160 + 600] ^= 0x20;  // the sixth record's balloon
  std::vector<uint8_t> cut = PlainDatabase(3, 3);
  // Two whole records followed by only 100 bytes of the third.
  cut.resize(32 + 2 * 19160 + 100);
  // A record whose chain length runs past the end of the file.
  std::vector<uint8_t> longChain = DatabaseHeader(kSpeakerDatabaseV140Magic, 2);
  Append(longChain, SealedBytes(MakeRecord("R0", 0)));
  // R1 claims a 500-byte chain, but only 176 bytes follow it, so R1 runs past the end. The rest of
  // the file is 19160 + 176 = 19336 bytes.
  Append(longChain, SealedBytes(MakeRecord("R1", 1), 500));
  Append(longChain, ChainBytes(TwoPartShape()));
  // A chain that ends (next 0) before its stored length.
  std::vector<uint8_t> shortChain = DatabaseHeader(kSpeakerDatabaseV140Magic, 2);
  Append(shortChain, SealedBytes(MakeRecord("R0", 0)));
  // The stored length is 180, but the chain's last object ends it after 176 bytes; the 4 zero
  // bytes after it are never reached as a chain. 19160 + 180 = 19340 bytes are left out.
  Append(shortChain, SealedBytes(MakeRecord("R1", 1), 176 + 4));
  Append(shortChain, ChainBytes(TwoPartShape()));
  Append(shortChain, {0, 0, 0, 0});

  struct Case {
    const char* name;
    const std::vector<uint8_t>& file;
    size_t kept;
    const char* why;
  } cases[] = {
      {"failing", failing, 5, "Record 6 fails its check: it was left out with the rest of the file (38320 bytes)."},
      {"cut", cut, 2, "Record 3 is cut short: it was left out with the rest of the file (100 bytes)."},
      {"long", longChain, 1, "Record 2 is cut short: it was left out with the rest of the file (19336 bytes)."},
      {"short", shortChain, 1,
       "Record 2 has a damaged shape: it was left out with the rest of the file (19340 bytes)."},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    // The database starts with another record and the modified flag set. A stopped read still
    // replaces both, which the checks below show.
    auto db = DatabaseOf({MakeRecord("OLD", 9)});
    db->modified = true;
    EXPECT_EQ(ReadSpeakerDatabaseFile(*db, WriteFile(c.name, c.file), DatabaseLoad::kOpen),
              DatabaseReadResult::kStopped)
        << c.name;
    EXPECT_EQ(messages.texts(), Texts{"Can\xB4t load entire database\n" + std::string(c.why)}) << c.name;
    ASSERT_EQ(db->records.size(), c.kept) << c.name;
    // The last kept record is the one just before the bad one, so the records before it stay in
    // file order.
    EXPECT_EQ(db->records.back().type->TypeName(), "R" + std::to_string(c.kept - 1)) << c.name;
    EXPECT_FALSE(db->modified);
  }
}

// A damaged object of a shape costs only itself: the record is read with
// the rest of its shape, a line names the object, reading goes on, and the
// database counts as read in part. A group marker stands in a shape as it
// stands in a drawing.
TEST_F(SpeakerDatabaseFile, ADamagedShapeObjectCostsOnlyItself) {
  // A triangle (96 bytes), a line (80), a triangle (96).
  std::vector<ShapePart> three = TwoPartShape();
  // A copy of the triangle makes a third object, so that damage to the middle object leaves an
  // intact object on each side.
  three.push_back(three[0]);
  auto databaseWith = [](const std::vector<uint8_t>& chain) {
    std::vector<uint8_t> file = DatabaseHeader(kSpeakerDatabaseV140Magic, 3);
    Append(file, SealedBytes(MakeRecord("R0", 0)));
    // R1's stored chain length always matches the chain given, so only the chain's own contents
    // are damaged.
    Append(file, SealedBytes(MakeRecord("R1", 1), uint32_t(chain.size())));
    Append(file, chain);
    Append(file, SealedBytes(MakeRecord("R2", 2)));
    return file;
  };
  std::vector<ShapePart> stray = three;
  // The line has vertices 0 and 1 only, so an item naming vertex 2 is dropped, and the line keeps
  // its other item.
  stray[1].items[1].index = 2;  // of the line's two vertices
  std::vector<uint8_t> swallowing = ChainBytes(three);
  // The item count sits at +40 of an object header. Twenty more 4-byte items cover exactly the
  // line's 80 bytes. The reader drops the triangle's 96 bytes and still reads the line and the
  // last triangle, which gives the kinds {0, face}.
  StoreU32(&swallowing[40], 3 + 20);  // the first triangle's items take the line
  // The line's header says it holds 8 data bytes, which the chain is
  // written back without, and no vertices or items.
  std::vector<uint8_t> dataAlone = ChainBytes(three);
  // The line's 24 vertex bytes and 8 item bytes are removed; the header is then rewritten with 0
  // vertices, 0 items and an 8-byte data size (+36, +40, +44).
  dataAlone.erase(dataAlone.begin() + 96 + 48, dataAlone.begin() + 96 + 48 + 24 + 8);
  StoreU32(&dataAlone[96 + 36], 0);
  StoreU32(&dataAlone[96 + 40], 0);
  StoreU32(&dataAlone[96 + 44], 8);
  // The 8 data bytes give an object of 48 + 8 = 56 bytes, which is the size the message reports.
  dataAlone.insert(dataAlone.begin() + 96 + 48, 8, 0x5A);
  std::vector<ShapePart> grouped = three;
  // A marker with no vertices or items must come back in place, with no message.
  grouped.insert(grouped.begin() + 1, ShapePart{kKindGroupStart, 0, 0, 0, {}, {}});
  struct Case {
    const char* what;
    std::vector<uint8_t> chain;
    std::vector<uint32_t> kinds;  // of the shape read
    std::string message;          // empty for none
  };
  const Case cases[] = {
      {"an item names a vertex its object lacks",
       ChainBytes(stray),
       {kKindFace, 0, kKindFace},
       "Object 2 of the shape of record 2 (R1) names a vertex it lacks: 1 item was left out."},
      {"the first object's item count takes the second",
       swallowing,
       {0, kKindFace},
       "Object 1 of the shape of record 2 (R1) is damaged and was left out (96 bytes)."},
      {"an object of a data block alone",
       dataAlone,
       {kKindFace, kKindFace},
       "Object 2 of the shape of record 2 (R1) holds nothing and was left out (56 bytes)."},
      {"a group marker", ChainBytes(grouped), {kKindFace, kKindGroupStart, 0, kKindFace}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("shape.KSB", databaseWith(c.chain));
    auto db = std::make_unique<SpeakerDatabase>();
    {
      MessageRecorder messages;
      // A damaged shape object still counts as a loaded read; only the message and the overwrite
      // question show the loss.
      EXPECT_EQ(ReadSpeakerDatabaseFile(*db, path, DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
      EXPECT_EQ(messages.texts(), c.message.empty() ? Texts{} : Texts{c.message});
    }
    EXPECT_EQ(TypeNames(*db), (std::vector<std::string>{"R0", "R1", "R2"}));
    std::vector<uint32_t> kinds;
    for (const GraphicObject* o = db->records[1].shape.list().first; o; o = o->next) kinds.push_back(o->kind);
    EXPECT_EQ(kinds, c.kinds);
    // The overwrite question comes exactly when something was left out, which is when a message
    // was expected.
    EXPECT_EQ(AsksBeforeSavingOver(*db, path), !c.message.empty());
  }
}

// Save as over a file that was read only in part asks first: Cancel keeps
// the fuller file, OK writes it; a file read whole or another name asks
// nothing.
TEST_F(SpeakerDatabaseFile, SavingOverAFileReadOnlyInPartAsksFirst) {
  std::vector<uint8_t> failing = PlainDatabase(7, 7);
  // The sixth record fails, so the read stops with five records and the file counts as read in
  // part.
  failing[32 + 5 * 19160 + 600] ^= 0x20;  // the sixth record's balloon
  const std::string path = WriteFile("part.KSB", failing);
  auto db = std::make_unique<SpeakerDatabase>();
  {
    MessageRecorder messages;
    ASSERT_EQ(ReadSpeakerDatabaseFile(*db, path, DatabaseLoad::kOpen), DatabaseReadResult::kStopped);
  }
  // Set so that a cancelled save can be shown to leave the flag as it was.
  db->modified = true;
  {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    EXPECT_EQ(SaveSpeakerDatabaseAs(*db, path), 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, kOverwritePartlyReadDatabaseMessage);
    EXPECT_EQ(messages.messages()[0].caption, "WARNING");
    EXPECT_EQ(ReadFile("part.KSB"), failing);
    EXPECT_TRUE(db->modified);
  }
  {
    MessageRecorder messages;
    // The guard applies only to the file that was read in part; saving under another name asks
    // nothing.
    EXPECT_EQ(SaveSpeakerDatabaseAs(*db, PathOf("other.KSB")), 1);
    EXPECT_TRUE(messages.texts().empty());
  }
  {
    MessageRecorder messages;
    messages.Answer(kIdOk);
    // Answering OK writes the five records read, with no chains: 32 + 5 × 19160 bytes, which
    // replace the fuller file.
    EXPECT_EQ(SaveSpeakerDatabaseAs(*db, path), 1);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(ReadFile("part.KSB").size(), 32 + 5 * 19160u);
  }
  // Written whole now, it is saved over without a word.
  MessageRecorder messages;
  EXPECT_EQ(SaveSpeakerDatabaseAs(*db, path), 1);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(SpeakerDatabaseFile, OtherFilesAreRefusedAndLeaveTheDatabaseAsItWas) {
  std::vector<uint8_t> noNul = PlainDatabase(1, 1);
  // Byte 29 must be zero after the magic; a letter there makes the header fail to match.
  noNul[29] = 'X';
  // A V11 file is refused here, although the index in the other test file reads V11 files.
  std::vector<uint8_t> older = DatabaseHeader(kSpeakerDatabaseV11Magic, 0);
  std::vector<uint8_t> negative = PlainDatabase(1, -1);
  std::vector<uint8_t> tiny = {'K', 'O'};
  for (const auto* file : {&noNul, &older, &negative, &tiny}) {
    MessageRecorder messages;
    auto db = DatabaseOf({MakeRecord("OLD", 9)});
    db->modified = true;
    EXPECT_EQ(ReadSpeakerDatabaseFile(*db, WriteFile("other.KSB", *file), DatabaseLoad::kOpen),
              DatabaseReadResult::kNotRead);
    EXPECT_EQ(messages.texts(), Texts{"Invalid file"});
    ASSERT_EQ(db->records.size(), 1u);
    EXPECT_TRUE(db->modified);
    // A refused file leaves the records, the flag and the default name exactly as they were before
    // the read.
    EXPECT_EQ(db->fileName, kNewSpeakerDatabaseName);
  }
  MessageRecorder silent;
  auto db = DatabaseOf({});
  // A missing file is also `kNotRead`, but no message is shown for it.
  EXPECT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("missing.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kNotRead);
  EXPECT_TRUE(silent.texts().empty());
}

// The merged file's name is not taken: the database keeps its own for the
// title and the next Save as; a merged file read in part is guarded too.
TEST_F(SpeakerDatabaseFile, MergeAppendsUpTo500AndMarksTheDatabaseModified) {
  auto db = std::make_unique<SpeakerDatabase>();
  {
    MessageRecorder messages;
    // 300 records fill the database under the name a.KSB, and the flag stays clear.
    ASSERT_EQ(ReadSpeakerDatabaseFile(*db, WriteFile("a.KSB", PlainDatabase(300, 300)), DatabaseLoad::kOpen),
              DatabaseReadResult::kLoaded);
    EXPECT_FALSE(db->modified);
  }
  MessageRecorder messages;
  // The merge stops at 500 records, taking R0 to R199 of b.KSB. The 100 records left over are 100
  // × 19160 = 1916000 bytes.
  EXPECT_EQ(ReadSpeakerDatabaseFile(*db, WriteFile("b.KSB", PlainDatabase(300, 300)), DatabaseLoad::kMerge),
            DatabaseReadResult::kStopped);
  EXPECT_EQ(messages.texts(), Texts{"Can\xB4t load entire database\n"
                                    "The database holds 500 records, its most: the rest of the file (1916000 bytes) "
                                    "was left out."});
  ASSERT_EQ(db->records.size(), 500u);
  EXPECT_EQ(db->records[299].type->TypeName(), "R299");
  EXPECT_EQ(db->records[300].type->TypeName(), "R0");
  EXPECT_EQ(db->records[499].type->TypeName(), "R199");
  // The last appended record becomes the current one.
  EXPECT_EQ(db->currentRecordIndex, 499);
  EXPECT_EQ(db->fileName, PathOf("a.KSB"));
  EXPECT_TRUE(db->modified);
  // The merged file was read only in part, so it is guarded; a.KSB was read whole and is not.
  EXPECT_TRUE(AsksBeforeSavingOver(*db, PathOf("b.KSB")));
  EXPECT_FALSE(AsksBeforeSavingOver(*db, PathOf("a.KSB")));
}

TEST_F(SpeakerDatabaseFile, FailedSaveKeepsTheOldFileTheNameAndTheModifiedFlag) {
  auto db = DatabaseOf({MakeRecord("A", 1)});
  db->modified = true;
  db->fileName = "before.KSB";
  // A directory stands where the file would be written.
  fs::create_directory(dir_ / "taken.KSB");
  // A file without write permission holds root back too.
  const std::string protectedPath = WriteFile("protected.KSB", {1, 2, 3});
  fs::permissions(protectedPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{PathOf("missing/x.KSB"), "No such file or directory"},
               {PathOf("taken.KSB"), "Is a directory"},
               {protectedPath, "Permission denied"}};
  for (const Case& c : cases) {
    MessageRecorder messages;
    EXPECT_EQ(SaveSpeakerDatabaseAs(*db, c.path), 0);
    EXPECT_EQ(messages.texts(), Texts{"Couldn\xB4t write data to disk !\n" + std::string(c.reason)});
    EXPECT_TRUE(db->modified);
    EXPECT_EQ(db->fileName, "before.KSB");
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.KSB"));
  EXPECT_EQ(ReadFile("protected.KSB"), (std::vector<uint8_t>{1, 2, 3}));
  // The two entries made by this test, the directory and the protected file, are all that remain.
  EXPECT_EQ(FileCount(), 2u);  // no temporary left behind

  auto empty = DatabaseOf({});
  // A database without records is not written, and the save returns -1 rather than 0.
  EXPECT_EQ(SaveSpeakerDatabaseAs(*empty, PathOf("empty.KSB")), -1);
  EXPECT_FALSE(fs::exists(dir_ / "empty.KSB"));
}

TEST(SpeakerDatabase, NewAsksAboutUnsavedWorkAndKeepsAsking) {
  auto db = DatabaseOf({MakeRecord("A", 1), MakeRecord("B", 2)});
  db->modified = true;
  db->fileName = "/x/hall.KSB";
  {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    // Cancel keeps both records, and New returns 0.
    EXPECT_EQ(NewSpeakerDatabase(*db), 0);
    EXPECT_EQ(db->records.size(), 2u);
  }
  // No answer is scripted here, and New goes on, so the question counts as answered OK.
  MessageRecorder messages;
  EXPECT_EQ(NewSpeakerDatabase(*db), 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Database has not been saved !");
  EXPECT_EQ(messages.messages()[0].caption, "WARNING");
  EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOkCancel));
  EXPECT_TRUE(db->records.empty());
  // New takes the default file name and leaves the database marked modified, so a later discard
  // still asks.
  EXPECT_EQ(db->fileName, "LS001.KSB");
  EXPECT_TRUE(db->modified);
  EXPECT_EQ(ConfirmDiscardDatabase(*db), 1);  // answered OK again
  EXPECT_EQ(messages.texts().size(), 2u);
}

TEST(SpeakerDatabase, CurrentRecordIsAWorkingCopy) {
  auto db = DatabaseOf({MakeRecord("A", 1), MakeRecord("B", 2)});
  // Selecting copies the record into `currentRecord`; edits to the copy do not reach `records`
  // until `StoreCurrentRecord`.
  ASSERT_TRUE(SelectCurrentRecord(*db, 1));
  db->currentRecord.SetTypeName("B2");
  EXPECT_EQ(db->records[1].type->TypeName(), "B");
  StoreCurrentRecord(*db);
  EXPECT_EQ(db->records[1].type->TypeName(), "B2");
  // With two records, index 2 and -1 are both refused, and the current index stays at 1.
  EXPECT_FALSE(SelectCurrentRecord(*db, 2));
  EXPECT_FALSE(SelectCurrentRecord(*db, -1));
  EXPECT_EQ(db->currentRecordIndex, 1);
}

// The kind derived from the items replaces the stored one, so an object without items gets 0 even
// when it was stored as solid. Group start and end markers keep their stored kind.
TEST(SpeakerDatabase, ShapeKindAndTrimmedNames) {
  struct KindCase {
    std::vector<uint16_t> ops;
    uint32_t kind;
    uint32_t stored = kKindSolid;
  } kinds[] = {{{0, 1, 1}, 0},
               {{0, 3, 1, 2}, kKindFace},
               {{0, 1, 2, 0, 1, 2}, kKindSolid},
               {{}, 0},
               {{}, kKindGroupStart, kKindGroupStart},
               {{}, kKindGroupEnd, kKindGroupEnd}};
  for (const KindCase& c : kinds) {
    GraphicObject* o = CreateObject(0, 3, uint32_t(c.ops.size()));
    for (size_t i = 0; i < c.ops.size(); ++i) o->items[i] = {c.ops[i], 0};
    o->kind = c.stored;
    EXPECT_EQ(ShapeKindFromItems(*o), c.kind);
    ObjectList unlinked;
    // The object was never linked into a list, so it is freed against an empty one.
    FreeObjectInList(o, unlinked);
  }

  struct TrimCase {
    std::string stored, trimmed;
  } trims[] = {{"HORN  ", "HORN"}, {"HORN", "HORN"}, {"   ", ""}, {"A B ", "A B"}, {"NINECHARS", "NINECHARS"}};
  for (const TrimCase& c : trims) {
    std::vector<uint8_t> field(9, 0);
    std::copy(c.stored.begin(), c.stored.end(), field.begin());
    TrimTrailingSpaces(field);
    EXPECT_EQ(ReadTextField(field), c.trimmed) << '"' << c.stored << '"';
  }
}

// ---- The V130 conversion ----

// The question before a conversion that keeps the V130 file as `copy`.
std::string ConversionQuestion(const char* firstLine, const std::string& copy) {
  // The question shows the name of the copy, and the shape files are left as they are.
  return std::string(firstLine) + "\nThe V130 file is kept as \"" + copy + "\", its shape files (.TCF) as they are.";
}

class V130Conversion : public ScratchFolder {
 protected:
  // Three records, the first with trailing blanks in its name, and 100 bytes
  // of a fourth; shape files for two of them, one named in another case,
  // and one that no record names.
  void SetUp() override {
    ScratchFolder::SetUp();
    v130_ = DatabaseHeader(kSpeakerDatabaseV130Magic, 77);  // the count is not used
    SpeakerType horn = MakeRecord("HORN12", 1);
    // Overwrites the name field with the name plus two blanks; `copy_n` of 8 takes the text
    // without its terminator.
    std::copy_n("HORN12  ", 8, horn.bytes.begin() + kTypeName);
    Append(v130_, SealedBytes(horn));
    Append(v130_, SealedBytes(MakeRecord("SUB", 2)));
    // The record with a password is sealed under a different key, and the conversion must still
    // read it.
    Append(v130_, SealedBytes(MakeRecord("MID", 3, "secret")));
    // 100 stray bytes after the third record, fewer than a whole record.
    v130_.resize(v130_.size() + 100, 0xAB);
    WriteFile("old.KSB", v130_);
    // Each shape file gets its own z value, so a test can tell which file a record's shape came
    // from.
    for (const auto& [name, z] : kShapeFiles) WriteFile(name, TarnikFile(z));
  }
  // Every shape file is still there with its bytes.
  void ExpectShapeFilesKept() const {
    for (const auto& [name, z] : kShapeFiles) EXPECT_EQ(ReadFile(name), TarnikFile(z)) << name;
  }

  static constexpr std::pair<const char*, float> kShapeFiles[] = {
      {"HORN12.TCF", 1.0f}, {"sub.tcf", 2.0f}, {"other.tcf", 3.0f}};
  std::vector<uint8_t> v130_;
};

TEST_F(V130Conversion, OpenConvertsRecordsAndShapesIntoV140) {
  auto db = std::make_unique<SpeakerDatabase>();
  MessageRecorder messages;
  ASSERT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("old.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
  // Two messages: the question, then the note about the 100-byte tail that was left out.
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text,
            ConversionQuestion("Database will be converted to V2.30-format", "old_V130.KSB"));
  EXPECT_EQ(messages.messages()[0].caption, "Obsolete format");
  EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOkCancel));

  ASSERT_EQ(db->records.size(), 3u);
  EXPECT_EQ(db->records[0].type->TypeName(), "HORN12");
  EXPECT_EQ(db->records[2].type->TypeName(), "MID");
  for (int r = 0; r < 2; ++r) {
    const ObjectList& shape = db->records[size_t(r)].shape.list();
    ASSERT_NE(shape.first, nullptr) << r;
    EXPECT_EQ(shape.first, shape.last);
    EXPECT_EQ(shape.first->vertexCount, 3u);  // no reference points in the editor
    // Record r's shape came from the file whose z is r + 1: HORN12.TCF for record 0 and sub.tcf
    // for record 1.
    EXPECT_EQ(shape.first->vertices[0].z, float(r + 1));
    EXPECT_EQ(shape.first->layer, 0u);
    EXPECT_EQ(shape.first->state, 0u);
    EXPECT_EQ(shape.first->kind, kKindFace);  // kind from the items, as every chain read
  }
  EXPECT_TRUE(db->records[2].shape.empty());

  // The file is V140 now; the V130 file is kept beside it, the shape files
  // stay.
  const std::vector<uint8_t> converted = ReadFile("old.KSB");
  EXPECT_EQ(SpeakerDatabaseVersionOf(converted), SpeakerDatabaseVersion::kV140);
  EXPECT_EQ(LoadI16(&converted[30]), 3);
  EXPECT_EQ(ReadFile("old_V130.KSB"), v130_);
  ExpectShapeFilesKept();
  // The converted file, its V130 copy and the three shape files, with nothing else.
  EXPECT_EQ(FileCount(), 5u);
}

// What a conversion leaves out is named in one message after the question;
// the V130 file and every shape file survive, and the converted file is
// saved over without a question only when nothing was left out.
TEST_F(V130Conversion, TheOriginalIsKeptAndWhatIsLeftOutIsNamed) {
  std::vector<uint8_t> whole = v130_;
  // Without the 100-byte tail, nothing is left out, and no second message comes.
  whole.resize(whole.size() - 100);
  std::vector<uint8_t> badRecord = v130_;
  badRecord[32 + 19160 + 600] ^= 0x20;  // one bit of the second record's balloon
  std::vector<uint8_t> oddShape = DatabaseHeader(kSpeakerDatabaseV130Magic, 0);
  Append(oddShape, SealedBytes(MakeRecord("HORN12", 1)));
  Append(oddShape, SealedBytes(MakeRecord("ODD", 2)));
  // A .TCF file that cannot be read as a shape: its record is kept without a shape.
  WriteFile("ODD.TCF", {'n', 'o', ' ', 's', 'h', 'a', 'p', 'e'});

  const std::string tail = "The V130 file ends in a partial record (100 bytes), which was left out.\n";
  struct Case {
    const char* name;
    const std::vector<uint8_t>& file;
    std::vector<std::string> kept;
    std::string lost;  // the message after the question, without its last line
  } cases[] = {
      {"whole", whole, {"HORN12", "SUB", "MID"}, ""},
      {"tail", v130_, {"HORN12", "SUB", "MID"}, tail},
      {"bad",
       badRecord,
       {"HORN12", "MID"},
       "Can\xB4t read record 2 of the V130 file: it fails its check and was left out.\n" + tail},
      {"odd",
       oddShape,
       {"HORN12", "ODD"},
       "The shape file \"ODD.TCF\" of record 2 could not be read; the record has no shape.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(std::string(c.name) + ".KSB", c.file);
    const std::string copy = std::string(c.name) + "_V130.KSB";
    auto db = std::make_unique<SpeakerDatabase>();
    {
      MessageRecorder messages;
      ASSERT_EQ(ReadSpeakerDatabaseFile(*db, path, DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
      Texts expected = {ConversionQuestion("Database will be converted to V2.30-format", copy)};
      // When something was lost, the second message lists the losses and ends by naming the kept
      // copy.
      if (!c.lost.empty()) expected.push_back(c.lost + "The V130 file is kept as \"" + copy + "\".");
      EXPECT_EQ(messages.texts(), expected);
    }
    EXPECT_EQ(TypeNames(*db), c.kept);
    EXPECT_EQ(ReadFile(copy), c.file);
    ExpectShapeFilesKept();
    // The converted header counts exactly the records that were kept.
    EXPECT_EQ(LoadI16(&ReadFile(std::string(c.name) + ".KSB")[30]), int16_t(c.kept.size()));
    EXPECT_EQ(AsksBeforeSavingOver(*db, path), !c.lost.empty());
  }
}

TEST_F(V130Conversion, DecliningTheConversionChangesNothing) {
  auto db = DatabaseOf({MakeRecord("KEPT", 1)});
  db->fileName = "kept.KSB";
  MessageRecorder messages;
  messages.Answer(kIdCancel);
  EXPECT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("old.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kNotRead);
  EXPECT_EQ(messages.texts(), Texts{ConversionQuestion("Database will be converted to V2.30-format", "old_V130.KSB")});
  EXPECT_EQ(TypeNames(*db), Texts{"KEPT"});
  EXPECT_EQ(db->fileName, "kept.KSB");
  EXPECT_EQ(ReadFile("old.KSB"), v130_);
  ExpectShapeFilesKept();
  // The V130 file and the three shape files only: no copy was made.
  EXPECT_EQ(FileCount(), 4u);
}

// The copy takes a name that nothing has, in any case.
TEST_F(V130Conversion, TheCopyNeverReplacesAFile) {
  WriteFile("old_V130.KSB", {1});
  WriteFile("OLD_v130_2.ksb", {2});
  fs::create_directory(dir_ / "OLD_V130_3.KSB");
  // A name that differs only in case, a directory and a dangling link all count as taken, so the
  // copy goes on to _5.
  fs::create_symlink(dir_ / "nowhere", dir_ / "old_V130_4.KSB");
  auto db = std::make_unique<SpeakerDatabase>();
  MessageRecorder messages;
  ASSERT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("old.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
  ASSERT_FALSE(messages.texts().empty());
  EXPECT_EQ(messages.texts()[0], ConversionQuestion("Database will be converted to V2.30-format", "old_V130_5.KSB"));
  EXPECT_EQ(ReadFile("old_V130_5.KSB"), v130_);
  // The link is not followed: its target is never created.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(ReadFile("old_V130.KSB"), std::vector<uint8_t>{1});
  EXPECT_EQ(ReadFile("OLD_v130_2.ksb"), std::vector<uint8_t>{2});
}

TEST_F(V130Conversion, MergeSaysSoInItsOwnWords) {
  auto db = DatabaseOf({MakeRecord("OWN", 1)});
  db->fileName = PathOf("own.KSB");
  MessageRecorder messages;
  ASSERT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("old.KSB"), DatabaseLoad::kMerge), DatabaseReadResult::kLoaded);
  ASSERT_EQ(messages.texts().size(), 2u);
  // A merge words its question differently from an open.
  EXPECT_EQ(messages.texts()[0], ConversionQuestion("Database will be converted to V2.xx-format", "old_V130.KSB"));
  EXPECT_EQ(TypeNames(*db), (Texts{"OWN", "HORN12", "SUB", "MID"}));
  // As with any merge, the database keeps its own name and is marked modified.
  EXPECT_EQ(db->fileName, PathOf("own.KSB"));
  EXPECT_TRUE(db->modified);
}

// A write that fails, of the copy or of the converted file, leaves the
// folder as it was.
TEST_F(V130Conversion, AFailingWriteLeavesTheOldFileAndItsShapeFiles) {
  // The copy is the V130 file's 57612 bytes, the converted file 57704.
  for (rlim_t limit : {rlim_t(40000), rlim_t(57650)}) {
    SCOPED_TRACE(limit);
    MessageRecorder messages;
    ReadLosses losses;
    {
      FileSizeLimit limited(limit);
      // `ConvertV130Database` is called directly, and returns 0 when a write fails.
      EXPECT_EQ(ConvertV130Database(PathOf("old.KSB"), PathOf("old_V130.KSB"), losses), 0);
    }
    EXPECT_EQ(messages.texts(), Texts{"Can\xB4t write file to Disk\nFile too large"});
    EXPECT_EQ(ReadFile("old.KSB"), v130_);
    ExpectShapeFilesKept();
    EXPECT_EQ(FileCount(), 4u);  // no copy, no temporary left
  }
}

TEST_F(V130Conversion, NothingConvertedIsAFailureThatKeepsTheFiles) {
  std::vector<uint8_t> allBad = v130_;
  // Flipping a bit in each record's owner region makes every record fail its check.
  for (int r = 0; r < 3; ++r) allBad[32 + size_t(r) * 19160 + 480] ^= 1;  // each owner region
  WriteFile("old.KSB", allBad);
  auto db = DatabaseOf({MakeRecord("KEPT", 1)});
  MessageRecorder messages;
  // With no record converted, the read is `kNotRead`. The V130 file is not replaced, no copy is
  // left, and the database keeps its record.
  EXPECT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("old.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kNotRead);
  EXPECT_EQ(messages.texts(), (Texts{ConversionQuestion("Database will be converted to V2.30-format", "old_V130.KSB"),
                                     "Can\xB4t read record 1 of the V130 file: it fails its check and was left out.\n"
                                     "Can\xB4t read record 2 of the V130 file: it fails its check and was left out.\n"
                                     "Can\xB4t read record 3 of the V130 file: it fails its check and was left out.\n"
                                     "The V130 file ends in a partial record (100 bytes), which was left out.\n"
                                     "No record could be converted; the V130 file stays as it was."}));
  EXPECT_EQ(ReadFile("old.KSB"), allBad);
  ExpectShapeFilesKept();
  EXPECT_EQ(FileCount(), 4u);
  ASSERT_EQ(db->records.size(), 1u);
}

TEST_F(V130Conversion, AFileWithoutRecordsBecomesAnEmptyV140Database) {
  const std::vector<uint8_t> empty = DatabaseHeader(kSpeakerDatabaseV130Magic, 0);
  WriteFile("empty.KSB", empty);
  auto db = DatabaseOf({MakeRecord("OLD", 1)});
  MessageRecorder messages;
  EXPECT_EQ(ReadSpeakerDatabaseFile(*db, PathOf("empty.KSB"), DatabaseLoad::kOpen), DatabaseReadResult::kLoaded);
  EXPECT_EQ(messages.texts(),
            Texts{ConversionQuestion("Database will be converted to V2.30-format", "empty_V130.KSB")});
  EXPECT_TRUE(db->records.empty());
  // A V130 file with no records converts to a bare V140 header with a count of 0, and the read
  // still counts as loaded.
  EXPECT_EQ(ReadFile("empty.KSB"), DatabaseHeader(kSpeakerDatabaseV140Magic, 0));
  EXPECT_EQ(ReadFile("empty_V130.KSB"), empty);
}

TEST_F(V130Conversion, ShapeFilesAreLookedUpOnlyInsideTheFolder) {
  fs::create_directory(dir_ / "sub");
  // The file exists, but a name with a path in it must not find it.
  WriteFile("sub/X.TCF", TarnikFile(0));
  const std::string folder = dir_.string() + "/";
  struct Case {
    std::string name, found;
  } cases[] = {
      {"HORN12", folder + "HORN12.TCF"},
      {"horn12  ", folder + "HORN12.TCF"},
      {"SUB", folder + "sub.tcf"},
      {"sub/X", ""},
      {"../x", ""},
      {"..", ""},
      {"   ", ""},
      {"", ""},
      {"NONE", ""},
  };
  // Trailing blanks are dropped and case is ignored when matching a name. A name with a separator
  // or "..", a name of blanks only, an empty name or an unknown name gives an empty result.
  for (const Case& c : cases) EXPECT_EQ(FindShapeFile(folder, c.name), c.found) << '"' << c.name << '"';
}

}  // namespace
