// Window classes, windows and controls: creation and destruction, showing,
// moving, texts, focus, validity and scroll bars.
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "platform/dialog_internal.h"
#include "platform/drawing_internal.h"
#include "platform/internal.h"
#include "platform/menu.h"
#include "platform/menu_internal.h"
#include "platform/queue_internal.h"
#include "platform/resources.h"
#include "platform/window_internal.h"

namespace platform {
namespace detail {

// Keeps every window and control in one registry keyed by handle, each record tying the program's
// handle to its toolkit widgets: an outer frame, a drawing surface view, and optional button,
// caption label or scroll bars. Creation registers the record, builds and lays out the widgets,
// sends kCreate and may show the window. Destruction sends kDestroy down the tree, then drops
// queued messages, contexts and menus before deleting the frame. Size changes found by SyncSurface
// are posted, or sent at once while a SendSizesNow lives. Many calls look the handle up again
// after sending a message, because a procedure may destroy the window meanwhile.
WindowRegistry& Windows() {
  static WindowRegistry registry;
  return registry;
}

// Null for unknown or destroyed handles; callers use this to find out whether a window survived a
// message they sent.
WindowObject* FindWindow(Window window) {
  auto it = Windows().windows.find(std::uintptr_t(window));
  return it == Windows().windows.end() ? nullptr : it->second.get();
}

// Only windows with a surface view have a client widget; push buttons and scroll bar controls give
// null, so nothing can be created inside them.
QWidget* ClientWidgetOf(Window window) {
  WindowObject* w = FindWindow(window);
  return w ? static_cast<QWidget*>(w->view) : nullptr;
}

// The surface is rebuilt only when the view's size differs from it, filled with the window's
// background and marked invalid. The size message packs the width into the low 16 bits and the
// height into the high 16: 640 by 480 gives 0x01E00280.
void SyncSurface(WindowObject& w) {
  if (!w.view) return;
  QSize size = w.view->size();
  if (size == w.surface.size()) return;
  w.surface = QImage(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  w.surface.fill(ToPixel(w.background));
  w.invalid = true;
  LParam packed = LParam(std::uint32_t(size.width() & 0xFFFF) | std::uint32_t(size.height() & 0xFFFF) << 16);
  // Inside a SendSizesNow scope (ShowWindow, MoveWindow) the procedure sees the new size before
  // those calls return; elsewhere it arrives later through the queue.
  if (Windows().sendingSizes > 0) SendMessage(w.handle, msg::kSize, 0, packed);
  else PostMessage(w.handle, msg::kSize, 0, packed);
}

namespace {

// While it lives, size changes are sent to the procedures at once.
struct SendSizesNow {
  // A counter rather than a flag, so a nested scope (a procedure that moves a window while
  // handling a show) ends without switching sending off for the outer scope.
  SendSizesNow() { ++Windows().sendingSizes; }
  ~SendSizesNow() { --Windows().sendingSizes; }
  SendSizesNow(const SendSizesNow&) = delete;
  SendSizesNow& operator=(const SendSizesNow&) = delete;
};

// Depth first with each parent before its children. Every level rescans the whole registry.
void CollectDescendants(Window parent, std::vector<Window>& out) {
  for (auto& [id, w] : Windows().windows)
    if (w->parent == parent) {
      out.push_back(w->handle);
      CollectDescendants(w->handle, out);
    }
}

// Queued messages for the handle are dropped first, so none reach a dead window. The record is
// erased last, after its drawing context has been read from it.
void Forget(Window window) {
  ForgetQueued(window);
  if (WindowObject* w = FindWindow(window)) ForgetContext(w->context);
  DetachMenus(window);
  Windows().windows.erase(std::uintptr_t(window));
}

// A child about to go that holds its top-level window's keys (a progress
// window's Cancel button) hands them back to that window, which would
// otherwise keep them with nobody.
void ReturnKeysToTopLevel(FrameWidget* leaving) {
  // Does nothing when the leaving widget is itself the top-level window, when nothing there has
  // focus, or when the focus lies outside the leaving widget. Otherwise the top-level window's own
  // surface view takes the keys.
  QWidget* top = leaving->window();
  QWidget* focus = top->focusWidget();
  if (top == leaving || !focus || !leaving->isAncestorOf(focus)) return;
  for (auto& [id, w] : Windows().windows)
    if (w->frame == top && w->view) {
      w->view->setFocus(Qt::OtherFocusReason);
      return;
    }
}

// Destroys the toolkit widgets and the records of a window and its children.
void RemoveWindowTree(Window window, bool notify) {
  // Handles are gathered before any kDestroy is sent. Messages go to the root first, then to its
  // descendants, skipping any a procedure has already destroyed. The root is looked up again
  // afterwards for the same reason. Deleting the frame last takes the descendants' widgets with
  // it, since their frames sit inside it.
  WindowObject* w = FindWindow(window);
  if (!w) return;
  std::vector<Window> all{window};
  CollectDescendants(window, all);
  if (notify)
    for (Window each : all)
      if (IsWindow(each)) SendMessage(each, msg::kDestroy);
  w = FindWindow(window);
  FrameWidget* frame = w ? w->frame : nullptr;
  // Runs before the records are forgotten and while the widgets still exist.
  if (frame) ReturnKeysToTopLevel(frame);
  for (Window each : all) Forget(each);
  if (frame) {
    frame->hide();
    delete frame;
  }
}

}  // namespace

// An owner-drawn button paints by sending kDrawItem to its parent with a DrawItem on this stack,
// passed by address, so it is valid only during that send. The bounds come from the button's
// surface. Every other message, including kClose, goes to DefaultWindowProc.
LParam ControlProc(Window window, unsigned kind, WParam wParam, LParam lParam) {
  WindowObject* w = FindWindow(window);
  if (w && kind == msg::kPaint && w->kind == WindowKind::kOwnerDrawButton) {
    DrawItem item;
    item.controlId = w->id;
    item.control = window;
    item.context = GetWindowContext(window);
    item.bounds = {0, 0, w->surface.width(), w->surface.height()};
    item.pressed = w->pressed;
    item.focused = w->view && w->view->hasFocus();
    return SendMessage(w->parent, msg::kDrawItem, WParam(w->id), LParam(&item));
  }
  return DefaultWindowProc(window, kind, wParam, lParam);
}

namespace {
// The code sits in the low word and the position, cut to 16 bits, in the high word: a thumb
// dragged to 300 gives (300 << 16) | kScrollThumbTrack, while a position above 65535 or below 0
// wraps. lParam carries the bar's own handle for a scroll bar control and 0 for a window's own
// bars.
void PostScroll(Window target, bool horizontal, unsigned code, int position, Window bar) {
  PostMessage(target, horizontal ? msg::kHorizontalScroll : msg::kVerticalScroll,
              WParam(code | std::uint32_t(std::uint16_t(position)) << 16), bar == Window::kNone ? 0 : WindowParam(bar));
}

}  // namespace

// Each click on an arrow or trough, and each jump to an end, posts one message. Every drag step
// posts kScrollThumbTrack with the slider's position. Releasing the thumb posts
// kScrollThumbPosition and then kScrollEnd.
void ConnectScrollBar(QScrollBar* bar, Window target, bool horizontal, Window control) {
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [=](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: PostScroll(target, horizontal, kScrollLineUp, 0, control); break;
      case QAbstractSlider::SliderSingleStepAdd: PostScroll(target, horizontal, kScrollLineDown, 0, control); break;
      case QAbstractSlider::SliderPageStepSub: PostScroll(target, horizontal, kScrollPageUp, 0, control); break;
      case QAbstractSlider::SliderPageStepAdd: PostScroll(target, horizontal, kScrollPageDown, 0, control); break;
      case QAbstractSlider::SliderToMinimum: PostScroll(target, horizontal, kScrollTop, 0, control); break;
      case QAbstractSlider::SliderToMaximum: PostScroll(target, horizontal, kScrollBottom, 0, control); break;
      case QAbstractSlider::SliderMove:
        PostScroll(target, horizontal, kScrollThumbTrack, bar->sliderPosition(), control);
        break;
      default: break;
    }
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [=] {
    PostScroll(target, horizontal, kScrollThumbPosition, bar->sliderPosition(), control);
    PostScroll(target, horizontal, kScrollEnd, 0, control);
  });
}

// The registry owns the record; the raw pointer returned stays valid until Forget erases it.
WindowObject* NewWindowObject(Window parent, unsigned style, int id) {
  auto object = std::make_unique<WindowObject>();
  object->handle = Window(NewHandle());
  object->parent = parent;
  object->style = style;
  object->id = id;
  WindowObject* w = object.get();
  Windows().windows.emplace(std::uintptr_t(w->handle), std::move(object));
  return w;
}

// The widget that takes the keys, tried in order: surface view, push button, scroll bar control,
// then the control widget.
QWidget* InnerWidget(const WindowObject& w) {
  if (w.view) return w.view;
  if (w.button) return w.button;
  if (w.controlBar) return w.controlBar;
  return w.control;
}

// Null when the window has no such bar; callers then do nothing or answer 0.
QScrollBar* BarOf(WindowObject& w, ScrollBar bar) {
  switch (bar) {
    case ScrollBar::kHorizontal: return w.horizontalBar;
    case ScrollBar::kVertical: return w.verticalBar;
    case ScrollBar::kControl: return w.controlBar;
  }
  return nullptr;
}

// Sends no kDestroy. Removing each top-level tree also removes its children, and replacing the
// registry then drops the classes and counters too.
void ResetWindows() {
  std::vector<Window> tops;
  for (auto& [id, w] : Windows().windows)
    if (w->parent == Window::kNone) tops.push_back(w->handle);
  for (Window w : tops) RemoveWindowTree(w, false);
  Windows() = WindowRegistry{};
}

}  // namespace detail

using namespace detail;

// Only kClose is acted on, by destroying the window; every other message answers 0.
LParam DefaultWindowProc(Window window, unsigned kind, WParam, LParam) {
  if (kind == msg::kClose) DestroyWindow(window);
  return 0;
}

// Rejects an empty name, a class without a procedure, and a name already registered, so the first
// registration stays.
bool RegisterWindowClass(const WindowClass& windowClass) {
  auto& classes = Windows().classes;
  if (windowClass.name.empty() || !windowClass.proc || classes.count(windowClass.name)) return false;
  classes.emplace(windowClass.name, windowClass);
  return true;
}

bool UnregisterWindowClass(std::string_view name) {
  auto& classes = Windows().classes;
  auto it = classes.find(name);
  if (it == classes.end()) return false;
  classes.erase(it);
  return true;
}

// Fails for an unknown class, or for a child style whose parent is unknown. A window without the
// child style becomes top-level even when a parent is given.
Window CreateWindow(const WindowCreation& creation) {
  auto it = Windows().classes.find(creation.className);
  if (it == Windows().classes.end()) return Window::kNone;
  const WindowClass& cls = it->second;
  WindowObject* parent = FindWindow(creation.parent);
  bool child = (creation.style & kStyleChild) && parent;
  if ((creation.style & kStyleChild) && !parent) return Window::kNone;

  WindowObject* w = NewWindowObject(child ? creation.parent : Window::kNone, creation.style, creation.id);
  Window handle = w->handle;
  w->proc = cls.proc;
  w->background = cls.background;
  w->cursor = cls.cursor;
  w->text = creation.caption;
  w->frame = new FrameWidget(handle, child ? ClientWidgetOf(creation.parent) : nullptr);
  w->view = new SurfaceView(handle, w->frame);
  ApplyCursor(*w);
  if (child) {
    if (creation.style & kStyleCaption) {
      w->caption = new QLabel(ToQt(creation.caption), w->frame);
      w->caption->setStyleSheet(QStringLiteral("background:#000080; color:white; font-weight:bold; padding-left:3px;"));
    }
  } else {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    if (!(cls.style & kClassNoClose)) flags |= Qt::WindowCloseButtonHint;
    w->frame->setWindowFlags(flags);
    w->frame->setWindowTitle(ToQt(creation.caption));
    CreateMenuBar(*w);
    // Keys go to the window itself until SetFocus gives them to another.
    w->view->setFocus(Qt::OtherFocusReason);
    if (!cls.icon.empty() && HasIcon(cls.instance, cls.icon))
      w->frame->setWindowIcon(QIcon(ResourcePath(cls.instance, "icons", cls.icon, ".png")));
  }
  if (creation.style & kStyleHorizontalScroll) {
    w->horizontalBar = new QScrollBar(Qt::Horizontal, w->frame);
    w->horizontalBar->setMouseTracking(true);
    w->horizontalBar->installEventFilter(new NonClientFilter(handle, kHitHorizontalScroll, w->horizontalBar));
    ConnectScrollBar(w->horizontalBar, handle, true, Window::kNone);
  }
  if (creation.style & kStyleVerticalScroll) {
    w->verticalBar = new QScrollBar(Qt::Vertical, w->frame);
    w->verticalBar->setMouseTracking(true);
    w->verticalBar->installEventFilter(new NonClientFilter(handle, kHitVerticalScroll, w->verticalBar));
    ConnectScrollBar(w->verticalBar, handle, false, Window::kNone);
  }
  // Default positions differ: a top-level window gets 40,40 and 640 by 480, a child 0,0 and 0 by
  // 0. Negative sizes are clamped to 0.
  int x = creation.x == kDefaultPosition ? (child ? 0 : 40) : creation.x;
  int y = creation.y == kDefaultPosition ? (child ? 0 : 40) : creation.y;
  int width = creation.width == kDefaultPosition ? (child ? 0 : 640) : creation.width;
  int height = creation.height == kDefaultPosition ? (child ? 0 : 480) : creation.height;
  w->frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  if (creation.menu != Menu::kNone) SetWindowMenu(handle, creation.menu);
  // A child widget created under a shown parent would appear with it unless hidden explicitly.
  if (child && !(creation.style & kStyleVisible)) w->frame->hide();
  w->frame->Layout();
  // Sent after geometry, menu and layout are set. The procedure may destroy the window here, in
  // which case the call answers kNone and nothing is shown.
  SendMessage(handle, msg::kCreate);
  if (IsWindow(handle) && (creation.style & kStyleVisible)) ShowWindow(handle, ShowMode::kShow);
  return IsWindow(handle) ? handle : Window::kNone;
}

// The parent must have a surface view. A control is always a visible child, gets no kCreate and is
// shown at once.
Window CreateControl(ControlKind kind, std::string_view text, int x, int y, int width, int height, Window parent,
                     int id) {
  QWidget* parentView = ClientWidgetOf(parent);
  if (!parentView) return Window::kNone;
  WindowObject* w = NewWindowObject(parent, kStyleChild | kStyleVisible, id);
  Window handle = w->handle;
  w->proc = ControlProc;
  w->text = std::string(text);
  w->frame = new FrameWidget(handle, parentView);
  switch (kind) {
    case ControlKind::kPushButton:
      w->kind = WindowKind::kPushButton;
      w->button = new QPushButton(ToQt(text), w->frame);
      // As in the windows' own surfaces, a click leaves the keys where they
      // are ("STOP" clicked mid-command must not take Space and Escape);
      // SetFocus still gives the button the keys.
      w->button->setFocusPolicy(Qt::NoFocus);
      QObject::connect(w->button, &QPushButton::clicked, w->button, [=, button = w->button] {
        // A button shown pressed or raised (SetButtonPressed) stays as the
        // program shows it; the click only tells the parent.
        if (button->isCheckable()) button->setChecked(!button->isChecked());
        // Posted rather than sent, so the parent's procedure runs later from the queue with the
        // button's id and handle.
        PostMessage(parent, msg::kCommand, WParam(id), WindowParam(handle));
      });
      break;
    case ControlKind::kOwnerDrawButton:
      w->kind = WindowKind::kOwnerDrawButton;
      // A grey background and a surface of its own, which ControlProc fills through the parent's
      // kDrawItem.
      w->background = 0xC0C0C0;
      w->view = new SurfaceView(handle, w->frame);
      break;
    case ControlKind::kHorizontalScrollBar:
    case ControlKind::kVerticalScrollBar: {
      bool horizontal = kind == ControlKind::kHorizontalScrollBar;
      w->kind = WindowKind::kScrollBar;
      w->controlBar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, w->frame);
      // The bar's messages go to the parent, with the bar's handle in lParam so the parent can
      // tell which bar acted.
      ConnectScrollBar(w->controlBar, parent, horizontal, handle);
      break;
    }
  }
  w->frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  w->frame->Layout();
  ShowWindow(handle, ShowMode::kShow);
  return handle;
}

