// Numbers typed into kdn on the example hall, one table over every kind of
// prompt: the one-line prompts (TURN's angle, the grid size, Set Delay
// Time), the point dialogs of a line's point typed with "A", "R" and "P",
// and the loudspeaker's property dialog (position, angle, delay, gain).
// Every text is read whole: one that is no finite number, however long, and
// a coordinate beyond 10 km or a delay the field cannot show, are refused
// with "Invalid entry !"; a dialog then stays open with the field selected,
// and the model keeps what it held.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "design/commands/command_ids.h"
#include "design/model/equalizer.h"
#include "design/model/loudspeaker.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/input_loop.h"
#include "framework/base/view_state.h"
#include "framework/core/geometry.h"
#include "framework/core/perspective.h"
#include "framework/model/graphic_object.h"
#include "framework/model/layers.h"
#include "framework/view/view_transform.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/test_seams.h"
#include "tests/design/shell/kdn_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/refused_texts.h"

namespace {

using platform::test::DialogUser;
using Step = std::function<void()>;
using Texts = std::vector<std::string>;

constexpr int kRoomLines = 2201, kRoomTurn = 2304;

enum class Prompt {
  kTurnAngle,
  kGridSize,
  kDelay,
  kPointA,
  kPointR,
  kPointP,
  kSpeakerX,
  kSpeakerAngle,
  kSpeakerDelay,
  kSpeakerGain,
};
constexpr Prompt kPrompts[] = {Prompt::kTurnAngle,    Prompt::kGridSize,   Prompt::kDelay,    Prompt::kPointA,
                               Prompt::kPointR,       Prompt::kPointP,     Prompt::kSpeakerX, Prompt::kSpeakerAngle,
                               Prompt::kSpeakerDelay, Prompt::kSpeakerGain};
const char* NameOf(Prompt prompt) {
  constexpr const char* kNames[] = {"TURN",    "grid",      "delay",         "point A",       "point R",
                                    "point P", "speaker x", "speaker angle", "speaker delay", "speaker gain"};
  return kNames[int(prompt)];
}
bool IsDialog(Prompt prompt) { return prompt >= Prompt::kPointA; }

// What a prompt made of a typed text.
struct Seen {
  double value = 0;  // what the model holds afterwards, as typed (degrees; "R" and "P" from the first point)
  Texts messages;
  bool stayedOpen = false, fieldSelected = false;  // a dialog's, after OK
  bool nameTaken = false;                          // the property dialog's other change
};

class TypedNumbersTest : public KdnTest {
 protected:
  void SetUp() override {
    KdnTest::SetUp();
    StartWithHall();
    platform::test::KeyPress(platform::KeyF(1));
    platform::test::KeyPress(platform::KeyF(7));
    Pump();
    for (GraphicObject* o = gObjects.model.first; o; o = o->next)
      if (IsLoudspeakerObject(o)) speaker_ = o;
    ASSERT_NE(speaker_, nullptr);
  }

  Seen Type(Prompt prompt, const std::string& typed) {
    platform::test::DialogScript script;  // what this prompt's dialogs do, and no more
    dialogs_ = &script;
    MessageRecorder messages;
    Seen seen;
    switch (prompt) {
      case Prompt::kTurnAngle: seen.value = TurnedDegrees(typed); break;
      case Prompt::kGridSize:
        AnswerInputLine(typed);
        Command(kCmdGridSize);
        seen.value = gDrawing.gridSize;
        break;
      case Prompt::kDelay:
        AnswerInputLine(typed);
        RunSteps([&] { Command(kCmdSetSpeakerDelay); }, {ClickSpeaker(), Key(platform::kKeyEnter)});
        seen.value = Speaker().delay;
        break;
      case Prompt::kPointA: seen.value = TypedPointX(prompt, typed, seen); break;
      case Prompt::kPointR:
      case Prompt::kPointP: seen.value = TypedPointX(prompt, typed, seen) - LengthFromUserUnit(kFirstPointX); break;
      case Prompt::kSpeakerX:
      case Prompt::kSpeakerAngle:
      case Prompt::kSpeakerDelay:
      case Prompt::kSpeakerGain: {
        const int field = prompt == Prompt::kSpeakerX       ? 104
                          : prompt == Prompt::kSpeakerAngle ? 107
                          : prompt == Prompt::kSpeakerDelay ? 111
                                                            : 114;
        const std::string name = "TYPED" + std::to_string(++typings_);
        dialogs_->On("DIALOG_9", [&, field](DialogUser& user) {
          user.Type(103, name);  // a change before it, taken only with it
          OkOnTyped(user, field, typed, 121, 122, seen);
        });
        RunSteps([&] { Command(kCmdEditLoudspeakers); }, {ClickSpeaker(), Key(platform::kKeyEnter)});
        const Loudspeaker s = Speaker();
        seen.value = prompt == Prompt::kSpeakerX       ? s.position[0]
                     : prompt == Prompt::kSpeakerAngle ? s.horizontal * 180 / kPi
                     : prompt == Prompt::kSpeakerDelay ? s.delay
                                                       : s.eqGain[0];
        seen.nameTaken = s.name == name;
        break;
      }
    }
    EXPECT_EQ(gInput.activeCommand, 0);
    seen.messages = messages.texts();
    return seen;
  }

