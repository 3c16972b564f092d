/*
 * Runs the result window as a modal loop inside ShowCalculationResults. It hides the drawing
 * window, creates a bordered child window with its buttons, and makes that window both the view
 * window and the output target. It then calls WaitForPoint until gInput.done or gInput.cancel is
 * set, and afterwards restores the previous windows. All state lives in the file-level gShell,
 * which is reset by StateReset and after every close; gShell.input points at the caller's
 * ResultWindowInput for the whole loop. Every repaint goes through PaintCalculationResults, which
 * draws the model view, then the map, the loudspeakers and the drawing comment, with a flag that
 * blocks nested paints.
 */
#include "design/windows/result_window.h"

#include <array>
#include <cmath>
#include <vector>

#include "design/acoustics/result_export.h"
#include "design/acoustics/result_map.h"
#include "design/windows/result_map_drawing.h"
#include "framework/base/drawing_layer.h"
#include "framework/base/drawing_reset.h"
#include "framework/base/framework_windows.h"
#include "framework/base/input_loop.h"
#include "framework/base/printing.h"
#include "framework/base/view_state.h"
#include "framework/core/services.h"
#include "framework/core/state_reset.h"
#include "framework/editor/pointer_input.h"
#include "framework/model/layers.h"
#include "framework/view/rendering.h"
#include "framework/view/view_transform.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// Pixel layout of the buttons: the "<-" and band buttons form a column of 32 by 32 squares on the
// left edge, and the mode, step, PRINT and CLEAR buttons form a row near the bottom of the main
// window.
constexpr int kSideButtonSize = 32;
constexpr int kRowButtonHeight = 18, kRowFromBottom = 22;
constexpr int kModeButtonWidth = 48;
constexpr int kStepButtonsX = 328, kStepButtonWidth = 40;
constexpr int kPrintButtonX = 496, kClearButtonX = 576, kWideButtonWidth = 80;
// On opening the map is fitted left of the legend and below the title strip.
constexpr int kFitRightInset = 80, kFitTopInset = 20;

// Everything the open window needs between messages; a default-constructed shell means the window
// is closed.
struct ResultWindowShell {
  WindowRecord record;
  WindowRecord* drawingWindow = nullptr;  // the view window before this one, back at the close
  WindowRecord* previousOutput = nullptr;
  const ResultWindowInput* input = nullptr;
  // Stays at kModeButtonCount until ShowCalculationResults sets it from the model; it bounds the
  // mode loops and the range of mode button ids, so mode buttons past it are never created and
  // their ids fall through.
  int offeredModes = kModeButtonCount;
  std::array<platform::Window, kBandButtonCount> bands{};
  std::array<platform::Window, kModeButtonCount> modes{};
  std::array<platform::Window, kScaleStepButtonCount> steps{};
  platform::Window back{}, print{}, clear{};
  bool layoutPending = false;  // the first paint fits the view to the map
  // Set while PaintCalculationResults runs; both that function and the paint message return at
  // once while it is set, so a paint triggered from inside the drawing does not nest.
  bool painting = false;
  bool printing = false;  // painting the window for the printer
  // Set while the program's pointSearch runs, so a right click arriving during the search does not
  // start a second one.
  bool searching = false;
};
ResultWindowShell gShell;

void ResetResultWindowShell() { gShell = ResultWindowShell{}; }
// Registers the reset, so the shell returns to its defaults whenever the framework's state resets
// run.
const StateReset kReset(ResetResultWindowShell);

int MainHeight() { return platform::GetClientSize(MainWindow.window).height; }