// False for an unknown or already destroyed handle; kDestroy reaches the whole tree.
bool DestroyWindow(Window window) {
  if (!IsWindow(window)) return false;
  RemoveWindowTree(window, true);
  return true;
}

bool IsWindow(Window window) { return FindWindow(window) != nullptr; }

// kShowWindow (1 shown, 0 hidden) is sent only when visibility actually changes, and a procedure
// that destroys the window ends the call. Size changes caused by showing are sent at once.
void ShowWindow(Window window, ShowMode mode) {
  WindowObject* w = FindWindow(window);
  if (!w) return;
  bool shown = mode != ShowMode::kHide;
  if (shown != w->frame->isVisible()) {
    SendMessage(window, msg::kShowWindow, shown ? 1 : 0);
    if (!(w = FindWindow(window))) return;
  }
  SendSizesNow sizes;
  switch (mode) {
    case ShowMode::kHide: w->frame->hide(); break;
    case ShowMode::kShow: w->frame->show(); break;
    case ShowMode::kMaximised:
      if (w->frame->isWindow()) {
        // Without a window manager a request to maximise is not acted on:
        // take the screen's free area first.
        if (QScreen* screen = QGuiApplication::primaryScreen()) w->frame->setGeometry(screen->availableGeometry());
        w->frame->showMaximized();
      } else w->frame->show();
      break;
    case ShowMode::kMinimised:
      if (w->frame->isWindow()) w->frame->showMinimized();
      else w->frame->show();
      break;
  }
  QCoreApplication::processEvents();  // let the toolkit settle the size before anyone draws
  // The record is looked up again because processing events may have destroyed the window.
  if ((w = FindWindow(window))) w->frame->Layout();
}

