/*
 * Encodes the level and time result held in gLevelMap as one byte block and decodes it again, both
 * for a map file on its own and for the block at the end of a project file. WriteMapFile writes
 * the header, faces, grid ranges, point records and, when it fits the grid, the single-point list.
 * Reading runs ReadMapHeader and then ReadMapFile, which parses everything into locals through
 * ReadMapBody. gLevelMap is replaced only when every record passed its checks, and the engine's
 * active loudspeakers and calculation faces are then rebuilt from the design. SaveMapFile and
 * LoadMapFile add the file handling and messages; the project-block pair shows none.
 */
#include "design/acoustics/map_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "design/acoustics/calc_faces.h"
#include "design/acoustics/level_map.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/services.h"

namespace {

// A block whose phase mode lies outside this range is refused whole, so a held result never
// carries a mode the engine options cannot map.
constexpr int16_t kFirstPhaseMode = 1, kLastPhaseMode = 3;
// Codes are written as u16 but read as i16, so capping here keeps every written code non-negative
// on read; an infinite level gives an infinite log and is cut to this.
constexpr int16_t kMaxLevelCode = 32767;  // read back as signed

// Lets a record holding NaN or an infinity fail the read instead of reaching the grid.
bool Finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// With a count below kBandCount only the first bands are written; the band 6 maximum time uses
// this because only half of it is stored.
void WriteBandValues(ByteWriter& w, const std::array<float, kBandCount>& values, size_t count = kBandCount) {
  for (size_t b = 0; b < count; ++b) w.F32(values[b]);
}

bool ReadBandValues(ByteReader& r, std::array<float, kBandCount>& values, size_t count = kBandCount) {
  for (size_t b = 0; b < count; ++b)
    if (!r.F32(values[b])) return false;
  return true;
}

// The stored object slot is read and dropped, so face.object stays null. A face with nz 0 is
// refused because PlaneZ divides by normal.z.
bool ReadFace(ByteReader& r, MappingFace& face) {
  uint32_t objectSlot = 0;
  ObjectVertex& n = face.normal;
  return r.U32(objectSlot) && r.F32(n.x) && r.F32(n.y) && r.F32(n.z) && r.F32(face.planeConstant) && r.F32(face.minX) &&
         r.F32(face.maxX) && r.F32(face.minY) && r.F32(face.maxY) && r.F32(face.maxZ) && n.z != 0 &&
         Finite({n.x, n.y, n.z, face.planeConstant, face.minX, face.maxX, face.minY, face.maxY, face.maxZ});
}

// Level codes come back signed, and a negative code gives a level below 1 (code -1 gives
// 10^-0.01). Times come back as whole ms. The face index must be below faceCount, so indexing the
// faces with it stays in range.
bool ReadPoint(ByteReader& r, int16_t faceCount, GridPoint& p) {
  if (!(r.F32(p.x) && r.F32(p.y) && r.F32(p.z)) || !Finite({p.x, p.y, p.z})) return false;
  for (float& level : p.level) {
    int16_t code = 0;
    if (!r.I16(code)) return false;
    level = LevelFromCode(code);
  }
  for (float& time : p.time) {
    uint16_t code = 0;
    if (!r.U16(code)) return false;
    time = code;
  }
  return r.U16(p.face) && p.face < faceCount;
}

// Reads the single points behind the grid: none at the end of the block,
// else a count and as many indexes. A list that cannot be this grid's (a
// count outside 0..100, or an index past the grid: an older writer left the
// list of another grid behind) is read as an empty one; only a list cut
// short fails.
bool ReadSinglePoints(ByteReader& r, uint32_t pointCount, SinglePointList& list, bool& present) {
  // An empty remainder means the block ends at the grid; the caller then keeps the single points
  // it held.
  present = r.Remaining() != 0;
  if (!present) return true;
  int32_t count = 0;
  if (!r.I32(count)) return false;
  // The list is reset before the count is judged, so a count outside 0..100 leaves an empty list
  // that is tied to this grid's point count.
  list = SinglePointList{.pointCount = pointCount};
  if (count < 0 || count > kMaxSinglePoints) return true;
  bool onGrid = true;
  for (int32_t i = 0; i < count; ++i) {
    if (!r.U16(list.indices[size_t(i)])) return false;
    // Every index is still read, so the bytes are consumed, but one stray index drops the whole
    // list: with 500 points, an index of 500 leaves count at 0.
    onGrid = onGrid && list.indices[size_t(i)] < pointCount;
  }
  if (onGrid) list.count = count;
  return true;
}

// The longest 8 kHz arrival over the points.
float MaxBand6Time(const std::vector<GridPoint>& points) {
  // Points with no arrival (kNoArrivalMs) are skipped; when no point has one, the result is 0.
  float longest = 0;
  for (const GridPoint& p : points)
    if (p.time[6] < kNoArrivalMs) longest = std::max(longest, p.time[6]);
  return longest;
}

// The block behind the header into `result` and `list`.
bool ReadMapBody(ByteReader& r, MapResult& result, SinglePointList& list, bool& listPresent) {
  // The fields are checked in file order. Half the spacing must be positive and twice it finite,
  // so the spacing set below is a finite positive number.
  int16_t faceCount = 0;
  float half = 0;
  if (!r.I16(faceCount) || faceCount < 0 || !r.I16(result.phaseMode) || result.phaseMode < kFirstPhaseMode ||
      result.phaseMode > kLastPhaseMode || !r.F32(half) || !(half > 0 && std::isfinite(2 * half)))
    return false;
  for (uint16_t& word : result.counts.words)
    if (!r.U16(word)) return false;
  // The size is checked before resizing, so a count the bytes cannot hold is refused before
  // allocating: 32767 faces need 1,310,680 bytes.
  if (uint64_t(faceCount) * kMapFaceRecordSize > r.Remaining()) return false;
  result.faces.faces.resize(size_t(faceCount));
  for (MappingFace& face : result.faces.faces)
    if (!ReadFace(r, face)) return false;

  MapGrid& grid = result.grid;
  grid.spacing = 2 * half;
  uint32_t pointCount = 0;
  uint16_t band6LowBytes = 0;  // half of a float: the value shown is taken again from the points
  BandRanges& ranges = grid.ranges;
  // Only the six maximum times of bands 0..5 are read, and then the two bytes of band 6. The point
  // records must fit at 42 bytes each, at most 2,688,000 for 64000 points.
  if (!r.U32(pointCount) || pointCount > kMaxGridPoints || !ReadBandValues(r, ranges.minLevel) ||
      !ReadBandValues(r, ranges.maxLevel) || !ReadBandValues(r, ranges.minTime) ||
      !ReadBandValues(r, ranges.maxTime, kBandCount - 1) || !r.U16(band6LowBytes) ||
      uint64_t(pointCount) * kMapPointRecordSize > r.Remaining())
    return false;
  grid.points.resize(pointCount);
  for (GridPoint& p : grid.points)
    if (!ReadPoint(r, faceCount, p)) return false;
  // Band 6's maximum is recomputed from the points. The stored half is kept so that WriteMapFile
  // writes those same bytes back rather than the half of this value.
  ranges.maxTime[6] = MaxBand6Time(grid.points);
  grid.storedBand6MaxTimeLow = band6LowBytes;
  return ReadSinglePoints(r, pointCount, list, listPresent);
}

// The header bytes are read first and only then checked, so a short file and a foreign header both
// give false.
bool ReadMapHeader(ByteReader& r, std::array<uint8_t, kMapHeaderSize>& header) {
  return r.Bytes(header.data(), header.size()) && IsMapFileHeader(header);
}

}  // namespace

