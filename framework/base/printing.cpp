/*
 * Keeps the printer settings and the one open print job in two globals that every function here
 * reads and writes. The print dialog stores a printer context and its capabilities. A job started
 * on that printer makes it the drawing layer's output (gOutput), so drawing calls land on the
 * page. Ending the job deletes the printer and points output back at the current window's context,
 * so each further job needs the dialog again. Calls run dialog, start, any number of PrintNewPage,
 * then the end that pairs with the start. PrintViewWindow captures the window, prints it as
 * rectangles of colour runs with noted texts over them, and puts the capture back.
 */
#include "framework/base/printing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "framework/base/bitmaps.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/framework_windows.h"
#include "framework/base/progress_window.h"
#include "platform/drawing.h"
#include "platform/window.h"

PrintSettings gPrintSettings;
PrintJob gPrintJob;

namespace {

constexpr platform::Colour kWhite = 0xFFFFFF;

// Copies the chosen printer's capabilities into the settings the programs read, turning the
// plotter flag into 1 or 0.
void StoreCaps(const platform::PrinterCaps& caps) {
  gPrintSettings.horizontalResolution = caps.widthPixels;
  gPrintSettings.verticalResolution = caps.heightPixels;
  gPrintSettings.horizontalSize = caps.widthMm;
  gPrintSettings.verticalSize = caps.heightMm;
  gPrintSettings.plotter = caps.plotter ? 1 : 0;
  gPrintSettings.planes = caps.planes;
  gPrintSettings.colours = caps.colours;
  gPrintSettings.pens = caps.pens;
  gPrintSettings.brushes = caps.brushes;
}

void StoreCopies(const platform::PrintSetup& setup) {
  gPrintSettings.dialogCopies = std::int16_t(setup.copies);
  // The copies the printer makes itself, or 1 when the driver reports zero or fewer.
  gPrintSettings.copies = std::int16_t(setup.driverCopies > 0 ? setup.driverCopies : 1);
}

// "JOB_" and six capital letters, different from job to job.
std::string JobName() {
  // Seeded once from random_device on the first call and kept across calls, so only the draws
  // change from one name to the next.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string name = "JOB_";
  for (int i = 0; i < 6; ++i) name += char(letter(random));
  return name;
}

// Also clears printerContext, so StartJob returns 0 until a new print dialog supplies a printer.
void DeletePrinter() {
  platform::DeleteContext(gPrintJob.printer);
  gPrintJob.printer = platform::Context::kNone;
  gPrintJob.printerContext = false;
}

// Returns 0, leaving output on the window, when no dialog printer exists or the document will not
// start.
int StartJob() {
  if (!gPrintJob.printerContext) return 0;
  gPrintJob.documentName = JobName();
  if (!platform::StartDocument(gPrintJob.printer, gPrintJob.documentName)) return 0;
  gOutput.context = gPrintJob.printer;
  gOutput.printing = true;
  gPrintJob.printing = true;
  // A first page the printer refuses does not fail the start: the job opens marked aborted,
  // PrintNewPage then does nothing, and the end aborts the document.
  gPrintJob.aborted = !platform::StartPage(gPrintJob.printer);
  return 1;
}

// Back from the printer to the current window's context.
void ReturnToWindow(bool withObjects) {
  // Switches back only while output still points at the printer. With objects, the pen and brushes
  // are released from the printer before it is deleted, and pattern brushes are loaded again once
  // the window's context is current.
  if (gOutput.context == gPrintJob.printer && gPrintJob.printer != platform::Context::kNone) {
    if (withObjects) ReleaseDrawingObjects();
    DeletePrinter();
    gOutput.printing = false;
    gPrintJob.printing = false;
    // With no current window, output is left with no context.
    gOutput.context = gOutput.currentWindow ? gOutput.currentWindow->context : platform::Context::kNone;
    if (withObjects) LoadPatternBrushes();
  }
  // A dialog printer that never started a job is let go here too, and both printing flags are
  // cleared in every case.
  if (gPrintJob.printer != platform::Context::kNone) DeletePrinter();
  gOutput.printing = gPrintJob.printing = false;
}

}  // namespace

void ResetPrinting() {
  // Deletes the context directly and then resets both records to their defaults, so scale becomes
  // 100 and both copy counts 1.
  if (gPrintJob.printer != platform::Context::kNone) platform::DeleteContext(gPrintJob.printer);
  gPrintSettings = {};
  gPrintJob = {};
}

