/*
 * Tests for the history file and for files the program names itself. EncodeHistory and
 * DecodeHistory turn a HistoryRecord into a fixed 4096-byte layout and back. PushRecentProject
 * reorders the list of four recent projects. StoreHistoryRecord and LoadHistoryRecord do the same
 * round trip through a real file. The last test writes the history and two CSV exports as an
 * unprivileged user into shared folders where a symlink already stands, and checks which links get
 * followed.
 */
#include "design/document/history_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "design/acoustics/result_export.h"
#include "design/acoustics/result_map.h"
#include "framework/core/byte_codec.h"
#include "tests/support/as_user.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

// A history file written by hand from the layout.
std::vector<uint8_t> HistoryBytes(uint32_t unit, const std::vector<std::pair<size_t, std::string>>& texts) {
  // The buffer starts as 4096 zero bytes, so any field not written decodes as empty, and each text
  // shorter than 256 bytes keeps a NUL after it.
  std::vector<uint8_t> bytes(4096, 0);
  // Only the low byte of the unit goes in byte 0. A unit of 7 therefore lands in the file as 7.
  bytes[0] = uint8_t(unit);
  for (const auto& [offset, text] : texts) std::memcpy(&bytes[offset], text.data(), text.size());
  return bytes;
}

TEST(HistoryFileTest, EncodesTheLayoutByteForByte) {
  HistoryRecord record;
  record.unitFlag = 1;
  record.projectFolder = "/halls/";
  record.speakerDatabaseFolder = "/speakers/";
  record.absorberDatabaseFolder = "/materials/";
  record.audioFolder = "/audio/";
  record.recent = {"/halls/B.KPR", "/halls/A.KPR", "", ""};
  // The fields are 256 bytes each, starting at 2048. The recent entries sit at 3072 + 256 × i, so
  // the fourth one ends at 3072 + 1024 = 4096, which is the end of the file.
  const std::vector<uint8_t> expected = HistoryBytes(1, {{2048, "/halls/"},
                                                         {2304, "/speakers/"},
                                                         {2560, "/materials/"},
                                                         {2816, "/audio/"},
                                                         {3072, "/halls/B.KPR"},
                                                         {3328, "/halls/A.KPR"}});
  EXPECT_EQ(EncodeHistory(record), expected);
  HistoryRecord read;
  ASSERT_TRUE(DecodeHistory(expected, read));
  EXPECT_EQ(read, record);
  // Only the two non-empty recent entries count.
  EXPECT_EQ(read.RecentCount(), 2);
}

TEST(HistoryFileTest, ReadingIsBoundedAndClosesGapsInTheRecentList) {
  // The recent entries sit in slots 1 (3328) and 3 (3840), while slots 0 and 2 stay empty.
  std::vector<uint8_t> bytes = HistoryBytes(7, {{3328, "/b.KPR"}, {3840, "/d.KPR"}});
  // The project folder fills its field without a NUL: it is not taken.
  std::memset(&bytes[2048], 'x', 256);
  HistoryRecord record;
  record.audioFolder = "/old/";
  // Decoding replaces every field, so the audio folder "/old/" becomes empty because its bytes are
  // empty.
  ASSERT_TRUE(DecodeHistory(bytes, record));
  // A unit byte of 7 decodes to a flag of 1.
  EXPECT_EQ(record.unitFlag, 1u);
  EXPECT_EQ(record.projectFolder, "");
  EXPECT_EQ(record.audioFolder, "");
  EXPECT_EQ(record.recent, (std::array<std::string, 4>{"/b.KPR", "/d.KPR", "", ""}));

  // A short file is no history: the record stays.
  bytes.resize(4095);
  // A file one byte short of 4096 is rejected before any field is read.
  EXPECT_FALSE(DecodeHistory(bytes, record));
  EXPECT_EQ(record.recent[0], "/b.KPR");
}

TEST(HistoryFileTest, APathThatWouldNotFitIsWrittenEmpty) {
  HistoryRecord record;
  // 255 characters plus a NUL just fill the 256-byte field.
  record.projectFolder = std::string(255, 'a');
  // This path is 256 characters and leaves no room for the NUL, so it is written empty and nothing
  // is counted.
  record.recent[0] = "/" + std::string(255, 'b');
  HistoryRecord read;
  ASSERT_TRUE(DecodeHistory(EncodeHistory(record), read));
  EXPECT_EQ(read.projectFolder, record.projectFolder);
  EXPECT_EQ(read.RecentCount(), 0);
}

