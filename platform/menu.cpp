/*
 * Keeps each loaded menu as a tree of items in a map keyed by its handle, parsed from a line-based
 * text file, and mirrors that tree onto the Qt menu bar of the window it is set on. The item tree
 * is the record of state: each public setter changes an item, then pushes the new state to the
 * item's QAction if it has one. RebuildMenuBar throws away the bar's objects and builds fresh ones
 * from the tree. So a menu's window field and the window's menu must both be set before it runs.
 * Choosing an action posts kCommand with the item's id; top-level popups send kInitMenu before
 * they show and give the keys back after they hide.
 */
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <cctype>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/menu.h"
#include "platform/menu_internal.h"
#include "platform/test_seams.h"
#include "platform/window_internal.h"

namespace platform {
namespace detail {
namespace {

// A separator or popup keeps id 0. Only command items are found by id, and only popups use
// children.
struct MenuItem {
  int id = 0;
  std::string text;
  bool separator = false, checked = false, enabled = true, popup = false;
  std::vector<MenuItem> children;
  // While the menu is on a window: the item's one action there (a popup's
  // is its menu's action) and a popup's menu. Changes go to them in place.
  QPointer<QAction> action;
  QPointer<QMenu> menu;
};
// window is the window the menu is on, or kNone. SetWindowMenu sets it, and it is cleared when the
// menu is replaced or the window goes.
struct MenuObject {
  std::vector<MenuItem> items;
  Window window = Window::kNone;
};

std::map<std::uintptr_t, MenuObject>& Menus() {
  static std::map<std::uintptr_t, MenuObject> menus;
  return menus;
}

// Null for any handle not in the map, such as one already destroyed.
MenuObject* FindMenu(Menu menu) {
  auto it = Menus().find(std::uintptr_t(menu));
  return it == Menus().end() ? nullptr : &it->second;
}

// Menu definitions, one entry a line:
//   popup "&File"            opens a popup, closed by `end`
//   item 101 "&New\tCtrl+N"  a command (optionally followed by `checked`, `grayed`)
//   separator
//   # a comment
class MenuParser {
 public:
  explicit MenuParser(const QByteArray& text) : text_(text.toStdString()) {}

  // Succeeds only when the top-level list ends at the end of text and nothing but space and
  // comments follows. Items are appended to `items`, so a failed parse may leave part of a tree
  // there.
  bool Parse(std::vector<MenuItem>& items) { return ParseList(items, 0) && AtEnd(); }

 private:
  // End of text closes only the top level, and `end` closes only a nested list. So an unclosed
  // popup or an extra `end` fails. A quote where a word should be makes Word return empty, which
  // ends the list early, and AtEnd then rejects it.
  bool ParseList(std::vector<MenuItem>& items, int depth) {
    for (;;) {
      std::string word = Word();
      if (word.empty()) return depth == 0;
      if (word == "end") return depth > 0;
      MenuItem item;
      if (word == "separator") {
        item.separator = true;
      } else if (word == "popup") {
        item.popup = true;
        if (!Quoted(item.text) || !ParseList(item.children, depth + 1)) return false;
      } else if (word == "item") {
        if (!CommandId(item.id)) return false;
        if (!Quoted(item.text)) return false;
        // Options must stay on the item's line: in `item 5 "&Open" checked grayed` both options
        // apply, while `checked` on the next line is read as a new word and fails.
        for (std::string option = OptionOnLine(); !option.empty(); option = OptionOnLine()) {
          if (option == "checked") item.checked = true;
          else if (option == "grayed") item.enabled = false;
          else return false;
        }
      } else {
        return false;
      }
      items.push_back(std::move(item));
    }
  }

