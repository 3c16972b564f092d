#include "design/model/project_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>

#include "design/model/loudspeaker.h"
#include "design/model/map_file_header.h"
#include "design/model/materials.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/model/layers.h"
#include "framework/model/undo_ring.h"

namespace {

constexpr size_t kHeaderReserved1 = 3;   // bytes 17-19
constexpr size_t kHeaderReserved2 = 24;  // bytes 66-89
constexpr size_t kVersionChars = 4;
constexpr double kHighestVersion = 99.99;
constexpr uint32_t kUnitVectorCount = 2;
constexpr std::array<uint32_t, 4> kLayersHiddenAfterRead = {kShapeLayer, kAimLineLayer, kMeshLayer, kGridLayer};
constexpr std::string_view kProjectExtension = ".KPR";
constexpr std::string_view kBackupSuffix = "_old.KPR";

void ShowFileMessage(const char* text) { ShowMessage(text, nullptr, kMsgOk); }

bool ReadCalcOptions(ByteReader& r, CalcOptions& c) {
  return r.I16(c.resultView) && r.I16(c.resultSubChoice) && r.I16(c.gridIndex) && r.I16(c.band) && r.I16(c.phaseMode) &&
         r.U16(c.roomBits);
}

void WriteCalcOptions(ByteWriter& w, const CalcOptions& c) {
  w.I16(c.resultView);
  w.I16(c.resultSubChoice);
  w.I16(c.gridIndex);
  w.I16(c.band);
  w.I16(c.phaseMode);
  w.U16(c.roomBits);
}

// ---- Object records ----

// The colour and state rules of a read by layer, the same for both formats.
// Loudspeakers take their colour from their on word; another object on their
// layer has no on word and keeps its stored colour.
void ApplyLayerRules(GraphicObject& o) {
  switch (o.layer) {
    case 0: o.colour = kRoomColour; break;
    case 1: o.colour = kAudienceColour; break;
    case kLoudspeakerLayer:
      if (IsLoudspeakerObject(&o)) o.colour = LoadU16(o.data + kSpeakerOn) == 1 ? kSpeakerColourOn : kSpeakerColourOff;
      break;
    case kAimLineLayer:
      o.colour = 0;
      o.state = kStateLayerOff;
      break;
    default: break;
  }
}

// Layer-3 objects are stored without their two unit vectors.
uint32_t StoredShapeVectors(const PackedObjectHeader& header) {
  return header.layer == kShapeLayer ? kUnitVectorCount : 0;
}

// Whether the object records may end in an object of the header `last`
// with `behind` behind it: every project's last record is its settings
// object, followed by the speaker-type section (a count the table takes,
// its records and the material count).
bool ObjectRecordsCanEnd(const PackedObjectHeader& last, std::span<const uint8_t> behind) {
  int16_t count = 0;
  return last.kind == kKindSettings && ReadI16At(behind, 0, count) && count >= 0 && count <= kMaxSpeakerTypes &&
         behind.size() >= 2 + size_t(count) * kOlderSpeakerTypeSize + 2;
}

// Reads the object records up to the one whose next word is 0, the settings
// object last among them. Objects that cannot be loaded are left out and
// counted; what the chain's read left out or dropped is noted object by
// object.
ProjectReadResult ReadObjectRecords(ByteReader& r, PackedLayout layout, ProjectModel& model) {
  const uint64_t start = r.Position();
  std::vector<uint8_t> rest;
  if (!r.Block(size_t(r.Remaining()), rest)) return ProjectReadResult::kBadFormat;
  const PackedChainFormat format{layout, PackedChainEnd::kNextWord, StoredShapeVectors, ObjectRecordsCanEnd};
  PackedChainRead chain;
  switch (ReadPackedChain(rest, format, chain)) {
    case PackedChainResult::kOk: break;
    case PackedChainResult::kBadFormat: return ProjectReadResult::kBadFormat;
    case PackedChainResult::kNoMemory: ShowFileMessage(kOutOfMemoryMessage); return ProjectReadResult::kNoMemory;
  }
  if (!r.Seek(start + chain.size)) return ProjectReadResult::kBadFormat;
  NotePackedObjectLosses(model.losses, chain.losses);
  for (const PackedObjectLoss& loss : chain.losses)
    if (loss.what != PackedObjectLoss::What::kItemsDropped) ++model.objectsLeftOut;

  ObjectList& read = chain.objects.list();
  while (GraphicObject* o = read.first) {
    UnlinkObjectFromList(o, read);
    // A loudspeaker's data is its 152-byte block: an object of the layer
    // with another block is damaged.
    if (o->layer == kLoudspeakerLayer && o->dataSize != 0 && o->dataSize != kLoudspeakerSize) {
      ObjectList unlinked;
      FreeObjectInList(o, unlinked);
      ++model.objectsLeftOut;
      continue;
    }
    if (o->layer == kShapeLayer) {
      o->vertices[o->vertexCount - 2] = {1, 0, 0};
      o->vertices[o->vertexCount - 1] = {0, 0, 1};
    }
    ApplyLayerRules(*o);
    AppendObjectToList(o, model.objects);
  }

  GraphicObject* last = model.objects.last;
  if (last && last->kind == kKindSettings) {
    if (last->dataSize == kPlotHeaderSize) std::copy_n(last->data, kPlotHeaderSize, model.plotHeader.bytes.begin());
    else ++model.objectsLeftOut;
    FreeObjectInList(last, model.objects);
  }
  return ProjectReadResult::kOk;
}

void WriteObjectRecords(ByteWriter& w, const ObjectList& model) {
  for (const GraphicObject* o = model.first; o; o = o->next)
    WritePackedObject(w, *o, 0, kPackedNextFollows, o->layer == kShapeLayer ? kUnitVectorCount : 0);
  // The settings object ends every file, so that even an empty model has the
  // object record every reader expects.
  WriteSettingsObject(w, gPlotHeader);
}

// ---- The live model ----

// Rebuilds every loudspeaker's symbol from its type. Each rebuilt symbol goes
// to the head of the list, so the last is rebuilt first to keep their order.
void RebuildSpeakerSymbols() {
  std::vector<GraphicObject*> speakers;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next)
    if (IsLoudspeakerObject(o)) speakers.push_back(o);
  for (auto it = speakers.rbegin(); it != speakers.rend(); ++it) {
    Loudspeaker speaker;
    if (ReadLoudspeaker(*it, speaker)) BuildSpeakerSymbol(speaker, *it, true);
  }
}