bool IsWindowVisible(Window window) {
  WindowObject* w = FindWindow(window);
  return w && w->frame->isVisible();
}

// When either window has no surface view (a push button), the point is returned unchanged.
Point MapClientPoint(Window from, Window to, Point point) {
  QWidget* source = ClientWidgetOf(from);
  QWidget* target = ClientWidgetOf(to);
  if (!source || !target) return point;
  const QPoint mapped = target->mapFromGlobal(source->mapToGlobal(QPoint(point.x, point.y)));
  return {mapped.x(), mapped.y()};
}

bool IsMinimised(Window window) {
  WindowObject* w = FindWindow(window);
  // Asks the top-level window that holds this one, so a child reports its top-level window's
  // state.
  return w && w->frame->window()->isMinimized();
}

void EnableWindow(Window window, bool enabled) {
  if (WindowObject* w = FindWindow(window)) w->frame->setEnabled(enabled);
}

bool IsWindowEnabled(Window window) {
  WindowObject* w = FindWindow(window);
  return w && w->frame->isEnabled();
}

// Negative sizes are clamped to 0. With repaint, only windows that have a surface are marked
// invalid.
bool MoveWindow(Window window, int x, int y, int width, int height, bool repaint) {
  WindowObject* w = FindWindow(window);
  if (!w) return false;
  SendSizesNow sizes;
  w->frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  if (!(w = FindWindow(window))) return false;
  w->frame->Layout();
  if (repaint && (w = FindWindow(window)) && w->view) w->invalid = true;
  return true;
}

