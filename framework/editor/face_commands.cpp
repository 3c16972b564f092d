/*
 * The face and solid commands of the editor: extrude, rotate sweep, dismantle and assemble solids,
 * insert nodes along a line, and split, invert or delete one picked face. Each command sets its
 * prompt and gathers a selection or a single face pick, plus points, from the input loop. It then
 * hands the geometry and the model list to the model functions and marks the drawing modified
 * after the work. Every path ends in EndCommand, which resets the command state and redraws
 * everything, so the line that PickIntersectionLine draws on screen is wiped there. The line
 * commands need a 2D view; in the 3D views they report that no intersection can be found.
 */
#include "framework/editor/face_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/base/framework_dialogs.h"
#include "framework/base/input_loop.h"
#include "framework/base/status_line.h"
#include "framework/base/view_state.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"
#include "framework/core/text_lines.h"
#include "framework/editor/edit_steps.h"
#include "framework/editor/pointer_input.h"
#include "framework/editor/selection.h"
#include "framework/model/face_cutting.h"
#include "framework/model/solid_building.h"
#include "framework/view/rendering.h"

namespace {

constexpr char kExtrudePrompt[] = "EXTRUDE >";
constexpr char kRotatePrompt[] = "ROTATE >";
constexpr char kDismantlePrompt[] = "DISMANTLE SOLID > ";
constexpr char kAssemblePrompt[] = "ASSEMBLE SOLID > ";
constexpr char kInsertNodesPrompt[] = "INSERT NODES > ";
constexpr char kSplitFacePrompt[] = "SPLIT FACE >";
constexpr char kInvertFacePrompt[] = "INVERT FACE > ";
constexpr char kDeleteFacePrompt[] = "DELETE FACE > ";

constexpr char kPivotText[] = "Basepoint :";
constexpr char kAngleTitle[] = "Rotation angle [deg] :";
constexpr char kSegmentsTitle[] = "Amount of segments :";
constexpr char kLineFirstText[] = "Intersection line, 1st point";
constexpr char kLineSecondText[] = "Intersection line, 2nd point";
constexpr char kLineSecondOfTwoText[] = "Intersection line, 2nd point, max. 2 intersections";

constexpr char kTooBigForExtrusionMessage[] = "Object too big for extrusion";
constexpr char kTooManySegmentsMessage[] = "Object too big or too many segments";
constexpr char kNoIntersectionIn3DMessage[] = "Can\xB4t calculate intersection in 3D-view";
constexpr char kNoIntersectionMessage[] = "No intersection found, operation cancelled";
constexpr char kOneIntersectionMessage[] = "Only 1 intersection found, operation cancelled";
constexpr size_t kInputLength = 40;
// A face pick holds its object and its start item.
constexpr size_t kFacePickEntries = 2;

void Tell(const char* message) { ShowMessage(message, nullptr, kMsgOk); }

// The plane of the current view for the line commands; -1 in the 3D views.
int ViewPlane() { return gView.mode <= kViewXZ ? gView.mode : -1; }

// The full redraw is what clears anything drawn outside the model during the command, such as the
// intersection line.
void EndCommand() {
  ResetCommandState();
  RedrawAllObjects();
}

Vec3d Picked() { return ToVec3d(gInput.acceptedPoint); }

}  // namespace

