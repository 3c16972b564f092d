/*
 * Tests the little-endian byte codec. MemoryWriter encodes fixed-width integers, floats and
 * fixed-size text fields into a growing buffer. MemoryReader and FileReader decode them back
 * through the shared ByteReader interface. A reader that runs short or seeks past its input fails
 * and stays failed: later reads and seeks fail too, and the failed read leaves its output
 * untouched. Checked helpers read and write single fields at an offset inside an existing buffer,
 * and a separate pair converts CP1252 text to and from UTF-8.
 */
#include "framework/core/byte_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "framework/core/text_encoding.h"

namespace {

TEST(ByteCodec, WritesLittleEndianAndReadsBack) {
  MemoryWriter w;
  w.I16(-2);
  w.U16(0xBEEF);
  w.I32(-100000);
  w.U32(0x01020304);
  w.F32(1.5f);
  w.F64(-0.25);
  ASSERT_TRUE(w.ok());
  // Worked bytes: -2 is 0xFFFE, giving FE FF; -100000 is 0xFFFE7960, giving 60 79 FE FF; 1.5f is
  // 0x3FC00000, giving 00 00 C0 3F; -0.25 is 0xBFD0000000000000, giving six zero bytes then D0 BF.
  const std::vector<uint8_t> expected = {0xFE, 0xFF, 0xEF, 0xBE, 0x60, 0x79, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                         0x00, 0x00, 0xC0, 0x3F, 0,    0,    0,    0,    0,    0,    0xD0, 0xBF};
  EXPECT_EQ(w.bytes(), expected);

  MemoryReader r(w.bytes());
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  float f32;
  double f64;
  ASSERT_TRUE(r.I16(i16) && r.U16(u16) && r.I32(i32) && r.U32(u32) && r.F32(f32) && r.F64(f64));
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i32, -100000);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(f32, 1.5f);
  EXPECT_EQ(f64, -0.25);
  // Zero remaining shows the six fields consumed exactly the 24 written bytes.
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteCodec, ShortInputFailsAndStaysFailed) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  MemoryReader r(bytes);
  uint32_t v = 77;
  // Three bytes cannot satisfy a four-byte read.
  EXPECT_FALSE(r.U32(v));
  EXPECT_EQ(v, 77u);  // output untouched
  uint8_t b;
  EXPECT_FALSE(r.U8(b));  // sticky, although a byte is left
  EXPECT_FALSE(r.ok());

  MemoryReader skip(bytes);
  EXPECT_FALSE(skip.Skip(4));
  std::vector<uint8_t> block;
  MemoryReader big(bytes);
  EXPECT_FALSE(big.Block(size_t(1) << 40, block));  // never allocates past the input
}

TEST(ByteCodec, CheckedOffsetsRejectFieldsOutsideTheBuffer) {
  std::vector<uint8_t> buf(6);
  // Offset 2 plus 4 bytes ends exactly at the buffer's size of 6, so it fits; offset 3 would need
  // a seventh byte.
  EXPECT_TRUE(WriteU32At(buf, 2, 0xAABBCCDD));
  EXPECT_FALSE(WriteU32At(buf, 3, 1));
  // SIZE_MAX plus the field's 2 bytes wraps around to 1, so the bound check must not add the
  // offset and length naively.
  EXPECT_FALSE(WriteU16At(buf, SIZE_MAX, 1));  // offset overflow
  uint32_t v = 0;
  EXPECT_TRUE(ReadU32At(buf, 2, v));
  EXPECT_EQ(v, 0xAABBCCDDu);
  EXPECT_FALSE(ReadU32At(buf, 4, v));
}

