/*
 * Shows a modal QMessageBox whose buttons, icon, default and Escape answers and modality come from
 * the flag bits. It runs the layer's modal loop until the box closes, then turns the clicked
 * button into an answer code. While a test::MessageBoxScript lives, MessageBox skips the screen
 * and records the box through AnswerScripted instead. The other test helpers act on whatever modal
 * widget is active: they send keys to it, close it, and read its text, caption and frame.
 */
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/internal.h"
#include "platform/keys_internal.h"
#include "platform/message_box.h"
#include "platform/queue_internal.h"
#include "platform/test_seams.h"
#include "platform/window_internal.h"

namespace platform {
namespace {
// Set by the script's constructor and cleared by its destructor only while it still points at that
// script, so the newest script answers.
test::MessageBoxScript* gBoxScript = nullptr;  // answers boxes while a test's script lives

// Between a box and the dialog it stands beside, beyond the window frames.
constexpr int kClearance = 24;

// A box over a dialog stands beside it: below it, else above, right or left
// of it, the first place the screen has room for, so that it never hides the
// field it speaks of. Where none has room it stays centred on the dialog.
void PlaceClearOf(QWidget& box, const QWidget& dialog) {
  const QScreen* screen = dialog.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect owner = dialog.frameGeometry();
  const QSize size = box.frameGeometry().size();
  // acrossX and acrossY centre the box on the dialog's middle along one axis.
  const int acrossX = owner.center().x() - size.width() / 2, acrossY = owner.center().y() - size.height() / 2;
  const QPoint places[] = {{acrossX, owner.bottom() + kClearance},
                           {acrossX, owner.top() - kClearance - size.height()},
                           {owner.right() + kClearance, acrossY},
                           {owner.left() - kClearance - size.width(), acrossY}};
  // Each place is clamped into the screen's available area, which can push it back over the
  // dialog; then the next place is tried. Example: a dialog frame of 400x300 at (100,100), a box
  // of 200x100 and a 1920x1080 area give (199, 423) for the first place, below the dialog, which
  // is clear and used.
  for (QPoint at : places) {
    // std::max keeps the clamp range valid when the box is wider or taller than the area; the box
    // is then pinned to the left or top edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    if (!QRect(at, size).intersects(owner)) {
      box.move(at);
      return;
    }
  }
}
}  // namespace

namespace test {

MessageBoxScript::MessageBoxScript() { gBoxScript = this; }
MessageBoxScript::~MessageBoxScript() {
  if (gBoxScript == this) gBoxScript = nullptr;
}
void MessageBoxScript::Answer(int answer) { answers_.push_back(answer); }

int AnswerScripted(Window owner, std::string_view text, std::optional<std::string_view> caption, unsigned flags) {
  // Reached only while a script lives. The box is recorded before an answer is taken.
  MessageBoxScript& script = *gBoxScript;
  RecordedBox box{std::string(text), caption ? std::optional<std::string>(std::string(*caption)) : std::nullopt, flags,
                  owner};
  script.boxes_.push_back(std::move(box));
  // Answers are used in the order given; once they run out, every box answers OK.
  return script.next_ < script.answers_.size() ? script.answers_[script.next_++] : kAnswerOk;
}

bool PressKeyInModal(unsigned virtualKey) {
  QWidget* modal = QApplication::activeModalWidget();
  int key = detail::QtKeyOf(virtualKey);
  if (!modal || !key) return false;
  // The key press and release go straight to the modal's focus widget, or to the modal itself when
  // nothing in it has focus.
  QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  return true;
}

bool CloseModal() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->close();
}

std::string ModalText() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box ? detail::FromQt(box->text()) : std::string();
}

std::string ModalCaption() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? detail::FromQt(modal->windowTitle()) : std::string();
}

std::string ModalShownCaption() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? detail::FromQt(detail::ShownCaption(modal->windowTitle(), modal->width())) : std::string();
}

Rect ModalRect() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return {};
  // Right and bottom are one past the frame: a 300x100 frame at (10,20) gives {10, 20, 310, 120}.
  const QRect r = modal->frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace test

int MessageBox(Window owner, std::string_view text, std::optional<std::string_view> caption, unsigned flags) {
  using namespace detail;
  if (gBoxScript) return test::AnswerScripted(owner, text, caption, flags);

  WindowObject* w = FindWindow(owner);
  // The box is parented to the owner's top-level window, or to nothing when the owner is unknown.
  QMessageBox box(w ? w->frame->window() : nullptr);
  box.setWindowTitle(caption ? ToQt(*caption) : QStringLiteral("Error"));
  box.setText(ToQt(text));
  // Icon bits other than stop and exclamation show no icon.
  switch (flags & kBoxIconMask) {
    case kBoxIconStop: box.setIcon(QMessageBox::Critical); break;
    case kBoxIconExclamation: box.setIcon(QMessageBox::Warning); break;
    default: break;
  }
  QMessageBox::StandardButton defaultButton = QMessageBox::Ok, escapeButton = QMessageBox::Ok;
  switch (flags & kBoxButtonMask) {
    case kBoxOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      // kBoxDefaultButton2 makes the second button the default.
      defaultButton = flags & kBoxDefaultButton2 ? QMessageBox::Cancel : QMessageBox::Ok;
      escapeButton = QMessageBox::Cancel;
      break;
    case kBoxYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      defaultButton = flags & kBoxDefaultButton2 ? QMessageBox::No : QMessageBox::Yes;
      escapeButton = QMessageBox::Cancel;
      break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // The box is as wide as its text and buttons need, and as its caption
  // needs to show whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QMargins margins = grid->contentsMargins();
    // A spacer row spanning every column forces the layout to at least the caption's width, less
    // the grid's own margins.
    const int width = CaptionWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escapeButton);
  // Window modality blocks only the owner's window. With no owner, or with kBoxSystemModal, the
  // whole application is blocked.
  box.setWindowModality(w && !(flags & kBoxSystemModal) ? Qt::WindowModal : Qt::ApplicationModal);
  box.show();
  // Placed after show, so the box has a frame geometry for PlaceClearOf to read.
  if (w && w->kind == WindowKind::kDialog) PlaceClearOf(box, *w->frame->window());
  // The layer's queue runs meanwhile; a quit closes the box as Escape would.
  if (!RunModalLoop([&] { return !box.isVisible(); })) {
    box.hide();
    return escapeButton == QMessageBox::Cancel ? kAnswerCancel : kAnswerOk;
  }
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Cancel: return kAnswerCancel;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    case QMessageBox::Ok: return kAnswerOk;
    // A close without a click gives no standard button and ends here, with the Escape answer.
    default: return escapeButton == QMessageBox::Cancel ? kAnswerCancel : kAnswerOk;
  }
}

}  // namespace platform