void QueryDefaultPrinter() {
  platform::PrintSetup setup;
  platform::PrinterCaps caps;
  // On failure the earlier settings stay; only the capabilities are kept, not the setup.
  if (!platform::QueryDefaultPrinter(setup, caps)) return;
  StoreCaps(caps);
}

int PrintSetupDialog() {
  // Storing a new printer deletes the old context, which during a job is the one being drawn on.
  if (IsPrinting()) return 0;  // one job at a time
  platform::PrintSetup setup;
  setup.landscape = gPrintSettings.landscape != 0;
  setup.scalePercent = gPrintSettings.scale;
  // The dialog starts at one copy; the count chosen comes back in setup and is stored by
  // StoreCopies.
  setup.copies = 1;
  platform::PrinterCaps caps;
  platform::Context printer = platform::PrintDialog(ActiveOrMainWindow(), setup, caps);
  // Cancel keeps the previous printer and settings.
  if (printer == platform::Context::kNone) return 0;
  if (gPrintJob.printer != platform::Context::kNone) DeletePrinter();
  gPrintJob.printer = printer;
  gPrintJob.printerContext = true;
  StoreCaps(caps);
  StoreCopies(setup);
  return 1;
}

void SetPrintLandscape(int flag) { gPrintSettings.landscape = flag; }
void SetPrintScale(int percent) { gPrintSettings.scale = percent; }
bool IsPrinting() { return gPrintJob.printing; }
PrintSettings* GetPrintSettings() { return &gPrintSettings; }

int StartPrintJob() { return StartJob(); }

// The pen and brushes are released before output moves to the printer and loaded after it, so they
// are made for the context then in effect. On failure output is unchanged, so they are reloaded
// for the window.
int StartPrintJobWithObjects() {
  if (!gPrintJob.printerContext) return 0;
  ReleaseDrawingObjects();
  if (!StartJob()) {
    LoadPatternBrushes();
    return 0;
  }
  LoadPatternBrushes();
  return 1;
}

void PrintNewPage() {
  if (!gPrintJob.printing || gPrintJob.aborted) return;
  // Both ending the page and starting the next must succeed; if either fails the document is
  // aborted, and later calls do nothing until the job ends.
  if (!platform::EndPage(gPrintJob.printer) || !platform::StartPage(gPrintJob.printer)) {
    gPrintJob.aborted = true;
    platform::AbortDocument(gPrintJob.printer);
  }
}

void EndPrintJob() {
  if (gPrintJob.printing) {
    // A job with a refused page, or whose last page cannot be ended, is aborted rather than
    // finished.
    if (!gPrintJob.aborted && platform::EndPage(gPrintJob.printer)) platform::EndDocument(gPrintJob.printer);
    else platform::AbortDocument(gPrintJob.printer);
  }
  ReturnToWindow(true);
}

void EndPrintJobPlain() {
  // An aborted job is left as PrintNewPage or the start left it. Drawing objects stay as they are,
  // matching StartPrintJob.
  if (gPrintJob.printing && !gPrintJob.aborted) {
    if (platform::EndPage(gPrintJob.printer)) platform::EndDocument(gPrintJob.printer);
    else platform::AbortDocument(gPrintJob.printer);
  }
  ReturnToWindow(false);
}

void FreePrinterSetup() {
  if (gPrintJob.printer != platform::Context::kNone) DeletePrinter();
}

// Compares the page's height-to-width ratio with the window's, so the limiting side fills 90% of
// the page. Example: w 641, h 481, page 4800 x 6600 gives ratio 1.375 against 0.75, so width
// limits: 4800*0.9/641 = 6.74, floored to 6. A fit below 1 stays fractional; bad input gives 1.
double PrintViewScale(double w, double h, int horizontalResolution, int verticalResolution) {
  if (w <= 0 || h <= 0 || horizontalResolution <= 0 || verticalResolution <= 0) return 1;
  double pageAspect = double(verticalResolution) / horizontalResolution;
  double fit = pageAspect < std::fabs(h / w) ? verticalResolution * 0.9 / h : horizontalResolution * 0.9 / w;
  return fit >= 1 ? std::floor(fit) : fit;
}

