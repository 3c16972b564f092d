/*
 * Shows traced ray paths in two child windows over the drawing area, one at a time: a reflection
 * view, where the ordinary view code draws the model with every path or only one path visible, and
 * an impulse-response plot of level against arrival time for one frequency band. ShowRayPaths
 * computes the response and creates a scroll bar and buttons that both windows share. It then
 * loops, running one window after the other, until the user closes instead of switching. Each Run
 * function blocks in WaitUntilDoneOrCancelled while RouteRayWindowMessage passes the messages on
 * to handlers that change the shared gRayWindows state, whose context pointer also marks a running
 * session. The scroll-position arithmetic, time span, Alcons value and plot layout are plain
 * functions placed after the windows.
 */
#include "design/windows/ray_windows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "design/acoustics/audio_profile.h"
#include "design/acoustics/auralisation.h"
#include "design/acoustics/impulse_response.h"
#include "design/acoustics/level_map.h"
#include "design/acoustics/ray_file.h"
#include "design/acoustics/realtime_playback.h"
#include "framework/base/bitmaps.h"
#include "framework/base/file_dialogs.h"
#include "framework/base/framework_dialogs.h"
#include "framework/base/framework_windows.h"
#include "framework/base/input_loop.h"
#include "framework/base/status_line.h"
#include "framework/base/view_state.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/services.h"
#include "framework/core/state_reset.h"
#include "framework/core/text_format.h"
#include "framework/view/rendering.h"
#include "framework/view/view_panel.h"
#include "framework/view/view_transform.h"
#include "platform/window.h"

// Holds the session's controls, child window record, path selection and marker; ShowRayPaths
// resets it to its defaults before and after every session.
RayWindowState gRayWindows;

void ResetRayWindows() { gRayWindows = RayWindowState{}; }