  // The value a prompt holds before anything is typed.
  double Held(Prompt prompt) {
    const Loudspeaker s = Speaker();
    switch (prompt) {
      case Prompt::kTurnAngle:
      case Prompt::kPointR:
      case Prompt::kPointP: return 0;
      case Prompt::kPointA: return float(LengthFromUserUnit(kFirstPointX));
      case Prompt::kGridSize: return gDrawing.gridSize;
      case Prompt::kSpeakerX: return s.position[0];
      case Prompt::kSpeakerAngle: return s.horizontal * 180 / kPi;
      case Prompt::kDelay:
      case Prompt::kSpeakerDelay: return s.delay;
      case Prompt::kSpeakerGain: return s.eqGain[0];
    }
    return 0;
  }

  static bool ModelIsFinite() {
    for (const GraphicObject* o = gObjects.model.first; o; o = o->next)
      for (uint32_t i = 0; i < o->vertexCount; ++i)
        if (!std::isfinite(o->vertices[i].x) || !std::isfinite(o->vertices[i].y) || !std::isfinite(o->vertices[i].z))
          return false;
    return true;
  }

  static constexpr double kFirstPointX = 1;

 private:
  void AnswerInputLine(const std::string& typed) {
    dialogs_->On("DIALOG_3", [typed](DialogUser& user) {
      TypeInto(user, 105, typed);
      user.Press(102);
    });
  }

  // Types `typed` over what the field holds (typing nothing empties it).
  static void TypeInto(DialogUser& user, int id, const std::string& typed) {
    user.Type(id, typed);
    if (typed.empty()) user.Key(platform::kKeyBackspace);
  }

  // OK on `typed` in `field`; a dialog that stays open is looked at and
  // cancelled.
  void OkOnTyped(DialogUser& user, int field, const std::string& typed, int ok, int cancel, Seen& seen) {
    TypeInto(user, field, typed);
    user.Press(ok);
    Pump();
    seen.stayedOpen = platform::IsWindowVisible(user.dialog());
    if (!seen.stayedOpen) return;
    seen.fieldSelected = user.HasFocus(field) && user.SelectedText(field) == user.Text(field);
    user.Press(cancel);
  }

  // TURN of every room face about the window's centre by the typed angle:
  // the angle a corner of the room turned by, in degrees.
  double TurnedDegrees(const std::string& typed) {
    const ObjectVertex before = RoomCorner();
    AnswerInputLine(typed);
    const int w = DrawWindow->right, h = DrawWindow->bottom;
    RunSteps([&] { Command(kRoomTurn); },
             {Click(2, 2), Click(w - 3, h - 3), Key(platform::kKeyEnter), Click(w / 2, h / 2)});
    const ObjectVertex pivot = gInput.acceptedPoint, after = RoomCorner();
    const double turned =
        std::atan2(after.y - pivot.y, after.x - pivot.x) - std::atan2(before.y - pivot.y, before.x - pivot.x);
    return std::remainder(turned, 2 * kPi) * 180 / kPi;
  }