// Levels up to kSilentLevel give 0, and so does NaN, because the comparison fails. Otherwise the
// code is 100 log10 truncated: a level of 1000 gives 300, and 1500 gives 317.
uint16_t LevelCode(float level) {
  if (!(level > kSilentLevel)) return 0;
  const double code = std::trunc(100.0 * std::log10(double(level)));
  return uint16_t(std::min(code, double(kMaxLevelCode)));
}

// Code 300 gives 1000.0f, and LevelCode(1000.0f) gives 300 back.
float LevelFromCode(int16_t code) {
  float level = float(std::pow(10.0, code / 100.0));
  // The nearest float may lie just below 10^(code / 100), and the code taken
  // from it again one lower: the next float up gives the code back.
  if (LevelCode(level) < code) level = std::nextafter(level, std::numeric_limits<float>::infinity());
  return level;
}

// Non-positive times and NaN give 0. Others are truncated and capped at 65535, so 12.7 ms is
// stored as 12 and kNoArrivalMs as 10000.
uint16_t TimeCode(float ms) {
  if (!(ms > 0)) return 0;
  return uint16_t(std::min(std::trunc(double(ms)), double(kMaxStoredTimeMs)));
}

// Every field is written without stopping on a failed write; the result depends only on w.ok()
// after the last one.
int WriteMapFile(ByteWriter& w, const std::string& description) {
  const MapResult& result = gLevelMap.result;
  const MapGrid& grid = result.grid;
  std::array<uint8_t, kMapHeaderSize> header{};
  // The header starts zeroed, so the padding behind the magic and the description is written as
  // zeros.
  WriteTextField(std::span(header).subspan(0, kMapMagicSize), kMapFileMagic);
  WriteTextField(std::span(header).subspan(kMapMagicSize, kMapDescriptionLength + 1), description);
  w.Bytes(header.data(), header.size());

  w.I16(result.faces.Count());
  w.I16(result.phaseMode);
  w.F32(grid.HalfSpacing());
  for (uint16_t word : result.counts.words) w.U16(word);
  for (const MappingFace& face : result.faces.faces) {
    // The object pointer means nothing on disk, so its slot is always written as 0.
    w.U32(0);
    for (float v : {face.normal.x, face.normal.y, face.normal.z, face.planeConstant, face.minX, face.maxX, face.minY,
                    face.maxY, face.maxZ})
      w.F32(v);
  }

  w.U32(grid.PointCount());
  WriteBandValues(w, grid.ranges.minLevel);
  WriteBandValues(w, grid.ranges.maxLevel);
  WriteBandValues(w, grid.ranges.minTime);
  WriteBandValues(w, grid.ranges.maxTime, kBandCount - 1);
  // A calculated grid has no stored half, so the low 16 bits of the bit pattern of band 6's float
  // are written instead.
  w.U16(grid.storedBand6MaxTimeLow.value_or(uint16_t(std::bit_cast<uint32_t>(grid.ranges.maxTime[6]))));
  for (const GridPoint& p : grid.points) {
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    for (float level : p.level) w.U16(LevelCode(level));
    for (float time : p.time) w.U16(TimeCode(time));
    w.U16(p.face);
  }

  // A list that belongs to a grid of another point count may name points
  // this grid lacks, which would make the reader refuse the whole block.
  const SinglePointList& list = gLevelMap.singlePoints;
  // An empty list writes nothing, so a reader finds the block's end and reports no list.
  if (list.count > 0 && list.pointCount == grid.PointCount()) {
    // A count above kMaxSinglePoints is cut to it, matching the reader's limit.
    const int32_t count = std::min(list.count, kMaxSinglePoints);
    w.I32(count);
    for (int32_t i = 0; i < count; ++i) w.U16(list.indices[size_t(i)]);
  }
  return w.ok() ? 1 : 0;
}

