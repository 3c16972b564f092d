#include "framework/model/packed_object.h"

#include <algorithm>

#include "framework/model/layers.h"
#include "framework/model/plot_header.h"

PackedObjectHeader PackedHeaderOf(const GraphicObject& object, uint32_t previousWord, uint32_t nextWord,
                                  uint32_t omitVertices) {
  PackedObjectHeader h;
  h.previous = previousWord;
  h.next = nextWord;
  h.kind = object.kind;
  h.state = object.state;
  h.colour = object.colour;
  h.layer = object.layer;
  h.vertexCount = object.vertexCount > omitVertices ? object.vertexCount - omitVertices : 0;
  h.itemCount = object.itemCount;
  h.dataSize = object.dataSize;
  return h;
}

uint64_t PackedBodySize(const PackedObjectHeader& h, PackedLayout layout) {
  const uint64_t itemSize = layout == PackedLayout::kCurrent ? 4 : 2;
  return uint64_t(h.dataSize) + 12 * uint64_t(h.vertexCount) + itemSize * uint64_t(h.itemCount);
}

bool ReadPackedHeader(ByteReader& r, PackedLayout layout, PackedObjectHeader& h) {
  PackedObjectHeader out;
  bool ok = r.U32(out.previous) && r.U32(out.next) && r.U32(out.data) && r.U32(out.vertices) && r.U32(out.items) &&
            r.U32(out.kind) && r.U32(out.state) && r.U32(out.colour);
  if (layout == PackedLayout::kCurrent) {
    ok = ok && r.U32(out.layer) && r.U32(out.vertexCount) && r.U32(out.itemCount) && r.U32(out.dataSize);
  } else {
    // The four 16-bit words are taken only once all of them were read.
    uint16_t layer, vertexCount, itemCount, dataSize;
    ok = ok && r.U16(layer) && r.U16(vertexCount) && r.U16(itemCount) && r.U16(dataSize);
    if (ok) {
      out.layer = layer;
      out.vertexCount = vertexCount;
      out.itemCount = itemCount;
      out.dataSize = dataSize;
    }
  }
  if (ok) h = out;
  return ok;
}

bool WritePackedHeader(ByteWriter& w, const PackedObjectHeader& h) {
  return w.U32(h.previous) && w.U32(h.next) && w.U32(h.data) && w.U32(h.vertices) && w.U32(h.items) && w.U32(h.kind) &&
         w.U32(h.state) && w.U32(h.colour) && w.U32(h.layer) && w.U32(h.vertexCount) && w.U32(h.itemCount) &&
         w.U32(h.dataSize);
}

PackedReadResult ReadPackedBody(ByteReader& r, PackedLayout layout, const PackedObjectHeader& h, uint32_t extraVertices,
                                GraphicObject*& object) {
  object = nullptr;
  const uint64_t vertexTotal = uint64_t(h.vertexCount) + extraVertices;
  if (PackedBodySize(h, layout) > r.Remaining() || vertexTotal > UINT32_MAX) return PackedReadResult::kBadFormat;
  GraphicObject* o = CreateObject(h.dataSize, uint32_t(vertexTotal), h.itemCount);
  if (!o) return PackedReadResult::kNoMemory;
  o->kind = h.kind;
  o->state = h.state;
  o->colour = h.colour;
  o->layer = h.layer;
  bool ok = r.Bytes(o->data, h.dataSize);
  for (uint32_t i = 0; ok && i < h.vertexCount; ++i)
    ok = r.F32(o->vertices[i].x) && r.F32(o->vertices[i].y) && r.F32(o->vertices[i].z);
  uint32_t kept = 0;
  for (uint32_t i = 0; ok && i < h.itemCount; ++i) {
    ObjectItem item;
    if (layout == PackedLayout::kCurrent) {
      ok = r.U16(item.op) && r.U16(item.index);
    } else {
      uint16_t v = 0;
      ok = r.U16(v);
      item = UnpackShortItem(v);
    }
    // An item naming a vertex the object lacks is dropped, as welding drops it.
    if (ok && (item.op > kOpClose || item.index < vertexTotal)) o->items[kept++] = item;
  }
  if (!ok) {
    ObjectList unlinked;
    FreeObjectInList(o, unlinked);
    return PackedReadResult::kBadFormat;
  }
  if (kept < h.itemCount) {
    // A shrink that fails keeps the larger array, which holds the items too.
    ObjectItem* items = ResizeItemArray(o->items, h.itemCount, kept);
    if (items || kept == 0) o->items = items;
    o->itemCount = kept;
  }
  object = o;
  return PackedReadResult::kOk;
}

