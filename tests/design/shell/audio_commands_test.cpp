// The audio commands of kdn's Calculate menu through their dialogs and the
// recording sound seam: choosing the WAV input and the profile, the menu
// states they give, Process and Play, the WAV folder in the history file,
// and "APF" and "RTA" of the impulse-response window.
#include <gtest/gtest.h>

#include <filesystem>

#include "design/acoustics/audio_profile.h"
#include "design/acoustics/auralisation.h"
#include "design/acoustics/realtime_playback.h"
#include "design/acoustics/reflection_search.h"
#include "design/acoustics/wav_file.h"
#include "design/commands/audio_commands.h"
#include "design/document/history_file.h"
#include "design/model/design_tables.h"
#include "design/shell/calculation_commands.h"
#include "design/shell/core/command_table.h"
#include "design/shell/design_shell.h"
#include "design/windows/ray_windows.h"
#include "framework/base/view_state.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/model/layers.h"
#include "platform/test_seams.h"
#include "tests/design/acoustics/audio_fixtures.h"
#include "tests/design/shell/kdn_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;
using platform::test::DialogUser;

// Each test starts from the hall project loaded by StartWithHall after the base fixture's own
// setup; the helpers below put their files in the scratch folder through Path.
class AudioCommandsTest : public KdnTest {
 protected:
  void SetUp() override {
    KdnTest::SetUp();
    StartWithHall();
  }

  // A stored profile of one impulse at 0 ms named `name` in the scratch folder.
  std::string WriteProfile(const std::string& name, const std::string& description) {
    AudioProfile profile;
    profile.description = description;
    // One impulse at time 0 with amplitude 1, so the profile passes the signal straight through.
    profile.impulses.push_back({0.0f, 1.0f, {}});
    ProfileBandRecord gains;
    // Every band gain is 1, and one band record is stored beside the single impulse.
    gains.fill(1.0f);
    profile.bandRecords.push_back(gains);
    const std::string path = Path(name);
    SafeFileWriter writer(path);
    // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; the && skips
    // Commit when writing fails.
    EXPECT_TRUE(WriteAudioProfileFile(writer, profile) && writer.Commit());
    return path;
  }

  // The studio speech copied into the scratch folder.
  std::string Speech() const {
    const std::string path = Path("speech.wav");
    // overwrite_existing keeps a second call in the same test from throwing filesystem_error on
    // the existing copy.
    fs::copy_file(audio_fixtures::kSpeechFile, path, fs::copy_options::overwrite_existing);
    return path;
  }

  // The script lives only for this call, so it answers just the one open dialog that the select
  // command raises.
  void ChooseWav(const std::string& path) {
    platform::test::FileDialogScript files;
    files.Choose(path);
    Command(kCmdSelectWavInput);
  }
};

TEST_F(AudioCommandsTest, ThePlayItemsWaitForAnInputAndAProfile) {
  // With neither a WAV input nor a profile chosen, all three play items are refused.
  for (int id : {kCmdProcessAndPlay, kCmdPlayInputFile, kCmdPlayOutputFile}) EXPECT_FALSE(ChooseItem(id)) << id;
  const std::string speech = Speech();
  ChooseWav(speech);
  EXPECT_EQ(gAuralisation.wavInputPath, speech);
  // The rate comes from the speech fixture's own header.
  EXPECT_EQ(gAuralisation.sampleRate, 16000.0f);
  // An input alone is not enough; Process and Play still waits for a profile.
  EXPECT_FALSE(ChooseItem(kCmdProcessAndPlay));

  MessageRecorder messages;
  platform::test::FileDialogScript files;
  files.Choose(WriteProfile("HALL.KAP", "Seat 12"));
  Command(kCmdSelectAudioProfile);
  // Loading the profile shows its description as the only message.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Seat 12"});
  // The output takes the profile's folder and name with a WAV extension, so HALL.KAP gives
  // HALL.WAV.
  EXPECT_EQ(gAuralisation.outputPath, Path("HALL.WAV"));
  for (int id : {kCmdProcessAndPlay, kCmdPlayInputFile, kCmdPlayOutputFile}) EXPECT_TRUE(ChooseItem(id)) << id;
  // The one dialog is the profile's; choosing the now-enabled items asks for no further file.
  EXPECT_EQ(files.dialogs().size(), 1u);
}

