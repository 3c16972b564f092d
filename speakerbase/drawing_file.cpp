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

// What a read of the objects could not take.
struct ObjectsLeftOut {
  uint64_t bytes = 0;      // from the first object that did not read whole to the end
  bool announced = false;  // the last object read says another follows
};

// Reads objects into `objects` up to the end of the input, past an object
// whose next word is 0 too, until one does not read whole.
ObjectsLeftOut ReadDrawingObjects(ByteReader& r, ObjectList& objects) {
  ObjectsLeftOut left;
  while (r.Remaining() > 0) {
    const uint64_t start = r.Remaining();
    PackedObjectHeader h;
    GraphicObject* o = nullptr;
    if (!ReadPackedHeader(r, PackedLayout::kCurrent, h) ||
        ReadPackedBody(r, PackedLayout::kCurrent, h, 0, o) != PackedReadResult::kOk) {
      left.bytes = start;
      break;
    }
    AppendObjectToList(o, objects);
    left.announced = h.next != 0;
  }
  return left;
}

uint64_t CountObjects(const ObjectList& objects) {
  uint64_t count = 0;
  for (const GraphicObject* o = objects.first; o; o = o->next) ++count;
  return count;
}

// The lines on an end of the file that the drawing does not hold whole.
void NoteCutEnd(ReadLosses& losses, const ObjectsLeftOut& left, const ObjectList& drawing) {
  if (left.bytes == 0 && !left.announced) return;
  losses.Note(left.bytes > 0 ? "The file ends in bytes that could not be read as objects (" +
                                   CountedNoun(left.bytes, "byte") + "), which were left out."
                             : "The file ends where another object should follow: the drawing may be cut.");
  losses.Note("Loaded " + CountedNoun(CountObjects(drawing), "object") + ".");
}

}  // namespace

bool ReadDrawing(ByteReader& reader, DrawingFileModel& model) {
  ProjectHeader header;
  LayerTable layers = model.layers;
  OwnedObjectList objects;
  if (!ReadProjectHeader(reader, header) || header.magic != kDrawingMagic || !ReadStoredLayers(reader, layers))
    return false;
  const ObjectsLeftOut left = ReadDrawingObjects(reader, objects.list());
  // Not even the first object read: the file is no drawing to follow.
  if (left.bytes > 0 && objects.empty()) return false;

  GraphicObject* last = objects.list().last;
  const bool settingsObject = last && last->kind == kKindSettings;
  const bool hasSettings = settingsObject && last->dataSize == kPlotHeaderSize;
  if (hasSettings) std::copy_n(last->data, kPlotHeaderSize, model.settings.bytes.begin());
  // Settings of another size are left out, as a project's reader does.
  if (settingsObject) FreeObjectInList(last, objects.list());
  // Only the last object is settings. One of that kind before it is part of
  // the drawing and takes the kind of its items, as a merged object does, so
  // that a saved drawing never ends in an object read back as settings.
  for (GraphicObject* o = objects.list().first; o; o = o->next)
    if (o->kind == kKindSettings) o->kind = ShapeKindFromItems(*o);
  ReadLosses losses;
  if (settingsObject && !hasSettings) NoteObjectsLeftOut(losses, 1);
  NoteCutEnd(losses, left, objects.list());
  model.hasSettings = hasSettings;
  model.losses = std::move(losses);
  model.header = header;
  model.layers = layers;
  model.objects = std::move(objects);
  return true;
}

DrawingReadResult OpenDrawingFile(const std::string& path, DrawingFileModel& model) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return DrawingReadResult::kNotRead;
  if (IsDrawingFile(bytes)) {
    MemoryReader reader(bytes);
    if (!ReadDrawing(reader, model)) {
      ShowInvalid();
      return DrawingReadResult::kNotRead;
    }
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
    if (!ReadDrawing(reader, merged)) {
      ShowInvalid();
      return 0;
    }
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

bool WriteDrawing(ByteWriter& writer, const ProjectHeader& header, const LayerTable& layers,
                  const ObjectList& objects) {
  ProjectHeader stored = header;
  stored.magic = kDrawingMagic;
  bool ok = WriteProjectHeader(writer, stored) && WriteStoredLayers(writer, layers);
  for (const GraphicObject* o = objects.first; ok && o; o = o->next)
    ok = WritePackedObject(writer, *o, 0, o->next ? kPackedNextFollows : 0);
  return ok;
}

int SaveDrawingFile(const std::string& path, const ProjectHeader& header, const LayerTable& layers,
                    const ObjectList& objects, FileNaming naming) {
  SafeFileWriter writer(path, naming);
  if (writer.Declined()) return 0;
  if (!WriteDrawing(writer, header, layers, objects) || !writer.Commit()) {
    ShowMessage(WithSystemReason(kWriteFailedMessage, writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}

std::string ForceDrawingExtension(const std::string& path) { return ForceExtension(path, kDrawingExtension); }
