/*
 * Tests the absorber database format at three levels: single 256-byte records, a material section
 * prefixed by a count, and whole files made of a 32-byte magic header followed by records. The
 * record tests pin the field offsets. They also check that a decoded record is written back byte
 * for byte and that HoldsValuesNotShown flags bytes the fields cannot represent. The file tests
 * use a per-process scratch folder and a MessageRecorder to check return codes (1 loaded or saved,
 * 0 refused or failed, -1 missing), the messages shown, and that a failed read leaves the previous
 * database untouched.
 */
#include "design/model/absorber_database.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

// Seven entries of the shared measured absorption table (see data/NOTICE.md),
// written by data/make_absorbers_kab.py independently of the codec.
const fs::path kFixture = fs::path(KORVANE_TESTS_DIR "/design/model") / "data" / "absorbers.KAB";
// The first text is the single message a refused file shows, as the bad-magic test checks.
const AbsorberDatabaseWording kWording = {"Invalid Database", "Not shown : "};

// Every one of the seven band coefficients gets the same alpha, so a record differs from another
// only by name and value.
AbsorberRecord Material(const char* name, float alpha) {
  AbsorberRecord r;
  r.name = name;
  r.description = std::string("Description of ") + name;
  r.category = "Test";
  r.absorption.fill(alpha);
  return r;
}

std::unique_ptr<AbsorberDatabase> DatabaseOf(int count) {
  auto db = std::make_unique<AbsorberDatabase>();
  // Taking i modulo 100 keeps alpha between 0 and 0.99, inside the range HoldsValuesNotShown
  // accepts.
  for (int i = 0; i < count; ++i) db->records[i] = Material(("M" + std::to_string(i)).c_str(), 0.01f * float(i % 100));
  db->count = int16_t(count);
  return db;
}

// An unreadable file fails the test through the EXPECT and yields an empty vector.
std::vector<uint8_t> Bytes(const fs::path& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path.string(), bytes));
  return bytes;
}

TEST(AbsorberRecordCodec, FieldsSitAtTheirOffsetsAndUnusedBytesAreZero) {
  AbsorberRecord r;
  r.name = "Glass";
  r.description = "Glass window";
  r.category = "Glazing";
  r.absorption = {0.1f, 0.05f, 0.04f, 0.03f, 0.03f, 0.03f, 0.5f};
  std::array<uint8_t, kAbsorberRecordSize> bytes;
  // The 0xAA fill shows that encoding rewrites every byte, including the gaps between fields.
  bytes.fill(0xAA);
  EncodeAbsorberRecord(r, bytes);

  EXPECT_EQ(ReadTextField(std::span(bytes).subspan(0, 22)), "Glass");
  EXPECT_EQ(ReadTextField(std::span(bytes).subspan(23, 80)), "Glass window");
  EXPECT_EQ(ReadTextField(std::span(bytes).subspan(148, 80)), "Glazing");
  EXPECT_EQ(LoadF32(&bytes[112]), 0.1f);
  EXPECT_EQ(LoadF32(&bytes[112 + 24]), 0.5f);
  // These are the gaps: 22 follows the name, 103–111 follow the description, 140–147 follow the
  // seven floats at 112–139, and 228–255 follow the category.
  for (size_t offset : {22u, 103u, 111u, 140u, 147u, 228u, 255u}) EXPECT_EQ(bytes[offset], 0) << offset;

  AbsorberRecord back;
  DecodeAbsorberRecord(bytes, back);
  EXPECT_EQ(back, r);
}

TEST(AbsorberRecordCodec, OverlongTextsAreCutToTheirFieldsOnBothSides) {
  AbsorberRecord r;
  r.name = std::string(30, 'n');
  r.description = std::string(100, 'd');
  r.category = std::string(100, 'c');
  std::array<uint8_t, kAbsorberRecordSize> bytes;
  EncodeAbsorberRecord(r, bytes);
  // A 30-character name is cut to 21 so that byte 21 of the 22-byte field stays NUL.
  EXPECT_EQ(bytes[21], 0);  // the name ends inside its field

  // A stored name that fills all 22 bytes reads as the 21 a write stores
  // from the fields.
  std::fill_n(bytes.begin(), 22, uint8_t('x'));
  AbsorberRecord back;
  DecodeAbsorberRecord(bytes, back);
  EXPECT_EQ(back.name, std::string(21, 'x'));
  // The 80-byte text fields keep at most 79 characters, so 100 characters come back as 79.
  EXPECT_EQ(back.description, std::string(79, 'd'));
  EXPECT_EQ(back.category, std::string(79, 'c'));
}