namespace {

// Constructing kReset hands ResetRayWindows to StateReset.
const StateReset kReset(ResetRayWindows);

constexpr int kBarHeight = 18, kBarFromBottom = 22, kBarButtonWidth = 60, kBarButtons = 3;
constexpr int kSideButton = 32;
constexpr int kRealTimeButtonTop = 320, kProfileButtonTop = 352;  // below the top margin
constexpr int16_t kBlack = 0, kWhite = 30, kGridColour = 1, kPathColour = 19, kDecayColour = 29;
constexpr int kFontHeight = 16, kFontWidth = 7;
// The details' box: its lines, the gap to the marker, the room it leaves at
// the right edge, its padding round the texts.
constexpr int kDetailsLine = kFontHeight + 2, kDetailsGap = 4, kDetailsFromRight = 56, kDetailsPadding = 3;

constexpr const char* kBandButtonTexts[] = {"125", "250", "500", " 1k", " 2k", " 4k", " 8k", "\xF8"};
constexpr const char* kBandNames[] = {"125 Hz",  "250 Hz",  "500 Hz",  "1000 Hz",
                                      "2000 Hz", "4000 Hz", "8000 Hz", "125 Hz - 8 kHz"};
// Candidate plot spans in milliseconds, ascending; ImpulseTimeSpan takes the first one above the
// latest arrival.
constexpr float kTimeSpans[] = {100,  200,  300,  400,  500,  600,  700,  800,  900,  1000,
                                1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};

RayWindowState& W() { return gRayWindows; }

// Clamped so that an out-of-range band in the context cannot index past the band tables or the
// per-band result arrays; kAllBands itself is a valid index.
int Band() { return std::clamp(W().context->band, 0, int(kAllBands)); }

// The RayPath objects of the model in list order, numbered from 0.
template <typename Visit>
void ForEachPath(const ObjectList& model, Visit&& visit) {
  // An object counts as a path when RayPathReflectionCount gives 0 or more; i counts only those,
  // so other objects in the list leave no gaps in the numbering used by the selection and the
  // scroll bar.
  int i = 0;
  for (GraphicObject* o = model.first; o; o = o->next)
    if (RayPathReflectionCount(o) >= 0) visit(o, i++);
}

ObjectList& Model() { return *W().context->design.model; }
RayResults& Results() { return W().context->search->results; }

// Destroys only a control that was made and then marks it gone, so a second call, or a call on a
// control that was never made, does nothing.
void DestroyIfMade(platform::Window& window) {
  if (window != platform::Window::kNone) DestroyControl(window);
  window = platform::Window::kNone;
}

// The child window over the drawing area and the controls along the bottom
// margin and the left edge, for the main window's client size now.
void PlaceWindows() {
  const platform::Size main = platform::GetClientSize(MainWindow.window);
  RayWindowState& w = W();
  // Only the impulse window's child is moved here; its record gets the new client area, so
  // CurrentPlot and the paint read the new size.
  if (w.record.window != platform::Window::kNone && w.open == RayWindowKind::kImpulse) {
    platform::MoveWindow(w.record.window, kDrawMarginLeft, kDrawMarginTop,
                         main.width - kDrawMarginLeft - kDrawMarginRight,
                         main.height - kDrawMarginTop - kDrawMarginBottom, false);
    const platform::Size client = platform::GetClientSize(w.record.window);
    w.record.left = w.record.top = 0;
    w.record.right = client.width;
    w.record.bottom = client.height;
  }
  // The scroll bar takes whatever width the three bar buttons leave between the margins, at least
  // 1 pixel, so a very narrow window still gives it a positive width.
  const int barWidth = std::max(main.width - kDrawMarginLeft - kDrawMarginRight - kBarButtons * kBarButtonWidth, 1);
  const int y = main.height - kBarFromBottom;
  int x = kDrawMarginLeft;
  platform::MoveWindow(w.scrollBar, x, y, barWidth, kBarHeight, true);
  x += barWidth;
  for (platform::Window button : {w.switchButton, w.printButton, w.copyButton}) {
    platform::MoveWindow(button, x, y, kBarButtonWidth, kBarHeight, true);
    x += kBarButtonWidth;
  }
  platform::MoveWindow(w.backButton, 0, kDrawMarginTop, kSideButton, kSideButton, true);
}

void CreateBarControls() {
  RayWindowState& w = W();
  // The controls are made at position zero; PlaceWindows at the end gives them their real places
  // from the client size.
  w.scrollBar = CreateHorizontalScrollBar("", 0, 0, 1, kBarHeight, kPathScrollBarId);
  w.switchButton = CreatePushButton("ETC", 0, 0, kBarButtonWidth, kBarHeight, kSwitchButtonId);
  w.printButton = CreatePushButton("PRINT", 0, 0, kBarButtonWidth, kBarHeight, kRayPrintButtonId);
  w.copyButton = CreatePushButton("COPY", 0, 0, kBarButtonWidth, kBarHeight, kRayCopyButtonId);
  w.backButton = CreatePushButton("<-", 0, 0, kSideButton, kSideButton, kRayBackButtonId);
  // The range stays kPathScrollRange whatever the path count; PathScrollPosition and
  // ScrollPathSelection convert between this range and path indices.
  platform::SetScrollRange(w.scrollBar, platform::ScrollBar::kControl, 0, kPathScrollRange, false);
  PlaceWindows();
}

void DestroyBarControls() {
  RayWindowState& w = W();
  for (platform::Window* c : {&w.scrollBar, &w.switchButton, &w.printButton, &w.copyButton, &w.backButton})
    DestroyIfMade(*c);
}

void UpdateScrollBar() {
  platform::SetScrollPosition(W().scrollBar, platform::ScrollBar::kControl,
                              PathScrollPosition(W().selection, W().paths), true);
}

// ---- Drawing ----

// The width the texts below give a text of `characters` characters.
int TextWidth(size_t characters) { return int(characters) * kFontWidth + 8; }

void Text(int x, int y, const std::string& text, int16_t colour = kWhite, unsigned align = platform::kTextLeft) {
  SetTextStyle("Arial", kFontHeight, kFontWidth, 0, colour, kBlack, platform::kBackTransparent);
  const int width = TextWidth(text.size());
  // A right-aligned text's box ends at x: a 3-character label at x 30 is 29 pixels wide and spans
  // 1 to 30.
  const int left = align == platform::kTextRight ? x - width : x;
  DrawStyledText(left, y, left + width, y + kFontHeight + 2, text.c_str(), align | platform::kTextSingleLine);
}

ImpulsePlot CurrentPlot() {
  // Recomputed from the current client size on every use, so the marker, the details and the plot
  // agree after a resize.
  return LayoutImpulsePlot(GetClientWidth(), GetClientHeight(), Results().highestLevel, Results().latestArrival);
}

std::string PositionText(const ObjectVertex& p) {
  return FormatText("X: %3.1f", p.x) + "  " + FormatText("Y: %3.1f", p.y) + "  " + FormatText("Z: %3.1f", p.z);
}

std::string SourceTypeName(const GraphicObject* path) {
  const auto& speakers = W().context->search->tables.speakers.entries;
  const size_t index = RayPathTag(path, 0);
  // An index past the speaker table, or an entry without a type, gives an empty name instead of a
  // failed lookup.
  if (index >= speakers.size() || !speakers[index].type) return "";
  return speakers[index].type->TypeName();
}

void DrawMarker() {
  const RayWindowState& w = W();
  // With XOR, drawing the same line a second time restores the pixels under it, so the marker can
  // be erased by drawing it again.
  SetDrawMode(platform::kMixXor);
  SetPenColor(kWhite);
  DrawLine(w.markerX, w.markerBottom, w.markerX, w.markerTop);
  SetDrawMode(platform::kMixCopy);
}

// A path's details, a line a text.
std::vector<std::string> PathDetails(const GraphicObject* path, int band, double level) {
  const double t = RayPathTime(path);
  // dE and dT are measured from the band's direct level and first arrival; the source is the
  // path's first vertex and the target its last.
  std::vector<std::string> lines = {FormatText("dE : %1.1f dB", level - Results().directLevel[size_t(band)]) + "   " +
                                        FormatText("dT : %1.2f ms", t - Results().firstArrival[size_t(band)]),
                                    "Source : " + SourceTypeName(path) + "  " + PositionText(path->vertices[0]),
                                    "Target : " + PositionText(path->vertices[path->vertexCount - 1])};
  // A direct path, with zero reflections, gets no face line.
  if (RayPathReflectionCount(path) > 0) lines.push_back(ReflectingFacesText(path));
  return lines;
}

// The box of the selected path's details, never over its marker, and at
// most 56 pixels from the right edge: beside the top of the marker, left of
// it where there is room, else right of it; where neither side has room
// (a narrow window), at the marker under the plot's time axis, or above the
// marker when the window is too low for that. The box covers the plot
// there; its black ground keeps the texts readable over the grid and the
// other paths.
platform::Rect PlaceDetails(const ImpulsePlot& plot, const RayWindowState& w, const std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int width = TextWidth(longest) + 2 * kDetailsPadding;
  const int height = int(lines.size()) * kDetailsLine + 2 * kDetailsPadding;
  const int rightmost = GetClientWidth() - kDetailsFromRight - width;
  // The box's top is level with the marker's top, raised so the box does not run below the
  // baseline, but never above plot.top; a box taller than the plot therefore starts at plot.top
  // and hangs over the baseline.
  const int besideTop = std::max(std::min(w.markerTop, plot.baseline - height), plot.top);
  // Example: an 800-pixel client and a 40-character longest line give a 294-pixel box and a
  // rightmost of 450. A marker at 400 gives 102, which is not left of plot.left, so the box spans
  // 102 to 396. For a marker at 200 this test gives -98, and the next test puts the box right of
  // the marker, from 204 to 498.
  if (w.markerX - kDetailsGap - width >= plot.left)
    return {w.markerX - kDetailsGap - width, besideTop, w.markerX - kDetailsGap, besideTop + height};
  if (w.markerX + kDetailsGap <= rightmost)
    return {w.markerX + kDetailsGap, besideTop, w.markerX + kDetailsGap + width, besideTop + height};
  // In a 400-pixel window rightmost is 50, so a marker at 200 fits on neither side; left becomes
  // min(200 - 147, 50) = 50, and is floored at 0 when the window is narrower than the box.
  const int left = std::max(std::min(w.markerX - width / 2, rightmost), 0);
  const int underAxis = plot.baseline + kDetailsLine + kDetailsGap;
  const int aboveMarker = w.markerTop - kDetailsGap - height;
  // The box goes above the marker only when it would otherwise run past the client's bottom and
  // above the marker it stays within plot.top; in every other case it goes under the axis labels,
  // even if it then runs past the bottom.
  const int top = underAxis + height > GetClientHeight() && aboveMarker >= plot.top ? aboveMarker : underAxis;
  return {left, top, left + width, top + height};
}

// The selected path's marker (XOR, from the baseline up to its level) and
// its details.
void PaintPathInfo() {
  RayWindowState& w = W();
  // There is nothing to mark when no single path is selected, which is the case for selection -1.
  if (!w.selected) return;
  const ImpulsePlot plot = CurrentPlot();
  const int band = Band();
  const double level = PathLevelDb(w.selected, band);
  // The marker's extent is kept in the state so that PlaceDetails can avoid it and the marker can
  // be drawn again by XOR.
  w.markerX = plot.TimeX(RayPathTime(w.selected));
  w.markerBottom = plot.baseline;
  // A level above topLevel, or below the plot's 60 dB range, ends the marker at the top or at the
  // baseline.
  w.markerTop = std::clamp(plot.LevelY(level), plot.top, plot.baseline);
  DrawMarker();
  w.markerShown = true;

  const std::vector<std::string> lines = PathDetails(w.selected, band, level);
  w.details = PlaceDetails(plot, w, lines);
  SetBrushColor(kBlack);
  SetPenColor(kGridColour);
  DrawRectangle(w.details, 1);
  int y = w.details.top + kDetailsPadding;
  for (const std::string& line : lines) {
    Text(w.details.left + kDetailsPadding, y, line);
    y += kDetailsLine;
  }
}

void PaintImpulseResponse() {
  RayWindowState& w = W();
  const RayResults& r = Results();
  const int band = Band();
  const int width = GetClientWidth(), height = GetClientHeight();
  const ImpulsePlot plot = CurrentPlot();
  SetBrushColor(kBlack);
  SelectNullPen(1);
  // Cleared one pixel past the client area, with the null pen so there is no outline.
  FillRectangle(0, 0, width + 1, height + 1);
  SelectNullPen(0);
  // The fill erased any marker, so the XOR marker is recorded as gone before anything is drawn
  // again.
  w.markerShown = false;

  // Grid lines with their levels and times.
  SetPenColor(kGridColour);
  for (int step = 1; step <= 5; ++step) {
    const int y = plot.LevelY(plot.topLevel - 10.0 * step);
    DrawLine(plot.left, y, plot.right, y);
    Text(plot.left - 2, y - kFontHeight / 2, FormatText("%3d", int(plot.topLevel) - 10 * step), kWhite,
         platform::kTextRight);
  }
  SetPenColor(kGridColour);
  for (int step = 0; step <= 10; ++step) {
    // Eleven time lines at tenths of the span; with a 300 ms span they fall every 30 ms from 0 to
    // 300.
    const double ms = plot.span / 10.0 * step;
    const int x = plot.TimeX(ms);
    DrawLine(x, plot.top, x, plot.baseline);
    Text(x - 12, plot.baseline + 2, FormatText("%d", int(ms)));
  }
  SetPenColor(kWhite);
  DrawLine(plot.left, plot.baseline, plot.right, plot.baseline);
  DrawLine(plot.left, plot.top, plot.left, plot.baseline);
  Text(plot.left + 4, plot.top, "dB");
  Text(plot.right - 24, plot.baseline - kFontHeight - 2, "ms");

  // Every path but the selected one, from the baseline up to its level.
  SetPenColor(kPathColour);
  ForEachPath(Model(), [&](GraphicObject* path, int) {
    // The selected path is drawn as the XOR marker by PaintPathInfo instead.
    if (path == w.selected) return;
    const int y = plot.LevelY(PathLevelDb(path, band));
    // A path at or below the plot's lowest level is skipped; the others are cut off at plot.top.
    if (y >= plot.baseline) return;
    const int x = plot.TimeX(RayPathTime(path));
    DrawLine(x, plot.baseline, x, std::max(y, plot.top));
  });

  // The decay: the arrivals summed backwards from the last bin.
  SetPenColor(kDecayColour);
  const ImpulseHistogram& histogram = r.histograms[size_t(band)];
  double sum = 0;
  bool started = false;
  // Each point holds the energy of its own bin plus all later bins, so the curve falls from left
  // to right. The walk starts at the last bin, whose point only moves the pen, and draws
  // leftwards; bin i lies at earliestArrival + i * binWidth.
  for (int i = int(kImpulseBins) - 1; i >= 0; --i) {
    sum += histogram[size_t(i)];
    const int x = std::clamp(plot.TimeX(r.earliestArrival + i * r.binWidth), plot.left, plot.right);
    const int y = std::clamp(plot.LevelY(LevelDb(sum)), plot.top, plot.baseline);
    if (!started) MovePenTo(x, y);
    else DrawLineTo(x, y);
    started = true;
  }

  // Read-outs, titles and the band.
  const size_t k = size_t(band);
  Text(plot.left, 4, FormatText("Ld-Lr : %1.1f dB", r.earlyLevel[k] - r.reverberantLevel[k]));
  Text(width / 2 - 40, 4, FormatText("RT 60 : %1.1f s", r.reverberationTime[k]));
  Text(width - 16, 4,
       FormatText("Alcons : %1.1f ", AlconsPercent(r.reverberationTime[k], r.reverberantLevel[k], r.earlyLevel[k])) +
           "%",
       kWhite, platform::kTextRight);
  // When there is no '/', find_last_of returns npos and npos + 1 wraps to 0, so a bare name is
  // shown whole; otherwise only the part after the last slash is shown.
  const std::string& project = W().context->projectName;
  Text(plot.left, 4 + kFontHeight + 2,
       W().context->programTitle + "  " + project.substr(project.find_last_of('/') + 1));
  Text(width - 16, 4 + kFontHeight + 2, std::string("Impulse Response  ") + kBandNames[k], kWhite,
       platform::kTextRight);
  // Painted last, so the marker and the details box lie over the grid, the paths and the decay.
  PaintPathInfo();
  SetPenColor(0);
  SetBrushColor(kWhite);
  if (!ShownStatusText().empty()) RepaintStatusLine();
}

// ---- Path selection ----

void ShowPathSelection() {
  RayWindowState& w = W();
  w.selected = nullptr;
  ForEachPath(Model(), [&](GraphicObject* path, int i) {
    // Selection -1 shows every path; any other value shows only that path and turns the other
    // paths' layer off.
    const bool shown = w.selection < 0 || i == w.selection;
    path->state = shown ? 0 : uint32_t(kStateLayerOff);
    if (w.selection >= 0 && i == w.selection) w.selected = path;
  });
  // Only the reflection window draws the model; the impulse plot reads the paths directly and is
  // repainted by its callers.
  if (w.open == RayWindowKind::kReflection) RedrawAllObjects();
}

void ScrollPaths(unsigned code, int thumb) {
  RayWindowState& w = W();
  const bool impulse = w.open == RayWindowKind::kImpulse;
  // In the impulse window the selection cannot go below path 0; in the reflection window it can
  // reach -1, which shows all paths.
  const int selection = ScrollPathSelection(w.selection, w.paths, code, thumb, impulse);
  if (selection != w.selection) {
    w.selection = selection;
    ShowPathSelection();
    // The plot again: the details of the path before covered part of it.
    if (impulse) PaintImpulseResponse();
  }
  // Set even when the selection is unchanged, so after every scroll code, including a drag that
  // stays on the same path, the thumb returns to the selected path's position.
  UpdateScrollBar();
}

// ---- Buttons ----

void StoreProfileOfPaths() {
  // A cancelled save dialog, or an angle that does not parse, stores nothing; the description is
  // asked for only after a valid angle.
  if (!SaveFileDialog(kProfileSaveFilter, "*.KAP")) return;
  const std::string path = GetDialogDirectory() + GetDialogFileName();
  std::string angleText;
  InputLine(kListenAnglePrompt, angleText, kProfileDescriptionLength + 1, 1);
  const std::optional<float> angle = ParseListenAngle(angleText);
  if (!angle) return;
  std::string description;
  InputLine(kProfileDescriptionPrompt, description, kProfileDescriptionLength + 1, 0);
  StoreAudioProfile(path, Model(), Results(), description, *angle);
}

// "RTA": the paths of `context` through the real-time playback.
int PlayPaths(RayWindowContext& c) {
  // Returns 0 without playing when there is no sound, or when no WAV input is set and none is to
  // be chosen.
  if (!c.sound || (gAuralisation.wavInputPath.empty() && !c.selectWavInput)) return 0;
  return RunTemporaryProfile(gAuralisation, *c.design.model, c.search->results, *c.sound, c.selectWavInput);
}

void ComputeResponseOfPaths(RayWindowContext& context) {
  // The reverberant terms supply the acoustic power and room volume for ComputeImpulseResponse,
  // which writes into the search's results; the plot and its read-outs use those results.
  const ReverberantTerms terms = ComputeReverberantTerms(context.design, context.reverb);
  ComputeImpulseResponse(*context.design.model, terms.acousticPower, terms.room.volume, context.search->results);
}

// Prints or copies the child window, as the view commands do the drawing window.
void PrintChild() {
  // DrawWindow is swapped only for the call, so PrintView prints the child and the view commands
  // afterwards address the previous window again.
  WindowRecord* view = DrawWindow;
  DrawWindow = &W().record;
  PrintView();
  DrawWindow = view;
}

void CopyChild() {
  WindowRecord* previous = SelectOutputWindow(&W().record);
  CopyViewToClipboard();
  SelectOutputWindow(previous);
}

void HandleButton(int id) {
  RayWindowState& w = W();
  const bool impulse = w.open == RayWindowKind::kImpulse;
  // Switch and back only set the request flags; WaitUntilDoneOrCancelled sees them and the Run
  // function then returns.
  if (id == kSwitchButtonId) RequestDone();
  else if (id == kRayBackButtonId) RequestCancel();
  else if (id == kRayPrintButtonId) PrintChild();
  else if (id == kRayCopyButtonId) CopyChild();
  else if (impulse && id >= kFirstBandButtonId && id <= kFirstBandButtonId + kAllBands) {
    w.context->band = id - kFirstBandButtonId;
    PaintImpulseResponse();
  } else if (impulse && id == kProfileButtonId && w.context->profileButton) {
    StoreProfileOfPaths();
  } else if (impulse && id == kRealTimeButtonId) {
    PlayPaths(*w.context);
  }
  // Focus goes back to the main window so that Enter and Escape keep reaching it after a click.
  platform::SetFocus(MainWindow.window);
}

// ---- The two windows ----

void WaitUntilDoneOrCancelled() {
  do {
    // The child is made the output window again before every wait; the band buttons repaint
    // through it without selecting it themselves.
    SelectOutputWindow(&W().record);
    WaitForPoint();
  } while (!gInput.done && !gInput.cancel);
}

void CloseChild() {
  RayWindowState& w = W();
  // In the reflection window DrawWindow points at the record, so it is given back to the saved
  // view before the record is cleared.
  if (DrawWindow == &w.record) DrawWindow = w.previousView;
  SelectOutputWindow(DrawWindow);
  DestroyIfMade(w.record.window);
  w.record = WindowRecord{};
  w.open = RayWindowKind::kNone;
}

// The reflection window's messages: its buttons; a paint places the windows
// and is left to the view window, which lays the view out and draws it.
// True when handled.
bool ReflectionWindowProc(unsigned kind, platform::WParam wParam) {
  switch (kind) {
    case platform::msg::kCommand: HandleButton(int(platform::LowWord(wParam))); return true;
    case platform::msg::kPaint: PlaceWindows(); return false;
    default: return false;
  }
}

// The impulse-response window's messages: its buttons and its paint. True
// when handled.
bool ImpulseWindowProc(platform::Window window, unsigned kind, platform::WParam wParam) {
  switch (kind) {
    case platform::msg::kCommand: HandleButton(int(platform::LowWord(wParam))); return true;
    // Output is switched to the child for the paint and then restored; validating the window marks
    // it as painted.
    case platform::msg::kPaint: {
      PlaceWindows();
      WindowRecord* previous = SelectOutputWindow(&W().record);
      PaintImpulseResponse();
      SelectOutputWindow(previous);
      platform::ValidateWindow(window);
      return true;
    }
    default: return false;
  }
}

// 2 for "ETC", 0 to close, 1 when the window cannot be made.
int RunReflectionWindow() {
  RayWindowState& w = W();
  w.previousView = DrawWindow;
  // The view window stays hidden while the child covers the drawing area; it is shown again on
  // failure here, or by ShowRayPaths when the session ends.
  platform::ShowWindow(DrawWindow->window, platform::ShowMode::kHide);
  const platform::Size main = platform::GetClientSize(MainWindow.window);
  w.record.window =
      CreateChildWindow("", platform::kStyleBorder | platform::kStyleHorizontalScroll | platform::kStyleVerticalScroll,
                        kDrawMarginLeft, kDrawMarginTop, main.width - kDrawMarginLeft - kDrawMarginRight,
                        main.height - kDrawMarginTop - kDrawMarginBottom, kRayChildWindowId);
  if (w.record.window == platform::Window::kNone) {
    ShowMessage(kRayWindowFailedMessage, nullptr, kMsgOk);
    platform::ShowWindow(DrawWindow->window, platform::ShowMode::kShow);
    return 1;
  }
  w.open = RayWindowKind::kReflection;
  // The child becomes the draw window, so the ordinary view code (LayoutAndRedraw,
  // RedrawAllObjects) draws the model and the paths into it.
  DrawWindow = &w.record;
  SelectOutputWindow(DrawWindow);
  platform::SetWindowText(w.switchButton, "ETC");
  LayoutAndRedraw();
  ShowPathSelection();
  UpdateScrollBar();
  WaitUntilDoneOrCancelled();
  // Done without cancel comes from the switch button, which means go on to the impulse window.
  const bool toImpulse = gInput.done && !gInput.cancel;
  CloseChild();
  return toImpulse ? 2 : 0;
}

// 1 for "RAY", 0 to close, -1 when the window cannot be made.
int RunImpulseWindow() {
  RayWindowState& w = W();
  w.previousView = DrawWindow;
  // The view panel is hidden only while this window runs, and is shown again on both exits.
  if (gViewPanel != platform::Window::kNone) platform::ShowWindow(gViewPanel, platform::ShowMode::kHide);
  const platform::Size main = platform::GetClientSize(MainWindow.window);
  w.record.window = CreateChildWindow("", platform::kStyleBorder, kDrawMarginLeft, kDrawMarginTop,
                                      main.width - kDrawMarginLeft - kDrawMarginRight,
                                      main.height - kDrawMarginTop - kDrawMarginBottom, kRayChildWindowId);
  if (w.record.window == platform::Window::kNone) {
    ShowMessage(kImpulseWindowFailedMessage, nullptr, kMsgOk);
    if (platform::IsWindow(gViewPanel)) platform::ShowWindow(gViewPanel, platform::ShowMode::kShow);
    return -1;
  }
  w.open = RayWindowKind::kImpulse;
  PlaceWindows();
  // Band buttons are stacked one button height apart below the back button, each id matching its
  // index.
  for (int b = 0; b <= kAllBands; ++b)
    w.impulseButtons[size_t(b)] = CreatePushButton(kBandButtonTexts[b], 0, kDrawMarginTop + kSideButton * (b + 1),
                                                   kSideButton, kSideButton, kFirstBandButtonId + b);
  // Slots 8 and 9 are fixed; without profileButton slot 9 stays kNone, which DestroyIfMade then
  // skips.
  w.impulseButtons[8] =
      CreatePushButton("RTA", 0, kDrawMarginTop + kRealTimeButtonTop, kSideButton, kSideButton, kRealTimeButtonId);
  if (w.context->profileButton)
    w.impulseButtons[9] =
        CreatePushButton("APF", 0, kDrawMarginTop + kProfileButtonTop, kSideButton, kSideButton, kProfileButtonId);
  platform::SetWindowText(w.switchButton, "RAY");
  // The plot needs a single path, so the all-paths selection from the reflection window becomes
  // path 0; that selection stays in effect after switching back.
  if (w.selection < 0) {
    w.selection = 0;
    ShowPathSelection();
  }
  UpdateScrollBar();
  SelectOutputWindow(&w.record);
  // Painted at once instead of waiting for a paint message, then validated so no paint message
  // repeats it.
  PaintImpulseResponse();
  platform::ValidateWindow(w.record.window);
  WaitUntilDoneOrCancelled();
  const bool toReflection = gInput.done && !gInput.cancel;
  for (platform::Window& button : w.impulseButtons) DestroyIfMade(button);
  CloseChild();
  if (platform::IsWindow(gViewPanel)) platform::ShowWindow(gViewPanel, platform::ShowMode::kShow);
  return toReflection ? 1 : 0;
}

}  // namespace

