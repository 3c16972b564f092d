/*
 * Builds a std::string from a printf format by walking it: literal runs are copied, "%%" becomes
 * '%', and each directive's flags, width, precision and length modifier are parsed here. Its '*'
 * counts and its value are pulled from a copy of the list with the type the length and conversion
 * letter call for, and the directive alone is then formatted by snprintf with them. Floating
 * conversions that print a negative zero are formatted again from a positive zero. A directive cut
 * off by the end of the format ends the walk.
 */
#include "framework/core/text_format.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace {

// One conversion: `directive` is its text from '%' to its conversion
// letter, which printf's own rules check; `args` its '*' width and
// precision, taken from the list already, and its value.
template <typename... Args>
void Append(std::string& text, const std::string& directive, Args... args) {
  // Measuring pass with no buffer; a length of 0 (as for "%s" of "") or a negative error leaves
  // the text as it was.
  const int length = std::snprintf(nullptr, 0, directive.c_str(), args...);
  if (length <= 0) return;
  const size_t at = text.size();
  // One more byte for the NUL snprintf writes, trimmed off again afterwards: with text "ab" and
  // length 3 it grows to 6, the three characters land at 2 to 4 and it shrinks to 5.
  text.resize(at + size_t(length) + 1);
  std::snprintf(text.data() + at, size_t(length) + 1, directive.c_str(), args...);
  text.resize(at + size_t(length));
}

// Whether a formatted number shows a minus sign and before its exponent
// zeros only ("-inf" and "-nan" show no digit at all).
bool NegativeZero(std::string_view number) {
  // "-0.00" and "-0e+00" give true; "-0.01" returns false at its '1' and "-1e-05" at its '1';
  // "-inf" has no zero, so false.
  bool minus = false, zero = false;
  for (char c : number) {
    if (c == '-') minus = true;
    else if (c == '0') zero = true;
    else if (c == 'e' || c == 'E') break;
    else if (c >= '1' && c <= '9') return false;
  }
  return minus && zero;
}

template <typename Real, typename... Counts>
void AppendReal(std::string& text, const std::string& directive, Real value, Counts... counts) {
  const size_t at = text.size();
  Append(text, directive, counts..., value);
  // Rebuilt with Real(0) under the same directive and counts, so flags, width and precision stay:
  // "%5.1f" of -0.04 gives "  0.0" instead of " -0.0".
  if (std::signbit(value) && NegativeZero(std::string_view(text).substr(at))) {
    text.resize(at);
    Append(text, directive, counts..., Real(0));
  }
}

// The arguments still to take; a va_list is handed on only inside a record.
struct Arguments {
  va_list list;
};

// The argument of one conversion, with its '*' counts in front.
template <typename... Counts>
void AppendArgument(std::string& text, const std::string& directive, std::string_view length, char conversion,
                    Arguments& arguments, Counts... counts) {
  // A reference, so each va_arg advances the one list FormatTextList walks.
  va_list& args = arguments.list;
  switch (conversion) {
    case 'd':
    case 'i':
      // Lengths "h" and "hh" fall to the int read, since such arguments arrive promoted to int;
      // the directive still carries the modifier for snprintf.
      if (length == "l") Append(text, directive, counts..., va_arg(args, long));
      else if (length == "ll") Append(text, directive, counts..., va_arg(args, long long));
      else if (length == "j") Append(text, directive, counts..., va_arg(args, intmax_t));
      else if (length == "z" || length == "t") Append(text, directive, counts..., va_arg(args, ptrdiff_t));
      else Append(text, directive, counts..., va_arg(args, int));
      return;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      if (length == "l") Append(text, directive, counts..., va_arg(args, unsigned long));
      else if (length == "ll") Append(text, directive, counts..., va_arg(args, unsigned long long));
      else if (length == "j") Append(text, directive, counts..., va_arg(args, uintmax_t));
      else if (length == "z" || length == "t") Append(text, directive, counts..., va_arg(args, size_t));
      else Append(text, directive, counts..., va_arg(args, unsigned));
      return;
    case 'c':
      // "%lc" arrives as wint_t.
      if (length == "l") Append(text, directive, counts..., va_arg(args, wint_t));
      else Append(text, directive, counts..., va_arg(args, int));
      return;
    case 's':
      if (length == "l") Append(text, directive, counts..., va_arg(args, const wchar_t*));
      else Append(text, directive, counts..., va_arg(args, const char*));
      return;
    case 'p': Append(text, directive, counts..., va_arg(args, void*)); return;
    case 'a':
    case 'A':  // hexadecimal, as printf writes it
      if (length == "L") Append(text, directive, counts..., va_arg(args, long double));
      else Append(text, directive, counts..., va_arg(args, double));
      return;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      if (length == "L") AppendReal(text, directive, va_arg(args, long double), counts...);
      else AppendReal(text, directive, va_arg(args, double), counts...);
      return;
    // Any other letter takes no value from the list and appends nothing; '*' counts already read
    // stay consumed.
    default: return;  // %n writes nothing here
  }
}

}  // namespace

std::string FormatTextList(const char* format, va_list list) {
  std::string text;
  if (!format) return text;
  Arguments arguments;
  // All reads go through this copy, closed by va_end before returning.
  va_copy(arguments.list, list);
  va_list& args = arguments.list;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      // The whole run up to the next '%' (or the end) is appended at once.
      const char* next = std::strchr(p, '%');
      const size_t run = next ? size_t(next - p) : std::strlen(p);
      text.append(p, run);
      p += run;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      text += '%';
      ++p;
      continue;
    }
    int counts[2], given = 0;
    // Flags are skipped, the thousands-grouping quote included; they stay in the directive text
    // for snprintf.
    p += std::strspn(p, "-+ #0'");
    if (*p == '*') {
      // A '*' width is read as an int before the value, as printf takes it.
      counts[given++] = va_arg(args, int);
      ++p;
    } else {
      p += std::strspn(p, "0123456789");
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        counts[given++] = va_arg(args, int);
        ++p;
      } else {
        p += std::strspn(p, "0123456789");
      }
    }
    const size_t lengthSize = std::strspn(p, "hljztL");
    const std::string_view length(p, lengthSize);
    p += lengthSize;
    // E.g. "abc%5.2" gives "abc".
    if (!*p) break;  // a conversion cut short prints nothing
    const char conversion = *p++;
    // The directive from '%' through its letter, e.g. "%5.1lf", goes whole to snprintf.
    const std::string directive(start, size_t(p - start));
    // Counts go in the order read, matching the '*'s left in the directive: "%5.*f" has one count,
    // the precision.
    if (given == 2) AppendArgument(text, directive, length, conversion, arguments, counts[0], counts[1]);
    else if (given == 1) AppendArgument(text, directive, length, conversion, arguments, counts[0]);
    else AppendArgument(text, directive, length, conversion, arguments);
  }
  va_end(arguments.list);
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextList(format, args);
  va_end(args);
  return text;
}