// A record read keeps its bytes, and a write stores them again while its
// fields are what they decode to; a changed field is stored from its value,
// and the rest of the record as it was read. What the fields cannot show is
// found in the bytes.
TEST(AbsorberRecordCodec, ARecordReadIsWrittenBackAsStoredButForTheFieldsThatChange) {
  std::array<uint8_t, kAbsorberRecordSize> stored{};
  std::fill_n(stored.begin(), 22, uint8_t('x'));  // a name without its NUL
  stored[22] = 0x5A;                              // an unused byte
  StoreU32(&stored[112], 0x7FC00123u);            // a coefficient that is no number
  StoreF32(&stored[116], 0.5f);
  EXPECT_TRUE(HoldsValuesNotShown(stored));
  AbsorberRecord record;
  DecodeAbsorberRecord(stored, record);
  const AbsorberRecord copy = record;
  std::array<uint8_t, kAbsorberRecordSize> written;
  EncodeAbsorberRecord(copy, written);
  // The NaN word, the unterminated name and the stray 0x5A at 22 all survive, because an unchanged
  // record is written from its kept bytes.
  EXPECT_EQ(written, stored);

  struct Change {
    const char* what;
    void (*apply)(AbsorberRecord&);
    size_t offset;        // of the field changed
    std::string written;  // its bytes as the write stores them
  };
  // The name change writes all 22 field bytes, meaning "Oak" and 19 NULs, which replace the 22
  // stored 'x's.
  const std::string oak = std::string("Oak") + std::string(19, '\0');
  const Change changes[] = {
      {"name", [](AbsorberRecord& r) { r.name = "Oak"; }, 0, oak},
      {"description", [](AbsorberRecord& r) { r.description = "Oak boards"; }, 23,
       "Oak boards" + std::string(70, '\0')},
      {"category", [](AbsorberRecord& r) { r.category = "Wood"; }, 148, "Wood" + std::string(76, '\0')},
      {"coefficient", [](AbsorberRecord& r) { r.absorption[0] = 0.25f; }, 112, std::string("\0\0\x80\x3E", 4)},
  };
  for (const Change& change : changes) {
    AbsorberRecord changed = record;
    change.apply(changed);
    EncodeAbsorberRecord(changed, written);
    std::array<uint8_t, kAbsorberRecordSize> expected = stored;
    // Only the changed field is overwritten in the expectation, so byte 22 (0x5A) and the NaN at
    // 112 must still match the stored record.
    std::copy(change.written.begin(), change.written.end(), expected.begin() + ptrdiff_t(change.offset));
    EXPECT_EQ(written, expected) << change.what;
  }

  struct Case {
    size_t offset;
    uint32_t word;
    bool notShown;
  };
  // Each word goes into an otherwise zero record. 1.0 and 0 are in range, while 1.0001 above one
  // and -0.01 below zero are flagged. Four non-NUL bytes in the description stay readable text.
  for (const Case& c :
       {Case{112, std::bit_cast<uint32_t>(1.0f), false}, Case{112, 0, false},
        Case{112, std::bit_cast<uint32_t>(1.0001f), true}, Case{136, std::bit_cast<uint32_t>(-0.01f), true},
        Case{136, 0x7F800000u, true}, Case{23, 0x41414141u, false}}) {
    std::array<uint8_t, kAbsorberRecordSize> bytes{};
    StoreU32(&bytes[c.offset], c.word);
    EXPECT_EQ(HoldsValuesNotShown(bytes), c.notShown) << c.offset << " " << c.word;
  }
  std::array<uint8_t, kAbsorberRecordSize> fullText{};
  // 79 characters leave the field's last byte NUL and read back whole; the 80th fills the field,
  // and that is flagged.
  for (auto [offset, width] : {std::pair{23, 80}, std::pair{148, 80}}) {
    fullText.fill(0);
    std::fill_n(&fullText[size_t(offset)], width - 1, uint8_t('t'));
    EXPECT_FALSE(HoldsValuesNotShown(fullText)) << offset;
    fullText[size_t(offset + width - 1)] = 't';
    EXPECT_TRUE(HoldsValuesNotShown(fullText)) << offset;
  }
}

