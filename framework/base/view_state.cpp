/*
 * Defines the shared view, drawing-settings and pick records, and the hook table through which
 * this layer calls the views. Each View wrapper calls its hook when one is installed and otherwise
 * does nothing, except ViewFollowPointer, which falls back to showing the crosshair. Two
 * StateReset objects hand the state reset and the hook reset to StateReset.
 */
#include "framework/base/view_state.h"

#include "framework/core/state_reset.h"

ViewState gView;
DrawingSettings gDrawing;
PickBuffer gPicks;

namespace {

ViewHooks gHooks;

// An empty slot given leaves the one installed, so separate partial installs combine, the views'
// hooks and the pointer code's alike.
template <class F>
void Keep(F& slot, F given) {
  if (given) slot = given;
}

}  // namespace

void InstallViewHooks(const ViewHooks& hooks) {
  Keep(gHooks.redrawAll, hooks.redrawAll);
  Keep(gHooks.layoutAndRedraw, hooks.layoutAndRedraw);
  Keep(gHooks.selectPlanView, hooks.selectPlanView);
  Keep(gHooks.updateTitle, hooks.updateTitle);
  Keep(gHooks.showCrosshair, hooks.showCrosshair);
  Keep(gHooks.followPointer, hooks.followPointer);
  Keep(gHooks.enableCommandMenus, hooks.enableCommandMenus);
}

void ResetViewHooks() { gHooks = {}; }

void ViewRedrawAll() {
  if (gHooks.redrawAll) gHooks.redrawAll();
}
void ViewLayoutAndRedraw() {
  if (gHooks.layoutAndRedraw) gHooks.layoutAndRedraw();
}
void ViewSelectPlan() {
  if (gHooks.selectPlanView) gHooks.selectPlanView();
}
void ViewUpdateTitle() {
  if (gHooks.updateTitle) gHooks.updateTitle();
}
void ViewShowCrosshair(int show) {
  if (gHooks.showCrosshair) gHooks.showCrosshair(show);
}
void ViewFollowPointer() {
  if (gHooks.followPointer) gHooks.followPointer();
  else ViewShowCrosshair(1);
}
void ViewEnableCommandMenus(bool enabled) {
  if (gHooks.enableCommandMenus) gHooks.enableCommandMenus(enabled);
}

void ResetViewState() {
  gView = ViewState{};
  gDrawing = DrawingSettings{};
  gPicks.Clear();
}

namespace {
// Built during static initialisation, before any code of this layer runs.
const StateReset kViewReset(ResetViewState);
const StateReset kHooksReset(ResetViewHooks);
}  // namespace