namespace {

// The platform's font height for a height of 0.
constexpr int kDefaultFontHeight = 16;

// A pixel edge of the window on the page, its origin at `origin` (the same
// rounding for the right edge of one run and the left edge of the next).
int PageEdge(double origin, int pixel, double scale) { return int(std::lround(origin + pixel * scale)); }

// Noted texts drawn on the page, their rectangles and fonts scaled as the
// window's pixels are: glyphs only, over the pixels printed.
void DrawTextsOnPage(const std::vector<NotedText>& texts, double scale, double x0, double y0) {
  const TextStyle before = gTextStyle;
  // A transparent background keeps text boxes from painting over the printed pixels; the mode and
  // text style are restored afterwards.
  const int mode = platform::SetBackMode(gOutput.context, platform::kBackTransparent);
  // Zero stays zero (the platform's default); any other size stays at least 1, so a small scale
  // never turns a set size into the default.
  const auto scaled = [scale](int size) { return size == 0 ? 0 : std::max(int(std::lround(size * scale)), 1); };
  for (const NotedText& t : texts) {
    gTextStyle = t.style;
    // Height 0 is replaced by the default height before scaling, so the font grows with the print;
    // width 0 is kept.
    gTextStyle.charHeight = scaled(t.style.charHeight != 0 ? t.style.charHeight : kDefaultFontHeight);
    gTextStyle.charWidth = scaled(t.style.charWidth);
    DrawStyledText(PageEdge(x0, t.rect.left, scale), PageEdge(y0, t.rect.top, scale), PageEdge(x0, t.rect.right, scale),
                   PageEdge(y0, t.rect.bottom, scale), t.text.c_str(), t.format);
  }
  platform::SetBackMode(gOutput.context, mode);
  gTextStyle = before;
}

// The current window's pixels printed as PrintViewWindow says, and `texts`
// over them.
void PrintWindowAndTexts(const std::vector<NotedText>& texts) {
  platform::Size client = platform::GetClientSize(gOutput.currentWindow->window);
  // One extra column and row beyond the client size, the same size PrintViewScale is given.
  const int w = client.width + 1, h = client.height + 1;
  const int hres = gPrintSettings.horizontalResolution, vres = gPrintSettings.verticalResolution;
  const double scale = PrintViewScale(w, h, hres, vres);
  platform::Bitmap captured = platform::Bitmap::kNone;
  // A failed capture prints nothing; the bitmap is still released.
  if (!CaptureWindowBitmap({0, 0, client.width, client.height}, &captured)) {
    ReleaseBitmapDc(captured);
    return;
  }
  // The plain start, paired with EndPrintJobPlain below.
  if (StartPrintJob()) {
    platform::Context page = gOutput.context;
    // When the dialog asked for more copies than the printer makes, the rest are printed as
    // separate passes: 3 asked with 1 made gives 3+1-1 = 3 passes; 3 with 3 gives 1.
    int copies = gPrintSettings.dialogCopies > gPrintSettings.copies
                     ? gPrintSettings.dialogCopies + 1 - gPrintSettings.copies
                     : 1;
    ShowWaitCursor(true);
    // Centres the scaled client area: page width 4800, scale 6, width 640 gives (4800-3840)/2 =
    // 480.
    const double x0 = std::trunc((hres - scale * client.width) * 0.5),
                 y0 = std::trunc((vres - scale * client.height) * 0.5);
    OpenProgressWindow("Printing Window...", "0 %", "Cancel");
    auto edge = [&](double origin, int pixel) { return PageEdge(origin, pixel, scale); };
    // The null pen keeps rectangles without outlines; the pen selected before is restored after
    // all copies.
    platform::Pen pen = platform::SelectPen(page, platform::GetStockPen(platform::StockPen::kNull));
    bool cancelled = false;
    for (int copy = 0; copy < copies && !cancelled; ++copy) {
      platform::SelectPen(page, platform::GetStockPen(platform::StockPen::kNull));
      platform::Brush previous = platform::SelectBrush(page, platform::GetStockBrush(platform::StockBrush::kWhite));
      // Fills the page white first, which lets white runs be skipped.
      platform::Rectangle(page, 0, 0, hres - 1, vres - 1);
      for (int y = 0; y < h && !cancelled; ++y) {
        platform::Colour brushColour = kWhite;
        // Each row starts with a white brush, so brushColour matches what is selected.
        platform::Brush brush = platform::CreateSolidBrush(kWhite);
        platform::SelectBrush(page, brush);
        for (int x = 0; x < w;) {
          platform::Colour c = platform::GetPixel(gCapture.memory, x, y);
          int run = 1;
          while (x + run < w && platform::GetPixel(gCapture.memory, x + run, y) == c) ++run;
          if (c != kWhite) {
            // A new brush is made only when the colour changes; the old one is deleted after its
            // replacement is selected.
            if (c != brushColour) {
              platform::Brush next = platform::CreateSolidBrush(c);
              platform::SelectBrush(page, next);
              platform::DeleteObject(brush);
              brush = next;
              brushColour = c;
            }
            // With the null pen a rectangle covers up to right - 2.
            platform::Rectangle(page, edge(x0, x), edge(y0, y), edge(x0, x + run) + 1, edge(y0, y + 1) + 1);
          }
          x += run;
        }
        // The hollow stock brush is selected before the row's brush is deleted, so no deleted
        // brush stays selected.
        platform::SelectBrush(page, platform::GetStockBrush(platform::StockBrush::kHollow));
        platform::DeleteObject(brush);
        // Percent of rows done: row 240 of 481 gives 49.
        int percent = y * 100 / h;
        char text[16];
        std::snprintf(text, sizeof text, "%d %%", percent);
        // A nonzero result cancels: the remaining rows are skipped, but the page so far is still
        // ended by EndPrintJobPlain.
        cancelled = UpdateProgress(percent, text) != 0;
      }
      platform::SelectBrush(page, previous);
      // A cancelled copy gets no texts drawn over it.
      if (cancelled) break;
      DrawTextsOnPage(texts, scale, x0, y0);
      // A new page between copies only, not after the last.
      if (copy + 1 < copies) PrintNewPage();
      // Resets the progress between copies; a cancel here stops the later copies.
      cancelled = UpdateProgress(0, "          ") != 0;
    }
    platform::SelectPen(page, pen);
    CloseProgressWindow();
    ShowWaitCursor(false);
    EndPrintJobPlain();
  }
  // The capture back onto the window, then let it go.
  platform::Blit(gOutput.currentWindow->context, 0, 0, w, h, gCapture.memory, 0, 0, platform::kMixCopy);
  ReleaseBitmapDc(captured);
}

}  // namespace