TEST(MaterialSection, RoundTripsAndRefusesBadCounts) {
  auto table = DatabaseOf(3);
  MemoryWriter w;
  ASSERT_TRUE(WriteMaterialSection(w, *table));
  // Two bytes of int16 count, then 256 bytes per record.
  EXPECT_EQ(w.bytes().size(), 2u + 3 * 256);

  // Five prefilled entries against three read, so equality holds only if entries 3 and 4 are
  // cleared.
  auto read = DatabaseOf(5);  // entries behind the count read are emptied
  MemoryReader r(w.bytes());
  ASSERT_TRUE(ReadMaterialSection(r, *read));
  EXPECT_EQ(*read, *table);

  auto section = [](int16_t count, size_t records) {
    std::vector<uint8_t> bytes(2 + records * 256, 0);
    StoreI16(bytes.data(), count);
    return bytes;
  };
  // These are a negative count, a count above the 200-entry limit, and a count of 2 with bytes for
  // only 1 record. Each read fails before anything in the table changes.
  for (auto bytes : {section(-1, 0), section(201, 201), section(2, 1)}) {
    auto kept = DatabaseOf(4);
    MemoryReader bad(bytes);
    EXPECT_FALSE(ReadMaterialSection(bad, *kept));
    EXPECT_EQ(*kept, *DatabaseOf(4));
  }
  auto emptied = DatabaseOf(4);
  auto none = section(0, 0);
  MemoryReader empty(none);
  EXPECT_TRUE(ReadMaterialSection(empty, *emptied));
  EXPECT_EQ(*emptied, AbsorberDatabase{});
}

class AbsorberFile : public ::testing::Test {
 protected:
  // The process id in the name keeps concurrent test binaries apart, and TearDown removes the
  // folder after each test.
  fs::path dir_ = fs::temp_directory_path() / ("korvane_kab_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  ReadLosses losses_;

  std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
  // The magic field followed by `tail` bytes of zeros.
  static std::vector<uint8_t> MagicAnd(size_t tail) {
    std::vector<uint8_t> bytes(kAbsorberMagicSize + tail, 0);
    // The magic is written across its full field, so the records that follow start at byte 32.
    WriteTextFieldFull(std::span(bytes).first(kAbsorberMagicSize), kAbsorberDatabaseMagic);
    return bytes;
  }
};

TEST_F(AbsorberFile, MeasuredTableFixtureLoadsAndSavesByteForByte) {
  MessageRecorder messages;
  auto db = std::make_unique<AbsorberDatabase>();
  // A fresh database is used, so the counts and texts checked below can come only from the fixture
  // file.
  ASSERT_EQ(ReadAbsorberDatabaseFile(kFixture.string(), *db, kWording, losses_), 1);
  ASSERT_EQ(db->count, 7);
  const AbsorberRecord& hard = db->records[0];
  EXPECT_EQ(hard.name, "hard_surface");
  EXPECT_EQ(hard.description, "Walls, hard surfaces average (brick walls, plaster, hard floors, etc.)");
  EXPECT_EQ(hard.category, "Massive constructions and hard surfaces");
  EXPECT_EQ(hard.absorption, (std::array<float, 7>{0.02f, 0.02f, 0.03f, 0.03f, 0.04f, 0.05f, 0.05f}));
  const AbsorberRecord& glazing = db->records[3];
  EXPECT_EQ(glazing.description,
            "Double glazing, 2\x96"
            "3 mm glass, > 30 mm gap");  // code page 1252 dash
  EXPECT_EQ(glazing.absorption[0], 0.15f);
  EXPECT_EQ(db->records[6].name, "audience_orchestra_ch");  // 21 characters kept
  EXPECT_TRUE(messages.texts().empty());

  fs::path saved = dir_ / "saved.KAB";
  ASSERT_EQ(WriteAbsorberDatabaseFile(saved.string(), *db), 1);
  // Saving the loaded table reproduces the fixture exactly, including the code page 1252 byte and
  // the truncated name.
  EXPECT_EQ(Bytes(saved), Bytes(kFixture));
}

// The size gives the records; what the table cannot take (records past the
// 200th) and a partial record at the end are left out, and one message says
// what was loaded and what left out.
TEST_F(AbsorberFile, SizeGivesTheRecordsAndWhatIsLeftOutIsSaid) {
  struct Case {
    size_t records, partialBytes;
    int16_t count;
    const char* message;  // none when the whole file was loaded
  };
  // Example: 89 records plus 143 stray bytes load 89 materials, and the partial record is
  // reported. With 270 records the 70 past the limit are reported first, then any partial tail.
  const Case cases[] = {
      {0, 0, 0, nullptr},
      {1, 0, 1, nullptr},
      {200, 0, 200, nullptr},
      {0, 255, 0, "The file ends in a partial record (255 bytes), which was left out.\nLoaded 0 materials."},
      {1, 44, 1, "The file ends in a partial record (44 bytes), which was left out.\nLoaded 1 material."},
      {89, 143, 89, "The file ends in a partial record (143 bytes), which was left out.\nLoaded 89 materials."},
      {201, 0, 200,
       "Database can\xB4t contain more than 200 materials\nLoaded 200 of the file's 201 materials; left out 1."},
      {270, 0, 200,
       "Database can\xB4t contain more than 200 materials\nLoaded 200 of the file's 270 materials; left out 70."},
      {270, 1, 200,
       "Database can\xB4t contain more than 200 materials\nLoaded 200 of the file's 270 materials; left out 70.\n"
       "The file ends in a partial record (1 byte), which was left out."},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = MagicAnd(c.records * 256 + c.partialBytes);
    for (size_t i = 0; i < c.records; ++i)
      WriteTextField(std::span(bytes).subspan(32 + 256 * i, 22), "R" + std::to_string(i));
    // Three prefilled entries show that a successful read replaces the whole table, even with
    // fewer records.
    auto db = DatabaseOf(3);
    ReadLosses losses;
    ASSERT_EQ(ReadAbsorberDatabaseFile(WriteFile("sized.KAB", bytes), *db, kWording, losses), 1);
    EXPECT_EQ(db->count, c.count) << c.records;
    if (c.count > 0) {
      EXPECT_EQ(db->records[c.count - 1].name, "R" + std::to_string(c.count - 1));
    }
    if (c.count < kMaxAbsorberRecords) {
      // The check is skipped when the table is full, because index 200 lies outside it.
      EXPECT_TRUE(db->records[c.count].name.empty());  // the previous entries are gone
    }
    // ReadLossesText is empty when the whole file was loaded.
    EXPECT_EQ(ReadLossesText(losses), c.message ? c.message : "") << c.records << " " << c.partialBytes;
  }
}

TEST_F(AbsorberFile, SavedFileIsMagicTwoNulsAndTheRecords) {
  auto db = DatabaseOf(3);
  fs::path path = dir_ / "three.KAB";
  ASSERT_EQ(WriteAbsorberDatabaseFile(path.string(), *db), 1);
  std::vector<uint8_t> bytes = Bytes(path);
  // The header is 32 bytes, so three records make 800 bytes.
  ASSERT_EQ(bytes.size(), 32u + 256 * 3);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 30), kAbsorberDatabaseMagic);
  EXPECT_EQ(bytes[30], 0);
  EXPECT_EQ(bytes[31], 0);
  EXPECT_EQ(ReadTextField(std::span(bytes).subspan(32 + 256 * 2, 22)), "M2");
}

