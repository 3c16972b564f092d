/*
 * Carries out the loudspeaker commands on the model list and its loudspeaker blocks. Most
 * operations follow the same path: ReadLoudspeakers decodes the given objects, the operation
 * changes each block, and then either WriteLoudspeaker stores the block alone or StoreAndRebuild
 * also rebuilds the symbol. MarkChanged and usually RefreshAimLines follow. Copy and Mirror create
 * new objects and then reorder them with InsertAtHead, because a build puts each object at the
 * head of the list. The equaliser paths check the new gains with AcceptEqGains before StoreGains
 * writes them.
 */
#include "design/document/speaker_operations.h"

#include <algorithm>
#include <cmath>

#include "design/acoustics/receiver_engine.h"
#include "design/document/loudspeaker_aim.h"
#include "design/model/project.h"
#include "framework/core/geometry.h"
#include "framework/core/services.h"
#include "framework/core/text_lines.h"
#include "framework/model/face_geometry.h"
#include "framework/model/layers.h"

namespace {

// Converts degrees to radians: TurnLoudspeakerArray and TiltLoudspeakerArray multiply the typed
// degrees by it.
constexpr double kDegree = kPi / 180;
constexpr double kHalfPi = 1.570796327;
// A target within this of the loudspeaker along x is aimed at by the sign
// of dy alone.
constexpr double kAxialTarget = 0.001;
// Keeps the elevation of a target straight above or below finite.
constexpr double kElevationGuard = 1e-9;
// A mirror line's squared length in the view's plane at or below this
// mirrors nothing.
constexpr double kShortestMirrorLine = 1e-6;
// Starting value for the per-band maxima, so any real gain replaces it; with no loudspeakers every
// band stays at this value.
constexpr double kNoGain = -1000.0;

// Every operation that changes a loudspeaker leaves this mark on the project.
void MarkChanged() { gProject.modified = kSpeakerChangedMark; }

// Loudspeaker blocks hold the position as three floats, while the geometry helpers take an
// ObjectVertex; these two functions convert between them.
ObjectVertex PositionOf(const Loudspeaker& speaker) {
  return {speaker.position[0], speaker.position[1], speaker.position[2]};
}
void SetPosition(Loudspeaker& speaker, const ObjectVertex& p) { speaker.position = {p.x, p.y, p.z}; }

// Returns a reference, so MirrorPoint and RotatePointAboutAxis can write whichever two axes their
// plane or axis picks; any axis other than 0 or 1 means z.
float& CoordinateOf(ObjectVertex& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Stores the block, then rebuilds the symbol from it (a rebuild without a
// shape at hand leaves the block alone, so it is stored first).
void StoreAndRebuild(Loudspeaker& speaker) {
  WriteLoudspeaker(speaker, speaker.object);
  BuildSpeakerSymbol(speaker, speaker.object, false);
}

// The loudspeakers among `objects`, decoded and linked to their objects.
std::vector<Loudspeaker> ReadLoudspeakers(std::span<GraphicObject* const> objects) {
  // Objects that ReadLoudspeaker refuses are skipped, so the result can be shorter than `objects`
  // and its indices do not match theirs.
  std::vector<Loudspeaker> speakers;
  for (GraphicObject* object : objects) {
    Loudspeaker speaker;
    if (ReadLoudspeaker(object, speaker)) speakers.push_back(std::move(speaker));
  }
  return speakers;
}

// Puts `objects` at the head of the model list in their order.
void InsertAtHead(const std::vector<GraphicObject*>& objects) {
  // Walks backwards, inserting each object before the current head, so the first object in
  // `objects` ends up first in the list.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) InsertObjectBefore(*it, gObjects.model.first);
}

// A loudspeaker with no known type keeps its old band powers.
void UpdateBandPowerOfType(Loudspeaker& speaker) {
  if (const SpeakerType* type = SpeakerTypeOf(speaker)) UpdateSpeakerBandPower(speaker, *type);
}

// Band powers depend on the gains, so they are recomputed before the block is written; the symbol
// is not rebuilt.
void StoreGains(Loudspeaker& speaker, const EqualizerBands& gains) {
  for (size_t b = 0; b < kBandCount; ++b) speaker.eqGain[b] = float(gains[b]);
  UpdateBandPowerOfType(speaker);
  WriteLoudspeaker(speaker, speaker.object);
}

}  // namespace

// ---- The selection and the limits ----

std::vector<GraphicObject*> SelectedLoudspeakers() {
  // A walk over the live list: collect this before any operation that rebuilds, since a rebuild
  // moves objects to the head.
  std::vector<GraphicObject*> found;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if ((o->state & kStateSelected) && IsLoudspeakerObject(o)) found.push_back(o);
  return found;
}

std::vector<GraphicObject*> SelectedObjects() {
  std::vector<GraphicObject*> found;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if (o->state & kStateSelected) found.push_back(o);
  return found;
}

// Shows the limit message itself, so callers only return on false.
bool CheckSpeakerLimit(uint32_t adding) {
  if (WithinSpeakerLimit(adding)) return true;
  ShowSpeakerLimitMessage();
  return false;
}

// Only loudspeaker sources count toward both the limit and the memory check; other objects are
// skipped.
bool CheckSpeakerCopies(std::span<GraphicObject* const> sources) {
  uint32_t speakers = 0;
  // Summed in 64 bits so that many large objects cannot wrap the total before the comparison.
  uint64_t packed = 0;
  for (const GraphicObject* source : sources) {
    if (!IsLoudspeakerObject(source)) continue;
    ++speakers;
    packed += uint64_t(PackedObjectSize(source));
  }
  if (!CheckSpeakerLimit(speakers)) return false;
  // The memory check runs only after the limit check passed, so at most one message appears.
  if (packed <= GetAvailableMemory()) return true;
  ShowMessage(kInsufficientMemoryMessage, nullptr, kMsgOk);
  return false;
}

// An empty or unreadable entry gives none without a message; only a number outside the allowed
// delay range shows "Invalid entry !".
std::optional<double> ReadSpeakerDelay(std::string_view text) {
  const std::optional<double> delay = ReadTypedEntry(text);
  if (!delay || IsTypedDelay(*delay)) return delay;
  ShowMessage(kInvalidEntryMessage, nullptr, kMsgOk);
  return std::nullopt;
}

// ---- Placing and editing ----

GraphicObject* AddLoudspeaker(const ObjectVertex& position, const SpeakerDatabaseIndex& index,
                              const EditSpeakerDialog& dialog) {
  // The limit check and the type lookup both rely on the loudspeaker model, so it is set up first.
  if (!gSpeakerModel.setUp) ResetSpeakerModel();
  if (!CheckSpeakerLimit(1)) return nullptr;
  Loudspeaker speaker;
  SetPosition(speaker, position);
  std::string typeName;
  // The dialog works on a loudspeaker that has no object yet, so a Cancel here leaves nothing to
  // free.
  if (!dialog(speaker, typeName)) return nullptr;
  if (!UseSpeakerType(index, typeName, speaker, gSpeakerModel.types, gObjects.model, gSpeakerModel.defaultSymbol))
    return nullptr;
  // The object is created only after the dialog and type lookup succeed, so the early returns
  // above have nothing to undo.
  GraphicObject* object = CreateObject(kLoudspeakerSize, 0, 0);
  if (!object) {
    ShowMessage(kInsufficientMemoryMessage, nullptr, kMsgOk);
    return nullptr;
  }
  // Band powers are computed before the build because the build stores the block.
  UpdateBandPowerOfType(speaker);
  speaker.object = object;
  if (!BuildSpeakerSymbol(speaker, object, true)) {
    if (speaker.object) FreeObject(object);  // else the build freed it
    return nullptr;
  }
  MarkChanged();
  RefreshAimLines();
  return object;
}

int EditLoudspeakers(std::span<GraphicObject* const> speakers, const SpeakerDatabaseIndex& index,
                     const EditSpeakerDialog& dialog) {
  int changed = 0;
  // Each loudspeaker gets its own dialog; a Cancel skips only that one and the loop goes on to the
  // next.
  for (Loudspeaker& speaker : ReadLoudspeakers(speakers)) {
    const SpeakerType* type = SpeakerTypeOf(speaker);
    // A loudspeaker whose type is unknown starts the dialog with an empty name.
    const std::string oldName = type ? type->TypeName() : std::string();
    std::string typeName = oldName;
    // The dialog edits a copy, so a Cancel leaves the loudspeaker's values untouched.
    Loudspeaker edited = speaker;
    if (!dialog(edited, typeName)) continue;
    if (typeName != oldName &&
        !UseSpeakerType(index, typeName, edited, gSpeakerModel.types, gObjects.model, gSpeakerModel.defaultSymbol))
      edited.typeIndex = speaker.typeIndex;
    // The object link always comes from the block that was read, whatever the dialog did to the
    // copy.
    edited.object = speaker.object;
    UpdateBandPowerOfType(edited);
    StoreAndRebuild(edited);
    MarkChanged();
    ++changed;
  }
  if (changed > 0) {
    RefreshAimLines();
    PurgeUnusedSpeakerTypes();
  }
  return changed;
}

void MoveLoudspeakers(std::span<GraphicObject* const> speakers, const ObjectVertex& offset) {
  // The position comes from the block, not from the vertices, so the rebuild places the symbol
  // correctly even if a drag preview moved its vertices.
  std::vector<Loudspeaker> moving = ReadLoudspeakers(speakers);
  if (moving.empty()) return;
  for (Loudspeaker& speaker : moving) {
    const ObjectVertex p = PositionOf(speaker);
    SetPosition(speaker, {p.x + offset.x, p.y + offset.y, p.z + offset.z});
    StoreAndRebuild(speaker);
  }
  MarkChanged();
  RefreshAimLines();
}

std::vector<GraphicObject*> CopyLoudspeakers(std::span<GraphicObject* const> sources, const ObjectVertex& offset) {
  if (!CheckSpeakerCopies(sources)) return {};
  std::vector<GraphicObject*> copies;
  // Each copy is taken by value from the decoded sources, so the source blocks are never written.
  for (Loudspeaker copy : ReadLoudspeakers(sources)) {
    // A copy starts with an empty name and group.
    copy.name.clear();
    copy.group.clear();
    const ObjectVertex p = PositionOf(copy);
    SetPosition(copy, {p.x + offset.x, p.y + offset.y, p.z + offset.z});
    GraphicObject* object = CreateObject(kLoudspeakerSize, 0, 0);
    if (!object) {
      ShowMessage(kInsufficientMemoryMessage, nullptr, kMsgOk);
      // Running out of memory stops the whole pass, while a failed build below only skips that one
      // copy and goes on.
      break;
    }
    copy.object = object;
    if (!BuildSpeakerSymbol(copy, object, true)) {
      if (copy.object) FreeObject(object);  // else the build freed it
      continue;
    }
    copies.push_back(object);
  }
  // Each build put its copy at the head: put them back in the sources' order.
  for (GraphicObject* copy : copies) UnlinkObject(copy);
  // For example, sources A, B, C are built so the list reads C, B, A; after unlinking them,
  // inserting C, B, A at the head leaves A, B, C.
  InsertAtHead(copies);
  if (!copies.empty()) {
    MarkChanged();
    RefreshAimLines();
  }
  return copies;
}

MirrorPlane MirrorPlaneOfView(int viewMode) {
  switch (viewMode) {
    case 0:
    case 3: return MirrorPlane::kXY;
    case 1: return MirrorPlane::kYZ;
    case 2: return MirrorPlane::kXZ;
    default: return MirrorPlane::kNone;
  }
}

std::optional<ObjectVertex> MirrorPoint(const ObjectVertex& p, const ObjectVertex& base, const ObjectVertex& point,
                                        MirrorPlane plane) {
  // u and w are the two axes of the plane, as indices for Coordinate and CoordinateOf; the third
  // axis is left unchanged by the reflection.
  int u = 0, w = 1;
  switch (plane) {
    case MirrorPlane::kXY: u = 0, w = 1; break;
    case MirrorPlane::kYZ: u = 1, w = 2; break;
    case MirrorPlane::kXZ: u = 0, w = 2; break;
    case MirrorPlane::kNone: return std::nullopt;
  }
  const double bu = Coordinate(base, u), bw = Coordinate(base, w);
  const double du = Coordinate(point, u) - bu, dw = Coordinate(point, w) - bw;
  // This is the squared length of the direction; the division by it below projects onto the line
  // without a square root.
  const double length = du * du + dw * dw;
  if (length <= kShortestMirrorLine) return std::nullopt;
  const double pu = Coordinate(p, u), pw = Coordinate(p, w);
  // Worked example: base (0,0), point (1,0) and p (2,3) in XY give du 1, dw 0, length 1 and t =
  // 2*((0-3)*1 - (0-2)*0) = -6. The result is u = 2 and w = 3 + (-6) = -3, which is the point
  // reflected across the x axis.
  const double t = 2 * ((bw - pw) * du - (bu - pu) * dw) / length;
  ObjectVertex mirrored = p;
  CoordinateOf(mirrored, u) = float(pu - dw * t);
  CoordinateOf(mirrored, w) = float(pw + du * t);
  return mirrored;
}

std::vector<GraphicObject*> MirrorLoudspeakers(std::span<GraphicObject* const> sources, const ObjectVertex& base,
                                               const ObjectVertex& point, MirrorPlane plane) {
  if (!CheckSpeakerCopies(sources)) return {};
  std::vector<GraphicObject*> copies;
  for (Loudspeaker speaker : ReadLoudspeakers(sources)) {
    // The mirror starts from a clone of the source symbol instead of a rebuild, because its
    // vertices are reflected directly below.
    GraphicObject* copy = CloneObject(speaker.object);
    if (!copy) {
      ShowMessage(kInsufficientMemoryMessage, nullptr, kMsgOk);
      break;
    }
    // Clearing state drops the selection flag, so the copy is not counted among the selected
    // loudspeakers.
    copy->layer = kLoudspeakerLayer;
    copy->state = 0;
    speaker.name.clear();
    speaker.group.clear();
    speaker.object = copy;
    // The reflection depends only on the line and the plane, not on p, so if the position mirrors
    // then every vertex does too. That is why value() below always holds a value.
    const std::optional<ObjectVertex> position = MirrorPoint(PositionOf(speaker), base, point, plane);
    if (position) {
      SetPosition(speaker, *position);
      for (uint32_t i = 0; i < copy->vertexCount; ++i)
        copy->vertices[i] = MirrorPoint(copy->vertices[i], base, point, plane).value();
    }
    // The block is written before the angles are read back from the mirrored symbol.
    WriteLoudspeaker(speaker, copy);
    if (position) {
      // Reading the angles from the symbol, rather than reflecting them, gives the aim that
      // matches the mirrored shape.
      SpeakerAnglesFromSymbol(copy);
      // A reflection turns every face inside out: turn them round again.
      for (uint32_t i = 0; i < copy->itemCount; ++i)
        if (copy->items[i].op == kOpStart) ReverseFacePolygon(*copy, i);
    }
    copies.push_back(copy);
  }
  // The clones are not rebuilt, so unlike Copy there is nothing to unlink before placing them in
  // source order.
  InsertAtHead(copies);
  if (!copies.empty()) {
    MarkChanged();
    RefreshAimLines();
  }
  return copies;
}

void DeleteLoudspeakers(std::span<GraphicObject* const> objects) {
  if (objects.empty()) return;
  // Objects are freed without being decoded, so non-loudspeakers in the selection go too.
  for (GraphicObject* object : objects) FreeObject(object);
  MarkChanged();
  PurgeUnusedSpeakerTypes();
  RefreshAimLines();
  RequestRedraw();
}

void SwitchLoudspeakers(std::span<GraphicObject* const> speakers, bool on) {
  std::vector<Loudspeaker> switching = ReadLoudspeakers(speakers);
  if (switching.empty()) return;
  for (Loudspeaker& speaker : switching) {
    // Off only clears the flag and changes the colour; the band powers are recomputed only when a
    // loudspeaker is switched on.
    speaker.on = on ? 1 : 0;
    speaker.object->colour = on ? kSpeakerColourOn : kSpeakerColourOff;
    if (on) UpdateBandPowerOfType(speaker);
    WriteLoudspeaker(speaker, speaker.object);
  }
  RefreshAimLines();
  MarkChanged();
  RequestRedraw();
}

// ---- Delay and aim ----

void AlignLoudspeakers(std::span<GraphicObject* const> speakers, const ObjectVertex& reference) {
  std::vector<Loudspeaker> aligning = ReadLoudspeakers(speakers);
  if (aligning.empty()) return;
  // Travel time in seconds from the loudspeaker to the reference.
  auto travel = [&](const Loudspeaker& speaker) {
    const Vec3d d = ToVec3d(reference) - ToVec3d(PositionOf(speaker));
    return std::sqrt(Dot(d, d)) / kSpeedOfSound;
  };
  double latest = 0;
  // The farthest loudspeaker sets the time that all the others wait to match.
  for (const Loudspeaker& speaker : aligning) latest = std::max(latest, travel(speaker));
  for (Loudspeaker& speaker : aligning) {
    // Worked example: with kSpeedOfSound at 343, loudspeakers 343 and 171.5 away travel for 1 s
    // and 0.5 s. They get 0 ms and 500 ms, so the farthest gets no delay.
    speaker.delay = float((latest - travel(speaker)) * 1000);
    WriteLoudspeaker(speaker, speaker.object);
  }
  MarkChanged();
}

void SetLoudspeakerDelay(std::span<GraphicObject* const> speakers, double delayMs) {
  std::vector<Loudspeaker> delaying = ReadLoudspeakers(speakers);
  if (delaying.empty()) return;
  for (Loudspeaker& speaker : delaying) {
    speaker.delay = float(delayMs);
    WriteLoudspeaker(speaker, speaker.object);
  }
  MarkChanged();
}

AxisAngles AimAtTarget(const std::array<float, 3>& position, const ObjectVertex& target) {
  const double dx = double(target.x) - position[0], dy = double(target.y) - position[1],
               dz = double(target.z) - position[2];
  AxisAngles aim;
  // dy = 0 counts as upwards here, as the aiming always had it.
  aim.horizontal = std::fabs(dx) > kAxialTarget ? std::atan2(dy, dx) : dy < 0 ? -kHalfPi : kHalfPi;
  // The horizontal distance is never zero, so a target straight above or below gives an elevation
  // near pi/2 or -pi/2. A target at the same position gives 0.
  aim.vertical = std::atan2(dz, std::sqrt(dx * dx + dy * dy) + kElevationGuard);
  return aim;
}

void AimLoudspeakersAtTarget(std::span<GraphicObject* const> speakers, const ObjectVertex& target) {
  std::vector<Loudspeaker> aiming = ReadLoudspeakers(speakers);
  if (aiming.empty()) return;
  for (Loudspeaker& speaker : aiming) {
    const AxisAngles aim = AimAtTarget(speaker.position, target);
    speaker.horizontal = float(aim.horizontal);
    speaker.vertical = float(aim.vertical);
    StoreAndRebuild(speaker);
  }
  MarkChanged();
  RefreshAimLines();
}

void AimLoudspeakerByPerspective(GraphicObject* object, const PerspectiveAngles& view) {
  Loudspeaker speaker;
  if (!ReadLoudspeaker(object, speaker)) return;
  // Only the two angles change, and the position stays where it is.
  const AxisAngles axis = PerspectiveAxis(view);
  speaker.horizontal = float(axis.horizontal);
  speaker.vertical = float(axis.vertical);
  StoreAndRebuild(speaker);
  MarkChanged();
}

// ---- The equaliser ----

CommonEqualizerStart StartCommonEqualizer(std::span<GraphicObject* const> speakers) {
  CommonEqualizerStart start;
  // Starting every band at kNoGain means that with no loudspeakers every band stays at -1000, and
  // so does the overall maximum.
  start.bandMax.fill(kNoGain);
  start.overallMax = kNoGain;
  for (const Loudspeaker& speaker : ReadLoudspeakers(speakers))
    for (size_t b = 0; b < kBandCount; ++b) start.bandMax[b] = std::max(start.bandMax[b], double(speaker.eqGain[b]));
  for (double gain : start.bandMax) start.overallMax = std::max(start.overallMax, gain);
  return start;
}

int ApplySpeakerEqualizer(GraphicObject* object, const EqualizerBands& gains) {
  Loudspeaker speaker;
  // The gains are checked before anything is stored, so a refusal leaves the loudspeaker as it
  // was.
  if (!ReadLoudspeaker(object, speaker) || !AcceptEqGains(gains)) return 0;
  StoreGains(speaker, gains);
  MarkChanged();
  RequestRedraw();
  return 1;
}

int ApplyCommonEqualizer(std::span<GraphicObject* const> speakers, const CommonEqualizerStart& start,
                         const EqualizerBands& edited) {
  std::vector<Loudspeaker> equalising = ReadLoudspeakers(speakers);
  std::vector<EqualizerBands> gains(equalising.size());
  for (size_t i = 0; i < equalising.size(); ++i) {
    for (size_t b = 0; b < kBandCount; ++b)
      gains[i][b] = double(equalising[i].eqGain[b]) + (edited[b] - start.bandMax[b]);
    // All or none: one loudspeaker that would be too loud stops them all.
    if (!AcceptEqGains(gains[i])) return 0;
  }
  // This is checked after the loop; with no loudspeakers the loop checks nothing and the result is
  // 0.
  if (equalising.empty()) return 0;
  // Stored only after every loudspeaker passed the check. For example, bandMax 3 edited to 1
  // shifts every gain in that band by -2, so a gain of 0 becomes -2.
  for (size_t i = 0; i < equalising.size(); ++i) StoreGains(equalising[i], gains[i]);
  MarkChanged();
  RequestRedraw();
  return 1;
}

// ---- Arrays ----

ObjectVertex RotatePointAboutAxis(const ObjectVertex& p, double angle, const ObjectVertex& base, int axis) {
  // For each axis, u turns toward w. An unknown axis returns the point unchanged.
  int u = 0, w = 1;
  switch (axis) {
    case kTurnAboutX: u = 1, w = 2; break;
    case kTurnAboutY: u = 0, w = 2; break;
    case kTurnAboutZ: u = 0, w = 1; break;
    default: return p;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  const double du = double(Coordinate(p, u)) - Coordinate(base, u);
  const double dw = double(Coordinate(p, w)) - Coordinate(base, w);
  ObjectVertex turned = p;
  // Worked example: turning (1,0) about the z axis through the origin by pi/2 gives x = 0*1 - 1*0
  // = 0 and y = 1*1 + 0*0 = 1, which is (0,1), counter-clockwise.
  CoordinateOf(turned, u) = float(Coordinate(base, u) + c * du - s * dw);
  CoordinateOf(turned, w) = float(Coordinate(base, w) + s * du + c * dw);
  return turned;
}

void RotateSpeakerAboutPoint(Loudspeaker& speaker, double angle, const ObjectVertex& base, int axis) {
  SetPosition(speaker, RotatePointAboutAxis(PositionOf(speaker), angle, base, axis));
}

double WrapSpeakerAngle(double angle) { return std::remainder(angle, 2 * kPi); }

void TurnLoudspeakerArray(std::span<GraphicObject* const> speakers, const ObjectVertex& base, double degrees) {
  std::vector<Loudspeaker> turning = ReadLoudspeakers(speakers);
  if (turning.empty()) return;
  // The angle is wrapped once here so that it is the same for every loudspeaker in the array.
  const double angle = WrapSpeakerAngle(degrees * kDegree);
  for (Loudspeaker& speaker : turning) {
    GraphicObject* object = speaker.object;
    // The vertices are turned directly and the block is only written, with no rebuild, so the
    // symbol and position turn by the same angle.
    for (uint32_t i = 0; i < object->vertexCount; ++i)
      object->vertices[i] = RotatePointAboutAxis(object->vertices[i], angle, base, kTurnAboutZ);
    RotateSpeakerAboutPoint(speaker, angle, base, kTurnAboutZ);
    // The azimuth is wrapped after the addition so that repeated turns stay within -pi .. pi.
    speaker.horizontal = float(WrapSpeakerAngle(speaker.horizontal + angle));
    WriteLoudspeaker(speaker, object);
  }
  MarkChanged();
  RefreshAimLines();
  RequestRedraw();
}

void TiltLoudspeakerArray(std::span<GraphicObject* const> speakers, const ObjectVertex& base, double degrees) {
  std::vector<Loudspeaker> tilting = ReadLoudspeakers(speakers);
  if (tilting.empty()) return;
  const double angle = WrapSpeakerAngle(degrees * kDegree);
  for (Loudspeaker& speaker : tilting) {
    // Turning by -h lines the loudspeaker's azimuth up with x, so the tilt about y (from x toward
    // z) raises it along its own facing. Turning by h then restores the azimuth.
    const double h = speaker.horizontal;
    RotateSpeakerAboutPoint(speaker, -h, base, kTurnAboutZ);
    RotateSpeakerAboutPoint(speaker, angle, base, kTurnAboutY);
    RotateSpeakerAboutPoint(speaker, h, base, kTurnAboutZ);
    // Only the position is turned here; the rebuild below redraws the symbol from the new position
    // and elevation.
    speaker.vertical = float(WrapSpeakerAngle(speaker.vertical + angle));
    StoreAndRebuild(speaker);
  }
  MarkChanged();
  RefreshAimLines();
}