// ---- The arithmetic ----

double PathScrollFactor(int paths) {
  // Scroll units per path step: with 5 paths and a range R the step is R/4; a single path, or
  // none, gives the full range, so there is no division by zero.
  return paths > 1 ? double(kPathScrollRange) / double(paths - 1) : double(kPathScrollRange);
}

int ScrollPathSelection(int selection, int paths, unsigned code, int thumb, bool impulseWindow) {
  // last is 0 when there are no paths, so the page and thumb cases never give a negative index.
  const int last = std::max(paths - 1, 0);
  const int least = impulseWindow ? 0 : -1;
  switch (code) {
    case platform::kScrollLineUp: return selection > least ? selection - 1 : selection;
    case platform::kScrollLineDown: return selection < last ? selection + 1 : selection;
    // Page up moves only when ten steps fit above least; closer than that, the selection stays.
    // Page down instead jumps to last when fewer than eleven steps remain: with last 20, 9 goes to
    // 19 and 10 goes to 20.
    case platform::kScrollPageUp: return selection > least + 9 ? selection - 10 : selection;
    case platform::kScrollPageDown: return selection >= last - 10 ? last : selection + 10;
    case platform::kScrollThumbTrack:
    case platform::kScrollThumbPosition: {
      // thumb / (1000 / (N - 1)), without the rounding of the quotient.
      const int64_t s = int64_t(std::clamp(thumb, 0, kPathScrollRange)) * last / kPathScrollRange;
      return int(std::min<int64_t>(s, last));
    }
    default: return selection;
  }
}