// The bottom row follows the main window's height.
void PlaceRowButtons() {
  // The row sits 22 pixels above the main window's bottom: with a client height of 600 the buttons
  // span y 578 to 596, since they are 18 tall.
  const int y = MainHeight() - kRowFromBottom;
  // Only the offered mode buttons exist, so only those are moved.
  for (int i = 0; i < gShell.offeredModes; ++i)
    platform::MoveWindow(gShell.modes[size_t(i)], kDrawMarginLeft + kModeButtonWidth * i, y, kModeButtonWidth,
                         kRowButtonHeight, true);
  for (int i = 0; i < kScaleStepButtonCount; ++i)
    platform::MoveWindow(gShell.steps[size_t(i)], kStepButtonsX + kStepButtonWidth * i, y, kStepButtonWidth,
                         kRowButtonHeight, true);
  platform::MoveWindow(gShell.print, kPrintButtonX, y, kWideButtonWidth, kRowButtonHeight, true);
  platform::MoveWindow(gShell.clear, kClearButtonX, y, kWideButtonWidth, kRowButtonHeight, true);
}

// Brings the buttons in line with gResultWindow. Step button i stands for step index i - 1, so
// button 0 is pressed when stepIndex is -1 and button 2 when it is 1. The step labels are
// rewritten on each call because ScaleStepLabels depends on the mode.
void ShowPressedButtons() {
  const ResultWindowState& view = gResultWindow;
  for (int i = 0; i < kBandButtonCount; ++i) platform::SetButtonPressed(gShell.bands[size_t(i)], i == view.band);
  for (int i = 0; i < gShell.offeredModes; ++i)
    platform::SetButtonPressed(gShell.modes[size_t(i)], kModeButtonModes[size_t(i)] == view.mode);
  const std::array<const char*, kScaleStepButtonCount> labels = ScaleStepLabels(view.mode);
  for (int i = 0; i < kScaleStepButtonCount; ++i) {
    platform::SetWindowText(gShell.steps[size_t(i)], labels[size_t(i)]);
    platform::SetButtonPressed(gShell.steps[size_t(i)], i - 1 == view.stepIndex);
  }
}

// Needs gShell.input set. A band that is not offered still gets a button, with an empty label, so
// band ids keep mapping one to one onto the bands array.
void CreateButtons() {
  const ResultWindowInput& in = *gShell.input;
  const int y = MainHeight() - kRowFromBottom;
  gShell.back = CreatePushButton("<-", 0, kDrawMarginTop, kSideButtonSize, kSideButtonSize, kResultBackButton);
  for (int i = 0; i < kBandButtonCount; ++i)
    gShell.bands[size_t(i)] = CreatePushButton(BandOffered(in.result->counts, i) ? kBandButtonLabels[size_t(i)] : "", 0,
                                               kDrawMarginTop + kSideButtonSize * (i + 1), kSideButtonSize,
                                               kSideButtonSize, kFirstBandButton + i);
  for (int i = 0; i < gShell.offeredModes; ++i)
    gShell.modes[size_t(i)] = CreatePushButton(kModeButtonLabels[size_t(i)], kDrawMarginLeft + kModeButtonWidth * i, y,
                                               kModeButtonWidth, kRowButtonHeight, kFirstModeButton + i);
  // Created without labels; the ShowPressedButtons call at the end fills them in for the current
  // mode.
  for (int i = 0; i < kScaleStepButtonCount; ++i)
    gShell.steps[size_t(i)] = CreatePushButton("", kStepButtonsX + kStepButtonWidth * i, y, kStepButtonWidth,
                                               kRowButtonHeight, kFirstStepButton + i);
  gShell.print = CreatePushButton("PRINT", kPrintButtonX, y, kWideButtonWidth, kRowButtonHeight, kResultPrintButton);
  gShell.clear = CreatePushButton("CLEAR", kClearButtonX, y, kWideButtonWidth, kRowButtonHeight, kResultClearButton);
  // CLEAR starts hidden; each paint shows it again once single points exist.
  platform::ShowWindow(gShell.clear, platform::ShowMode::kHide);
  ShowPressedButtons();
}

