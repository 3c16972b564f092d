// printf-style formatting into a std::string, for the texts the windows,
// dialogs and listings show ("%5.1lf Sa", "%3d"): every read-out of a number
// is formatted here. Numbers take the C numeric locale the programs run in,
// so they are written with '.'.
//
// A read-out never shows a negative zero: a number of a %f, %e or %g
// conversion that prints as nothing but zeros ("-0.0" of -0.04 in "%1.1f",
// "-0" of -0.0 in "%g") is written as the positive zero would be, in the
// same width. Everything else is printf's own.
#pragma once

#include <cstdarg>
#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments in a list, which it consumes.
std::string FormatTextList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