// Right and bottom are exclusive: a frame at 40,40 sized 640 by 480 gives {40, 40, 680, 520}.
Rect GetWindowRect(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w) return {};
  QRect r = w->frame->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A window with a surface reports the surface's size, which follows the view only once SyncSurface
// has run; other controls report their frame.
Size GetClientSize(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w) return {};
  if (w->view) return {w->surface.width(), w->surface.height()};
  return {w->frame->width(), w->frame->height()};
}

// The text is kept in the record, shown as the title and fitted for top-level windows, shown in a
// captioned child's label, then handed to the control.
void SetWindowText(Window window, std::string_view text) {
  WindowObject* w = FindWindow(window);
  if (!w) return;
  w->text = std::string(text);
  if (w->frame->isWindow()) {
    w->frame->setWindowTitle(ToQt(text));
    FitDialogToCaption(*w);
  }
  if (w->caption) w->caption->setText(ToQt(text));
  SetControlText(*w, text);
}

// Makes the button checkable, so from then on each click also flips its shown state (see the
// clicked handler).
void SetButtonPressed(Window button, bool pressed) {
  WindowObject* w = FindWindow(button);
  if (!w || w->kind != WindowKind::kPushButton) return;
  w->button->setCheckable(true);
  w->button->setChecked(pressed);
}

