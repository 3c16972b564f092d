#!/usr/bin/env python3
"""kv on the hall with its stored calculation, whose project holds Sabine and
no measured reverberation time: the STI map, then "M" in the RT60 window,
which says that nothing is measured (no curve) and leaves the project on
Sabine, then the STI map again, which reads as it did before "M"."""

import os

from harness import Scenario, expect, level_map_pixels

MAIN = r"^Korvane Viewer 2\.90 > "
# The RT60 window's curve with the air's absorption.
WITH_AIR = (0x00, 0xE6, 0x00)
# The result window's mode buttons: 48 pixels wide from x = 32, their middle
# 13 pixels above the bottom; "STI" is the fifth.
STI_BUTTON = (32 + 48 * 4 + 24, -13)
# The RT60 window's buttons down its left edge, 32 pixels square from 24
# below the top of the client area, where its bordered window starts; "M"
# is the fifth.
M_BUTTON_BELOW_BORDER = 4 * 32 + 16
# The rows of the map, below the view panel and above the buttons.
MAP_TOP, MAP_BOTTOM_MARGIN = 100, 40


def curve_pixels(image, top):
    """The pixels of the curve with the air's absorption, below the titles
    of the RT60 window whose border starts at row `top`."""
    return sum(1 for _, y in image.points(WITH_AIR) if y > top + 24)


def border_top(image):
    """The first row of the RT60 window's black border, 8 pixels right of its
    left edge."""
    for y in range(image.height):
        at = 3 * (y * image.width + 40)
        if image.rgb[at:at + 3] == b"\x00\x00\x00":
            return y
    expect(False, "the RT60 window shows no border")


with Scenario("kv", limit=150, name="kv_measured") as s:
    s.copy_examples("HALL_CALC.KPR")
    s.start()
    s.wait_window(MAIN + "PROJECT1\\.KPR$")

    s.step("open the hall with its stored calculation with File/Open")
    s.choose_file("f", "o", "Open", os.path.join(s.work, "HALL_CALC.KPR"))
    main = s.wait_window(MAIN + ".*/HALL_CALC\\.KPR$")

    s.step("Calculate/Level + Time, then STI: the map of Sabine's reverberation")
    s.menu("c", "l")
    levels = s.wait_image("the level map", "levels", main, lambda i: level_map_pixels(i) > 50000)
    s.click(main, STI_BUTTON[0], levels.height + STI_BUTTON[1])
    bottom = levels.height - MAP_BOTTOM_MARGIN
    sabine = s.wait_image("the STI map", "sti", main,
                          lambda i: i.differs_from(levels, MAP_TOP, bottom) > 10000 and level_map_pixels(i) > 50000)
    s.key("Escape")
    s.wait_image("the result window to close", "closed", main, lambda i: level_map_pixels(i) < 20000)

    s.step("Calculate/RT60 Sabine, then \"M\" with nothing measured: the window says so and draws no curve")
    s.menu("c", "s")
    curves = s.wait_image("the RT60 curves", "rt60", main, lambda i: len(i.points(WITH_AIR)) > 500)
    top = border_top(curves)
    s.click(main, 16, top + M_BUTTON_BELOW_BORDER)
    s.wait_image("the graph without curves", "measured", main, lambda i: curve_pixels(i, top) == 0)
    s.key("Escape")
    s.wait_image("the RT60 window to close", "closed-rt60", main, lambda i: len(i.points(WITH_AIR)) < 100)

    s.step("Calculate/Level + Time again, still STI: the map reads as with Sabine")
    s.menu("c", "l")
    again = s.wait_image("the STI map", "sti-again", main, lambda i: level_map_pixels(i) > 50000)
    changed = again.differs_from(sabine, MAP_TOP, bottom)
    expect(changed < 500, f"{changed} pixels of the STI map changed after \"M\" with nothing measured")
    s.key("Escape")

    s.step("File/Exit")
    s.menu("f", "x")
    s.wait_exit()