void PrintViewWindow(const std::function<void()>& draw) {
  // Nothing is printed without a current window or a dialog printer.
  if (!gOutput.currentWindow || !gPrintJob.printerContext) return;
  if (!draw) {
    PrintWindowAndTexts({});
    return;
  }
  // The window's picture without its texts, which go to the page as text;
  // then the window as it was.
  PrintWindowAndTexts(DrawNotingTexts(draw));
  draw();
}

namespace {

// Any alignment other than right or centre is left; single-line and no-prefix keep each text on
// one line with '&' shown as typed.
unsigned ListingTextFormat(ListingAlign align) {
  const unsigned alignment = align == ListingAlign::kRight    ? platform::kTextRight
                             : align == ListingAlign::kCentre ? platform::kTextCentre
                                                              : platform::kTextLeft;
  return alignment | platform::kTextSingleLine | platform::kTextNoPrefix;
}

}  // namespace

void DrawListingPage(const ListingPage& page) {
  constexpr std::int16_t kBlack = 0;
  SetPenColor(kBlack);
  for (const ListingLine& line : page.lines) DrawLine(line.x1, line.y1, line.x2, line.y2);
  for (const ListingText& text : page.texts)
    DrawStyledText(text.left, text.top, text.right, text.bottom, text.text.c_str(), ListingTextFormat(text.align));
}

void PrintListingPages(const std::vector<ListingPage>& pages, ListingSizes sizes) {
  constexpr std::int16_t kInk = 0, kPaper = 30;  // palette indexes: black on white
  // Row height becomes the character height and the column unit the character width for every
  // page.
  SetTextStyle("Arial", sizes.rowHeight, sizes.columnUnit, 0, kInk, kPaper, platform::kBackOpaque);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) PrintNewPage();
    DrawListingPage(pages[i]);
  }
  SetDefaultTextStyle();
  EndPrintJob();
}