// kSpeakerTypesResetMessage with the types' names; nothing for none.
void NoteSpeakerTypesReset(ReadLosses& losses, const std::vector<DamagedSpeakerType>& types) {
  if (types.empty()) return;
  std::vector<std::string> names;
  for (const DamagedSpeakerType& type : types)
    names.push_back(type.name.empty() ? "type " + std::to_string(type.index + 1) : type.name);
  losses.Note(kSpeakerTypesResetMessage + ListOfNames(names));
}

// kUnknownProjectVersionMessage for a current-format `version` (x 100)
// other than the one the program writes.
void NoteUnknownVersion(ReadLosses& losses, int version) {
  if (version == kCurrentProjectVersion) return;
  char text[160];
  std::snprintf(text, sizeof text, kUnknownProjectVersionMessage, version / 100, version % 100);
  losses.Note(text);
}

// Whether the stored calculation's block starts `offset` bytes into `tail`.
bool ResultBlockAt(std::span<const uint8_t> tail, size_t offset) {
  return tail.size() - offset >= kMapHeaderSize && IsMapFileHeader(tail.subspan(offset).first<kMapHeaderSize>());
}

// The material section and, in a current file, the stored calculation
// behind it, bounded by what the file holds. The count must lie within
// 0..200. Where the counted records end at the end of the file or at the
// header of a stored calculation, the count is right and every record it
// names is a material, even one whose name spells the map file's magic.
// Otherwise (a damaged count, a cut file) the records end early at the
// header of a stored calculation, or where no whole record is left. The
// stored calculation stands where the records end, or behind whole record
// places that the count left out (a count damaged low); any other bytes are
// left out. A count the file does not hold, and the bytes left out, are
// noted in the losses.
bool ReadMaterialsAndResultBlock(ByteReader& r, PackedLayout layout, ProjectModel& model) {
  int16_t count = 0;
  std::vector<uint8_t> rest;
  if (!r.I16(count) || count < 0 || count > kMaxAbsorberRecords || !r.Block(size_t(r.Remaining()), rest)) return false;
  const std::span<const uint8_t> tail(rest);
  const auto resultAt = [&](size_t offset) { return layout == PackedLayout::kCurrent && ResultBlockAt(tail, offset); };
  const size_t countedEnd = size_t(count) * kAbsorberRecordSize;
  const bool countHeld = countedEnd == tail.size() || (countedEnd < tail.size() && resultAt(countedEnd));
  size_t offset = 0;
  int16_t held = 0;
  for (; held < count && tail.size() - offset >= kAbsorberRecordSize && (countHeld || !resultAt(offset)); ++held) {
    DecodeAbsorberRecord(tail.subspan(offset).first<kAbsorberRecordSize>(), model.materials.records[size_t(held)]);
    offset += kAbsorberRecordSize;
  }
  model.materials.count = held;
  if (held < count)
    model.losses.Note("The file counts " + CountedNoun(uint64_t(count), "material") + " but holds only " +
                      std::to_string(held) + ".");
  const size_t materialsEnd = offset;
  while (offset < tail.size() && !resultAt(offset)) offset += std::min(kAbsorberRecordSize, tail.size() - offset);
  if (offset > materialsEnd)
    model.losses.Note(CountedNoun(offset - materialsEnd, "byte") +
                      " after the materials could not be read and were left out.");
  model.resultBlock.assign(rest.begin() + ptrdiff_t(offset), rest.end());
  return true;
}