  // LINES from a point typed at (1, 2, 0) to one typed with "A" (x typed,
  // y 2, z 0), "R" (x typed, y and z 0) or "P" (the distance typed, angle
  // 0): the x of the point the command took last.
  double TypedPointX(Prompt prompt, const std::string& typed, Seen& seen) {
    double x = 0;
    const Step first = [this] {
      dialogs_->On("DIALOG_1", [](DialogUser& user) {
        user.Type(104, std::to_string(kFirstPointX));
        user.Type(105, "2");
        user.Type(106, "0");
        user.Press(102);
      });
      platform::test::KeyPress('A');
    };
    const Step second = [this, prompt, typed, &seen] {
      const bool polar = prompt == Prompt::kPointP;
      dialogs_->On(polar ? "DIALOG_2" : "DIALOG_1", [this, prompt, polar, typed, &seen](DialogUser& user) {
        if (prompt == Prompt::kPointA) user.Type(105, "2");
        OkOnTyped(user, polar ? 101 : 104, typed, polar ? 103 : 102, polar ? 104 : 103, seen);
      });
      platform::test::KeyPress(prompt == Prompt::kPointA ? 'A' : prompt == Prompt::kPointR ? 'R' : 'P');
    };
    RunSteps([&] { Command(kRoomLines); }, {first, second, [&] {
                                              x = gInput.acceptedPoint.x;
                                              platform::test::KeyPress(platform::kKeyEnter);
                                            }});
    return x;
  }

  static ObjectVertex RoomCorner() {
    for (const GraphicObject* o = gObjects.model.first; o; o = o->next)
      if (o->layer == kRoomLayer && o->vertexCount > 0) return o->vertices[0];
    return {};
  }
  Loudspeaker Speaker() const {
    Loudspeaker s;
    EXPECT_TRUE(ReadLoudspeaker(speaker_, s));
    return s;
  }
  Step ClickSpeaker() const {
    return [o = speaker_] {
      const ObjectVertex& v = o->vertices[o->items[0].index];
      const int x = WorldToScreen(v.x, kAxisHorizontal), y = WorldToScreen(v.y, kAxisVertical);
      platform::test::MouseMove(DrawWindow->window, x, y);
      platform::test::Click(DrawWindow->window, x, y);
    };
  }
  static Step Click(int x, int y) {
    return [x, y] { platform::test::Click(DrawWindow->window, x, y); };
  }
  static Step Key(unsigned key) {
    return [key] { platform::test::KeyPress(key); };
  }