bool SkipPackedBody(ByteReader& r, PackedLayout layout, const PackedObjectHeader& h) {
  return r.Skip(PackedBodySize(h, layout));
}

bool WritePackedBody(ByteWriter& w, const GraphicObject& object, const PackedObjectHeader& h) {
  if (h.dataSize > object.dataSize || h.vertexCount > object.vertexCount || h.itemCount > object.itemCount) {
    return false;
  }
  bool ok = w.Bytes(object.data, h.dataSize);
  for (uint32_t i = 0; ok && i < h.vertexCount; ++i)
    ok = w.F32(object.vertices[i].x) && w.F32(object.vertices[i].y) && w.F32(object.vertices[i].z);
  for (uint32_t i = 0; ok && i < h.itemCount; ++i) ok = w.U16(object.items[i].op) && w.U16(object.items[i].index);
  return ok;
}

bool WritePackedObject(ByteWriter& w, const GraphicObject& object, uint32_t previousWord, uint32_t nextWord,
                       uint32_t omitVertices) {
  const PackedObjectHeader h = PackedHeaderOf(object, previousWord, nextWord, omitVertices);
  return WritePackedHeader(w, h) && WritePackedBody(w, object, h);
}

// ---- Chains ----

namespace {

size_t HeaderSizeOf(PackedLayout layout) {
  return layout == PackedLayout::kCurrent ? kPackedHeaderSize : kOldPackedHeaderSize;
}

// What the bytes at one place of a chain hold, looked at without reading
// them into an object.
struct ChainPlace {
  bool whole = false;  // a header and a body within the input
  PackedObjectHeader header;
  uint64_t end = 0;  // behind the body
  bool holdsSomething = false;
  bool empty = false;               // no counts (but a data block the format does not keep) and no group marker
  uint32_t itemsNamingMissing = 0;  // start, line-to and close items naming a vertex the object lacks
  uint32_t unknownItems = 0;        // items of an operation no object uses (above 3)
  uint64_t unnamedVertices = 0;     // vertices behind the last one its items name
  // Its items are paths: each opens with a start, has an attribute only
  // right behind its start and at least one line behind that.
  bool paths = true;
};

// The object of header `h` at `at`, its body looked at as the header says.
ChainPlace Examine(std::span<const uint8_t> bytes, uint64_t at, const PackedObjectHeader& h,
                   const PackedChainFormat& format) {
  ChainPlace place;
  place.header = h;
  const uint64_t bodyAt = at + HeaderSizeOf(format.layout);
  if (bodyAt > bytes.size() || PackedBodySize(h, format.layout) > bytes.size() - bodyAt) return place;
  place.whole = true;
  place.end = bodyAt + PackedBodySize(h, format.layout);
  const uint64_t vertexTotal = uint64_t(h.vertexCount) + (format.extraVertices ? format.extraVertices(h) : 0);
  const uint8_t* items = bytes.data() + bodyAt + h.dataSize + 12 * uint64_t(h.vertexCount);
  uint64_t named = 0;  // one past the highest vertex the items name
  uint16_t previousOp = kOpClose;
  for (uint32_t i = 0; i < h.itemCount; ++i) {
    const ObjectItem item = format.layout == PackedLayout::kCurrent
                                ? ObjectItem{LoadU16(items + 4 * size_t(i)), LoadU16(items + 4 * size_t(i) + 2)}
                                : UnpackShortItem(LoadU16(items + 2 * size_t(i)));
    const bool opensPath = previousOp == kOpStart || previousOp == kOpAttribute;
    if (item.op > kOpAttribute || (item.op == kOpAttribute && previousOp != kOpStart) ||
        (item.op == kOpStart && opensPath) || (item.op != kOpStart && i == 0))
      place.paths = false;
    previousOp = item.op;
    if (item.op > kOpAttribute) ++place.unknownItems;
    if (item.op > kOpClose) continue;
    if (item.index >= vertexTotal) ++place.itemsNamingMissing;
    else named = std::max<uint64_t>(named, item.index + 1u);
  }
  if (previousOp == kOpStart || previousOp == kOpAttribute) place.paths = false;
  // What it holds once the items naming vertices it lacks are dropped.
  const bool marker = h.kind == kKindGroupStart || h.kind == kKindGroupEnd;
  place.holdsSomething =
      (format.keepsData && h.dataSize > 0) || h.vertexCount > 0 || h.itemCount > place.itemsNamingMissing || marker;
  place.empty = !marker && h.vertexCount == 0 && h.itemCount == 0 && (!format.keepsData || h.dataSize == 0);
  place.unnamedVertices = h.vertexCount - std::min<uint64_t>(named, h.vertexCount);
  return place;
}

ChainPlace LookAt(std::span<const uint8_t> bytes, uint64_t at, const PackedChainFormat& format) {
  PackedObjectHeader h;
  if (at > bytes.size()) return {};
  MemoryReader r(bytes.subspan(size_t(at)));
  return ReadPackedHeader(r, format.layout, h) ? Examine(bytes, at, h, format) : ChainPlace{};
}

// Whether the object of header `h` at `at`, with its vertex or its item
// count raised, would end at `to` with items that are paths naming only its
// own vertices (all of them, for a raised vertex count): its counts fell
// short of what its bytes hold.
bool FitsUpTo(std::span<const uint8_t> bytes, uint64_t at, const PackedObjectHeader& h, uint64_t to,
              const PackedChainFormat& format) {
  const uint64_t body = PackedBodySize(h, format.layout);
  if (to < at + HeaderSizeOf(format.layout) + body + 1) return false;
  const uint64_t extra = to - at - HeaderSizeOf(format.layout) - body;
  const uint64_t itemSize = format.layout == PackedLayout::kCurrent ? 4 : 2;
  auto fits = [&](PackedObjectHeader raised) {
    const ChainPlace place = Examine(bytes, at, raised, format);
    return place.whole && place.end == to && place.itemsNamingMissing == 0 && place.paths &&
           (raised.itemCount > h.itemCount || place.unnamedVertices == 0);
  };
  PackedObjectHeader raised = h;
  if (extra % 12 == 0 && h.vertexCount + extra / 12 <= UINT32_MAX) {
    raised.vertexCount = uint32_t(h.vertexCount + extra / 12);
    if (fits(raised)) return true;
  }
  raised = h;
  if (extra % itemSize == 0 && h.itemCount + extra / itemSize <= UINT32_MAX) {
    raised.itemCount = uint32_t(h.itemCount + extra / itemSize);
    if (fits(raised)) return true;
  }
  return false;
}

// An object that may stand in a chain: whole and holding something.
bool MayStand(const ChainPlace& place) { return place.whole && place.holdsSomething; }
// One that a run found by searching may start with: on a layer the table
// has, with items of known operations that name only its own vertices, or
// the settings object, or (`markers`) a group marker (vertices or a data
// block alone are too easily made of any bytes, a marker's few words too
// for a run that need not go on behind it).
bool MayStartRun(const ChainPlace& place, bool markers) {
  const PackedObjectHeader& h = place.header;
  const bool settings = h.kind == kKindSettings && h.dataSize == kPlotHeaderSize;
  const bool marker = markers && (h.kind == kKindGroupStart || h.kind == kKindGroupEnd);
  return MayStand(place) && h.layer < uint32_t(kLayerCount) && place.itemsNamingMissing == 0 &&
         place.unknownItems == 0 && (h.itemCount > 0 || settings || marker);
}

class ChainReader {
 public:
  ChainReader(std::span<const uint8_t> bytes, const PackedChainFormat& format) : bytes_(bytes), format_(format) {}

