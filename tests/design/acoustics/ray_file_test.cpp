/*
 * Tests writing and reading the packed ray-path file. The fixture builds three ray paths and a
 * model holding one object. It writes the paths to memory and checks the header bytes and each
 * packed record's next word and layer. Reading must append copies of the paths after the model's
 * own object. Damaged files, a cancelled description prompt and a missing file must each leave the
 * model and the mean free path untouched. Storing adds the extension when a name lacks one and
 * writes only ray paths.
 */
#include "design/acoustics/ray_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/model/packed_object.h"
#include "tests/design/acoustics/audio_fixtures.h"
#include "tests/support/message_recorder.h"

namespace {

using namespace audio_fixtures;

class RayFileTest : public AudioFolderTest {
 protected:
  void SetUp() override {
    AudioFolderTest::SetUp();
    // The three paths have two, three and four vertices and share their end points, so records of
    // different lengths follow one another in the file.
    AddRayPath(paths_, {{0, 0, 1}, {4, 0, 1}}, 11.5f, Levels(100));
    AddRayPath(paths_, {{0, 0, 1}, {2, 3, 1}, {4, 0, 1}}, 20, Levels(40));
    AddRayPath(paths_, {{0, 0, 1}, {1, -3, 1}, {3, 3, 1}, {4, 0, 1}}, 31, Levels(9));
    // A model with one object of its own, which reading appends to.
    held_ = CreateObject(0, 3, 3);
    // held_ stays first in model_ and must be neither moved nor altered by any read, good or
    // failed.
    AppendObjectToList(held_, model_);
  }
  // Objects a read appended to model_ are freed along with it here.
  void TearDown() override {
    FreeObjectList(paths_);
    FreeObjectList(model_);
    AudioFolderTest::TearDown();
  }
  // The description "Row 12" and mean free path 7.25 are the values the first test looks for in
  // the header and in the read-back message.
  std::vector<uint8_t> Written(const ObjectList& list) const {
    MemoryWriter writer;
    EXPECT_TRUE(WriteRayFile(writer, list, "Row 12", 7.25));
    return writer.Take();
  }
  // Walks the next links; the failure tests expect 1, the held object alone.
  int Count(const ObjectList& list) const {
    int n = 0;
    for (const GraphicObject* o = list.first; o; o = o->next) ++n;
    return n;
  }

  ObjectList paths_;
  ObjectList model_;
  GraphicObject* held_ = nullptr;
};

TEST_F(RayFileTest, ThreePathsReadBackAsThreeObjectsWithTheirData) {
  const std::vector<uint8_t> file = Written(paths_);
  Bytes header;
  header.text("KORVANE RAY FILE V1.10", 32).text("Row 12", 80);
  // The first 112 bytes are two fixed-width text fields of 32 and 80 bytes, the file tag and then
  // the description.
  ASSERT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 112), header.b);
  EXPECT_EQ(LoadF64(&file[112]), 7.25);
  EXPECT_EQ(LoadU64(&file[120]), 0u);
  // The "next" words: set on the first two paths, 0 on the last.
  size_t at = kRayFileHeaderSize;
  std::vector<uint32_t> next;
  // Records follow the header back to back, each PackedObjectSize bytes long, with the next word
  // at offset 4 and the layer at offset 32.
  for (const GraphicObject* p = paths_.first; p; p = p->next) {
    next.push_back(LoadU32(&file[at + 4]));
    EXPECT_EQ(LoadU32(&file[at + 32]), uint32_t(kRayPathLayer));
    at += size_t(PackedObjectSize(p));
  }
  // The records end exactly at the end of the file, with nothing after the last one.
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(next, (std::vector<uint32_t>{kPackedNextFollows, kPackedNextFollows, 0}));

  WriteFile("paths.KRF", file);
  MessageRecorder messages;
  double meanFreePath = 0;
  // On success the reader returns 1 and shows the description once, under the caption checked
  // below.
  ASSERT_EQ(ReadRayFile(Path("paths.KRF"), model_, meanFreePath), 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Row 12");
  EXPECT_EQ(messages.messages()[0].caption, "Description :");
  EXPECT_EQ(meanFreePath, 7.25);
  // Four objects: the held one followed by the three read.
  ASSERT_EQ(Count(model_), 4);
  EXPECT_EQ(model_.first, held_);
  const GraphicObject* read = held_->next;
  for (const GraphicObject* p = paths_.first; p; p = p->next, read = read->next) {
    ASSERT_EQ(read->dataSize, p->dataSize);
    EXPECT_EQ(std::memcmp(read->data, p->data, p->dataSize), 0);
    // Each vertex takes 12 bytes in memory, three 4-byte coordinates.
    EXPECT_EQ(std::memcmp(read->vertices, p->vertices, 12 * p->vertexCount), 0);
    EXPECT_EQ(read->colour, p->colour);
    EXPECT_EQ(RayPathTime(read), RayPathTime(p));
  }
  EXPECT_EQ(model_.last->next, nullptr);
}

