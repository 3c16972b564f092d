#!/usr/bin/env python3
"""kdn worked from the keyboard alone, on the example hall: a menu opened
with Alt and closed with Escape, then Audience Areas/Edit/Turn chosen with
the menus' letters and the arrow keys; the keys still reach the drawing
while Turn waits for its objects: Escape cancels it, and the function keys
change the view."""

import time

from harness import SYMBOL, Scenario

MAIN = r"^Korvane Design Engine 2\.90 > "
MENU_BAR = 18  # the menu bar's rows at the top of a screenshot of the main window


def menu_bar_differs(image, other):
    """Whether the menu bar looks otherwise (greyed, or a title marked)."""
    return image.differs_from(other, 0, MENU_BAR) > 50


def drawing_differs(image, other, pixels=1000):
    return image.differs_from(other, MENU_BAR) > pixels


with Scenario("kdn", limit=90, name="kdn_keys") as s:
    s.copy_examples("HALL.KPR")
    s.start("HALL.KPR")
    main = s.wait_window(MAIN + ".*/HALL\\.KPR$")
    plan = s.wait_image("the hall's loudspeakers", "plan", main, lambda i: len(i.points(SYMBOL)) > 20)

    s.step("F2 shows the side view")
    s.key("F2")
    side = s.wait_image("the side view", "side", main, lambda i: drawing_differs(i, plan))

    s.step("View opened with Alt+V and closed with Escape")
    s.key("alt+v")
    s.wait_image("the View menu", "view-menu", main, lambda i: drawing_differs(i, side))
    s.key("Escape")
    s.wait_image("the View menu to close, the menu bar as before", "view-closed", main,
                 lambda i: not drawing_differs(i, side, 50) and not menu_bar_differs(i, side))

    s.step("Audience Areas/Edit/Turn chosen from the keyboard: the menu bar is greyed while it runs")
    s.key("alt+a")
    time.sleep(0.4)
    s.key("e", "Down", "Down", "Down", "Return")
    s.wait_image("the menu bar greyed", "turn", main, lambda i: menu_bar_differs(i, side))

    s.step("Escape cancels Turn: the menu bar is enabled again")
    s.key("Escape")
    s.wait_image("the menu bar enabled again", "cancelled", main, lambda i: not menu_bar_differs(i, side), 10)

    s.step("F3 shows the front view")
    s.key("F3")
    s.wait_image("the front view", "front", main, lambda i: drawing_differs(i, side), 10)

    s.step("File/Exit: nothing was changed, kdn ends without a question")
    s.menu("f", "x")
    s.wait_exit()
