#!/usr/bin/env python3
"""ksb from the keyboard: the example speaker database sorted (a change),
then File/Open Database, whose question "Database has not been saved !" is
answered with Enter; the file dialog that opens right after it has the keys
and takes the typed name. Edit/Add Korvane Speakerbase then adds the example
again without a question, since a merge discards nothing."""

import os

from harness import Scenario, expect

MAIN = r"^KSB V2\.90 > "


def records(lines):
    return [line for line in lines if line.startswith("record ")]


with Scenario("ksb", limit=90, name="ksb_focus") as s:
    s.copy_examples("EXAMPLE.KSB")
    example = os.path.join(s.work, "EXAMPLE.KSB")
    s.start("EXAMPLE.KSB")
    s.wait_window("^Session password\\(20 chars\\. max\\.\\):$")
    s.type("e2e")
    s.key("Return")
    main = s.wait_window(MAIN + "EXAMPLE\\.KSB$")

    s.step("Edit/Sort Speakers changes the database")
    s.menu("e", "s")
    s.expect_active(MAIN)

    s.step("File/Open Database: Enter answers the question, the file dialog takes the typed name")
    s.menu("f", "o")
    s.wait_window("^WARNING$")
    s.key("Return")
    s.type_file_name("Open", example)
    s.expect_active(MAIN)

    s.step("Edit/Add Korvane Speakerbase asks nothing and keeps the database's name")
    s.menu("e", "v")
    s.type_file_name("Open", example)
    s.wait_window(MAIN + ".*EXAMPLE\\.KSB$")

    s.step("File/Save as")
    s.choose_file("f", "s", "Save As", os.path.join(s.work, "BOTH.KSB"))
    s.wait_window(MAIN + ".*/BOTH\\.KSB$")

    s.step("File/Quit: a saved database ends without a question")
    s.menu("f", "q")
    s.wait_exit()

    s.step("read the saved database back: the example's records twice")
    shown, saved = records(s.read_back("speakers", "EXAMPLE.KSB")), records(s.read_back("speakers", "BOTH.KSB"))
    expect(sorted(saved) == sorted(shown * 2), f"BOTH.KSB holds {saved}, the example {shown}")