TEST_F(RayFileTest, DamagedFilesAreRefusedAndTheModelStaysAsItWas) {
  const std::vector<uint8_t> good = Written(paths_);
  // Offsets within the second path's header.
  const size_t second = kRayFileHeaderSize + size_t(PackedObjectSize(paths_.first));
  // Each case damages its own copy of the good file, so one change never leaks into another case.
  const auto damaged = [&](const std::function<void(std::vector<uint8_t>&)>& damage) {
    std::vector<uint8_t> file = good;
    damage(file);
    return file;
  };
  // Offsets into the second record: kind at 20, layer at 32, vertex count at 36, item count at 40,
  // data size at 44, and data from 48. Within the data, n is at 60 and the vertices start at 68.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"wrong magic", damaged([](auto& f) { f[3] = 'X'; })},
      {"layer 0", damaged([&](auto& f) { StoreU32(&f[second + 32], 0); })},
      {"kind 8", damaged([&](auto& f) { StoreU32(&f[second + 20], kKindFace); })},
      {"53 vertices", damaged([&](auto& f) {
         StoreU32(&f[second + 36], 53);
         StoreU32(&f[second + 40], 53);
         StoreU32(&f[second + 44], uint32_t(RayPathDataSize(51)));
       })},
      {"items unlike vertices", damaged([&](auto& f) { StoreU32(&f[second + 40], 2); })},
      {"data size", damaged([&](auto& f) { StoreU32(&f[second + 44], 70); })},
      {"n in the data", damaged([&](auto& f) { StoreU16(&f[second + 48 + 60], 2); })},
      {"vertex not finite", damaged([&](auto& f) { StoreF32(&f[second + 48 + 68 + 4], NAN); })},
      {"huge counts", damaged([&](auto& f) {
         // These counts are large enough that their byte size does not fit in 32 bits, so the
         // reader must refuse them rather than let the arithmetic wrap.
         StoreU32(&f[second + 36], 0x40000000);
         StoreU32(&f[second + 40], 0x40000000);
       })},
      {"ends before the last path", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + kRayFileHeaderSize)},
  };
  // The held object's packed bytes are taken before the bad reads and compared afterwards, proving
  // that no failed read touched it.
  const std::vector<uint8_t> before = [&] {
    MemoryWriter w;
    WritePackedObject(w, *held_, 0, 0);
    return w.Take();
  }();
  for (const auto& [name, file] : cases) {
    WriteFile("bad.KRF", file);
    MessageRecorder messages;
    // A value of 3 is preset so that any write by a failed read shows.
    double meanFreePath = 3;
    EXPECT_EQ(ReadRayFile(Path("bad.KRF"), model_, meanFreePath), 0) << name;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Not a valid ray file"}) << name;
    EXPECT_EQ(meanFreePath, 3) << name;
    EXPECT_EQ(Count(model_), 1) << name;
  }
  MemoryWriter after;
  WritePackedObject(after, *held_, 0, 0);
  EXPECT_EQ(after.Take(), before);
}

// Answering Cancel to the description message stops the read with 0 and appends nothing. A missing
// file gives the same message as a damaged one.
TEST_F(RayFileTest, CancelOfTheDescriptionReadsNothing) {
  WriteFile("paths.KRF", Written(paths_));
  MessageRecorder messages;
  messages.Answer(kIdCancel);
  double meanFreePath = 3;
  EXPECT_EQ(ReadRayFile(Path("paths.KRF"), model_, meanFreePath), 0);
  EXPECT_EQ(Count(model_), 1);
  EXPECT_EQ(meanFreePath, 3);
  MessageRecorder missing;
  EXPECT_EQ(ReadRayFile(Path("none.KRF"), model_, meanFreePath), 0);
  EXPECT_EQ(missing.texts(), std::vector<std::string>{"Not a valid ray file"});
}

TEST_F(RayFileTest, StoringForcesTheExtensionAndKeepsOnlyRayPaths) {
  // Other objects of the model are not stored.
  AppendObjectToList(CreateObject(0, 2, 2), paths_);
  EXPECT_TRUE(HasRayPaths(paths_));
  EXPECT_FALSE(HasRayPaths(model_));
  // "a.krf" keeps its lower-case extension, while "hall" gains ".KRF".
  for (const char* name : {"a.krf", "b.KRF", "hall"}) ASSERT_EQ(StoreRayFile(Path(name), paths_, "", 1.5), 1);
  for (const char* name : {"a.krf", "b.KRF", "hall.KRF"}) EXPECT_TRUE(fs::exists(Path(name))) << name;
  EXPECT_FALSE(fs::exists(Path("a.krf.KRF")));
  // Each of the three paths takes a 48-byte record header, 62 + 2n data bytes and 16 bytes per
  // vertex, for n = 2, 3 and 4. For example, the first path takes 48 + 66 + 32 = 146 bytes. The
  // non-ray object adds nothing.
  EXPECT_EQ(ReadFile(Path("hall.KRF")).size(),
            kRayFileHeaderSize + 3 * 48 + (62 + 4) + (62 + 6) + (62 + 8) + 16 * (2 + 3 + 4));
  MessageRecorder messages;
  // A folder that does not exist makes the store return 0 and report the system reason ENOENT.
  EXPECT_EQ(StoreRayFile(Path("missing/x"), paths_, "", 1.5), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{WithSystemReason("Can\xB4t write file to disk", ENOENT)});
}

}  // namespace