// Reads the header of a project and gives its version; -1 after "Invalid
// file format !".
int ReadVersionedHeader(ByteReader& reader, ProjectHeader& header) {
  const int version = ReadProjectHeader(reader, header) ? ProjectFileVersion(header) : -1;
  if (version < 0) ShowFileMessage(kInvalidFileFormatMessage);
  return version;
}

// False after "Can´t locate file" when the file did not open.
bool Located(const FileReader& reader) {
  if (!reader.IsOpen()) ShowFileMessage(kCantLocateFileMessage);
  return reader.IsOpen();
}

// Reads the rest of a file of the given layout behind its checked header
// into `model`, showing the message of a failure.
int ParseBody(ByteReader& reader, const ProjectHeader& header, PackedLayout layout, ProjectModel& model) {
  switch (ReadProjectModel(reader, header, layout, gSpeakerModel.defaultSymbol, model)) {
    case ProjectReadResult::kOk: return 1;
    case ProjectReadResult::kBadFormat: ShowFileMessage(kInvalidFileFormatMessage); return 0;
    case ProjectReadResult::kNoMemory: return 0;
  }
  return 0;
}

// An older project behind the header already read: its whole magic must be
// the older one.
int ParseOldBody(ByteReader& reader, const ProjectHeader& header, ProjectModel& model) {
  if (header.magic != kOldProjectMagic) {
    ShowFileMessage(kInvalidFileFormatMessage);
    return 0;
  }
  return ParseBody(reader, header, PackedLayout::kOld, model);
}

}  // namespace

bool WriteSettingsObject(ByteWriter& writer, const PlotHeaderBlock& settings) {
  GraphicObject object{};
  object.kind = kKindSettings;
  object.state = kSettingsObjectState;
  object.dataSize = uint32_t(kPlotHeaderSize);
  std::array<uint8_t, kPlotHeaderSize> data = settings.bytes;
  object.data = data.data();
  return WritePackedObject(writer, object, 0, 0);
}

void NoteObjectsLeftOut(ReadLosses& losses, uint32_t count) {
  if (count == 0) return;
  char text[64];
  std::snprintf(text, sizeof text, kObjectsLeftOutMessage, count);
  losses.Note(text);
}

// ---- Header ----

bool ReadProjectHeader(ByteReader& r, ProjectHeader& header) {
  ProjectHeader h;
  bool ok = r.Text(kProjectMagicSize, h.magic) && r.I8(h.reverbMethod) && r.Skip(kHeaderReserved1) &&
            r.I16(h.viewMode) && r.F32(h.snapStep) && r.U16(h.snapOn) && r.F32(h.nodeSnapWidth) && r.U16(h.nodeSnapOn);
  for (float& rt : h.measuredRt) ok = ok && r.F32(rt);
  ok = ok && r.F32(h.gridSize) && r.Skip(kHeaderReserved2) && ReadCalcOptions(r, h.calcOptions);
  if (ok) header = h;
  return ok;
}

bool WriteProjectHeader(ByteWriter& w, const ProjectHeader& h) {
  w.Text(kProjectMagicSize, h.magic);
  w.I8(h.reverbMethod);
  w.Zeros(kHeaderReserved1);
  w.I16(h.viewMode);
  w.F32(h.snapStep);
  w.U16(h.snapOn);
  w.F32(h.nodeSnapWidth);
  w.U16(h.nodeSnapOn);
  for (float rt : h.measuredRt) w.F32(rt);
  w.F32(h.gridSize);
  w.Zeros(kHeaderReserved2);
  WriteCalcOptions(w, h.calcOptions);
  return w.ok();
}

