/*
 * Reads a small text file whole and splits it into lines, and holds the helpers the format readers
 * and the typed-entry prompts share: trimming, keyword matching and number scanning. ScanNumber is
 * the one scanner: it takes the sign and checks that a digit starts the number itself, lets
 * from_chars read the rest in double precision, and refuses values beyond float range.
 * ParseNumbers, ReadNumber and ReadTypedNumber all go through it; typed numbers have commas turned
 * to points first and must fill the whole text. Whole numbers are read by from_chars directly.
 */
#include "framework/core/text_lines.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "framework/core/byte_codec.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_encoding.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number that begins at `pos` (no blanks skipped) in double precision
// and within a float's range; kNumber moves `pos` behind it.
NumberScan ScanNumber(std::string_view text, size_t& pos, double& value) {
  size_t p = pos;
  bool negative = false;
  // from_chars rejects a '+', so the sign is taken here and applied afterwards.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // from_chars takes no '+' and reads "inf" and "nan": only digits may follow.
  const bool digits =
      p < text.size() && (IsDigit(text[p]) || (text[p] == '.' && p + 1 < text.size() && IsDigit(text[p + 1])));
  // pos is left unchanged; "-x" and ".e" both give kNone.
  if (!digits) return NumberScan::kNone;
  double magnitude = 0;
  const auto [end, error] = std::from_chars(text.data() + p, text.data() + text.size(), magnitude);
  // The negated comparison refuses NaN too; "3.5e39" reads as a double but exceeds float max, so
  // kRefused with pos unchanged.
  if (error != std::errc() || !(magnitude <= std::numeric_limits<float>::max())) return NumberScan::kRefused;
  value = negative ? -magnitude : magnitude;
  // From 0 in "12.5,3", pos becomes 4.
  pos = size_t(end - text.data());
  return NumberScan::kNumber;
}

NumberScan ScanNumber(std::string_view text, size_t& pos, float& value) {
  double read = 0;
  const NumberScan scan = ScanNumber(text, pos, read);
  if (scan == NumberScan::kNumber) value = float(read);
  return scan;
}

}  // namespace

TextFileResult ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  FileReader reader(path);
  if (!reader.IsOpen()) return TextFileResult::kNotOpened;
  // Size checked before any byte is read.
  if (reader.Size() > kMaxTextFileSize) return TextFileResult::kTooLarge;
  std::vector<uint8_t> bytes;
  // A failed read is reported as not opened.
  if (!reader.Block(size_t(reader.Size()), bytes)) return TextFileResult::kNotOpened;
  lines = SplitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return TextFileResult::kRead;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Starting behind the '\n' keeps a final LF from adding an empty line: "a\r\nb\n" gives "a"
    // and "b"; an empty text gives no lines.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    // Only one CR right before the line end is dropped.
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> KeywordValue(std::string_view line, std::string_view keyword) {
  // A prefix match: keyword "DIST" also matches "distance 3".
  if (line.size() < keyword.size() || !EqualIgnoringCase(line.substr(0, keyword.size()), keyword)) return std::nullopt;
  // The character right after the keyword is skipped whatever it is: "Name=abc" with keyword
  // "Name" gives "abc".
  const size_t valueStart = keyword.size() + 1;
  return valueStart < line.size() ? TrimBlanks(line.substr(valueStart)) : std::string_view();
}

bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == '-' || c == '+'; }

bool IsNumberLine(std::string_view line) {
  line = TrimBlanks(line);
  // Only the first character is checked, so "-abc" counts.
  return !line.empty() && IsNumberChar(line.front());
}

NumberScan ReadNumber(std::string_view text, float& value) {
  text = TrimBlanks(text);
  size_t pos = 0;
  // Text behind the number is ignored.
  return ScanNumber(text, pos, value);
}

bool ParseNumbers(std::string_view line, std::vector<float>& numbers) {
  numbers.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    float value = 0;
    // A character that starts no number is stepped over: "1, -2;3e1" gives 1, -2 and 30. On a
    // refusal, numbers keeps those read before it.
    switch (ScanNumber(line, pos, value)) {
      case NumberScan::kNumber: numbers.push_back(value); break;
      case NumberScan::kNone: ++pos; break;
      case NumberScan::kRefused: return false;
    }
  }
  return true;
}

// Every comma changes, so "1,234" reads as 1.234.
bool FixDecimalCommaText(std::string& text) {
  bool replaced = false;
  for (char& c : text) {
    if (c == ',') {
      c = '.';
      replaced = true;
    }
  }
  return replaced;
}

bool ReadTypedNumber(std::string_view text, double& value) {
  std::string typed(TrimBlanks(text));
  FixDecimalCommaText(typed);
  size_t pos = 0;
  double read = 0;
  // "1.5x" stops at 3 of 4 characters, so false.
  if (ScanNumber(typed, pos, read) != NumberScan::kNumber || pos != typed.size()) return false;
  // Under round-to-nearest, -0.0 + 0.0 is +0.0; other values are unchanged.
  value = read + 0.0;  // -0 becomes 0
  return true;
}

std::optional<double> ReadTypedEntry(std::string_view text) {
  double value = 0;
  if (ReadTypedNumber(text, value)) return value;
  ShowMessage(kInvalidEntryMessage, nullptr, kMsgOk);
  return std::nullopt;
}

bool ReadTypedInteger(std::string_view text, int& value) {
  text = TrimBlanks(text);
  // Only a '+' followed by a digit is dropped, so "+-3" stays and fails.
  if (!text.empty() && text.front() == '+' && text.size() > 1 && IsDigit(text[1])) text.remove_prefix(1);
  int read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  // An out-of-range value such as "3000000000" gives an error and false.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  value = read;
  return true;
}

void AppendFixed(std::string& text, double value, int precision, int width) {
  char field[400];  // room for any double in fixed notation with up to 6 decimals
  const char* end = std::to_chars(field, field + sizeof field, value, std::chars_format::fixed, precision).ptr;
  const int length = int(end - field);
  // Padded on the left only, never cut: 3.14159 with precision 2 and width 6 gives "  3.14".
  if (length < width) text.append(size_t(width - length), ' ');
  text.append(field, size_t(length));
}