  PackedChainResult Read(PackedChainRead& read);

 private:
  ChainPlace At(uint64_t at) const { return LookAt(bytes_, at, format_); }
  // Whether the object at `place` ends the chain (kNextWord: its next word
  // is 0; kInput: it ends the input).
  bool EndsChain(const ChainPlace& place) const {
    return format_.end == PackedChainEnd::kNextWord ? place.header.next == 0 : place.end == bytes_.size();
  }
  // Whether the chain may end in the object at `place`.
  bool MayEnd(const ChainPlace& place) const {
    return format_.end == PackedChainEnd::kInput || !format_.canEnd ||
           format_.canEnd(place.header, bytes_.subspan(size_t(place.end)));
  }
  // Whether the chain runs on from `at`: objects that stand one behind
  // another, `depth` in all or up to an end the chain may have. A run found
  // by searching must start with an object that may start one.
  bool RunsOn(uint64_t at, bool searched, int depth) const {
    ChainPlace place = At(at);
    if (!(searched ? MayStartRun(place, true) : MayStand(place))) return false;
    for (int stood = 1; !EndsChain(place); ++stood) {
      if (stood == depth) return true;
      place = At(place.end);
      if (!MayStand(place)) return false;
    }
    return MayEnd(place);
  }
  // The first place from `from` on from which the chain runs on soundly;
  // the end of the input when there is none. The reader searches forward,
  // so a search goes on from where the last one stopped: reading stays
  // linear in the input however often the chain breaks.
  uint64_t FindSoundRun(uint64_t from) const {
    const uint64_t size = bytes_.size();
    if (searched_.done && from >= searched_.from && from <= searched_.found) return searched_.found;
    uint64_t at = std::min(from, size);
    while (at < size && !RunsOn(at, true, kSearchedRun)) ++at;
    searched_ = {true, from, at};
    return at;
  }
  // The first place inside the body of the object at `place` from which
  // objects stand one behind another up to the object's end, the first of
  // them one that may start a run; `place.end` when there is none. Only the
  // object's own bytes decide, so that a file the reader wrote, holding the
  // object as taken, reads back alike.
  uint64_t FindObjectsInside(const ChainPlace& place, uint64_t at) const {
    for (uint64_t inside = at + HeaderSizeOf(format_.layout); inside < place.end; ++inside) {
      ChainPlace object = At(inside);
      if (!MayStartRun(object, false)) continue;
      while (MayStand(object) && object.end < place.end) object = At(object.end);
      if (MayStand(object) && object.end == place.end) return inside;
    }
    return place.end;
  }
  // Whether the object at `place`, were it taken, would be written (items
  // naming vertices it lacks dropped, a data block the format does not keep
  // left out, in the current layout) with objects standing one behind
  // another inside it up to its end: read back, it would be left out.
  bool HoldsObjectsOnceWritten(const ChainPlace& place, uint64_t at) const {
    const PackedObjectHeader& h = place.header;
    const bool dropsData = !format_.keepsData && h.dataSize > 0;
    if (place.itemsNamingMissing == 0 && !dropsData && format_.layout == PackedLayout::kCurrent) return false;
    MemoryReader r(bytes_.subspan(size_t(at + HeaderSizeOf(format_.layout))));
    GraphicObject* object = nullptr;
    const uint32_t extra = format_.extraVertices ? format_.extraVertices(h) : 0;
    if (ReadPackedBody(r, format_.layout, h, extra, object) != PackedReadResult::kOk) return false;
    OwnedObjectList owned;
    AppendObjectToList(object, owned.list());
    PackedObjectHeader written = PackedHeaderOf(*object, 0, 0, extra);
    if (dropsData) written.dataSize = 0;
    MemoryWriter w;
    if (!WritePackedHeader(w, written) || !WritePackedBody(w, *object, written)) return false;
    PackedChainFormat current = format_;
    current.layout = PackedLayout::kCurrent;
    const ChainReader rewritten(w.bytes(), current);
    const ChainPlace again = rewritten.At(0);
    return rewritten.FindObjectsInside(again, 0) < again.end;
  }
  // Whether the chain goes on behind the object at `place`. An object with
  // stray items is only believed to end the chain where the chain may end.
  bool MeetsWhatFollows(const ChainPlace& place) const {
    if (EndsChain(place)) return (place.itemsNamingMissing == 0 && place.unknownItems == 0) || MayEnd(place);
    return RunsOn(place.end, false, kFollowingRun);
  }