ProjectHeader ProjectHeaderOf(const ProjectState& state) {
  ProjectHeader h;
  h.magic = kProjectMagic;
  h.reverbMethod = int8_t(state.reverbMethod);
  h.viewMode = state.view.viewMode;
  h.snapStep = state.view.snapStep;
  h.snapOn = uint16_t(state.view.snapOn);
  h.nodeSnapWidth = float(state.view.nodeSnapWidth);
  h.nodeSnapOn = uint16_t(state.view.nodeSnapOn);
  for (int i = 0; i < kRt60BandCount; ++i) h.measuredRt[size_t(i)] = float(state.measuredRt[size_t(i)]);
  h.gridSize = state.view.gridSize;
  h.calcOptions = state.calcOptions;
  return h;
}

void ApplyProjectHeader(const ProjectHeader& h, ProjectState& state) {
  state.reverbMethod = h.reverbMethod;
  state.view.viewMode = h.viewMode;
  state.view.snapStep = h.snapStep;
  state.view.nodeSnapWidth = h.nodeSnapWidth;
  for (int i = 0; i < kRt60BandCount; ++i) state.measuredRt[size_t(i)] = h.measuredRt[size_t(i)];
  state.view.gridSize = h.gridSize;
  state.calcOptions = h.calcOptions;
}

int ProjectFileVersion(const ProjectHeader& header) {
  const std::string_view magic = header.magic;
  const std::string_view prefix = kProjectMagicPrefix;
  if (!magic.starts_with(prefix)) return -1;
  std::string_view digits = magic.substr(prefix.size(), kVersionChars);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  double version = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), version).ec != std::errc()) return 0;
  // Four characters can spell no sensible version beyond 99.99 ("9e99", "inf").
  if (!(version >= 0)) return 0;
  return int(std::min(version, kHighestVersion) * 100);
}

// ---- Reading ----

ProjectModel::ProjectModel() { ResetLayers(layers); }

ProjectModel::~ProjectModel() { FreeObjectList(objects); }

ProjectReadResult ReadProjectModel(ByteReader& r, const ProjectHeader& header, PackedLayout layout,
                                   GraphicObject* defaultSymbol, ProjectModel& model) {
  model.header = header;
  if (layout == PackedLayout::kCurrent) NoteUnknownVersion(model.losses, ProjectFileVersion(header));
  if (!ReadStoredLayers(r, model.layers)) return ProjectReadResult::kBadFormat;
  ProjectReadResult result = ReadObjectRecords(r, layout, model);
  if (result == ProjectReadResult::kOk) {
    const SpeakerSectionLayout types =
        layout == PackedLayout::kCurrent ? SpeakerSectionLayout::kCurrent : SpeakerSectionLayout::kByRecordFlag;
    switch (ReadSpeakerTypeSection(r, types, model.types, model.objects, defaultSymbol, model.typesReset)) {
      case SpeakerSectionResult::kOk:
      case SpeakerSectionResult::kRecordsReset: break;
      case SpeakerSectionResult::kBadFormat: result = ProjectReadResult::kBadFormat; break;
      case SpeakerSectionResult::kNoMemory: result = ProjectReadResult::kNoMemory; break;
    }
  }
  if (result == ProjectReadResult::kOk) {
    model.objectsLeftOut += DropInvalidSpeakers(model.objects, model.types);
    BoundSpeakerShapes(model.objects, model.types, defaultSymbol);
    NoteSpeakerTypesReset(model.losses, model.typesReset);
    NoteObjectsLeftOut(model.losses, model.objectsLeftOut);
    if (!ReadMaterialsAndResultBlock(r, layout, model)) result = ProjectReadResult::kBadFormat;
  }
  if (result != ProjectReadResult::kOk) {
    FreeObjectList(model.objects);
    ClearSpeakerTypeTable(model.types);
    model.losses = {};
  }
  return result;
}

void CommitProjectModel(ProjectModel& model, const std::string& path) {
  const uint32_t snapOn = gProject.view.snapOn;
  const uint32_t nodeSnapOn = gProject.view.nodeSnapOn;
  ClearProjectModel();
  gProject.view.snapOn = snapOn;
  gProject.view.nodeSnapOn = nodeSnapOn;
  gProject.path = path;

  std::copy_n(model.layers.records.begin(), kStoredLayerCount, gLayers.records.begin());
  for (uint32_t layer : kLayersHiddenAfterRead) gLayers.SetVisible(layer, false);
  gObjects.model = model.objects;
  model.objects = ObjectList{};
  gPlotHeader = model.plotHeader;
  gSpeakerModel.types = std::move(model.types);
  TakeProjectMaterials(model.materials);
  ApplyProjectHeader(model.header, gProject);
  RebuildSpeakerSymbols();
  ClearUndoRing();
  gProject.modified = 0;
}