// Returns 1 with both points set, or 0 when either pick is cancelled or ended. Variant 0 only
// swaps the second prompt for the wording with two intersections at most, used by SPLIT FACE. The
// base line follows the cursor from the first point while the second is chosen.
int PickIntersectionLine(int variant, Vec3d& p1, Vec3d& p2) {
  ShowStatusText(kLineFirstText);
  WaitForPoint();
  if (gInput.cancel || gInput.done) return 0;
  p1 = Picked();
  SetBaseLine(1);
  ShowStatusText(variant == 0 ? kLineSecondOfTwoText : kLineSecondText);
  WaitForPoint();
  SetBaseLine(0);
  if (gInput.cancel || gInput.done) return 0;
  p2 = Picked();
  // The line stays on the screen until the command redraws.
  GraphicObject* line = CreateObject(0, 2, 2);
  if (line) {
    line->vertices[0] = ToVertex(p1);
    line->vertices[1] = ToVertex(p2);
    line->items[0] = {kOpStart, 0};
    line->items[1] = {kOpLineTo, 1};
    line->kind = kKindLine;
    line->colour = uint32_t(gDrawing.pickColour);
    DrawObjects(line, line, 0);
    // The object is drawn once and then freed through an empty list, so the model list is not
    // touched; only its pixels remain.
    ObjectList none;
    FreeObjectInList(line, none);
  }
  return 1;
}

