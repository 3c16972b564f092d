// Where the keys go after a menu or a box closed: driven through the
// toolkit's own key path (shortcuts, menu bar, popups, modal boxes), not the
// seams, since that path is what decides who receives a key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <functional>

#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/test_seams.h"
#include "platform/window_internal.h"
#include "tests/support/gui_fixture.h"

using namespace platform;

namespace {

// A key as the window system delivers it: to an open popup, else to the
// widget that has the focus, shortcuts (Alt and a menu's letter) first.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

class KeysTest : public PlatformTest {
 protected:
  // F5 typed once what is pending has happened reaches the window.
  bool KeysReachWindow() {
    Pump();
    messages_.clear();
    Key(Qt::Key_F5);
    Pump();
    auto keys = Received(msg::kKeyDown);
    return keys.size() == 1 && keys[0].window == window_ && keys[0].wParam == kKeyF1 + 4;
  }
};

class MenuKeysTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    menu_ = LoadMenu(instance_, "SMOKE");
    ASSERT_TRUE(SetWindowMenu(window_, menu_));
    Pump();
  }
  bool MenuBarHasKeys() const { return QApplication::focusWidget() == detail::FindWindow(window_)->menuBar; }
  Menu menu_ = Menu::kNone;
};

TEST_F(MenuKeysTest, TheKeysGoBackToTheWindowHoweverAMenuCloses) {
  struct Case {
    const char* name;
    std::function<void()> act;
    int command;  // posted by the way it closed, 0 for none
  };
  const Case cases[] = {
      {"escape", [] { Key(Qt::Key_Escape); }, 0},
      {"a click in the window", [this] { test::Click(window_, 100, 100); }, 0},
      {"an item chosen by its letter", [] { Key(Qt::Key_W); }, 604},
      {"moved to the next menu with Right, then escape",
       [this] {
         Key(Qt::Key_Right);
         Pump();
         EXPECT_TRUE(test::ShownItem(window_, 4201).inOpenPopup) << "Draw";
         Key(Qt::Key_Escape);
       },
       0},
      // A menu closed with Escape, then another opened with Alt and its
      // item chosen with the arrow keys and Enter.
      {"escape, then a command from the keyboard",
       [this] {
         Key(Qt::Key_Escape);
         Pump();
         Key(Qt::Key_D, Qt::AltModifier);
         Key(Qt::Key_Down);
         Key(Qt::Key_Return);
       },
       4202},
  };
  for (const Case& c : cases) {
    SetFocus(window_);
    Pump();
    messages_.clear();
    Key(Qt::Key_V, Qt::AltModifier);  // View
    ASSERT_TRUE(test::ShownItem(window_, 604).inOpenPopup) << c.name;
    c.act();
    Pump();
    auto commands = Received(msg::kCommand);
    EXPECT_EQ(commands.empty() ? 0 : int(LowWord(commands[0].wParam)), c.command) << c.name;
    EXPECT_FALSE(test::ShownItem(window_, 604).inOpenPopup) << c.name;
    EXPECT_FALSE(MenuBarHasKeys()) << c.name;
    EXPECT_TRUE(KeysReachWindow()) << c.name;
  }
}

// Alt alone puts the bar in its keyboard mode without opening a menu; a
// click into the window ends it, as Escape does, and so does a command
// chosen from a menu opened from there.
TEST_F(MenuKeysTest, TheKeysComeBackFromTheBarsKeyboardMode) {
  Key(Qt::Key_Alt);
  ASSERT_TRUE(MenuBarHasKeys());
  test::Click(window_, 100, 100);
  EXPECT_TRUE(KeysReachWindow());

  SetFocus(window_);
  Pump();
  messages_.clear();
  Key(Qt::Key_Alt);
  ASSERT_TRUE(MenuBarHasKeys());
  Key(Qt::Key_D, Qt::AltModifier);
  Key(Qt::Key_Return);
  Pump();
  auto commands = Received(msg::kCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LowWord(commands[0].wParam), 4201u);
  EXPECT_TRUE(KeysReachWindow());
}

class DialogKeysTest : public KeysTest {
 protected:
  // A save dialog of the window into which `name` is typed, with Enter, at
  // its `typeAt`-th wait for input; `atWait` runs at every wait before. The
  // path it chose, empty when it took none.
  std::string TypeIntoSaveDialog(const std::string& name, int typeAt, const std::function<void(int)>& atWait = {}) {
    int waits = 0;
    test::SetIdleHook([&] {
      ++waits;
      if (atWait) atWait(waits);
      if (waits == typeAt) {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromStdString(name));
        Key(Qt::Key_Return);
      }
      if (waits > 1000) test::CloseModal();
    });
    FileDialogRequest request;
    request.owner = window_;
    ChosenFile chosen;
    const FileDialogResult result = ShowSaveDialog(request, chosen);
    test::SetIdleHook(nullptr);
    return result == FileDialogResult::kChosen ? chosen.path : std::string();
  }
};

// A box answered with Enter, and at once a file dialog: the dialog has the
// keys and takes a typed name; then they are the window's again.
TEST_F(DialogKeysTest, AFileDialogRightAfterABoxAnsweredWithEnterTakesTheTypedName) {
  int waits = 0;
  test::SetIdleHook([&] {
    if (++waits == 2) Key(Qt::Key_Return);
  });
  EXPECT_EQ(MessageBox(window_, "Database has not been saved !", "WARNING", kBoxOkCancel), kAnswerOk);
  const std::string typed = ::testing::TempDir() + "korvane_typed_name.ksb";
  EXPECT_EQ(TypeIntoSaveDialog(typed, 2), typed);
  EXPECT_TRUE(KeysReachWindow());
}

// A window manager that hands the keys back to the owner of a box it has
// just unmapped may do so after the next dialog is up: the dialog takes them
// back, so that what the user types still reaches it and not its owner.
TEST_F(DialogKeysTest, ADialogTakesTheKeysBackFromItsOwnerWhileItIsOpen) {
  QWidget* owner = detail::FindWindow(window_)->frame->window();
  QWidget* activeBeforeTyping = nullptr;
  const std::string typed = ::testing::TempDir() + "korvane_late_focus.ksb";
  EXPECT_EQ(TypeIntoSaveDialog(typed, 4,
                               [&](int wait) {
                                 if (wait == 2) owner->activateWindow();
                                 if (wait == 4) activeBeforeTyping = QApplication::activeWindow();
                               }),
            typed);
  EXPECT_NE(activeBeforeTyping, owner);
  EXPECT_TRUE(KeysReachWindow());
}

}  // namespace
