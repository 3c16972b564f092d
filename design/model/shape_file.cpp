/*
 * Reads loudspeaker shapes stored in the older block formats, from a shape file's whole contents
 * or from a template resource, and builds one solid object from them. ParseShapeFile picks a
 * ShapeLayout from the file's magic, and the resource reader names the template layout directly.
 * ReadShapeBlocks then walks the block chain with that layout's header and item width, skipping
 * blocks above layer 2. It feeds each block it keeps to a ShapeAssembler, which appends its
 * vertices and items with shifted indices. Finish makes the one object at the end, adding the two
 * reference vertices in the symbol form.
 */
#include "design/model/shape_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "design/model/project_file.h"
#include "framework/core/byte_codec.h"
#include "framework/core/services.h"
#include "framework/model/layers.h"
#include "framework/model/packed_object.h"

namespace {

enum class BlockHeader {
  kShort,   // 18-byte header, no data
  kPacked,  // the older 40-byte object header
};

// A layout is fixed by three things: the offset of the first block, the header each block opens
// with, and the width of its items.
struct ShapeLayout {
  size_t firstBlock;
  BlockHeader header;
  PackedLayout items;  // kCurrent: 4-byte items, kOld: 2-byte items
};

constexpr ShapeLayout kTarnikLayout = {kShapeMagicSize + kShapeSkippedSize, BlockHeader::kShort,
                                       PackedLayout::kCurrent};
constexpr ShapeLayout kTemplateLayout = {kShapeMagicSize + kShapeSkippedSize, BlockHeader::kShort, PackedLayout::kOld};
constexpr ShapeLayout kPackedLayout = {kProjectHeaderSize + kShapeSkippedSize, BlockHeader::kPacked,
                                       PackedLayout::kOld};

// Blocks on these layers are part of a shape; the others are skipped.
constexpr uint32_t kLastShapeBlockLayer = 2;
constexpr size_t kShortHeaderUnused = 10;  // bytes 4-13

// The fields are read in file order: u16 vertex count, u16 item count, ten skipped bytes, then u32
// next. Any short read fails the whole header. The header fields these bytes do not set are left
// to their initialisers.
bool ReadShortBlockHeader(ByteReader& r, PackedObjectHeader& h) {
  uint16_t vertexCount = 0, itemCount = 0;
  uint32_t next = 0;
  if (!r.U16(vertexCount) || !r.U16(itemCount) || !r.Skip(kShortHeaderUnused) || !r.U32(next)) return false;
  h = PackedObjectHeader{.next = next, .vertexCount = vertexCount, .itemCount = itemCount};
  return true;
}

enum class ShapeResult { kOk, kBadFormat, kNoMemory };

// The one block reader of all layouts: collects the blocks into one shape.
ShapeResult ReadShapeBlocks(std::span<const uint8_t> bytes, const ShapeLayout& layout, ShapeForm form,
                            GraphicObject*& shape) {
  MemoryReader r(bytes);
  // The first block starts after the magic (or project header) and the skipped area. A file
  // shorter than that is a bad format.
  if (!r.Skip(layout.firstBlock)) return ShapeResult::kBadFormat;
  ShapeAssembler assembler;
  PackedObjectHeader h;
  do {
    // The packed header is always read in the old layout, whatever the item width of the layout
    // is.
    const bool headerRead =
        layout.header == BlockHeader::kShort ? ReadShortBlockHeader(r, h) : ReadPackedHeader(r, PackedLayout::kOld, h);
    if (!headerRead) return ShapeResult::kBadFormat;
    // A skipped block's body still has to be passed over so that the next header lines up. Because
    // this is a do-while, the continue goes on to the next-word test, so a skipped last block
    // still ends the loop.
    if (h.layer > kLastShapeBlockLayer) {
      if (!SkipPackedBody(r, layout.items, h)) return ShapeResult::kBadFormat;
      continue;
    }
    GraphicObject* block = nullptr;
    switch (ReadPackedBody(r, layout.items, h, 0, block)) {
      case PackedReadResult::kOk: break;
      case PackedReadResult::kBadFormat: return ShapeResult::kBadFormat;
      case PackedReadResult::kNoMemory: return ShapeResult::kNoMemory;
    }
    // Add copies the block's vertices and items, so the block is freed right away. The block is
    // freed before the failure return as well, so nothing leaks on either path.
    const bool added = assembler.Add(*block);
    ObjectList unlinked;
    FreeObjectInList(block, unlinked);
    if (!added) return ShapeResult::kBadFormat;
  } while (h.next != 0);

  shape = assembler.Finish(form);
  // Finish gives null only when the counts overflow or allocation fails, and both are reported as
  // kNoMemory.
  return shape ? ShapeResult::kOk : ShapeResult::kNoMemory;
}

// The shape of an older shape file in `shape`, by its magic.
ShapeResult ParseShapeFile(std::span<const uint8_t> file, ShapeForm form, GraphicObject*& shape) {
  // Only the TARNIK magic chooses the short-header layout. The V1.27 magic chooses the packed
  // layout, and so does the project magic, but only in the symbol form. The template layout is
  // never chosen by magic.
  if (file.size() < kShapeMagicSize) return ShapeResult::kBadFormat;
  const std::string magic = ReadTextField(file.first(kShapeMagicSize));
  const ShapeLayout* layout = nullptr;
  if (magic == kTarnikMagic) layout = &kTarnikLayout;
  else if (magic == kTarnikV127Magic || (form == ShapeForm::kSymbol && magic == kProjectMagic)) layout = &kPackedLayout;
  return layout ? ReadShapeBlocks(file, *layout, form, shape) : ShapeResult::kBadFormat;
}

}  // namespace

