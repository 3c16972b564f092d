// The read-outs' formatting: printf's texts, except that a number that
// rounds to zero never shows a minus sign.
#include "framework/core/text_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FormatTextTest, ANumberRoundedToZeroShowsNoSign) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {FormatText("dE : %1.1f dB", -0.04), "dE : 0.0 dB"},
      {FormatText("%5.1f|", -0.04), "  0.0|"},  // the width of a positive zero
      {FormatText("%-6.2f|", -0.001), "0.00  |"},
      {FormatText("%+.1f", -0.01), "+0.0"},
      {FormatText("%3.0f\xB0", -0.4), "  0\xB0"},
      {FormatText("%.2e", -0.0), "0.00e+00"},
      {FormatText("%g", -0.0), "0"},
      {FormatText("%0.3f", double(-0.0001f)), "0.000"},
      {FormatText("%*.*f|", 6, 1, -0.02), "   0.0|"},
      {FormatText("%.1Lf", -0.01L), "0.0"},
      // What is not zero keeps its sign, and the rest is printf's.
      {FormatText("%1.1f", -0.06), "-0.1"},
      {FormatText("%.1e", -1e-300), "-1.0e-300"},
      {FormatText("%d %s %5.2f %% %c %03u %lx %ld", -3, "a", -0.001, 'z', 7u, 255ul, -4l), "-3 a  0.00 % z 007 ff -4"},
      {FormatText("%f", std::nan("")), "nan"},
      {FormatText("%.1f", -INFINITY), "-inf"},
      {FormatText("no numbers"), "no numbers"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