bool IsButtonPressed(Window button) {
  const WindowObject* w = FindWindow(button);
  return w && w->kind == WindowKind::kPushButton && w->button->isChecked();
}

// Edit fields and combo boxes are read from the control, since the user can change them; other
// windows answer the stored text.
std::string GetWindowText(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w) return {};
  return w->kind == WindowKind::kEdit || w->kind == WindowKind::kComboBox ? ControlText(*w) : w->text;
}

Window GetParent(Window window) {
  WindowObject* w = FindWindow(window);
  return w ? w->parent : Window::kNone;
}

int GetWindowId(Window window) {
  WindowObject* w = FindWindow(window);
  return w ? w->id : 0;
}

// Activates the top-level window first when it is not active, then gives the keys to the inner
// widget.
void SetFocus(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w) return;
  NoteFocusMoved();
  if (!w->frame->window()->isActiveWindow()) w->frame->activateWindow();
  if (QWidget* inner = InnerWidget(*w)) inner->setFocus(Qt::OtherFocusReason);
}

// Each level up rescans the registry; kNone when the focus lies outside every window.
Window GetFocus() {
  // The focus may sit inside a control's widget (a combo box's edit part).
  for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
    for (auto& [id, w] : Windows().windows)
      if (focus == InnerWidget(*w)) return w->handle;
  return Window::kNone;
}

