/*
 * Saves the ray paths of a model to a ray file and reads them back. The file is a fixed header
 * holding the magic, a description and the mean free path, followed by each path as a packed
 * object flagged with whether another follows. Only objects passing IsStorableRayPath are written.
 * Reading checks each stored header with IsRayPathHeader before its body, then checks the built
 * object again, all into a local RayFileContents. The caller's model and mean free path change
 * only after the whole file was read and the user accepted its description.
 */
#include "design/acoustics/ray_file.h"

#include <array>
#include <cmath>
#include <vector>

#include "design/acoustics/ray_paths.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"
#include "framework/model/layers.h"
#include "framework/model/packed_object.h"

namespace {

// What a stored header must say of a path before its body is read.
bool IsRayPathHeader(const PackedObjectHeader& header) {
  // A path has at least a start and an end, one item per vertex, and a data size for vertexCount -
  // 2 reflections: 5 vertices mean 3 reflections.
  return header.layer == kRayPathLayer && header.kind == kRayPathKind && header.vertexCount >= 2 &&
         header.vertexCount <= kMaxRayFileNodes && header.itemCount == header.vertexCount &&
         header.dataSize == RayPathDataSize(int(header.vertexCount) - 2);
}

// Whether `object` is a path as the search makes it, which a ray file holds.
bool IsStorableRayPath(const GraphicObject* object) {
  // A negative reflection count marks an object that is not a ray path.
  const int reflections = RayPathReflectionCount(object);
  if (reflections < 0 || object->kind != kRayPathKind || object->vertexCount > kMaxRayFileNodes ||
      object->itemCount != object->vertexCount || object->dataSize != RayPathDataSize(reflections))
    return false;
  // Each vertex must be finite, and item k must point at vertex k, the first starting the path and
  // the rest drawing lines on from it.
  for (uint32_t k = 0; k < object->vertexCount; ++k) {
    const ObjectVertex& v = object->vertices[k];
    const ObjectItem& item = object->items[k];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || item.index != k ||
        item.op != (k == 0 ? kOpStart : kOpLineTo))
      return false;
  }
  return true;
}

// Keeps the model's list order, which is the order the file stores.
std::vector<const GraphicObject*> StorableRayPaths(const ObjectList& model) {
  std::vector<const GraphicObject*> paths;
  for (const GraphicObject* object = model.first; object; object = object->next)
    if (IsStorableRayPath(object)) paths.push_back(object);
  return paths;
}

}  // namespace

bool HasRayPaths(const ObjectList& model) {
  for (const GraphicObject* object = model.first; object; object = object->next)
    if (IsStorableRayPath(object)) return true;
  return false;
}

bool WriteRayFile(ByteWriter& writer, const ObjectList& model, const std::string& description, double meanFreePath) {
  std::array<uint8_t, kRayFileHeaderSize> header{};
  WriteTextFieldFull(std::span(header).subspan(0, kRayFileMagicSize), kRayFileMagic);
  WriteTextField(std::span(header).subspan(kRayFileMagicSize, kRayFileDescriptionSize), description);
  StoreF64(&header[kRayFileMeanFreePathOffset], meanFreePath);
  writer.Bytes(header.data(), header.size());
  const std::vector<const GraphicObject*> paths = StorableRayPaths(model);
  // Only the last path is written with a next flag of 0, which is where the reader stops; without
  // any storable path only the header is written.
  for (size_t i = 0; i < paths.size(); ++i)
    WritePackedObject(writer, *paths[i], 0, i + 1 < paths.size() ? kPackedNextFollows : 0);
  return writer.ok();
}

bool ReadRayFileContents(ByteReader& reader, RayFileContents& contents) {
  std::array<uint8_t, kRayFileHeaderSize> header{};
  if (!reader.Bytes(header.data(), header.size()) ||
      ReadTextField(std::span(header).subspan(0, kRayFileMagicSize)) != kRayFileMagic)
    return false;
  RayFileContents read;
  read.description = ReadTextField(std::span(header).subspan(kRayFileMagicSize, kRayFileDescriptionSize))
                         .substr(0, kRayFileDescriptionLength);
  const double meanFreePath = LoadF64(&header[kRayFileMeanFreePathOffset]);
  // A non-finite mean free path is read as 0.
  read.meanFreePath = std::isfinite(meanFreePath) ? meanFreePath : 0.0;
  for (;;) {
    PackedObjectHeader stored;
    GraphicObject* path = nullptr;
    if (!ReadPackedHeader(reader, PackedLayout::kCurrent, stored) || !IsRayPathHeader(stored) ||
        ReadPackedBody(reader, PackedLayout::kCurrent, stored, 0, path) != PackedReadResult::kOk)
      return false;
    // The path is appended before its check, so a refused path sits in read.paths and is dropped
    // with it.
    AppendObjectToList(path, read.paths.list());
    if (!IsStorableRayPath(path)) return false;
    if (stored.next == 0) break;
  }
  // The caller's contents are replaced only after every path was read and checked.
  contents = std::move(read);
  return true;
}

int StoreRayFile(const std::string& path, const ObjectList& model, const std::string& description,
                 double meanFreePath) {
  const std::string written = ForceExtension(path, kRayFileExtension);
  SafeFileWriter writer(written, NamingOf(path, written));
  if (writer.Declined()) return 0;
  // A failed write and a failed commit show the same message and leave 0.
  if (!WriteRayFile(writer, model, description, meanFreePath) || !writer.Commit()) {
    ShowMessage(WithSystemReason("Can\xB4t write file to disk", writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}

int ReadRayFile(const std::string& path, ObjectList& model, double& meanFreePath) {
  FileReader reader(path);
  RayFileContents contents;
  // An unopened file and an invalid one give the same message.
  if (!reader.IsOpen() || !ReadRayFileContents(reader, contents)) {
    ShowMessage(kNotRayFileMessage, nullptr, kMsgOk);
    return 0;
  }
  if (ShowMessage(contents.description.c_str(), kRayFileDescriptionPrompt, kMsgOkCancel) != kIdOk) return 0;
  // Each object is unlinked before being appended, so the paths join the end of the model in file
  // order.
  const ObjectList paths = contents.paths.Release();
  for (GraphicObject* object = paths.first; object;) {
    GraphicObject* next = object->next;
    object->previous = object->next = nullptr;
    AppendObjectToList(object, model);
    object = next;
  }
  meanFreePath = contents.meanFreePath;
  return 1;
}