  // How many objects must stand one behind another behind an object, and
  // from a place found by searching, unless the chain ends before.
  static constexpr int kFollowingRun = 3;
  static constexpr int kSearchedRun = 8;

  std::span<const uint8_t> bytes_;
  const PackedChainFormat& format_;
  // The last search: from where, and the place it found.
  mutable struct {
    bool done = false;
    uint64_t from = 0;
    uint64_t found = 0;
  } searched_;
};

PackedChainResult ChainReader::Read(PackedChainRead& read) {
  read = PackedChainRead();
  const uint64_t size = bytes_.size();
  const uint64_t headerSize = HeaderSizeOf(format_.layout);
  uint64_t at = 0;
  for (uint32_t number = 1;; ++number) {
    if (format_.end == PackedChainEnd::kInput && at == size) break;
    const ChainPlace place = At(at);
    uint64_t resumeAt = place.end;  // where the chain runs on behind the object
    bool leftOut = !MayStand(place);
    if (leftOut) {
      resumeAt = FindSoundRun(at + 1);
    } else {
      // Items naming vertices the object lacks or of unknown operations are
      // what an object's counts read elsewhere than its own items give.
      const bool strayItems = place.itemsNamingMissing > 0 || place.unknownItems > 0;
      // Counts that ran past the object's own items took objects behind it,
      // in its bytes or in those it would be written with.
      if (strayItems || place.unnamedVertices > 0) resumeAt = FindObjectsInside(place, at);
      leftOut = resumeAt < place.end;
      if (!leftOut && HoldsObjectsOnceWritten(place, at)) {
        leftOut = true;
        resumeAt = FindSoundRun(at + 1);
      }
      if (!leftOut && !MeetsWhatFollows(place)) {
        // The chain runs on inside the object's body, or behind bytes that
        // its counts fell short of (too few for an object, or those that
        // raised counts would give it), or the object stands and what
        // follows it is damaged.
        const uint64_t runsOn = FindSoundRun(at + 1);
        const bool fellShort = runsOn >= place.end && runsOn < size &&
                               (runsOn - place.end < headerSize || FitsUpTo(bytes_, at, place.header, runsOn, format_));
        leftOut = runsOn < place.end || strayItems || fellShort;
        if (leftOut) resumeAt = runsOn;
      }
    }
    if (leftOut) {
      if (resumeAt >= size) {
        if (format_.end == PackedChainEnd::kNextWord) return PackedChainResult::kBadFormat;
        read.tail = size - at;
        break;
      }
      const bool holdsNothing = place.whole && place.empty;
      read.losses.push_back({holdsNothing ? PackedObjectLoss::What::kHoldsNothing : PackedObjectLoss::What::kDamaged,
                             number, resumeAt - at});
      at = resumeAt;
      continue;
    }

    MemoryReader r(bytes_.subspan(size_t(at + headerSize)));
    GraphicObject* object = nullptr;
    const uint32_t extra = format_.extraVertices ? format_.extraVertices(place.header) : 0;
    switch (ReadPackedBody(r, format_.layout, place.header, extra, object)) {
      case PackedReadResult::kOk: break;
      case PackedReadResult::kBadFormat: return PackedChainResult::kBadFormat;
      case PackedReadResult::kNoMemory: return PackedChainResult::kNoMemory;
    }
    AppendObjectToList(object, read.objects.list());
    if (place.itemsNamingMissing > 0)
      read.losses.push_back({PackedObjectLoss::What::kItemsDropped, number, place.itemsNamingMissing});
    at = place.end;
    read.announcesMore = format_.end == PackedChainEnd::kInput && place.header.next != 0;
    if (format_.end == PackedChainEnd::kNextWord && place.header.next == 0) break;
  }
  if (read.tail > 0) read.announcesMore = false;
  read.size = at + read.tail;
  return PackedChainResult::kOk;
}

}  // namespace

PackedChainResult ReadPackedChain(std::span<const uint8_t> bytes, const PackedChainFormat& format,
                                  PackedChainRead& read) {
  const PackedChainResult result = ChainReader(bytes, format).Read(read);
  if (result != PackedChainResult::kOk) read = PackedChainRead();
  return result;
}

void NotePackedObjectLosses(ReadLosses& lines, const std::vector<PackedObjectLoss>& losses, std::string_view whose) {
  for (const PackedObjectLoss& loss : losses) {
    const std::string object = "Object " + std::to_string(loss.object) + std::string(whose);
    switch (loss.what) {
      case PackedObjectLoss::What::kItemsDropped: {
        const std::string items = loss.count == 1 ? "a vertex it lacks: 1 item was"
                                                  : "vertices it lacks: " + std::to_string(loss.count) + " items were";
        lines.Note(object + " names " + items + " left out.");
        break;
      }
      case PackedObjectLoss::What::kDamaged:
        lines.Note(object + " is damaged and was left out (" + CountedNoun(loss.count, "byte") + ").");
        break;
      case PackedObjectLoss::What::kHoldsNothing:
        lines.Note(object + " holds nothing and was left out (" + CountedNoun(loss.count, "byte") + ").");
        break;
    }
  }
}