void DestroyButtons() {
  // Sets each handle to kNone after destroying it, so a second call does nothing and
  // ResultWindowButton reports none.
  auto destroy = [](platform::Window& button) {
    if (button != platform::Window::kNone) DestroyControl(button);
    button = platform::Window::kNone;
  };
  for (platform::Window& b : gShell.bands) destroy(b);
  for (platform::Window& b : gShell.modes) destroy(b);
  for (platform::Window& b : gShell.steps) destroy(b);
  for (platform::Window* b : {&gShell.back, &gShell.print, &gShell.clear}) destroy(*b);
}

bool HasSinglePoints() {
  return !ShownSinglePoints(*gShell.input->singlePoints, gShell.input->result->grid.PointCount()).empty();
}

// Recomputed from the design and the reverb settings on every call, so a paint or a pick always
// uses the current room and method.
ReverberantTerms CurrentTerms() { return ComputeReverberantTerms(gShell.input->design, gShell.input->reverb); }

// Fits the model into the area left of the legend strip and below the
// title strip, then lays the window out around it.
void FitResultView() {
  // Narrows DrawWindow's extent by the insets before fitting, so ZoomToFit keeps the map out of
  // the legend and title strips. With a scale of 2 the origin shifts by 40 / 2 = 20 and 10 / 2 = 5
  // model units.
  const platform::Size client = platform::GetClientSize(DrawWindow->window);
  DrawWindow->right = client.width - kFitRightInset;
  DrawWindow->bottom = client.height - kFitTopInset;
  if (ZoomToFit()) {
    // ZoomToFit centres on the whole window; the narrowed area's centre
    // lies half the insets left and down of it.
    gView.originX += float(kFitRightInset / 2) / gView.scale;
    gView.originY += float(kFitTopInset / 2) / gView.scale;
    // The origin is stored only when the fit succeeded; LayoutAndRedraw runs either way.
    StoreViewOrigin();
  }
  LayoutAndRedraw();
}

// The window laid out for the main window's size and the model drawn: on
// opening fitted to the map.
void LayOutModelView() {
  // layoutPending is set when the window opens and cleared here, so only the first paint fits the
  // view; later paints keep the user's zoom and pan.
  if (gShell.layoutPending) {
    gShell.layoutPending = false;
    FitResultView();
  } else {
    LayoutAndRedraw();
  }
}

// The loudspeaker symbols over the cells.
void DrawLoudspeakersOnTop() {
  // Walks the model's object list and draws each loudspeaker-layer object that is not switched off
  // on its own, after the map, so the cells do not cover the symbols.
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if (o->layer == kLoudspeakerLayer && !(o->state & kStateLayerOff)) DrawObjects(o, o, 0);
}

// A printer of two colours (black on white) gets the level patterns.
bool PrinterWithoutColour() { return GetPrintSettings()->colours <= 2; }

// The window painted for the printer (with patterns on one without
// colour) and printed as a bitmap; the export mode writes once, after.
void Print() {
  // Landscape is asked for before the setup dialog and turned off again whether or not the user
  // goes on.
  SetPrintLandscape(1);
  if (PrintSetupDialog()) {
    // While printing is set, the paint uses patterns on a printer without colour and skips the STI
    // export.
    gShell.printing = true;
    PaintCalculationResults();
    WindowRecord* previous = SelectOutputWindow(&gShell.record);
    PrintViewWindow();
    SelectOutputWindow(previous);
    gShell.printing = false;
  }
  SetPrintLandscape(0);
  // Repaints the screen with printing cleared; in the export mode this is the single paint that
  // writes the CSV, and it runs even when the dialog was cancelled.
  PaintCalculationResults();
}

