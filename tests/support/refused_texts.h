// Texts that no number field or number prompt of the suite takes: none is
// one finite number as a whole. Some hold a number at their start that a
// field read only as far as its old length would have taken ("7.0000000"
// from a delay prompt, "7.0000000000000" from a speaker data field). The
// tables over the dialogs and prompts of each program type every one of
// them and expect a refusal that is said, never a value.
#pragma once

inline constexpr const char* kRefusedTexts[] = {
    "nan", "inf", "-inf", "1e999", "", "1.5x", "1O", "0x10", "7.00000000junk", "7.000000000000000junk",
};
