// ksb's record views as the user works them: opened by their commands, the
// pixels they show read back from the window, repainted when the selector
// picks another record, printed from the selector, closed by "<-".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/base/drawing_layer.h"
#include "platform/drawing.h"
#include "platform/test_seams.h"
#include "platform/window.h"
#include "speakerbase/balloon_view.h"
#include "speakerbase/data_sheet.h"
#include "speakerbase/polar_plot.h"
#include "speakerbase/shell/record_selector.h"
#include "speakerbase/shell/record_view_windows.h"
#include "speakerbase/shell/speaker_command_table.h"
#include "speakerbase/shell/speaker_editor.h"
#include "tests/speakerbase/shell/ksb_fixture.h"
#include "tests/support/bitmap_compare.h"

namespace {

SpeakerDatabase& Db() { return gSpeakerEditor.database; }

// Reads the colour of the open view's surface. Only valid inside RunView's steps, while the view
// window exists.
platform::Colour Pixel(int x, int y) { return platform::test::SurfacePixel(OpenRecordViewWindow(), x, y); }

platform::Size ViewSize() { return platform::GetClientSize(OpenRecordViewWindow()); }

// Posted rather than sent, so the click is handled by the view's own message loop, as a real
// button press would be.
void PostButton(int id) { platform::PostMessage(MainWindow.window, platform::msg::kCommand, platform::WParam(id)); }

class RecordViewTest : public KsbTest {
 protected:
  void SetUp() override {
    KsbTest::SetUp();
    StartWithExample();
  }
  // Runs `command` with `steps` acting whenever its view waits; the last
  // step's "<-" must close it.
  void RunView(int command, std::vector<std::function<void()>> steps) {
    steps.push_back([] { PostButton(kBackButtonId); });
    size_t next = 0;
    platform::test::SetIdleHook([&] {
      if (next < steps.size()) steps[next++]();
    });
    Command(command);
    // Cleared before `steps` and `next`, which the hook holds by reference, go out of scope.
    platform::test::SetIdleHook(nullptr);
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(OpenRecordViewWindow(), platform::Window::kNone);
    EXPECT_TRUE(platform::IsWindowVisible(RecordSelector()));
  }
};

TEST_F(RecordViewTest, TheDataSheetFramesItsCellsAndTheSelectorCopiesIt) {
  RunView(kCmdDataSheet, {[] {
                            const platform::Size size = ViewSize();
                            const DataSheetLayout layout = LayOutDataSheet(Db().currentRecord, size.width, size.height);
                            ASSERT_FALSE(layout.cells.empty());
                            for (const DataSheetCell& cell : layout.cells) {
                              const int midY = (cell.frame.top + cell.frame.bottom) / 2;
                              // Each cell's frame is drawn in palette colour 0; it is checked at
                              // the midpoint of the left edge and of the top edge.
                              EXPECT_EQ(Pixel(cell.frame.left, midY), gPalette.colours[0]);
                              EXPECT_EQ(Pixel((cell.frame.left + cell.frame.right) / 2, cell.frame.top),
                                        gPalette.colours[0]);
                            }
                            // The copy is checked in the next step, after this press has been
                            // handled.
                            platform::test::DialogUser(RecordSelector()).Press(kSelectorCopy);
                          },
                          [] {
                            // The window's client area with a white extra column and row.
                            const platform::Size copied = platform::GetBitmapSize(platform::test::ClipboardBitmap());
                            EXPECT_EQ(copied.width, ViewSize().width + 1);
                            EXPECT_EQ(copied.height, ViewSize().height + 1);
                          }});
}

TEST_F(RecordViewTest, PolarCurvesOfAFlatBalloonLieOnTheOuterRingAndFollowTheSelector) {
  // The first record radiates 0 dB everywhere.
  for (int band = 0; band < kBandCount; ++band) std::ranges::fill(Db().records[0].type->BalloonBand(band), 225);
  // Selects record 0 again after its balloons were changed, so the view opened next lays out the
  // changed data.
  RebuildRecordSelector(0);
  std::vector<platform::Colour> first;
  // Pixels along the outer ring of the 1 kHz plot.
  const auto ring = [&first](bool record) {
    const platform::Size size = ViewSize();
    const PolarPlotLayout layout = LayOutPolarPlots(Db().currentRecord, size.width, size.height);
    std::vector<platform::Colour> pixels;
    for (int k = 0; k < kPolarPoints; ++k) {
      // kPolarPoints points, 5 degrees apart, on the outer radius of cell 3.
      const ViewPoint p = PolarPoint(layout.cells[3].centre, layout.radius, 5.0 * k);
      pixels.push_back(Pixel(p.x, p.y));
    }
    if (record) first = pixels;
    return pixels;
  };
  RunView(kCmdPolarPlots, {[&] {
                             const std::vector<platform::Colour> pixels = ring(true);
                             const auto count = [&](int16_t pen) {
                               return std::ranges::count(pixels, gPalette.colours[pen]);
                             };
                             EXPECT_GT(count(kHorizontalCurvePen), 0);
                             EXPECT_GT(count(kVerticalCurvePen), 0);
                             // Every sampled point must be one of the two curve pens, with both
                             // pens present: the curves cover the whole ring.
                             EXPECT_EQ(count(kHorizontalCurvePen) + count(kVerticalCurvePen), kPolarPoints);
                           },
                           [] { platform::test::DialogUser(RecordSelector()).Choose(kSelectorTypeList, 1); },
                           [&] {
                             EXPECT_EQ(Db().currentRecordIndex, 1);
                             EXPECT_NE(ring(false), first) << "the plots of the second record";
                           }});
}

TEST_F(RecordViewTest, TheBalloonWindowsButtonsRedrawItAndTheSelectorPrintsIt) {
  std::vector<platform::Colour> before;
  const auto middleRow = [] {
    const platform::Size size = ViewSize();
    std::vector<platform::Colour> row;
    // Every third pixel of the middle row is enough to see the picture change.
    for (int x = 0; x < size.width; x += 3) row.push_back(Pixel(x, size.height / 2));
    return row;
  };
  platform::test::PrintDialogScript prints;
  const std::string pdf = Path("balloon.pdf");
  prints.PrintToPdf(pdf, 150);
  RunView(kCmdBalloons, {[&] { before = middleRow(); }, [] { PostButton(kToggle3DButtonId); },
                         [&] {
                           EXPECT_NE(middleRow(), before) << "the 3D balloon alone";
                           before = middleRow();
                           platform::test::ScrollAction(OpenRecordViewWindow(), platform::ScrollBar::kHorizontal,
                                                        platform::kScrollPageDown);
                         },
                         [&] { EXPECT_NE(middleRow(), before) << "turned by the scroll bar"; },
                         [] { platform::test::DialogUser(RecordSelector()).Press(kSelectorPrint); }});
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

// The bytes of `words`, sorted: a PDF's text layer is compared by them,
// as its reader may split a word of a narrowed font ("Ref:") in two.
std::string Characters(const std::vector<std::string>& words) {
  std::string characters;
  for (const std::string& word : words) characters += word;
  std::sort(characters.begin(), characters.end());
  return characters;
}

// The words of a view's texts as a PDF's text layer gives them, sorted.
std::vector<std::string> WordsOf(const std::vector<ViewText>& texts) {
  ListingPage page;
  for (const ViewText& t : texts) page.texts.push_back({0, 0, 0, 0, t.text});
  return ListingWords(page);
}

// Collects the text of each legend entry from `first` up to, not including, `end`.
std::vector<ViewText> TextsOf(const LegendEntry* first, const LegendEntry* end) {
  std::vector<ViewText> texts;
  for (; first != end; ++first) texts.push_back(first->text);
  return texts;
}

// Printed from the selector into a PDF file, each view is the picture the
// window shows with its texts as text: the page's text layer holds the
// view's words.
TEST_F(RecordViewTest, EachViewPrintsItsTextsAsText) {
  const SpeakerType& record = Db().currentRecord;
  // Pairs each view's command with a function that lays that view out for a given size and gathers
  // all of its texts: title or heading, cell texts and legend.
  const struct {
    int command;
    std::function<std::vector<ViewText>(int, int)> texts;  // of the view laid out for the window's size
  } views[] = {
      {kCmdDataSheet,
       [&](int width, int height) {
         const DataSheetLayout layout = LayOutDataSheet(record, width, height);
         std::vector<ViewText> texts = {layout.title};
         for (const DataSheetCell& cell : layout.cells) texts.push_back(cell.text);
         return texts;
       }},
      {kCmdPolarPlots,
       [&](int width, int height) {
         const PolarPlotLayout layout = LayOutPolarPlots(record, width, height);
         std::vector<ViewText> texts = {layout.heading};
         for (const PolarPlotCell& cell : layout.cells) {
           texts.push_back(cell.header);
           texts.insert(texts.end(), cell.labels.begin(), cell.labels.end());
         }
         const std::vector<ViewText> legend =
             TextsOf(layout.legend.data(), layout.legend.data() + layout.legend.size());
         texts.insert(texts.end(), legend.begin(), legend.end());
         return texts;
       }},
      {kCmdBalloons,
       [&](int width, int height) {
         // Laid out as the view first opens, before any band change or 3D toggle, matching the
         // picture printed in the only step.
         const BalloonLayout layout = LayOutBalloonView(record, kBalloonStartBand, false, width, height);
         std::vector<ViewText> texts = {layout.heading, layout.bandHeader};
         for (const BalloonViewCell& cell : layout.cells) {
           texts.push_back(cell.title);
           texts.insert(texts.end(), cell.labels.begin(), cell.labels.end());
         }
         const std::vector<ViewText> legend =
             TextsOf(layout.legend.data(), layout.legend.data() + layout.legend.size());
         texts.insert(texts.end(), legend.begin(), legend.end());
         return texts;
       }},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.command);
    platform::test::PrintDialogScript prints;
    const std::string pdf = Path("view" + std::to_string(view.command) + ".pdf");
    prints.PrintToPdf(pdf, 150);
    std::vector<std::string> expected;
    RunView(view.command, {[&] {
              const platform::Size size = ViewSize();
              // Taken at the window's actual size, because layout, and so the texts, depend on it.
              expected = WordsOf(view.texts(size.width, size.height));
              platform::test::DialogUser(RecordSelector()).Press(kSelectorPrint);
            }});
    // Guards against passing on a near-empty layout, where the character comparison would prove
    // little.
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(Characters(PdfPageWords(pdf, 1)), Characters(expected));
  }
}

// The main window's outer size set as the user drags it.
void ResizeMainWindow(int width, int height) {
  const platform::Rect outer = platform::GetWindowRect(MainWindow.window);
  // Keeps the top-left corner and sets the outer size, repainting the window.
  platform::MoveWindow(MainWindow.window, outer.left, outer.top, width, height, true);
}

// Whether the view drew anything but white in the columns from `x` on.
bool DrawnFromColumn(int x) {
  const platform::Size size = ViewSize();
  for (; x < size.width; x += 2)
    for (int y = 0; y < size.height; y += 2)
      if (Pixel(x, y) != gPalette.colours[30]) return true;
  return false;
}

TEST_F(RecordViewTest, EachViewFollowsTheMainWindowsSize) {
  // A known starting size, with Pump letting the resize take effect before any view opens.
  ResizeMainWindow(700, 500);
  Pump();
  struct Case {
    int command;
    // Data sheet and polar plots keep a 32-pixel right margin; the balloons' scroll bars take that
    // margin, so theirs is 0.
    int rightMargin;  // the balloons' scroll bars take the margin
  };
  for (const Case& c : {Case{kCmdDataSheet, 32}, Case{kCmdPolarPlots, 32}, Case{kCmdBalloons, 0}}) {
    SCOPED_TRACE(c.command);
    int oldWidth = 0;
    RunView(c.command, {[&] {
                          oldWidth = ViewSize().width;
                          ResizeMainWindow(1000, 720);
                        },
                        [&] {
                          const platform::Size main = platform::GetClientSize(MainWindow.window);
                          const platform::Rect view = platform::GetWindowRect(OpenRecordViewWindow());
                          EXPECT_EQ(view.left, 32);
                          EXPECT_EQ(view.top, 24);
                          EXPECT_EQ(view.right, main.width - c.rightMargin);
                          // The view stays 32 from the left, 24 from the top and 24 from the
                          // bottom of the main window's client area.
                          EXPECT_EQ(view.bottom, main.height - 24);
                          EXPECT_GT(ViewSize().width, oldWidth + 200);
                          // Something must be drawn beyond the old width, showing the view was
                          // laid out again and not just stretched.
                          EXPECT_TRUE(DrawnFromColumn(oldWidth)) << "drawn for the new size";
                          ResizeMainWindow(700, 500);
                        },
                        [&] {
                          const platform::Size main = platform::GetClientSize(MainWindow.window);
                          EXPECT_EQ(platform::GetWindowRect(OpenRecordViewWindow()).right, main.width - c.rightMargin);
                          // Shrinking back must restore the first width exactly.
                          EXPECT_EQ(ViewSize().width, oldWidth);
                        }});
  }
}

}  // namespace
