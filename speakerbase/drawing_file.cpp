#include "speakerbase/drawing_file.h"

#include <algorithm>
#include <vector>

#include "design/model/shape_file.h"
#include "design/model/speaker_database.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/model/packed_object.h"

namespace {

void ShowInvalid() { ShowMessage(kInvalidFileFormatMessage, nullptr, kMsgOk); }

bool IsDrawingFile(std::span<const uint8_t> bytes) {
  return bytes.size() >= kProjectMagicSize && ReadTextField(bytes.first(kProjectMagicSize)) == kDrawingMagic;
}

// An older shape file's one object in the drawing form, unlinked; none after
// "Invalid file format !".
GraphicObject* ReadTarnikShapeFile(std::span<const uint8_t> bytes) { return ReadShapeFile(bytes, ShapeForm::kDrawing); }

// An older shape file opened: its object goes into `model` for the caller to
// add to the drawing.
DrawingReadResult OpenTarnikShapeFile(std::span<const uint8_t> bytes, DrawingFileModel& model) {
  GraphicObject* shape = ReadTarnikShapeFile(bytes);
  if (!shape) return DrawingReadResult::kNotRead;
  model.objects = OwnedObjectList();
  AppendObjectToList(shape, model.objects.list());
  return DrawingReadResult::kShape;
}

// An older shape file merged: only a "TARNIK 1.0     " file is taken, its
// object at the head of the drawing.
int MergeTarnikShapeFile(std::span<const uint8_t> bytes, ObjectList& drawing) {
  const bool tarnik = bytes.size() >= kShapeMagicSize && ReadTextField(bytes.first(kShapeMagicSize)) == kTarnikMagic;
  if (!tarnik) {
    ShowInvalid();
    return 0;
  }
  GraphicObject* shape = ReadTarnikShapeFile(bytes);
  if (!shape) return 0;
  InsertObjectBeforeInList(shape, drawing.first, drawing);
  return 1;
}

uint64_t CountObjects(const ObjectList& objects) {
  uint64_t count = 0;
  for (const GraphicObject* o = objects.first; o; o = o->next) ++count;
  return count;
}

// The lines on the objects a drawing does not hold whole: what was left out
// of them and of the end of the file, then how many were loaded.
void NoteObjectsLost(ReadLosses& losses, const PackedChainRead& chain, const ObjectList& drawing) {
  if (chain.losses.empty() && chain.tail == 0 && !chain.announcesMore) return;
  NotePackedObjectLosses(losses, chain.losses);
  if (chain.tail > 0)
    losses.Note("The file ends in bytes that could not be read as objects (" + CountedNoun(chain.tail, "byte") +
                "), which were left out.");
  if (chain.announcesMore) losses.Note("The file ends where another object should follow: the drawing may be cut.");
  losses.Note("Loaded " + CountedNoun(CountObjects(drawing), "object") + ".");
}

enum class DrawingParse { kRead, kInvalid, kNoMemory };

// ReadDrawing, telling an object that did not fit in memory from a file
// that is no drawing.
DrawingParse ParseDrawing(ByteReader& reader, DrawingFileModel& model) {
  ProjectHeader header;
  LayerTable layers = model.layers;
  std::vector<uint8_t> rest;
  if (!ReadProjectHeader(reader, header) || header.magic != kDrawingMagic || !ReadStoredLayers(reader, layers) ||
      !reader.Block(size_t(reader.Remaining()), rest))
    return DrawingParse::kInvalid;
  // The objects run to the end of the file, whatever their next words say.
  PackedChainRead chain;
  switch (ReadPackedChain(rest, PackedChainFormat{}, chain)) {
    case PackedChainResult::kOk: break;
    case PackedChainResult::kBadFormat: return DrawingParse::kInvalid;
    case PackedChainResult::kNoMemory: return DrawingParse::kNoMemory;
  }
  ObjectList& objects = chain.objects.list();

  GraphicObject* last = objects.last;
  const bool settingsObject = last && last->kind == kKindSettings;
  const bool hasSettings = settingsObject && last->dataSize == kPlotHeaderSize;
  if (hasSettings) std::copy_n(last->data, kPlotHeaderSize, model.settings.bytes.begin());
  // Settings of another size are left out, as a project's reader does.
  if (settingsObject) FreeObjectInList(last, objects);
  // Only the last object is settings. One of that kind before it is part of
  // the drawing and takes the kind of its items, as a merged object does, so
  // that a saved drawing never ends in an object read back as settings.
  for (GraphicObject* o = objects.first; o; o = o->next)
    if (o->kind == kKindSettings) o->kind = ShapeKindFromItems(*o);
  ReadLosses losses;
  if (settingsObject && !hasSettings) NoteObjectsLeftOut(losses, 1);
  NoteObjectsLost(losses, chain, objects);
  model.hasSettings = hasSettings;
  model.losses = std::move(losses);
  model.header = header;
  model.layers = layers;
  model.objects = std::move(chain.objects);
  return DrawingParse::kRead;
}

// ParseDrawing with its failure said: "Invalid file format !" or the
// memory message.
bool ParseDrawingOrSayWhy(ByteReader& reader, DrawingFileModel& model) {
  switch (ParseDrawing(reader, model)) {
    case DrawingParse::kRead: return true;
    case DrawingParse::kInvalid: ShowInvalid(); break;
    case DrawingParse::kNoMemory: ShowMessage(kOutOfMemoryMessage, nullptr, kMsgOk); break;
  }
  return false;
}

}  // namespace