int ParseProject(ByteReader& reader, ProjectModel& model) {
  ProjectHeader header;
  const int version = ReadVersionedHeader(reader, header);
  if (version < 0) return 0;
  if (version < kFirstCurrentProjectVersion) return ParseOldBody(reader, header, model);
  return ParseBody(reader, header, PackedLayout::kCurrent, model);
}

int ParseProjectFile(const std::string& path, ProjectModel& model) {
  FileReader reader(path);
  return Located(reader) ? ParseProject(reader, model) : 0;
}

int ParseOldProjectFile(const std::string& path, ProjectModel& model) {
  FileReader reader(path);
  if (!reader.IsOpen()) return 0;
  ProjectHeader header;  // a short header leaves the magic empty, which is refused
  ReadProjectHeader(reader, header);
  return ParseOldBody(reader, header, model);
}

// ---- Writing ----

bool WriteProjectFile(ByteWriter& w) {
  WriteProjectHeader(w, ProjectHeaderOf(gProject));
  WriteStoredLayers(w, gLayers);
  WriteObjectRecords(w, gObjects.model);
  if (!WriteSpeakerTypeSection(w, gSpeakerModel.types, gObjects.model)) return false;
  WriteMaterialSection(w, gMaterials.project);
  return w.ok();
}

std::string ForceProjectExtension(const std::string& path) { return ForceExtension(path, kProjectExtension); }

std::string ProjectBackupPath(const std::string& path) {
  const bool endsInExtension = ForceProjectExtension(path).size() == path.size();
  return path.substr(0, path.size() - (endsInExtension ? kProjectExtension.size() : 0)) + std::string(kBackupSuffix);
}

int SaveProjectFile(const std::string& chosenPath, const std::function<bool(ByteWriter&)>& writeTrailer) {
  const std::string path = ForceProjectExtension(chosenPath);
  // The backup lies beside the file written, which a link may name.
  SafeFileWriter writer(path, NamingOf(chosenPath, path), {ProjectBackupPath, BackupKind::kReplace});
  if (writer.Declined()) return 0;
  if (!WriteProjectFile(writer) || (writeTrailer && !writeTrailer(writer)) || !writer.Commit()) {
    ShowFileMessage(WithSystemReason(kCantWriteFileMessage, writer.SystemError()).c_str());
    return 0;
  }
  gProject.modified = 0;
  gProject.path = path;
  gProject.lastProjectFolder = FolderOfPath(path);
  return 1;
}

// ---- Objects of another project ----

int ReadProjectObjects(const std::string& path, uint32_t layer, ObjectList& objects) {
  FileReader reader(path);
  return Located(reader) ? ReadProjectObjects(reader, layer, objects) : 0;
}

int ReadProjectObjects(ByteReader& r, uint32_t layer, ObjectList& objects) {
  ProjectHeader header;
  const int version = ReadVersionedHeader(r, header);
  if (version < 0) return 0;
  if (version < kFirstCurrentProjectVersion) return -1;

  ObjectList read;
  PackedReadResult result = r.Skip(kStoredLayersSize) ? PackedReadResult::kOk : PackedReadResult::kBadFormat;
  PackedObjectHeader h;
  while (result == PackedReadResult::kOk) {
    if (!ReadPackedHeader(r, PackedLayout::kCurrent, h)) {
      result = PackedReadResult::kBadFormat;
      break;
    }
    const bool taken = (h.layer == kRoomLayer || h.layer == kAuxiliaryLayer) && (h.state & kStateHiddenMask) == 0;
    GraphicObject* o = nullptr;
    if (!taken) {
      if (!SkipPackedBody(r, PackedLayout::kCurrent, h)) result = PackedReadResult::kBadFormat;
    } else if ((result = ReadPackedBody(r, PackedLayout::kCurrent, h, 0, o)) == PackedReadResult::kOk) {
      for (uint32_t i = 0; i < o->itemCount; ++i)
        if (o->items[i].op == kOpAttribute) o->items[i].index = 0;
      o->state = kStateSelected;
      o->layer = layer;
      o->colour = layer == kAuxiliaryLayer ? kAuxiliaryColour : kRoomColour;
      InsertObjectBeforeInList(o, read.first, read);
    }
    if (h.next == 0) break;
  }
  if (result != PackedReadResult::kOk) {
    FreeObjectList(read);
    ShowFileMessage(result == PackedReadResult::kNoMemory ? kOutOfMemoryMessage : kInvalidFileFormatMessage);
    return 0;
  }
  objects = read;
  return 1;
}