  GraphicObject* speaker_ = nullptr;
  platform::test::DialogScript* dialogs_ = nullptr;
  int typings_ = 0;
};

// How a prompt answers a text: takes `value` (NaN: any finite value), or
// keeps what it held after `refusal`.
struct Answer {
  bool taken = false;
  double value = 0;
  const char* refusal = kInvalidEntryMessage;
};
constexpr Answer kRefuses{};
// A gain the equaliser's rule refuses: the loudspeaker's gains would exceed
// 0 dB in total.
constexpr Answer kRefusesTotal{false, 0, kEqTotalExceededMessage};
constexpr Answer Takes(double value) { return {true, value}; }

void ExpectAnswer(Prompt prompt, const Seen& seen, const Answer& answer, double held) {
  const bool dialog = IsDialog(prompt);
  if (prompt >= Prompt::kSpeakerX) {
    EXPECT_EQ(seen.nameTaken, answer.taken) << "a dialog takes all or nothing";
  }
  if (!answer.taken) {
    EXPECT_EQ(seen.messages, Texts{answer.refusal});
    EXPECT_EQ(seen.value, held);
    if (dialog) {
      EXPECT_TRUE(seen.stayedOpen) << "a refused field closes its dialog";
      EXPECT_TRUE(seen.fieldSelected) << "the refused field is not selected";
    }
    return;
  }
  EXPECT_EQ(seen.messages, Texts{});
  EXPECT_FALSE(seen.stayedOpen);
  if (std::isnan(answer.value)) return;
  EXPECT_NEAR(seen.value, answer.value, 1e-3);
  if (answer.value == 0) {
    EXPECT_FALSE(std::signbit(seen.value));  // "-0" is 0
  }
}

TEST_F(TypedNumbersTest, EveryPromptTakesAWholeFiniteNumberOrRefusesItOutLoud) {
  struct Row {
    const char* typed;
    Answer answers[10];  // in the order of kPrompts
  };
  const Answer any = Takes(std::nan(""));
  const Answer r = kRefuses, eq = kRefusesTotal;
  // clang-format off
  const std::vector<Row> rows = {
      //                    TURN        grid        delay       A           R           P
      //                    speaker x   angle       delay       gain
      {"1.000000000000e9", {any,        r,          r,          r,          r,          r,
                            r,          any,        r,          eq}},
      {"5.000000001e9",    {any,        r,          r,          r,          r,          r,
                            r,          any,        r,          eq}},
      {"1e30",             {any,        r,          r,          r,          r,          r,
                            r,          any,        r,          eq}},
      // One band at 0 dB or above takes the loudspeaker's total above 0 dB.
      {"-0",               {Takes(0),   r,          Takes(0),   Takes(0),   Takes(0),   Takes(0),
                            Takes(0),   Takes(0),   Takes(0),   eq}},
      {",5",               {Takes(0.5), Takes(0.5), Takes(0.5), Takes(0.5), Takes(0.5), Takes(0.5),
                            Takes(0.5), Takes(0.5), Takes(0.5), eq}},
  };
  // clang-format on
  std::vector<Row> all = rows;
  for (const char* text : kRefusedTexts) all.push_back({text, {r, r, r, r, r, r, r, r, r, r}});
  for (const Row& row : all) {
    for (size_t p = 0; p < std::size(kPrompts); ++p) {
      const Prompt prompt = kPrompts[p];
      SCOPED_TRACE(std::string(NameOf(prompt)) + " \"" + row.typed + "\"");
      const double held = Held(prompt);
      const Seen seen = Type(prompt, row.typed);
      EXPECT_TRUE(ModelIsFinite());
      ExpectAnswer(prompt, seen, row.answers[p], held);
    }
  }
}

// Out to 10 km from the origin a coordinate is taken, typed in metres or
// in feet; a delay from 0 up to 10 s, in the prompt and in the dialog.
TEST_F(TypedNumbersTest, CoordinatesReachTenKilometresAndDelaysTenSeconds) {
  struct Case {
    Prompt prompt;
    uint32_t feet;
    const char* typed;
    bool taken;
    double value;
  };
  const double feet = 1 / 3.28084;
  // The loudspeaker taken far away comes last: it can be clicked no more.
  for (const Case& c : {
           Case{Prompt::kDelay, 0, "-25", false, 0},
           Case{Prompt::kDelay, 0, "1e9", false, 0},
           Case{Prompt::kDelay, 0, "10000", true, 10000},
           Case{Prompt::kDelay, 0, "10000.5", false, 0},
           Case{Prompt::kSpeakerDelay, 0, "-25", false, 0},
           Case{Prompt::kSpeakerDelay, 0, "1e9", false, 0},
           Case{Prompt::kSpeakerDelay, 0, "12.5", true, 12.5},
           Case{Prompt::kSpeakerDelay, 1, "9999.999", true, 9999.999},
           Case{Prompt::kPointA, 0, "10000", true, 10000},
           Case{Prompt::kPointA, 0, "-10000.5", false, 0},
           Case{Prompt::kPointA, 1, "32808", true, 32808 * feet},
           Case{Prompt::kPointA, 1, "32809", false, 0},
           Case{Prompt::kPointR, 0, "9999", true, 9999},
           Case{Prompt::kPointR, 0, "9999.5", false, 0},
           Case{Prompt::kPointP, 0, "-9999", true, 9999},
           Case{Prompt::kPointP, 0, "10000", false, 0},
           Case{Prompt::kSpeakerX, 0, "10001", false, 0},
           Case{Prompt::kSpeakerX, 1, "40000", false, 0},
           Case{Prompt::kSpeakerX, 0, "-9999.5", true, -9999.5},
       }) {
    SCOPED_TRACE(std::string(NameOf(c.prompt)) + " " + c.typed + (c.feet ? " ft" : ""));
    gUnitFlag = c.feet;
    const double held = Held(c.prompt);
    const Seen seen = Type(c.prompt, c.typed);
    ExpectAnswer(c.prompt, seen, c.taken ? Takes(c.value) : kRefuses, held);
  }
}

}  // namespace