bool ReadDrawing(ByteReader& reader, DrawingFileModel& model) {
  return ParseDrawing(reader, model) == DrawingParse::kRead;
}

DrawingReadResult OpenDrawingFile(const std::string& path, DrawingFileModel& model) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return DrawingReadResult::kNotRead;
  if (IsDrawingFile(bytes)) {
    MemoryReader reader(bytes);
    if (!ParseDrawingOrSayWhy(reader, model)) return DrawingReadResult::kNotRead;
    return DrawingReadResult::kDrawing;
  }
  return OpenTarnikShapeFile(bytes, model);
}

int MergeDrawingFile(const std::string& path, uint32_t currentLayer, ObjectList& drawing, ReadLosses& losses) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return -1;
  if (IsDrawingFile(bytes)) {
    MemoryReader reader(bytes);
    DrawingFileModel merged;
    if (!ParseDrawingOrSayWhy(reader, merged)) return 0;
    losses = std::move(merged.losses);
    ObjectList& objects = merged.objects.list();
    while (GraphicObject* o = objects.first) {
      UnlinkObjectFromList(o, objects);
      o->layer = currentLayer;
      o->kind = ShapeKindFromItems(*o);
      AppendObjectToList(o, drawing);
    }
    return 1;
  }
  return MergeTarnikShapeFile(bytes, drawing);
}

bool WriteDrawing(ByteWriter& writer, const ProjectHeader& header, const LayerTable& layers, const ObjectList& objects,
                  const PlotHeaderBlock* settings) {
  ProjectHeader stored = header;
  stored.magic = kDrawingMagic;
  bool ok = WriteProjectHeader(writer, stored) && WriteStoredLayers(writer, layers);
  for (const GraphicObject* o = objects.first; ok && o; o = o->next)
    ok = WritePackedObject(writer, *o, 0, o->next || settings ? kPackedNextFollows : 0);
  return ok && (!settings || WriteSettingsObject(writer, *settings));
}

int SaveDrawingFile(const std::string& path, const ProjectHeader& header, const LayerTable& layers,
                    const ObjectList& objects, const PlotHeaderBlock* settings, FileNaming naming) {
  SafeFileWriter writer(path, naming);
  if (writer.Declined()) return 0;
  if (!WriteDrawing(writer, header, layers, objects, settings) || !writer.Commit()) {
    ShowMessage(WithSystemReason(kWriteFailedMessage, writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}

std::string ForceDrawingExtension(const std::string& path) { return ForceExtension(path, kDrawingExtension); }