TEST_F(AudioCommandsTest, TheAudioHandlerRunsTheAudioCommandsAndIgnoresOtherIds) {
  const std::string speech = Speech();
  platform::test::FileDialogScript files;
  files.Choose(speech);
  // The ids just below and above the audio range reach no command, so the scripted choice stays
  // unused.
  for (int id : {kCmdSelectAudioProfile - 1, kCmdPlayOutputFile + 1}) HandleAudioCommand(id);
  EXPECT_TRUE(files.dialogs().empty());
  HandleAudioCommand(kCmdSelectWavInput);
  EXPECT_EQ(files.dialogs().size(), 1u);
  EXPECT_EQ(gAuralisation.wavInputPath, speech);
}

TEST_F(AudioCommandsTest, ACastanetsRecordingIsRefusedAndTheInputStays) {
  const std::string speech = Speech();
  ChooseWav(speech);
  MessageRecorder messages;
  // The castanets fixture fails the format check, so the speech stays the input.
  ChooseWav(audio_fixtures::kCastanetsFile);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Input file must be a 16-bit mono PCM WAVE file"});
  EXPECT_EQ(gAuralisation.wavInputPath, speech);
}

TEST_F(AudioCommandsTest, ProcessAndPlayWritesTheOutputBesideTheProfileAndPlaysIt) {
  ChooseWav(Speech());
  {
    MessageRecorder messages;
    platform::test::FileDialogScript files;
    files.Choose(WriteProfile("hall.kap", "Dry"));
    Command(kCmdSelectAudioProfile);
  }
  platform::test::SoundRecorder sound;
  Command(kCmdProcessAndPlay);
  WavInput output;
  // The stem of hall.kap is kept and the extension becomes WAV.
  ASSERT_EQ(output.Open(Path("hall.WAV")), WavCheck::kOk);
  EXPECT_EQ(output.info().sampleRate, 16000u);
  // Processing keeps the input's length: one output sample for each speech sample, in both the
  // file and the played buffer.
  EXPECT_EQ(output.info().SampleCount(), audio_fixtures::kSpeechSamples);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].samples.size(), audio_fixtures::kSpeechSamples);
  Command(kCmdPlayInputFile);
  // Play Input adds a second playback rather than replacing the first.
  EXPECT_EQ(sound.played.size(), 2u);
}

TEST_F(AudioCommandsTest, TheWavFolderIsKeptInTheHistoryFile) {
  const std::string speech = Speech();
  ChooseWav(speech);
  EXPECT_EQ(gAuralisation.wavFolder, FolderOfPath(speech));
  ASSERT_EQ(WriteHistoryFile(), 1);
  HistoryRecord record;
  ASSERT_EQ(LoadHistoryRecord(HistoryFilePath(), record), 1);
  EXPECT_EQ(record.audioFolder, FolderOfPath(speech));
  // Clearing the folder proves the later read restores it from the file, not from memory.
  gAuralisation.wavFolder.clear();
  ASSERT_EQ(ReadHistoryFile(), 1);
  EXPECT_EQ(gAuralisation.wavFolder, FolderOfPath(speech));
  // The next choice starts there.
  platform::test::FileDialogScript files;
  // Cancelling is enough to see the folder the dialog was opened with.
  files.Cancel();
  Command(kCmdSelectWavInput);
  ASSERT_EQ(files.dialogs().size(), 1u);
  EXPECT_EQ(files.dialogs()[0].request.folder, FolderOfPath(speech));
}