TEST(HistoryFileTest, OpeningAProjectPutsItFirst) {
  using Recent = std::array<std::string, 4>;
  struct Case {
    std::string name;
    Recent before;
    std::string path;
    Recent after;
    bool changed;
  };
  // A path already in the list moves to the front, and the entries before it shift down. With a
  // duplicate, the later copy is the one moved: x at index 3 gives x, a, x, b. "PROJECT1.KPR" is
  // never listed, and the call reports false.
  const Case cases[] = {
      {"entry 2 moves up", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}, true},
      {"a fifth drops the oldest", {"a", "b", "c", "d"}, "e", {"e", "a", "b", "c"}, true},
      {"the first stays", {"a", "b", "", ""}, "a", {"a", "b", "", ""}, false},
      {"into an empty list", {"", "", "", ""}, "a", {"a", "", "", ""}, true},
      {"the later of two counts", {"a", "x", "b", "x"}, "x", {"x", "a", "x", "b"}, true},
      {"compared exactly", {"a.KPR", "", "", ""}, "a.kpr", {"a.kpr", "a.KPR", "", ""}, true},
      {"the new project is not listed", {"a", "", "", ""}, "PROJECT1.KPR", {"a", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryRecord record;
    record.recent = c.before;
    EXPECT_EQ(PushRecentProject(record, c.path), c.changed);
    EXPECT_EQ(record.recent, c.after);
  }
}

TEST(HistoryFileTest, TheFileIsWrittenWholeAndReadBack) {
  // The process id keeps concurrent runs out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("korvane_history_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / kHistoryFileName).string();
  HistoryRecord record;
  // With no file present the load returns 0.
  EXPECT_EQ(LoadHistoryRecord(path, record), 0);
  record.unitFlag = 1;
  record.recent[0] = "/x/HALL.KPR";
  // A successful store returns 1 and writes the full 4096-byte layout.
  ASSERT_EQ(StoreHistoryRecord(path, record), 1);
  EXPECT_EQ(fs::file_size(path), 4096u);
  HistoryRecord read;
  EXPECT_EQ(LoadHistoryRecord(path, read), 1);
  EXPECT_EQ(read, record);
  // A file of another program's history, too short, leaves the record.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "short";
  EXPECT_EQ(LoadHistoryRecord(path, read), 0);
  EXPECT_EQ(read, record);
  fs::remove_all(dir);
}

// The files a program names itself beside the user's, kdn's history file
// and the exports of the STI map and of a single point, where another user
// planted a link to a private file of the user's: in a folder that others
// may write, sticky or not, the link is not followed and the private file
// stays byte for byte; the user's own link is followed.
TEST(ProgramNamedFiles, FollowNoLinkAnotherUserPlanted) {
  // Changing owners with chown and lchown and switching to another user need root.
  if (geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
  constexpr uid_t kUser = 4242;    // an unprivileged user
  constexpr uid_t kOther = 65534;  // another user of the machine
  const fs::path dir = fs::temp_directory_path() / ("korvane_named_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::permissions(dir, fs::perms(0755));
  ASSERT_EQ(chown((dir / "home").c_str(), kUser, kUser), 0);
  // std::tm counts years from 1900 and months from 0. These fields give the timestamp carried in
  // the export names below.
  std::tm time{};
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 13;
  time.tm_hour = 9;
  std::vector<GridPoint> points(1);
  points[0].level.fill(1.0f);
  ReverberantTerms terms;
  terms.reverberant.fill(1.0);
  terms.room.rt60.fill(1.0);
  // Each writer pairs the name the program will pick with a lambda that writes through the
  // program's own code. The lambda reports success as true.
  struct Writer {
    const char* what;
    const char* name;  // the name the program picks beside the project
    std::function<bool(const fs::path& folder)> write;
  };
  const Writer writers[] = {
      {"kdn's history", "HISTORY.KDN",
       [](const fs::path& folder) { return StoreHistoryRecord((folder / "HISTORY.KDN").string(), {}) == 1; }},
      {"the STI map export", "hall.KPR_KO_Exp_20261213_090000.csv",
       [&](const fs::path& folder) {
         MessageRecorder messages;
         return ExportStiMap(points, terms.Sti(), kAllBands, (folder / "hall.KPR").string(), time) == 1;
       }},
      {"the single point export", "hall.KPR_SinglePoints_KO_Exp_20261213_090000.csv",
       [&](const fs::path& folder) {
         MessageRecorder messages;
         SinglePointExport target{(folder / "hall.KPR").string(), time};
         SinglePointText(kResultStiExport, kAllBands, points[0], terms, target);
         return !target.failed;
       }},
  };
  struct Folder {
    const char* name;
    mode_t mode;
  } folders[] = {{"open", 0777}, {"sticky", 01777}};
  for (const Writer& w : writers) {
    for (const Folder& f : folders) {
      // Each case is run once with the link owned by another user and once with it owned by the
      // user.
      for (uid_t linkOwner : {kOther, kUser}) {
        const std::string where =
            std::string(w.what) + " in the " + f.name + " folder, link of " + std::to_string(linkOwner);
        const fs::path folder = dir / f.name;
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), f.mode), 0);
        // The target is recreated with mode 0600 on every pass, so a previous pass that overwrote
        // it does not carry over.
        const fs::path secret = dir / "home" / "secret";
        std::ofstream(secret) << "secret";
        ASSERT_EQ(chown(secret.c_str(), kUser, kUser), 0);
        ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
        fs::create_symlink(secret, folder / w.name);
        // lchown changes the owner of the link itself and leaves its target alone.
        ASSERT_EQ(lchown((folder / w.name).c_str(), linkOwner, linkOwner), 0);

        // RunAsUser gives back the lambda's value: 0 when the write succeeded, 1 when it failed.
        const int result = RunAsUser(kUser, [&] { return w.write(folder) ? 0 : 1; });
        const bool followed = linkOwner == kUser;
        EXPECT_EQ(result, followed ? 0 : 1) << where;
        std::ifstream in(secret);
        const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (followed) {
          // A followed link lets the write replace the secret's content.
          EXPECT_NE(held, "secret") << where;
        } else {
          EXPECT_EQ(held, "secret") << where;
          // A refused write leaves the link in place rather than replacing it with a file.
          EXPECT_TRUE(fs::is_symlink(folder / w.name)) << where;
        }
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