void AddSinglePointAt(int x, int y) {
  const ResultWindowInput& in = *gShell.input;
  const std::vector<PixelPosition> pixels = GridPointPixels(*in.result);
  const int index = NearestGridPoint(pixels, x, y);
  // Nothing happens when no grid point is near enough or AddSinglePoint returns anything other
  // than 1.
  if (index < 0 || AddSinglePoint(*in.singlePoints, uint16_t(index)) != 1) return;
  const GridPoint& point = in.result->grid.points[size_t(index)];
  SinglePointExport target{in.projectPath, platform::LocalTime()};
  // Draws only the new read-out straight onto this window instead of repainting everything; the
  // crosshair is hidden meanwhile so it is not drawn into the read-out.
  WindowRecord* previous = SelectOutputWindow(&gShell.record);
  ViewShowCrosshair(0);
  ShowSinglePointValue(pixels[size_t(index)], gResultWindow.mode, gResultWindow.band, point, CurrentTerms(), target);
  ViewShowCrosshair(1);
  SelectOutputWindow(previous);
  // Now at least one single point exists, so CLEAR becomes available.
  platform::ShowWindow(gShell.clear, platform::ShowMode::kShow);
}

// The right-click pick: the grid point nearest (x, y) closer than
// kPickRadius, none when there is none.
const GridPoint* PickGridPoint(int x, int y) {
  const MapResult& result = *gShell.input->result;
  const int index = NearestGridPoint(GridPointPixels(result), x, y);
  return index < 0 ? nullptr : &result.grid.points[size_t(index)];
}

void SearchAtPoint(int x, int y) {
  const ResultWindowInput& in = *gShell.input;
  if (!in.pointSearch || gShell.searching) return;
  const GridPoint* point = PickGridPoint(x, y);
  if (!point) return;
  // The paths are heard against the map's reverberant level there.
  const double directToReverb = DirectToReverbAll(CurrentTerms(), point->level);
  // NaN stands for a point without a band's reverberant energy (the measured method without a
  // time); the user gets kNoMeasuredTimes and no search runs.
  if (std::isnan(directToReverb)) {
    ShowMessage(kNoMeasuredTimes, nullptr, kMsgOk);
    return;
  }
  gShell.searching = true;
  in.pointSearch(PointOnFace(in.result->faces, *point), directToReverb);
  gShell.searching = false;
  // Repaints after the search, but only if the result window still exists when the search returns.
  if (platform::IsWindow(gShell.record.window)) platform::InvalidateWindow(gShell.record.window);
}

void OnButton(int id) {
  ResultWindowState& view = gResultWindow;
  if (id == kResultBackButton) {
    // Ends the WaitForPoint loop in ShowCalculationResults, which then closes the window.
    gInput.cancel = 1;
  } else if (id >= kFirstBandButton && id < kFirstBandButton + kBandButtonCount) {
    // Bands that are not offered have blank buttons; a click on one changes nothing and causes no
    // paint.
    if (!BandOffered(gShell.input->result->counts, id - kFirstBandButton)) return;
    view.band = int16_t(id - kFirstBandButton);
    ShowPressedButtons();
    PaintCalculationResults();
  } else if (id >= kFirstModeButton && id < kFirstModeButton + gShell.offeredModes) {
    view.mode = kModeButtonModes[size_t(id - kFirstModeButton)];
    ShowPressedButtons();
    PaintCalculationResults();
  } else if (id >= kFirstStepButton && id < kFirstStepButton + kScaleStepButtonCount) {
    // Button 0 maps to step index -1, matching ShowPressedButtons.
    view.stepIndex = int16_t(id - kFirstStepButton - 1);
    ShowPressedButtons();
    PaintCalculationResults();
  } else if (id == kResultPrintButton) {
    Print();
  } else if (id == kResultClearButton) {
    *gShell.input->singlePoints = SinglePointList{.pointCount = gShell.input->result->grid.PointCount()};
    PaintCalculationResults();
  }
  // Focus goes back to the main window so keys keep reaching the view, whichever button was
  // clicked.
  platform::SetFocus(MainWindow.window);
}

}  // namespace

platform::Window ResultWindowHandle() { return gShell.record.window; }