// Parsing into locals leaves gLevelMap untouched on failure, and the wait cursor shows for the
// whole read.
int ReadMapFile(ByteReader& reader, const DesignTables& design) {
  WaitCursorScope wait;
  MapResult result;
  SinglePointList list;
  bool listPresent = false;
  if (!ReadMapBody(reader, result, list, listPresent)) return 0;
  gLevelMap.result = std::move(result);
  if (listPresent) gLevelMap.singlePoints = list;
  // Faces read from disk have no objects, so the engine tables are rebuilt from the current design
  // for the single points.
  PrepareActiveSpeakers(gReceiverEngine.activeSpeakers, *design.model, *design.types);
  BuildCalcFaceTable(gCalcFaceTable, *design.model, *design.materials);
  return 1;
}

int SaveMapFile(const std::string& chosenPath, const std::string& description) {
  const std::string path = ForceExtension(chosenPath, kMapExtension);
  SafeFileWriter writer(path, NamingOf(chosenPath, path));
  // A declined overwrite returns 0 without a message.
  if (writer.Declined()) return 0;
  if (!writer.IsOpen()) {
    ShowMessage(WithSystemReason("Can\xB4t write file to disk", writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  // Commit runs only after a complete write, and the description is stored only when the file is
  // in place.
  if (!WriteMapFile(writer, description) || !writer.Commit()) {
    ShowMessage(WithSystemReason("Couldn\xB4t write file to disk", writer.SystemError()).c_str(), "Disk full !",
                kMsgOk);
    return 0;
  }
  gLevelMap.description = description;
  return 1;
}

int LoadMapFile(const std::string& path, const DesignTables& design) {
  FileReader reader(path);
  std::array<uint8_t, kMapHeaderSize> header{};
  if (!reader.IsOpen()) {
    ShowMessage("Error reading data", nullptr, kMsgOk);
    return 0;
  }
  if (!ReadMapHeader(reader, header)) {
    ShowMessage("Not a valid map file", nullptr, kMsgOk);
    return 0;
  }
  const std::string description = MapFileDescription(header);
  // Cancel at the description returns 0 before any data is read.
  if (ShowMessage(description.c_str(), "Description :", kMsgOkCancel) != kIdOk) return 0;
  if (!ReadMapFile(reader, design)) {
    ShowMessage("Error reading data", nullptr, kMsgOk);
    return 0;
  }
  // The flag and the phase mode are set here rather than in ReadMapFile, because a project reading
  // its block keeps its own mode.
  gLevelMap.resultPresent = 1;
  gProject.calcOptions.phaseMode = gLevelMap.result.phaseMode;
  gLevelMap.description = description;
  return 1;
}

// Shows no messages. The description is taken from the header only after the whole block was read,
// and the phase mode is left as it is.
bool ReadMapFileBlock(ByteReader& reader, const DesignTables& design) {
  std::array<uint8_t, kMapHeaderSize> header{};
  if (!ReadMapHeader(reader, header) || !ReadMapFile(reader, design)) return false;
  gLevelMap.description = MapFileDescription(header);
  gLevelMap.resultPresent = 1;
  return true;
}

// Writes the held result again with the description it was saved or read with.
bool WriteMapFileBlock(ByteWriter& writer) { return WriteMapFile(writer, gLevelMap.description) == 1; }