int PathScrollPosition(int selection, int paths) {
  // Selection -1 and selection 0 both put the thumb at the left end; with 5 paths, selection 2
  // gives half the range, the inverse of the thumb mapping.
  if (selection <= 0) return 0;
  return std::min(int(selection * PathScrollFactor(paths)), kPathScrollRange);
}

float ImpulseTimeSpan(float latestArrival) {
  // The test is strictly greater: a latest arrival of 250 ms gives 300, and one of 300 ms gives
  // 400.
  for (float span : kTimeSpans)
    if (span > latestArrival) return span;
  // Past the table the span rounds up to the next whole second above the arrival: 10000 gives
  // 11000, and 12345 gives 13000.
  return (std::floor(latestArrival / 1000.0f) + 1.0f) * 1000.0f;
}

double AlconsPercent(double reverberationTime, double reverberantLevel, double earlyLevel) {
  double direct = std::pow(10.0, earlyLevel / 10.0);
  // Levels in dB become power ratios; the direct ratio is floored at 1, so an early level at or
  // below 0 dB divides by 1. Example: RT 2 s, reverberant 0 dB and early 10 dB give 0.6406 * 2 * 1
  // / 10 ≈ 0.13, and any result is capped at 100.
  if (direct <= 1.0) direct = 1.0;
  const double alcons = 0.6406 * reverberationTime * std::pow(10.0, reverberantLevel / 10.0) / direct;
  return alcons < 100.0 ? alcons : 100.0;
}