TEST_F(AbsorberFile, BadMagicOrShortFileKeepsThePreviousDatabase) {
  std::vector<uint8_t> wrongMagic = MagicAnd(256);
  // Byte 29 is the last magic character, so only the version differs.
  wrongMagic[29] = '2';  // "... V1.2"
  std::vector<uint8_t> shortFile = MagicAnd(0);
  // At 31 bytes the file is shorter than the 32-byte header.
  shortFile.resize(31);
  for (const auto& bytes : {wrongMagic, shortFile}) {
    MessageRecorder messages;
    auto db = DatabaseOf(3);
    EXPECT_EQ(ReadAbsorberDatabaseFile(WriteFile("bad.KAB", bytes), *db, kWording, losses_), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Invalid Database"});
    EXPECT_EQ(*db, *DatabaseOf(3));
  }
}

TEST_F(AbsorberFile, MissingFileIsIgnoredSilently) {
  MessageRecorder messages;
  auto db = DatabaseOf(2);
  // A missing file returns -1, shows no message and leaves the database unchanged.
  EXPECT_EQ(ReadAbsorberDatabaseFile((dir_ / "none.KAB").string(), *db, kWording, losses_), -1);
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_EQ(*db, *DatabaseOf(2));
}

TEST_F(AbsorberFile, ReadOnlyFileLoads) {
  // Opening for update would refuse this file (for any user but root).
  std::string path = WriteFile("locked.KAB", MagicAnd(256));
  // Mode 0444 makes the file read-only, so the read must open it without write access.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  auto db = std::make_unique<AbsorberDatabase>();
  EXPECT_EQ(ReadAbsorberDatabaseFile(path, *db, kWording, losses_), 1);
  // One 256-byte record after the header gives count 1.
  EXPECT_EQ(db->count, 1);
}

TEST_F(AbsorberFile, FailedWriteSaysSoAndKeepsTheOldFile) {
  MessageRecorder messages;
  auto db = DatabaseOf(1);
  // The parent folder does not exist, and the message adds the system error text after the fixed
  // wording.
  EXPECT_EQ(WriteAbsorberDatabaseFile((dir_ / "missing" / "x.KAB").string(), *db), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Couldn\xB4t write data to disk !\nNo such file or directory"});

  // A target that cannot be replaced (a folder of that name) stays as it was.
  fs::create_directory(dir_ / "taken.KAB");
  EXPECT_EQ(WriteAbsorberDatabaseFile((dir_ / "taken.KAB").string(), *db), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.KAB"));
  EXPECT_EQ(messages.texts().size(), 2u);
  // Only the folder taken.KAB remains in the scratch directory, so the failed replace left nothing
  // else behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

}  // namespace