  // With newlines false it stops at a newline, which is how OptionOnLine detects the end of a
  // line. A # comment is skipped up to its newline but not past it, in both modes.
  void SkipSpace(bool newlines) {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (c == '\n' ? newlines : std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else {
        break;
      }
    }
  }
  // A word ends at whitespace or a quote, so `item 5"x"` reads `5` and then the quoted text. The
  // result is empty at the end of text or when the next character is a quote.
  std::string Word() {
    SkipSpace(true);
    std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) && text_[at_] != '"') ++at_;
    return text_.substr(start, at_ - start);
  }
  std::string OptionOnLine() {
    SkipSpace(false);
    if (at_ >= text_.size() || text_[at_] == '\n') return {};
    return Word();
  }
  // A command id travels in the low 16 bits of kCommand's wParam.
  bool CommandId(int& id) {
    std::string number = Word();
    unsigned value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Rejects empty, signed, partly numeric and out-of-range text: "101" gives 101, while "65536",
    // "-1" and "12x" fail.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || value > 0xFFFF) return false;
    id = int(value);
    return true;
  }
  // The opening quote must be on the current line. A backslash takes the next character as it is,
  // except \t, which gives a tab, so \" puts a quote in the text. Fails when the text ends before
  // the closing quote.
  bool Quoted(std::string& out) {
    SkipSpace(false);
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
        char next = text_[++at_];
        out += next == 't' ? '\t' : next;
      } else {
        out += text_[at_];
      }
    }
    if (at_ >= text_.size()) return false;
    ++at_;
    return true;
  }
  bool AtEnd() {
    SkipSpace(true);
    return at_ >= text_.size();
  }

  std::string text_;
  std::size_t at_ = 0;
};

// Finds the list holding the command item `id`, its place there and the
// popup that holds the list (null for the bar itself).
bool Locate(std::vector<MenuItem>& items, MenuItem* holder, int id, std::vector<MenuItem>*& list, std::size_t& index,
            MenuItem*& owner) {
  // Searches depth first in item order, so with duplicate ids the first one met wins, and an id
  // inside an earlier popup beats one later on the bar.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].popup) {
      if (Locate(items[i].children, &items[i], id, list, index, owner)) return true;
    } else if (!items[i].separator && items[i].id == id) {
      list = &items;
      index = i;
      owner = holder;
      return true;
    }
  }
  return false;
}

// The pointer points into its list's vector, so it holds only until that list gains or loses an
// item.
MenuItem* FindItem(Menu menu, int id) {
  MenuObject* m = FindMenu(menu);
  std::vector<MenuItem>* list = nullptr;
  std::size_t index = 0;
  MenuItem* owner = nullptr;
  if (!m || !Locate(m->items, nullptr, id, list, index, owner)) return nullptr;
  return &(*list)[index];
}

// The widget that shows the items of `owner` (the menu bar for the top level).
QWidget* HolderWidget(const MenuObject& m, MenuItem* owner) {
  if (owner) return owner->menu;
  WindowObject* w = FindWindow(m.window);
  return w ? w->menuBar : nullptr;
}

// Shows the item's state on its action. Only the program changes checks,
// so this also undoes the toolkit's own toggle of a checkable action.
void ShowState(const MenuItem& item) {
  if (!item.action) return;
  item.action->setEnabled(item.enabled);
  // A popup's action is only greyed or not; checks apply to commands alone. An unchecked command
  // is made uncheckable, so the toolkit has nothing to toggle on it.
  if (item.popup) return;
  item.action->setCheckable(item.checked);
  item.action->setChecked(item.checked);
}

constexpr const char* kOwnObject = "korvaneMenu";  // marks the objects the layer made on a menu bar

QAction* MakeAction(QWidget* parent, MenuItem& item, Window window, Menu menu) {
  auto* action = new QAction(ToQt(item.text), parent);
  action->setProperty(kOwnObject, true);
  // The id in the action's data is what FindAction matches on.
  action->setData(item.id);
  int id = item.id;
  // The handler captures the handle and id, not the item, and looks the item up again when
  // triggered, since by then the item may have moved or been removed. ShowState undoes the
  // toolkit's flip: a checked item that is clicked gets unchecked by the toolkit and checked again
  // here, before kCommand is posted.
  QObject::connect(action, &QAction::triggered, action, [window, menu, id] {
    if (MenuItem* chosen = FindItem(menu, id)) ShowState(*chosen);
    PostMessage(window, msg::kCommand, WParam(id), 0);
  });
  item.action = action;
  ShowState(item);
  return action;
}

