// A file read in part: its losses said once, and the guard before a save
// over it under any of its names.
#include "framework/core/partial_read.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/message_recorder.h"

namespace fs = std::filesystem;

namespace {

class PartialRead : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("korvane_partial_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const char* name) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << name;
    return path.string();
  }
};

TEST_F(PartialRead, LossesAreSaidOnceAsOneMessageAndAWholeReadSaysNothing) {
  ReadLosses losses;
  losses.Note("Invalid objects not loaded : 2");
  losses.Note("Loaded 200 of the file's " + CountedNoun(270, "material") + "; left out 70.");
  PartlyReadFiles files(kOverwritePartlyReadDatabaseMessage);
  {
    MessageRecorder messages;
    ReportFileRead(files, File("part.KAB"), losses);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Invalid objects not loaded : 2\nLoaded 200 of the file's 270 materials; left out 70.");
    EXPECT_FALSE(messages.messages()[0].hasCaption);
  }
  EXPECT_TRUE(IsPartlyReadFile(files, File("part.KAB")));
  {
    MessageRecorder messages;
    ReportFileRead(files, File("part.KAB"), ReadLosses{});  // read again, whole
    EXPECT_TRUE(messages.texts().empty());
  }
  EXPECT_FALSE(IsPartlyReadFile(files, File("part.KAB")));
  EXPECT_EQ(CountedNoun(1, "byte"), "1 byte");

  // Values kept as stored are said with the losses, but lose nothing.
  ReadLosses kept;
  kept.NoteKept("Kept as stored : Glass");
  {
    MessageRecorder messages;
    ReportFileRead(files, File("kept.KAB"), kept);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Kept as stored : Glass"});
  }
  EXPECT_FALSE(IsPartlyReadFile(files, File("kept.KAB")));
  kept.Note("Invalid objects not loaded : 1");
  {
    MessageRecorder messages;
    ReportFileRead(files, File("kept.KAB"), kept);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Kept as stored : Glass\nInvalid objects not loaded : 1"});
  }
  EXPECT_TRUE(IsPartlyReadFile(files, File("kept.KAB")));
}

// The file read in part is not proposed, and a save over it by its own
// name, another spelling or a link asks the document's question first,
// Cancel the default; another file asks nothing; a save that went
// ahead forgets it.
TEST_F(PartialRead, ASaveOverTheFileByAnyNameAsksFirst) {
  const std::string part = File("part.KSB");
  const std::string other = File("other.KSB");
  const std::string link = (dir_ / "link.KSB").string();
  fs::create_symlink(part, link);
  PartlyReadFiles files(kOverwritePartlyReadDatabaseMessage);
  ReadLosses losses;
  losses.Note("Can\xB4t load entire database");
  {
    MessageRecorder messages;
    ReportFileRead(files, part, losses);
  }
  EXPECT_EQ(ProposedSaveName(files, part), "");
  EXPECT_EQ(ProposedSaveName(files, other), other);

  for (const std::string& name : {part, link, (dir_ / "." / "part.KSB").string()}) {
    MessageRecorder messages;
    messages.Answer(kIdCancel);
    EXPECT_FALSE(ConfirmReplacing(name)) << name;
    ASSERT_EQ(messages.messages().size(), 1u) << name;
    EXPECT_EQ(messages.messages()[0].text, kOverwritePartlyReadDatabaseMessage);
    EXPECT_EQ(messages.messages()[0].caption, kWarningCaption);
    EXPECT_EQ(messages.messages()[0].flags, unsigned(kMsgOkCancel | kMsgDefaultButton2));
  }
  {
    MessageRecorder messages;
    EXPECT_TRUE(ConfirmReplacing(other));
    EXPECT_TRUE(messages.texts().empty());
    messages.Answer(kIdOk);
    EXPECT_TRUE(ConfirmReplacing(link, "A second line."));
    EXPECT_EQ(messages.messages().back().text, std::string(kOverwritePartlyReadDatabaseMessage) + "\nA second line.");
  }
  NoteFileReplaced(link);
  EXPECT_EQ(ProposedSaveName(files, part), part);
  MessageRecorder messages;
  EXPECT_TRUE(ConfirmReplacing(part));
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