TEST(ByteCodec, TextFieldsArePaddedAndAlwaysTerminated) {
  std::vector<uint8_t> field(8, 0xFF);
  // The shorter text is followed by zeros that overwrite the whole 0xFF fill, not just one
  // terminator.
  WriteTextField(field, "ABC");
  EXPECT_EQ(field, (std::vector<uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0}));
  // WriteTextField keeps the last byte for a NUL, so an 8-byte field holds 7 characters, while
  // WriteTextFieldFull below uses all 8.
  WriteTextField(field, "ABCDEFGHIJ");
  EXPECT_EQ(ReadTextField(field), "ABCDEFG");
  WriteTextFieldFull(field, "ABCDEFGHIJ");
  EXPECT_EQ(ReadTextField(field), "ABCDEFGH");  // a full field reads without a NUL

  MemoryWriter w;
  // The 15-character magic string in a 16-byte field leaves exactly the last byte as the
  // terminator.
  w.Text(16, "KORVANE V2.80  ");
  ASSERT_EQ(w.bytes().size(), 16u);
  EXPECT_EQ(w.bytes()[15], 0);
  MemoryReader r(w.bytes());
  std::string magic;
  ASSERT_TRUE(r.Text(16, magic));
  EXPECT_EQ(magic, "KORVANE V2.80  ");
}

namespace fs = std::filesystem;

class FileCodec : public ::testing::Test {
 protected:
  // The process id in the folder name keeps parallel test processes apart, and SetUp clears
  // anything an earlier run left there.
  fs::path dir_ = fs::temp_directory_path() / ("korvane_codec_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
};

TEST_F(FileCodec, ReadersSeekBackAndOnButNotPastTheEnd) {
  const std::string path = Path("b.bin");
  Write("b.bin", "abcde");
  const std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 'e'};
  FileReader file(path);
  MemoryReader memory(bytes);
  // Both reader kinds run the same sequence through the base pointer, so seeking and failure must
  // behave alike for files and memory.
  for (ByteReader* r : {static_cast<ByteReader*>(&file), static_cast<ByteReader*>(&memory)}) {
    uint8_t b = 0;
    // Skip moves to offset 4, Seek(1) jumps back absolutely, and reading 'b' leaves the position
    // at 2, hence 3 bytes remaining.
    ASSERT_TRUE(r->Skip(4) && r->Seek(1) && r->U8(b));
    EXPECT_EQ(b, 'b');
    EXPECT_EQ(r->Remaining(), 3u);
    // Seeking to exactly the end is allowed, but a read there fails and marks the reader failed.
    ASSERT_TRUE(r->Seek(5));
    EXPECT_FALSE(r->U8(b));
    EXPECT_FALSE(r->Seek(0));  // a failed reader stays failed
  }
  MemoryReader past(bytes);
  // Offset 6 lies past the 5-byte input, so the seek itself fails the reader.
  EXPECT_FALSE(past.Seek(6));
  EXPECT_FALSE(past.ok());
}

TEST_F(FileCodec, FileReaderReportsShortInput) {
  std::string path = (dir_ / "b.bin").string();
  { std::ofstream(path, std::ios::binary) << "abcde"; }
  FileReader r(path);
  ASSERT_TRUE(r.IsOpen());
  EXPECT_EQ(r.Remaining(), 5u);
  uint32_t v;
  ASSERT_TRUE(r.U32(v));
  // The bytes "abcd" are 0x61 to 0x64, and read little-endian they give 0x64636261.
  EXPECT_EQ(v, 0x64636261u);
  uint16_t rest;
  // Only 'e' is left, one byte short of a 16-bit read.
  EXPECT_FALSE(r.U16(rest));
  EXPECT_FALSE(FileReader((dir_ / "none").string()).IsOpen());
}

TEST(TextEncoding, Cp1252ToUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Can\xB4t locate file", "Can\u00B4t locate file"},
      {"10\xB0", "10\u00B0"},
      {"m\xB2", "m\u00B2"},
      {"it\x92s", "it\u2019s"},
      {"\x80", "\u20AC"},
      {"plain", "plain"},
  };
  // Each case must round-trip both ways, so the UTF-8 side is the exact inverse of the CP1252
  // side.
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.in), c.out);
    EXPECT_EQ(Utf8ToCp1252(c.out), c.in);
  }
  // A character with no CP1252 equivalent becomes a question mark.
  EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?");
  EXPECT_EQ(Utf8ToCp1252("\xE9"), "\xE9");  // a lone CP1252 byte passes through
}

}  // namespace