// Returns kNone while the window is closed and for mode ids past the offered modes.
platform::Window ResultWindowButton(int id) {
  if (gShell.record.window == platform::Window::kNone) return platform::Window::kNone;
  if (id >= kFirstBandButton && id < kFirstBandButton + kBandButtonCount)
    return gShell.bands[size_t(id - kFirstBandButton)];
  if (id >= kFirstModeButton && id < kFirstModeButton + gShell.offeredModes)
    return gShell.modes[size_t(id - kFirstModeButton)];
  if (id >= kFirstStepButton && id < kFirstStepButton + kScaleStepButtonCount)
    return gShell.steps[size_t(id - kFirstStepButton)];
  switch (id) {
    case kResultBackButton: return gShell.back;
    case kResultPrintButton: return gShell.print;
    case kResultClearButton: return gShell.clear;
    default: return platform::Window::kNone;
  }
}

void ShowCalculationResults(const ResultWindowInput& input) {
  // Does nothing without a result, single points or a model, or when a result window is already
  // open.
  if (!input.result || !input.singlePoints || !input.design.model || gShell.record.window != platform::Window::kNone)
    return;
  MatchSinglePointsToGrid(*input.singlePoints, input.result->grid.PointCount());
  // Only the address is kept, so the caller's input must stay alive until this function returns.
  gShell.input = &input;
  gShell.offeredModes = OfferedModeCount(*input.design.model);
  // Brings a remembered mode that this model does not offer back to an offered one before the
  // buttons are created.
  gResultWindow.mode = OfferedMode(gResultWindow.mode, gShell.offeredModes);

  const platform::Size main = platform::GetClientSize(MainWindow.window);
  platform::ShowWindow(DrawWindow->window, platform::ShowMode::kHide);
  const platform::Window window = CreateChildWindow("", platform::kStyleBorder, kDrawMarginLeft, kDrawMarginTop,
                                                    main.width - kDrawMarginLeft - kDrawMarginRight,
                                                    main.height - kDrawMarginTop - kDrawMarginBottom, kResultWindowId);
  // If creation fails, the drawing window is shown again and the shell is cleared, so the window
  // proc treats later messages as foreign.
  if (window == platform::Window::kNone) {
    ShowMessage(kCantCreateSplWindow, nullptr, kMsgOk);
    platform::ShowWindow(DrawWindow->window, platform::ShowMode::kShow);
    gShell = ResultWindowShell{};
    return;
  }
  gShell.record = WindowRecord{};
  gShell.record.window = window;
  // SetViewWindow returns the view window before, which is restored at the close so the view keys
  // act on the drawing again.
  gShell.drawingWindow = SetViewWindow(&gShell.record);
  gShell.previousOutput = SelectOutputWindow(&gShell.record);
  CreateButtons();
  platform::SetFocus(MainWindow.window);
  // The first kPaint that follows fits the view to the map.
  gShell.layoutPending = true;
  platform::InvalidateWindow(window);

  do {
    WaitForPoint();
  } while (!gInput.done && !gInput.cancel);

  // Buttons are destroyed and the view and output targets restored before the window itself goes,
  // and the shell is cleared before the drawing window is shown again.
  DestroyButtons();
  SetViewWindow(gShell.drawingWindow);
  SelectOutputWindow(gShell.previousOutput);
  platform::DestroyWindow(window);
  gShell = ResultWindowShell{};
  platform::ShowWindow(DrawWindow->window, platform::ShowMode::kShow);
  // Clears the input flags, so the done or cancel that closed this window does not carry over to
  // the drawing.
  ClearRequestFlags();
  platform::InvalidateWindow(DrawWindow->window);
}

