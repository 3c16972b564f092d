// Numbers typed into ksb's dialogs, one table over every number field of
// "Edit Speaker Data" and the AcoustaCadd import: a text that is no number
// as a whole, however long, is refused with "Invalid entry !", the dialog
// stays open with the field selected, and nothing is taken; an impedance
// must be whole ohms, never negative, and a power is never below 0 W.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "platform/dialog.h"
#include "platform/test_seams.h"
#include "speakerbase/record_operations.h"
#include "speakerbase/shell/speaker_command_table.h"
#include "speakerbase/shell/speaker_editor.h"
#include "tests/speakerbase/shell/ksb_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/refused_texts.h"

namespace {

using platform::test::DialogUser;
using Texts = std::vector<std::string>;

SpeakerDatabase& Db() { return gSpeakerEditor.database; }

// A field of a dialog and the command that opens it.
struct Field {
  const char* name;
  int command;
  const char* dialog;
  int id, ok, cancel;
};
constexpr Field kHeaderPower{"power", kCmdEditSpeakerHeader, "DIALOG_5", 402, 2001, 2002};
constexpr Field kHeaderSensitivity{"sensitivity", kCmdEditSpeakerHeader, "DIALOG_5", 503, 2001, 2002};
constexpr Field kHeaderImpedance{"impedance", kCmdEditSpeakerHeader, "DIALOG_5", 604, 2001, 2002};
constexpr Field kHeaderEfficiency{"efficiency", kCmdEditSpeakerHeader, "DIALOG_5", 805, 2001, 2002};
constexpr Field kImportSensitivity{"import sensitivity", kCmdAddAcoustaCadd, "DIALOG_8", 501, 700, 701};
constexpr Field kImportPower{"import power", kCmdAddAcoustaCadd, "DIALOG_8", 406, 700, 701};

// What OK on a typed text did.
struct Seen {
  Texts messages;
  bool stayedOpen = false, fieldSelected = false;
};

class KsbTypedNumbersTest : public KsbTest {
 protected:
  void SetUp() override {
    KsbTest::SetUp();
    StartWithExample();
    speaker_ = CopyFixture("speakerbase/imports/data", "acoustacadd/SPEAKER.SPK");
  }

  // `typed` into the field, the brand changed too, then OK; a dialog that
  // stays open is cancelled.
  Seen Type(const Field& field, const std::string& typed) {
    platform::test::FileDialogScript files;
    files.Choose(speaker_);
    platform::test::DialogScript dialogs;
    MessageRecorder messages;
    Seen seen;
    dialogs.On(field.dialog, [&](DialogUser& user) {
      if (field.command == kCmdAddAcoustaCadd) {
        user.Press(103);  // Search: a complete loudspeaker
        Pump();
      }
      user.Type(field.id == 402 ? 501 : 402, "123");  // a change before it, taken only with it
      user.Type(field.id, typed);
      if (typed.empty()) user.Key(platform::kKeyBackspace);  // typing nothing leaves the text selected
      user.Press(field.ok);
      Pump();
      seen.stayedOpen = platform::IsWindowVisible(user.dialog());
      if (!seen.stayedOpen) return;
      seen.fieldSelected = user.HasFocus(field.id) && user.SelectedText(field.id) == user.Text(field.id);
      user.Press(field.cancel);
    });
    Command(field.command);
    seen.messages = messages.texts();
    return seen;
  }

  std::string speaker_;
};

TEST_F(KsbTypedNumbersTest, EveryNumberFieldRefusesAnyTextThatIsNoNumberAsAWhole) {
  std::vector<std::pair<Field, std::string>> rows;
  for (const Field& field :
       {kHeaderPower, kHeaderSensitivity, kHeaderImpedance, kHeaderEfficiency, kImportSensitivity, kImportPower})
    for (const char* text : kRefusedTexts) rows.emplace_back(field, text);
  // Whole ohms, never negative, within the record's word.
  for (const char* text : {"-8", "7.5", "1.000000000000e9", "99999"}) rows.emplace_back(kHeaderImpedance, text);
  for (const Field& field : {kHeaderPower, kImportPower})
    for (const char* text : {"-5", "-0.5"}) rows.emplace_back(field, text);
  const size_t current = size_t(Db().currentRecordIndex);
  const auto before = Db().records[current].type->bytes;
  const size_t records = Db().records.size();
  for (const auto& [field, typed] : rows) {
    SCOPED_TRACE(std::string(field.name) + " \"" + typed + "\"");
    const Seen seen = Type(field, typed);
    EXPECT_EQ(seen.messages, Texts{kInvalidEntryMessage});
    EXPECT_TRUE(seen.stayedOpen);
    EXPECT_TRUE(seen.fieldSelected);
    EXPECT_TRUE(Db().records[current].type->bytes == before) << "the record changed";
    EXPECT_EQ(Db().records.size(), records);
    EXPECT_FALSE(Db().modified);
  }
}

}  // namespace