// The plot covers the 60 dB below topLevel: topLevel maps to plot.top and topLevel - 60 maps to
// the baseline, because pixelsPerDb is the plot height over 60. Values are not clamped here; the
// callers clamp them.
int ImpulsePlot::LevelY(double db) const { return int(std::lround(baseline - (db - (topLevel - 60.0)) * pixelsPerDb)); }
// 0 ms lies one pixel right of the left axis.
int ImpulsePlot::TimeX(double ms) const { return left + 1 + int(ms * pixelsPerMs); }

ImpulsePlot LayoutImpulsePlot(int width, int height, float highestLevel, float latestArrival) {
  ImpulsePlot plot;
  plot.left = 32;
  plot.right = width - 16;
  plot.top = 60;
  plot.baseline = height / 2 + 60;
  // topLevel rounds the highest level up to a multiple of 10: 73.2 gives 80, and 70 stays 70. A
  // height of 400 puts the baseline at 260, which leaves 200 pixels for the 60 dB.
  plot.topLevel = 10.0 * std::ceil(highestLevel / 10.0);
  plot.pixelsPerDb = (plot.baseline - plot.top) / 60.0;
  plot.span = ImpulseTimeSpan(latestArrival);
  plot.pixelsPerMs = (plot.right - plot.left) / plot.span;
  return plot;
}

