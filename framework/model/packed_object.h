// The packed form of a graphic object: the stored header of twelve 32-bit
// words, then the data block, the vertices (3 x f32) and the items. Project
// files, undo snapshots, speaker databases and drawing files all use it.
// The older layout has a 40-byte header (eight words, then the layer and the
// three counts as 16-bit values) and 2-byte items (op = v & 3, index = v >> 2).
//
// Files keep their objects one behind another (a chain), and nothing but an
// object's own counts says where the next one begins. ReadPackedChain reads
// such a chain so that one damaged object costs only itself and every byte
// it could not take is accounted for (see there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/core/byte_codec.h"
#include "framework/core/partial_read.h"
#include "framework/model/graphic_object.h"

enum class PackedLayout {
  kCurrent,  // 48-byte header, 4-byte items
  kOld,      // 40-byte header, 2-byte items
};

constexpr size_t kPackedHeaderSize = 48;
constexpr size_t kOldPackedHeaderSize = 40;

// The stored header. The pointer words mean nothing on disk; readers look
// only at `next` (non-zero while another record follows).
struct PackedObjectHeader {
  uint32_t previous = 0;
  uint32_t next = 0;
  uint32_t data = 0;
  uint32_t vertices = 0;
  uint32_t items = 0;
  uint32_t kind = 0;
  uint32_t state = 0;
  uint32_t colour = 0;
  uint32_t layer = 0;
  uint32_t vertexCount = 0;
  uint32_t itemCount = 0;
  uint32_t dataSize = 0;
};

// The value written into `next` when another record follows.
constexpr uint32_t kPackedNextFollows = 1;

// The header of an object as it is stored: pointer words 0 except the two
// link words given, and `omitVertices` fewer vertices.
PackedObjectHeader PackedHeaderOf(const GraphicObject& object, uint32_t previousWord, uint32_t nextWord,
                                  uint32_t omitVertices = 0);

// Bytes of data, vertices and items behind the header.
uint64_t PackedBodySize(const PackedObjectHeader& header, PackedLayout layout);

bool ReadPackedHeader(ByteReader& reader, PackedLayout layout, PackedObjectHeader& header);
bool WritePackedHeader(ByteWriter& writer, const PackedObjectHeader& header);

enum class PackedReadResult { kOk, kBadFormat, kNoMemory };

// Reads the body behind `header` into a new unlinked object with kind,
// state, colour and layer from the header and `extraVertices` zeroed vertex
// slots behind the stored ones. The body must lie wholly in the input
// (otherwise kBadFormat, with nothing allocated). A start, line-to or close
// item that names a vertex the object lacks is dropped, as welding drops it.
PackedReadResult ReadPackedBody(ByteReader& reader, PackedLayout layout, const PackedObjectHeader& header,
                                uint32_t extraVertices, GraphicObject*& object);
bool SkipPackedBody(ByteReader& reader, PackedLayout layout, const PackedObjectHeader& header);

// Writes what `header` announces of the object in the current layout:
// header.dataSize bytes of its data (at most its own), header.vertexCount
// vertices and header.itemCount items. With a header from PackedHeaderOf
// that is the whole body; a writer that stores no data sets dataSize to 0.
bool WritePackedBody(ByteWriter& writer, const GraphicObject& object, const PackedObjectHeader& header);

// Writes the object in the current layout: header, data, the first
// vertexCount - omitVertices vertices, items.
bool WritePackedObject(ByteWriter& writer, const GraphicObject& object, uint32_t previousWord, uint32_t nextWord,
                       uint32_t omitVertices = 0);

// A 2-byte item of the older layout.
inline ObjectItem UnpackShortItem(uint16_t v) { return {uint16_t(v & 3), uint16_t(v >> 2)}; }

// ---- Chains ----

// Where a chain ends.
enum class PackedChainEnd {
  kNextWord,  // at the object whose next word is 0; what follows is the file's next section
  kInput,     // at the end of the input, whatever the next words say
};