namespace {

void CmdExtrude() {
  SetCommandPrompt(kExtrudePrompt);
  if (SelectObjects() > 0 && !gInput.cancel) {
    PickBasePoint();
    float dx = 0, dy = 0, dz = 0;
    if (!gInput.cancel && !gInput.done) PickOffsetPoint(dx, dy, dz);
    // An offset of zero, with the base and offset points together, builds nothing and leaves the
    // drawing unmodified.
    if (!gInput.cancel && !gInput.done && (dx != 0 || dy != 0 || dz != 0)) {
      // The drawing is marked modified whatever the extrusion returns; the too-big case is
      // reported first.
      if (ExtrudeSelectedObjects(gObjects.model, {dx, dy, dz}) == SolidBuild::kTooBig) Tell(kTooBigForExtrusionMessage);
      MarkDrawingModified();
    }
  }
  EndCommand();
}

void CmdRotate() {
  SetCommandPrompt(kRotatePrompt);
  if (SelectObjects() > 0 && !gInput.cancel) {
    ShowStatusText(kPivotText);
    WaitForPoint();
    // The pivot is read even after a cancelled pick; it is used only if the checks that follow
    // pass.
    RotateSweep sweep;
    sweep.pivot = Picked();
    // The angle defaults to a full turn. The segment count offered next is one per 10 degrees of
    // the typed angle, so 360 gives " 36".
    std::string angleText = "360";
    std::optional<double> angle;
    if (!gInput.cancel && !gInput.done && InputLine(kAngleTitle, angleText, kInputLength, 1) &&
        (angle = ReadTypedEntry(angleText))) {
      std::string segmentText = FormatText("%3.0f", std::abs(*angle / 10));
      if (InputLine(kSegmentsTitle, segmentText, kInputLength, 1)) {
        // Both texts are read again into the sweep; a failure shows the invalid-entry message.
        if (!ReadRotateSweep(angleText, segmentText, sweep)) {
          Tell(kInvalidEntryMessage);
        } else if (ViewPlane() >= 0) {
          sweep.plane = ViewPlane();
          if (RotateSelectedObjects(gObjects.model, sweep) == SolidBuild::kTooBig) Tell(kTooManySegmentsMessage);
          MarkDrawingModified();
        }
      }
    }
  }
  EndCommand();
}

void CmdDismantleSolid() {
  SetCommandPrompt(kDismantlePrompt);
  if (SelectObjects() > 0 && !gInput.cancel) {
    std::vector<GraphicObject*> solids;
    for (GraphicObject* o = gObjects.model.first; o; o = o->next)
      if ((o->state & kStateSelected) && o->kind == kKindSolid) solids.push_back(o);
    for (GraphicObject* solid : solids) DismantleSolid(solid, gObjects.model);
    // The drawing is marked modified only when the selection held at least one solid.
    if (!solids.empty()) MarkDrawingModified();
  }
  EndCommand();
}

void CmdAssembleSolid() {
  SetCommandPrompt(kAssemblePrompt);
  // AssembleSolid works on the whole model with the current layer, and its result decides whether
  // the drawing is marked modified.
  if (SelectObjects() > 0 && !gInput.cancel && AssembleSolid(gObjects.model, uint32_t(gDrawing.currentLayer)))
    MarkDrawingModified();
  EndCommand();
}

void CmdInsertNodes() {
  SetCommandPrompt(kInsertNodesPrompt);
  // The node markers are forced on for the pick, and the earlier setting is restored before the
  // final redraw.
  const int16_t nodes = gDrawing.nodeMarkers;
  gDrawing.nodeMarkers = 1;
  RedrawAllObjects();
  Vec3d p1, p2;
  if (SelectObjects() > 0 && !gInput.cancel && PickIntersectionLine(1, p1, p2)) {
    if (ViewPlane() < 0) Tell(kNoIntersectionIn3DMessage);
    else if (InsertNodes(gObjects.model, p1, p2, ViewPlane()) > 0) MarkDrawingModified();
  }
  gDrawing.nodeMarkers = nodes;
  EndCommand();
}

// The face a SelectFace pick holds; false when none was chosen.
bool PickFace(GraphicObject*& object, uint32_t& item) {
  // The pick buffer lives for this one pick only, so the face and item are copied out before it is
  // freed.
  if (!AllocPickBuffer(kFacePickEntries)) return false;
  // Anything but a result of exactly 1, or a pick without an object, counts as no face.
  const bool chosen = SelectFace() == 1 && gPicks.faceObject;
  object = gPicks.faceObject;
  item = gPicks.faceItem;
  FreePickBuffer();
  return chosen;
}

void CmdSplitFace() {
  SetCommandPrompt(kSplitFacePrompt);
  GraphicObject* object = nullptr;
  uint32_t item = 0;
  Vec3d p1, p2;
  if (PickFace(object, item) && PickIntersectionLine(0, p1, p2)) {
    if (ViewPlane() < 0) {
      Tell(kNoIntersectionIn3DMessage);
    } else {
      // Each result has its own outcome, and only kSplit marks the drawing modified.
      switch (SplitFace(gObjects.model, object, item, p1, p2, ViewPlane())) {
        case FaceSplit::kSplit: MarkDrawingModified(); break;
        case FaceSplit::kNoIntersection: Tell(kNoIntersectionMessage); break;
        case FaceSplit::kOneIntersection: Tell(kOneIntersectionMessage); break;
        case FaceSplit::kNoMemory: Tell(kOutOfMemoryMessage); break;
      }
    }
  }
  EndCommand();
}

void CmdInvertFace() {
  SetCommandPrompt(kInvertFacePrompt);
  GraphicObject* object = nullptr;
  uint32_t item = 0;
  if (PickFace(object, item)) {
    // The face is reversed in any view, with no further check.
    ReverseFacePolygon(*object, item);
    MarkDrawingModified();
  }
  EndCommand();
}

void CmdDeleteFace() {
  SetCommandPrompt(kDeleteFacePrompt);
  GraphicObject* object = nullptr;
  uint32_t item = 0;
  if (PickFace(object, item) && DeleteFace(gObjects.model, object, item)) MarkDrawingModified();
  EndCommand();
}

}  // namespace

// Each command's id is idBase plus its offset; the registry's binding decides which ones a menu
// reaches.
void BindFaceCommands(CommandRegistry& registry, int idBase) {
  registry.Bind(idBase + kFaceExtrude, CmdExtrude);
  registry.Bind(idBase + kFaceRotate, CmdRotate);
  registry.Bind(idBase + kFaceDismantleSolid, CmdDismantleSolid);
  registry.Bind(idBase + kFaceAssembleSolid, CmdAssembleSolid);
  registry.Bind(idBase + kFaceInsertNodes, CmdInsertNodes);
  registry.Bind(idBase + kFaceSplit, CmdSplitFace);
  registry.Bind(idBase + kFaceInvert, CmdInvertFace);
  registry.Bind(idBase + kFaceDelete, CmdDeleteFace);
}