std::string ReflectingFacesText(const GraphicObject* path) {
  std::string text = "Reflecting Faces : ";
  const int n = RayPathReflectionCount(path);
  // Faces are numbered from 1: the tags of nodes 1 to n, each plus one, so tag 0 prints as #1.
  for (int node = 1; node <= n; ++node) text += FormatText("#%d ", int(RayPathTag(path, node)) + 1);
  return text;
}

// ---- The windows ----

int ShowRayResults(RayWindowContext& context) {
  RaySearchState& search = *context.search;
  ShowStatusText(kLinkingStatusText);
  const LinkOutcome link =
      LinkPathsToSpeakers(search.tables, context.design, search.meanFreePathEstimate, search.results);
  search.pathCount = link.paths;
  // When no paths are linked, nothing is shown and 0 is returned; pathCount is stored in either
  // case.
  if (link.paths <= 0) return 0;
  ShowStatusText(SortingStatusText(link.paths).c_str());
  // Sorting by arrival time makes the path numbering used by the selection and the scroll bar
  // follow time order.
  SortPathsByTime(*context.design.model);
  ShowStatusText("");
  return ShowRayPaths(context);
}

int ShowRayPaths(RayWindowContext& context) {
  RayWindowState& w = W();
  // A session is already running while the context is set, so a second call is refused.
  if (w.context) return 0;
  int paths = 0;
  ForEachPath(*context.design.model, [&](GraphicObject*, int) { ++paths; });
  if (paths == 0) return 0;
  ComputeResponseOfPaths(context);
  // The state is reset before the context and path count are set, so nothing from an earlier
  // session remains.
  w = RayWindowState{};
  w.context = &context;
  w.paths = paths;
  // Band changes made with the band buttons last only for the session; the saved band is restored
  // below.
  const int band = context.band;
  CreateBarControls();
  // The keys (Enter to switch, Escape to close) go to the main window.
  platform::SetFocus(MainWindow.window);
  // The reflection window runs first; a 2 from it switches to the impulse window, and a 1 from
  // that window switches back. Any other result, including failure to make a window, ends the
  // loop.
  for (bool reflection = true;;) {
    if (reflection) {
      if (RunReflectionWindow() != 2) break;
    } else if (RunImpulseWindow() != 1) {
      break;
    }
    reflection = !reflection;
  }
  DestroyBarControls();
  ClearRequestFlags();
  context.band = band;
  // With the context cleared again, RayWindowsOpen is false and another session may start.
  w = RayWindowState{};
  platform::ShowWindow(DrawWindow->window, platform::ShowMode::kShow);
  return 1;
}