TEST_F(AudioCommandsTest, TheImpulseWindowStoresAProfileAndPlaysThePathsAtOnce) {
  ChooseWav(Speech());
  platform::test::DialogScript dialogs;
  // The three DIALOG_3 handlers answer in order; each types into control 105 and confirms with
  // 102.
  dialogs.On("DIALOG_3", [](DialogUser& user) {
    user.Type(105, "1");
    user.Press(102);
  });
  dialogs.On("DIALOG_3", [](DialogUser& user) {
    // The comma is read as a decimal point, giving the listen angle of 30.5 checked below.
    user.Type(105, "30,5");
    user.Press(102);
  });
  dialogs.On("DIALOG_3", [](DialogUser& user) {
    user.Type(105, "Seats");
    user.Press(102);
  });
  platform::test::FileDialogScript files;
  files.Choose(Path("seats.kap"));
  platform::test::SoundRecorder sound;
  MessageRecorder messages;
  // The answer to "Store ray calculation to file ?" is Cancel, so no ray file is written.
  messages.Answer(kIdCancel);  // no ray file
  int paths = 0;
  // The steps run as the windows come up: switch to the impulse window, note its path count and
  // press "APF", then "RTA", then go back.
  CalculateRaysAtSeats({[&] { platform::test::ClickControl(gRayWindows.switchButton); },
                        [&] {
                          ASSERT_EQ(gRayWindows.open, RayWindowKind::kImpulse);
                          paths = gRayWindows.paths;
                          platform::test::ClickControl(gRayWindows.impulseButtons[9]);
                        },
                        [&] { platform::test::ClickControl(gRayWindows.impulseButtons[8]); },
                        [&] { platform::test::ClickControl(gRayWindows.backButton); }});
  // "APF": the stored profile, no second extension.
  FileReader reader(Path("seats.kap"));
  AudioProfile profile;
  ASSERT_TRUE(ReadAudioProfileFile(reader, profile));
  EXPECT_EQ(profile.description, "Seats");
  EXPECT_EQ(profile.listenAngle, 30.5f);
  // The stored profile holds one impulse per path shown in the window.
  EXPECT_EQ(int(profile.impulses.size()), paths);
  EXPECT_EQ(profile.bandRecords.size(), kStoredProfileBandRecords);
  // "RTA": the stream played at 22050 Hz, the profile path back as it was.
  ASSERT_EQ(sound.streams.size(), 1u);
  EXPECT_EQ(sound.streams[0].format.sampleRate, kRealTimeSampleRate);
  EXPECT_GT(sound.streams[0].tags.size(), size_t(kTailBlocks));
  // After "RTA" the profile path is empty again and the sample rate is the input's 16000 Hz.
  EXPECT_TRUE(gAuralisation.profilePath.empty());
  EXPECT_EQ(gAuralisation.sampleRate, 16000.0f);
}

TEST_F(AudioCommandsTest, TheSearchAtAClickedPointPlaysItsPathsAtOnce) {
  ChooseWav(Speech());
  platform::test::SoundRecorder sound;
  // The search runs at (15, 0, 1.2) with a callback that always returns 0.
  ASSERT_GT(SearchPathsAtPoint(gRaySearch, ProjectTables(), {15, 0, 1.2f}, [](int, const char*) { return 0; }), 0);
  RayWindowContext context = DesignRayWindowContext();
  EXPECT_EQ(PlayPathsAtPoint(context, 70.0f), 1);
  // The 70 passed in sets band 2's reverberant level 70 below its early level.
  EXPECT_FLOAT_EQ(gRaySearch.results.reverberantLevel[2], gRaySearch.results.earlyLevel[2] - 70.0f);
  ASSERT_EQ(sound.streams.size(), 1u);
  // Playing the paths leaves no ray path figures on their layer.
  EXPECT_EQ(CountOnLayer(kRayPathLayer), 0);
  EXPECT_TRUE(gAuralisation.profilePath.empty());
}

TEST_F(AudioCommandsTest, RealTimeWithoutAnInputAsksForOneAndPlaysNothingOnCancel) {
  platform::test::DialogScript dialogs;
  dialogs.On("DIALOG_3", [](DialogUser& user) {
    user.Type(105, "1");
    user.Press(102);
  });
  platform::test::FileDialogScript files;
  // The missing input is asked for, and cancelling that dialog stops the playback.
  files.Cancel();
  platform::test::SoundRecorder sound;
  MessageRecorder messages;
  messages.Answer(kIdCancel);  // no ray file
  CalculateRaysAtSeats({[&] { platform::test::ClickControl(gRayWindows.switchButton); },
                        [&] { platform::test::ClickControl(gRayWindows.impulseButtons[8]); },
                        [&] { platform::test::ClickControl(gRayWindows.backButton); }});
  ASSERT_EQ(files.dialogs().size(), 1u);
  // The request is an open dialog for the input file, not a save.
  EXPECT_FALSE(files.dialogs()[0].save);
  EXPECT_TRUE(sound.streams.empty());
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Store ray calculation to file ?"});
}

}  // namespace