void AddItems(QWidget* parent, std::vector<MenuItem>& items, Window window, Menu menu, bool topLevel) {
  for (MenuItem& item : items) {
    if (item.separator) {
      // Separators show only inside popups; at the bar's own level they are left out.
      if (auto* popupMenu = qobject_cast<QMenu*>(parent)) popupMenu->addSeparator();
      continue;
    }
    if (item.popup) {
      auto* popup = new QMenu(ToQt(item.text), parent);
      popup->setProperty(kOwnObject, true);
      if (topLevel) {
        // kInitMenu is sent rather than posted, so the program can change items before the popup
        // appears.
        QObject::connect(popup, &QMenu::aboutToShow, popup,
                         [window, menu] { SendMessage(window, msg::kInitMenu, WParam(menu)); });
        // Later: after hiding the popup the toolkit may still put the bar
        // into its keyboard mode (Escape) or open the next popup (Right).
        QObject::connect(popup, &QMenu::aboutToHide, parent, [bar = parent] {
          QMetaObject::invokeMethod(
              bar, [bar] { ReturnKeysFromMenuBar(bar); }, Qt::QueuedConnection);
        });
      }
      item.menu = popup;
      // The popup's menuAction stands for it, so greying the popup item greys its whole entry.
      item.action = popup->menuAction();
      AddItems(popup, item.children, window, menu, false);
      parent->addAction(popup->menuAction());
      ShowState(item);
      continue;
    }
    parent->addAction(MakeAction(parent, item, window, menu));
  }
}

