#!/usr/bin/env python3
"""A point typed into kdn with "A" as a user types it: on the example hall,
Room/Draw/Draw Polyline from a point typed at (1, 2, 0) to one whose x is
first typed as "1O" (a letter O for a zero). The junk is refused out loud
("Invalid entry !"), the point dialog stays open with the keys and its
field selected, so that "3" typed next replaces the junk; the line saved
then runs from (1, 2, 0) to (3, 2, 0)."""

import os
import time

from harness import Scenario, expect

MAIN = r"^Korvane Design Engine 2\.90 > "
POINT = "^Point absolute :$"


def type_point(s, *fields):
    """Opens the absolute point dialog with "a" and types the fields, Tab
    between them; the dialog opens with the first field's text selected."""
    s.key("a")
    s.wait_window(POINT)
    for i, text in enumerate(fields):
        if i:
            s.key("Tab")
        s.type(text)


with Scenario("kdn", limit=90, name="kdn_typed_point") as s:
    s.copy_examples("HALL.KPR")
    s.start()
    s.wait_window(MAIN + "PROJECT1\\.KPR$")

    s.step("open the hall with File/Open")
    s.choose_file("f", "o", "Open", os.path.join(s.work, "HALL.KPR"))
    s.wait_window(MAIN + ".*/HALL\\.KPR$")

    s.step("Room/Draw/Draw Polyline, its first point typed with \"A\"")
    s.menu("r", "d")
    time.sleep(0.4)
    s.key("Return")  # the submenu's first item
    type_point(s, "1", "2", "0")
    s.key("Return")
    s.wait_gone(POINT)
    s.expect_active(MAIN)

    s.step("the second point's x typed as \"1O\": refused out loud, the dialog stays")
    type_point(s, "1O")
    s.key("Return")
    s.wait_window("^Error$")
    s.shot("refused")
    s.key("Return")
    s.wait_gone("^Error$")
    s.expect_active(POINT)
    s.shot("dialog-kept")

    s.step("\"3\" typed over the selected junk, then OK takes the point")
    s.type("3")
    s.key("Return")
    s.wait_gone(POINT)
    s.expect_active(MAIN)
    s.key("Return")  # the polyline ends

    s.step("File/Save as and File/Exit")
    s.choose_file("f", "a", "Save As", os.path.join(s.work, "LINE.KPR"))
    s.wait_window(MAIN + ".*/LINE\\.KPR$")
    s.menu("f", "x")
    s.wait_exit()

    s.step("read the saved line back")
    lines = [line for line in s.read_back("project", "LINE.KPR") if line.startswith("line ")]
    expect(lines == ["line 1.000 2.000 0.000 3.000 2.000 0.000"], f"the saved lines are {lines}")