Window GetActiveWindow() {
  QWidget* active = QApplication::activeWindow();
  for (auto& [id, w] : Windows().windows)
    if (active && w->frame == active) return w->handle;
  return Window::kNone;
}

// kWait is refused, like an unknown window: nothing changes and kArrow is returned. The wait
// cursor is set only through SetWaitCursor.
CursorShape SetWindowCursor(Window window, CursorShape shape) {
  WindowObject* w = FindWindow(window);
  if (!w || shape == CursorShape::kWait) return CursorShape::kArrow;
  CursorShape previous = w->cursor;
  w->cursor = shape;
  ApplyCursor(*w);
  return previous;
}

CursorShape GetWindowCursor(Window window) {
  WindowObject* w = FindWindow(window);
  return w ? w->cursor : CursorShape::kArrow;
}

void InvalidateWindow(Window window) {
  // Only windows with a surface can be invalid; ValidateWindow clears the flag on any window.
  if (WindowObject* w = FindWindow(window); w && w->view) w->invalid = true;
}

void ValidateWindow(Window window) {
  if (WindowObject* w = FindWindow(window)) w->invalid = false;
}

bool IsWindowInvalid(Window window) {
  WindowObject* w = FindWindow(window);
  return w && w->invalid;
}

// The flag is cleared before kPaint is sent, so a procedure that invalidates again while painting
// leaves the window invalid for the next update.
void UpdateWindow(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w || !w->invalid) return;
  w->invalid = false;
  SendMessage(window, msg::kPaint);
}

void SetScrollRange(Window window, ScrollBar bar, int minimum, int maximum, bool) {
  WindowObject* w = FindWindow(window);
  if (QScrollBar* b = w ? BarOf(*w, bar) : nullptr) {
    // Signals are blocked so that changing the range from code posts no scroll messages; the last
    // parameter is not used.
    QSignalBlocker quiet(b);
    b->setRange(minimum, maximum);
  }
}

void SetScrollPosition(Window window, ScrollBar bar, int position, bool) {
  WindowObject* w = FindWindow(window);
  if (QScrollBar* b = w ? BarOf(*w, bar) : nullptr) {
    QSignalBlocker quiet(b);
    b->setValue(position);
  }
}

// 0 when the window or the bar is missing.
int GetScrollPosition(Window window, ScrollBar bar) {
  WindowObject* w = FindWindow(window);
  QScrollBar* b = w ? BarOf(*w, bar) : nullptr;
  return b ? b->value() : 0;
}

}  // namespace platform