// The action of item `id`; `throughGreyed` also looks into greyed popups and
// then tells in `reachable` whether every popup on the way is enabled.
QAction* FindAction(const QList<QAction*>& actions, int id, bool throughGreyed, bool* reachable = nullptr) {
  // Popup entries are recursed into before their data is looked at. reachable is only ever set to
  // false, so the caller must start it as true.
  for (QAction* action : actions) {
    if (QMenu* popup = action->menu()) {
      if (!action->isEnabled() && !throughGreyed) continue;
      if (QAction* found = FindAction(popup->actions(), id, throughGreyed, reachable)) {
        if (reachable && !action->isEnabled()) *reachable = false;
        return found;
      }
    } else if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

void CreateMenuBar(WindowObject& w) {
  auto* bar = new QMenuBar(w.frame);
  // Turning the native bar off keeps the bar inside the window frame. It stays hidden until the
  // window has a menu.
  bar->setNativeMenuBar(false);
  bar->hide();
  bar->installEventFilter(new NonClientFilter(w.handle, kHitMenu, bar));
  // Each time focus moves onto the bar from a widget in the same top-level window, that widget is
  // remembered. The window is looked up by handle on every call rather than held.
  QObject::connect(qApp, &QApplication::focusChanged, bar, [bar, window = w.handle](QWidget* old, QWidget* now) {
    WindowObject* self = FindWindow(window);
    if (self && now == bar && old && old->window() == bar->window()) self->keysBeforeMenu = old;
  });
  w.menuBar = bar;
}

void ReturnKeysFromMenuBar(QWidget* widget) {
  // Does nothing while any popup is open, so moving between popups keeps the keys on the bar.
  if (!widget || QApplication::activePopupWidget()) return;
  QWidget* top = widget->window();
  for (auto& [id, w] : Windows().windows) {
    if (w->frame != top || !w->menuBar) continue;
    if (top->focusWidget() != w->menuBar) return;
    QWidget* holder = w->keysBeforeMenu;
    // Falls back to the window's view when the remembered widget is gone, hidden, disabled or in
    // another window.
    if (!holder || holder->window() != top || !holder->isVisible() || !holder->isEnabled()) holder = w->view;
    holder->setFocus(Qt::MenuBarFocusReason);
    return;
  }
}

void RebuildMenuBar(WindowObject& w) {
  if (!w.menuBar) return;
  // clear only removes the actions. The objects marked with kOwnObject are deleted too, but later,
  // since this may run inside one of their handlers.
  w.menuBar->clear();
  // Later: this may run inside a handler of one of these objects.
  for (QObject* child : w.menuBar->children())
    if (child->property(kOwnObject).toBool()) child->deleteLater();
  // With no menu, or one already destroyed, the bar stays empty; the frame is laid out again
  // either way.
  if (MenuObject* m = FindMenu(w.menu)) AddItems(w.menuBar, m->items, w.handle, w.menu, true);
  w.frame->Layout();
}

void DetachMenus(Window window) {
  for (auto& [id, menu] : Menus())
    if (menu.window == window) menu.window = Window::kNone;
}

void ResetMenus() { Menus().clear(); }

}  // namespace detail

using namespace detail;

// A missing file and a parse error both give kNone. A handle is taken only after a good parse.
Menu LoadMenu(Instance instance, std::string_view name) {
  QFile file(ResourcePath(instance, "menus", name, ".menu"));
  if (!file.open(QIODevice::ReadOnly)) return Menu::kNone;
  MenuObject menu;
  if (!MenuParser(file.readAll()).Parse(menu.items)) return Menu::kNone;
  Menu handle = Menu(NewHandle());
  Menus().emplace(std::uintptr_t(handle), std::move(menu));
  return handle;
}

bool SetWindowMenu(Window window, Menu menu) {
  WindowObject* w = FindWindow(window);
  MenuObject* m = FindMenu(menu);
  // kNone takes the menu off the window. The old menu stays in the map but no longer points at
  // this window.
  if (!w || !w->menuBar || (menu != Menu::kNone && !m)) return false;
  if (MenuObject* old = FindMenu(w->menu)) old->window = Window::kNone;
  w->menu = menu;
  if (m) m->window = window;
  RebuildMenuBar(*w);
  return true;
}

Menu GetWindowMenu(Window window) {
  WindowObject* w = FindWindow(window);
  return w ? w->menu : Menu::kNone;
}

void DestroyMenu(Menu menu) {
  MenuObject* m = FindMenu(menu);
  if (!m) return;
  // The window is found before the erase, because m dies with it. The rebuild then finds no menu,
  // empties the bar and deletes its objects.
  WindowObject* w = FindWindow(m->window);
  Menus().erase(std::uintptr_t(menu));
  if (w) {
    w->menu = Menu::kNone;
    RebuildMenuBar(*w);
  }
}

bool SetMenuItemChecked(Menu menu, int id, bool checked) {
  MenuItem* item = FindItem(menu, id);
  if (!item) return false;
  item->checked = checked;
  // The tree changes even when the menu is on no window. ShowState does nothing then, and the
  // state shows once the menu is set.
  ShowState(*item);
  return true;
}

bool IsMenuItemChecked(Menu menu, int id) {
  MenuItem* item = FindItem(menu, id);
  return item && item->checked;
}

bool EnableMenuItem(Menu menu, int id, bool enabled) {
  MenuItem* item = FindItem(menu, id);
  if (!item) return false;
  item->enabled = enabled;
  ShowState(*item);
  return true;
}

bool IsMenuItemEnabled(Menu menu, int id) {
  MenuItem* item = FindItem(menu, id);
  return item && item->enabled;
}

bool SetMenuItemText(Menu menu, int id, std::string_view text) {
  MenuItem* item = FindItem(menu, id);
  if (!item) return false;
  item->text = std::string(text);
  if (item->action) item->action->setText(ToQt(item->text));
  return true;
}

bool RemoveMenuItem(Menu menu, int id) {
  MenuObject* m = FindMenu(menu);
  std::vector<MenuItem>* list = nullptr;
  std::size_t index = 0;
  MenuItem* owner = nullptr;
  if (!m || !Locate(m->items, nullptr, id, list, index, owner)) return false;
  // The action pointer is copied before the erase destroys the item. The action leaves its widget
  // at once but is deleted later, since this may run from its own handler.
  if (QPointer<QAction> action = (*list)[index].action) {
    if (QWidget* holder = HolderWidget(*m, owner)) holder->removeAction(action);
    action->deleteLater();
  }
  list->erase(list->begin() + std::ptrdiff_t(index));
  return true;
}

bool InsertMenuItemBefore(Menu menu, int beforeId, int newId, std::string_view text) {
  MenuObject* m = FindMenu(menu);
  std::vector<MenuItem>* list = nullptr;
  std::size_t index = 0;
  MenuItem* owner = nullptr;
  if (!m || !Locate(m->items, nullptr, beforeId, list, index, owner)) return false;
  MenuItem item;
  item.id = newId;
  item.text = std::string(text);
  list->insert(list->begin() + std::ptrdiff_t(index), std::move(item));
  MenuItem& added = (*list)[index];
  // After the insert, the item that was at index sits at index + 1: inserting before 102 in [101,
  // 102] gives index 1 and [101, new, 102]. The new item gets an action only when that neighbour
  // has one, that is, when the menu is shown.
  QPointer<QAction> before = (*list)[index + 1].action;
  if (QWidget* holder = before ? HolderWidget(*m, owner) : nullptr)
    holder->insertAction(before, MakeAction(holder, added, m->window, menu));
  return true;
}

bool HasMenuItem(Menu menu, int id) { return FindItem(menu, id) != nullptr; }

std::string GetMenuItemText(Menu menu, int id) {
  MenuItem* item = FindItem(menu, id);
  return item ? item->text : std::string();
}

bool EnableMenuBarItem(Menu menu, int position, bool enabled) {
  MenuObject* m = FindMenu(menu);
  // position counts entries of the top-level list, separators included.
  if (!m || position < 0 || position >= int(m->items.size())) return false;
  m->items[std::size_t(position)].enabled = enabled;
  ShowState(m->items[std::size_t(position)]);
  return true;
}

bool IsMenuBarItemEnabled(Menu menu, int position) {
  MenuObject* m = FindMenu(menu);
  return m && position >= 0 && position < int(m->items.size()) && m->items[std::size_t(position)].enabled;
}

int MenuBarItemCount(Menu menu) {
  MenuObject* m = FindMenu(menu);
  return m ? int(m->items.size()) : 0;
}

void RedrawMenuBar(Window window) {
  if (WindowObject* w = FindWindow(window); w && w->menuBar) w->menuBar->update();
}

namespace test {

bool ChooseMenuItem(Window window, int id) {
  WindowObject* w = FindWindow(window);
  if (!w || !w->menuBar) return false;
  // Passing false makes FindAction skip greyed popups, and a greyed item fails below, just as for
  // a user. trigger runs the same handler as a click.
  QAction* action = FindAction(w->menuBar->actions(), id, false);
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

bool OpenMenuPopup(Window window, int position) {
  WindowObject* w = FindWindow(window);
  if (!w || !w->menuBar || position < 0 || position >= w->menuBar->actions().size()) return false;
  QAction* popup = w->menuBar->actions()[position];
  if (!popup->menu() || !popup->isEnabled()) return false;
  // setActiveAction opens the popup; the result tells whether it is now visible.
  w->menuBar->setActiveAction(popup);
  return popup->menu()->isVisible();
}

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

ShownMenuItem ShownItem(Window window, int id) {
  WindowObject* w = FindWindow(window);
  bool reachable = true;
  // Looks through greyed popups to find the action, but reports it enabled only when it and every
  // popup above it are enabled.
  QAction* action = w && w->menuBar ? FindAction(w->menuBar->actions(), id, true, &reachable) : nullptr;
  if (!action) return {};
  bool popupOpen = false;
  for (QObject* holder : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(holder)) popupOpen = popupOpen || menu->isVisible();
  return {true, action->isChecked(), action->isEnabled() && reachable, popupOpen};
}

int MenuObjectCount(Window window) {
  WindowObject* w = FindWindow(window);
  if (!w || !w->menuBar) return 0;
  // Objects queued by deleteLater are destroyed first, so the count shows what a rebuild left
  // behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return int(w->menuBar->findChildren<QObject*>().size());
}

}  // namespace test
}  // namespace platform