struct PackedChainFormat {
  PackedLayout layout = PackedLayout::kCurrent;
  PackedChainEnd end = PackedChainEnd::kInput;
  // The zeroed vertex slots an object of this header gets behind its stored
  // ones (they count as its own); none when null.
  uint32_t (*extraVertices)(const PackedObjectHeader& header) = nullptr;
  // kNextWord: whether a chain may end in an object of the header `last`
  // with the bytes `behind` it, the section that follows; any when null.
  bool (*canEnd)(const PackedObjectHeader& last, std::span<const uint8_t> behind) = nullptr;
  // False where the objects are written back without their data, which
  // then holds nothing of them.
  bool keepsData = true;
};

// What a chain's read could not take of one object.
struct PackedObjectLoss {
  enum class What {
    kItemsDropped,  // the object was read without `count` items naming vertices it lacks
    kDamaged,       // its `count` bytes were left out
    kHoldsNothing,  // it has no data kept, vertices or items and is no group marker: its `count` bytes were left out
  };
  What what = What::kDamaged;
  uint32_t object = 0;  // its number in the chain, counted from 1
  uint64_t count = 0;
};

struct PackedChainRead {
  OwnedObjectList objects;  // unlinked from any other list
  std::vector<PackedObjectLoss> losses;
  // kInput: the bytes at the end from which no object could be read (a cut
  // file, bytes behind the objects), left out.
  uint64_t tail = 0;
  // kInput: the last object read ends the input but says another follows.
  bool announcesMore = false;
  // The bytes the chain takes: kNextWord up to its last object's end.
  uint64_t size = 0;
};

enum class PackedChainResult {
  kOk,
  kBadFormat,  // kNextWord: no object ends the chain
  kNoMemory,   // an object could not be allocated (nothing shown)
};

// Reads the chain of objects that `bytes` starts with, into `read` (which
// it replaces). An object stands when its body lies within the input and
// it holds something (data the format keeps, a vertex, an item that names
// no vertex it lacks, or it is a group marker). An object may start a run
// when it stands on a layer the table has with items of known operations
// that name only its own vertices, or it is the settings object or a group
// marker; the chain runs on from a place when such an object stands there
// and others behind it, eight in all or up to an end the chain may have.
// An object that stands is taken as stored, its start, line-to and close
// items naming a vertex it lacks dropped (as welding drops them) and
// counted, unless
// - objects stand one behind another from a place inside its body up to
//   its end, the first of them one that may start a run but no marker
//   (looked for where its items stray, naming a vertex it lacks or of an
//   unknown operation, or leave vertices unnamed, and in the object as it
//   would be written once repaired, so that what is written of a chain
//   reads back alike): its counts ran past its own items and took the
//   objects behind it;
// - the chain does not run on right behind it (three objects standing, or
//   an end) and runs on from a place inside its body, or its items stray,
//   or the bytes up to where the chain runs on are its own (too few for an
//   object, or what a raised vertex or item count would make whole): its
//   counts ran past its items or fall short of them.
// Such an object, and one that does not stand, is left out up to the place
// where the chain runs on. kInput: where it runs on from no later place,
// the rest is the tail; every byte is then taken, left out or in the tail,
// and the chain is kOk. kNextWord: the chain must end in an object taken.
PackedChainResult ReadPackedChain(std::span<const uint8_t> bytes, const PackedChainFormat& format,
                                  PackedChainRead& read);

// The lines of `losses` for a ReadLosses, each naming its object by its
// number and `whose` behind it ("Object 7" + whose): items dropped ("Object
// 3 names a vertex it lacks: 1 item was left out.") and objects left out
// ("Object 7 is damaged and was left out (236 bytes).", "Object 2 holds
// nothing and was left out (48 bytes).").
void NotePackedObjectLosses(ReadLosses& lines, const std::vector<PackedObjectLoss>& losses,
                            std::string_view whose = {});