int PlayPathsAtPoint(RayWindowContext& context, float mapLevel) {
  ComputeResponseOfPaths(context);
  RayResults& results = context.search->results;
  // For each band the computed reverberant level is replaced by the early level minus mapLevel
  // before playback; the paths are deleted afterwards whatever PlayPaths returns.
  for (size_t b = 0; b < size_t(kBandCount); ++b) results.reverberantLevel[b] = results.earlyLevel[b] - mapLevel;
  const int played = PlayPaths(context);
  DeleteRayPaths(*context.search, *context.design.model);
  return played;
}

int OpenRayFile(RayWindowContext& context) {
  if (!OpenFileDialog(kRayFileOpenFilter, nullptr)) return 0;
  RaySearchState& search = *context.search;
  // A cancelled dialog or a failed read returns 0; paths that were read are deleted once the
  // windows close.
  if (!ReadRayFile(GetDialogDirectory() + GetDialogFileName(), *context.design.model, search.meanFreePathEstimate))
    return 0;
  const int shown = ShowRayResults(context);
  DeleteRayPaths(search, *context.design.model);
  return shown;
}

bool RayWindowsOpen() { return W().open != RayWindowKind::kNone; }

bool RouteRayWindowMessage(platform::Window window, unsigned kind, platform::WParam wParam, platform::LParam lParam) {
  RayWindowState& w = W();
  // Acts only while a window is open. For the main window it handles the path bar's scroll
  // messages and resizes; the child's messages go to that window's proc, and a false return leaves
  // a message to the caller.
  if (w.open == RayWindowKind::kNone) return false;
  if (window == MainWindow.window) {
    if ((kind == platform::msg::kHorizontalScroll) && platform::ParamWindow(lParam) == w.scrollBar) {
      // The low word carries the scroll code and the high word the signed thumb position.
      ScrollPaths(platform::LowWord(wParam), platform::HighSigned(wParam));
      return true;
    }
    if (kind == platform::msg::kSize) {
      PlaceWindows();
      // The reflection child is laid out again by the view code; the impulse child is invalidated
      // and repainted through ImpulseWindowProc.
      if (w.open == RayWindowKind::kReflection) LayoutAndRedraw();
      else platform::InvalidateWindow(w.record.window);
      return true;
    }
    return false;
  }
  if (window != w.record.window) return false;
  return w.open == RayWindowKind::kImpulse ? ImpulseWindowProc(window, kind, wParam)
                                           : ReflectionWindowProc(kind, wParam);
}