void PaintCalculationResults(bool layout) {
  // Returns without drawing while a paint is already running or the window is closed.
  if (gShell.painting || !gShell.input) return;
  const ResultWindowInput& in = *gShell.input;
  gShell.painting = true;
  WindowRecord* previous = SelectOutputWindow(&gShell.record);
  // A layout redraws the model view as part of laying it out; otherwise only the objects are
  // redrawn before the map goes over them.
  if (layout || gShell.layoutPending) LayOutModelView();
  else RedrawAllObjects();
  // The crosshair is hidden while the map and read-outs are drawn and shown again at the end, so
  // no crosshair pixels are painted into the map.
  ViewShowCrosshair(0);
  SelectOutputWindow(&gShell.record);
  const ReverberantTerms terms = CurrentTerms();
  // Built fresh for each paint, stamped with the local time, and filled by the single points'
  // read-outs in the export mode.
  SinglePointExport singlePoints{in.projectPath, platform::LocalTime()};
  ResultMapPicture picture{*in.result,     *in.singlePoints, gResultWindow,
                           terms,          in.reverb.method, in.programTitle,
                           in.projectPath, singlePoints,     gShell.printing && PrinterWithoutColour()};
  DrawResultMap(picture);
  platform::ShowWindow(gShell.clear, HasSinglePoints() ? platform::ShowMode::kShow : platform::ShowMode::kHide);
  DrawLoudspeakersOnTop();
  SelectOutputWindow(&gShell.record);
  DrawDrawingComment();
  ViewShowCrosshair(1);
  SelectOutputWindow(previous);
  gShell.painting = false;
  // Runs after painting is cleared, and only in the export mode and not for the printer, so a
  // print does not write the export twice.
  if (gResultWindow.mode == kResultStiExport && !gShell.printing)
    ExportStiMap(in.result->grid.points, terms.Sti(), gResultWindow.band, in.projectPath, platform::LocalTime());
}

platform::LParam CalculationResultsWindowProc(platform::Window window, unsigned kind, platform::WParam wParam,
                                              platform::LParam lParam) {
  // Messages for other windows, or any that arrive while no window is open, take the default path.
  if (window != gShell.record.window || !gShell.input) return platform::DefaultWindowProc(window, kind, wParam, lParam);
  // The click position comes from the signed low and high halves of lParam.
  const int x = platform::LowSigned(std::uintptr_t(lParam)), y = platform::HighSigned(std::uintptr_t(lParam));
  // A nested wait for a point (F6's zoom) takes the clicks as the drawing
  // window would.
  const bool pointWanted = gInput.inputMode == kInputZoomBox;
  switch (kind) {
    case platform::msg::kPaint:
      // The paint request is validated first, so it is not sent again while the paint is skipped
      // for a minimised main window or a running print.
      platform::ValidateWindow(window);
      if (gShell.painting || platform::IsMinimised(MainWindow.window) || IsPrinting()) return 0;
      PlaceRowButtons();
      // In the export mode a plain repaint only lays out the model view, so resizing or uncovering
      // the window writes no CSV.
      if (gResultWindow.mode != kResultStiExport) PaintCalculationResults(true);
      else LayOutModelView();
      return 0;
    case platform::msg::kCommand: OnButton(int(platform::LowWord(wParam))); return 0;
    case platform::msg::kLeftButtonDown:
      TrackMousePosition(x, y);
      // During a zoom box the clicks set the pick and end flags of the nested wait instead of
      // marking points or searching.
      if (pointWanted) gInput.pickFlag = true;
      else AddSinglePointAt(x, y);
      return 0;
    case platform::msg::kRightButtonDown:
      if (pointWanted) gInput.endFlag = true;
      else SearchAtPoint(x, y);
      return 0;
    case platform::msg::kMouseMove:
      if (!IsPrinting()) TrackMousePosition(x, y);
      return 0;
    case platform::msg::kSetCursor: platform::SetWindowCursor(window, platform::CursorShape::kArrow); return 0;
    default: return platform::DefaultWindowProc(window, kind, wParam, lParam);
  }
}