// Only start, line-to and close items (op at most kOpClose) carry a vertex index to shift. Any
// other item is copied as it is.
bool ShapeAssembler::Add(const GraphicObject& block) {
  const size_t base = vertices_.size();
  const size_t firstItem = items_.size();
  for (uint32_t i = 0; i < block.itemCount; ++i) {
    ObjectItem item = block.items[i];
    if (item.op <= kOpClose) {
      // For example, with 10 vertices already held, index 3 becomes 13. If the shifted index would
      // pass 65535, this block's items are cut back off. Its vertices have not been appended yet,
      // so the collection stays as it was.
      if (base + item.index > UINT16_MAX) {
        items_.resize(firstItem);
        return false;
      }
      item.index = uint16_t(base + item.index);
    }
    items_.push_back(item);
  }
  vertices_.insert(vertices_.end(), block.vertices, block.vertices + block.vertexCount);
  return true;
}

GraphicObject* ShapeAssembler::Finish(ShapeForm form) const {
  const bool symbol = form == ShapeForm::kSymbol;
  // The symbol form reserves two more vertices after the collected ones for the reference points.
  // No item refers to them.
  const size_t vertexCount = vertices_.size() + (symbol ? 2 : 0);
  if (vertexCount > UINT32_MAX || items_.size() > UINT32_MAX) return nullptr;
  GraphicObject* o = CreateObject(0, uint32_t(vertexCount), uint32_t(items_.size()));
  if (!o) return nullptr;
  std::copy(vertices_.begin(), vertices_.end(), o->vertices);
  std::copy(items_.begin(), items_.end(), o->items);
  o->kind = kKindSolid;
  if (symbol) {
    o->vertices[vertices_.size()] = {1, 0, 0};
    o->vertices[vertices_.size() + 1] = {0, 0, 1};
    o->state = kShapeState;
    o->layer = kShapeLayer;
  }
  return o;
}

GraphicObject* ReadShapeFile(std::span<const uint8_t> file, ShapeForm form) {
  GraphicObject* shape = nullptr;
  // Only a format failure shows the message. Running out of memory returns null with no message.
  if (ParseShapeFile(file, form, shape) == ShapeResult::kBadFormat)
    ShowMessage(kInvalidFileFormatMessage, nullptr, kMsgOk);
  return shape;
}

GraphicObject* ReadShapeFileSilently(std::span<const uint8_t> file, ShapeForm form) {
  GraphicObject* shape = nullptr;
  ParseShapeFile(file, form, shape);
  return shape;
}

GraphicObject* ReadShapeResource(std::span<const uint8_t> resource) {
  GraphicObject* shape = nullptr;
  // The template layout is forced here and the result code is dropped. On any failure the shape
  // stays null, because ReadShapeBlocks assigns it only after Finish.
  ReadShapeBlocks(resource, kTemplateLayout, ShapeForm::kSymbol, shape);
  return shape;
}
