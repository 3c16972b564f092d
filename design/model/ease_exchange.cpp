/*
 * Reads and writes EASE exchange text for room faces and loudspeakers in two layouts: EASE 3 keyed
 * lines ("Key",value) and EASE 2 fixed groups of unkeyed lines. Exports gather faces or speakers
 * from the model, format every line into one string with CR LF endings and pass it to
 * WriteExchangeFile. Imports read the file's lines and parse them into a FaceImport or
 * EaseSpeakerImport without touching the model. They then report refusals and losses, and only
 * after that insert the faces or link and build the speakers. Polygons are turned round on export
 * and again on import, and speaker angles convert between radians and EASE degrees, whose
 * horizontal axis is offset by 90.
 */
#include "design/model/ease_exchange.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "design/model/project.h"
#include "design/model/project_file.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_dialog_state.h"
#include "framework/core/file_save.h"
#include "framework/core/geometry.h"
#include "framework/core/partial_read.h"
#include "framework/core/services.h"
#include "framework/core/text_encoding.h"
#include "framework/core/text_lines.h"
#include "framework/model/face_geometry.h"
#include "framework/model/layers.h"

namespace {

// Every written line ends with CR LF, whatever the platform.
constexpr char kLineEnd[] = "\r\n";
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;

// ---- Reading lines ----

bool IsComment(std::string_view line) { return TrimBlanks(line).starts_with(';'); }

// A line split into its key and what follows the key.
struct KeyLine {
  std::string_view key;
  std::string_view rest;
};

// A quoted key runs to the next quote and the rest begins after it, so "Label","S1" gives key
// Label and rest ,"S1"; an unquoted line splits at its first comma, which stays at the front of
// the rest, and a line without a comma is all key.
KeyLine SplitKeyLine(std::string_view line) {
  line = TrimBlanks(line);
  if (line.starts_with('"')) {
    const size_t close = line.find('"', 1);
    // An unclosed quote makes everything after it the key, with no rest.
    if (close == std::string_view::npos) return {line.substr(1), {}};
    return {line.substr(1, close - 1), line.substr(close + 1)};
  }
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) return {line, {}};
  return {TrimBlanks(line.substr(0, comma)), line.substr(comma)};
}

bool HasKey(std::string_view line, std::string_view key) { return EqualIgnoringCase(SplitKeyLine(line).key, key); }

// The value behind a key's comma: the text in quotes up to the line's last
// quote (or its end), else the trimmed text before any quote. A value ends
// its line, so a quote inside it (as older exports wrote one) is kept.
std::string_view ValueOf(std::string_view rest) {
  rest = TrimBlanks(rest);
  // Examples: ,"S1" gives S1; , m gives m; and ,"a"b" gives a"b, because a quoted value runs to
  // the last quote.
  if (rest.starts_with(',')) rest = TrimBlanks(rest.substr(1));
  if (!rest.starts_with('"')) return TrimBlanks(rest.substr(0, rest.find('"')));
  rest.remove_prefix(1);
  return rest.substr(0, rest.rfind('"'));
}

// The blanks that pad an EASE 2 name field.
constexpr char kEase2Padding[] = " \t";

// The type name of an EASE 2 name line: the field after its opening quote up
// to the line's last quote (or its end), without the blanks that pad it.
std::string_view Ease2TypeName(std::string_view line) {
  std::string_view field = TrimBlanks(line).substr(1);
  field = field.substr(0, field.rfind('"'));
  // A line "Horn      " gives Horn; a field of blanks only gives an empty name, since
  // find_last_not_of returns npos and npos + 1 wraps to 0.
  return field.substr(0, field.find_last_not_of(kEase2Padding) + 1);
}

// The point of a vertex line: three numbers with a comma between each two,
// blanks around them, nothing else.
bool ReadVertexLine(std::string_view line, std::array<double, 3>& point) {
  // Exactly two commas are required: "1, 2, 3" gives {1, 2, 3}, while "1,2" or "1,2,3,4" fails
  // before any number is read.
  if (std::count(line.begin(), line.end(), ',') != 2) return false;
  for (double& coordinate : point) {
    // After the last comma find returns npos, so the third coordinate takes the rest of the line.
    const size_t comma = std::min(line.find(','), line.size());
    if (!ReadTypedNumber(line.substr(0, comma), coordinate)) return false;
    // Clamping to size() keeps remove_prefix in range when no comma is left.
    line.remove_prefix(std::min(line.size(), comma + 1));
  }
  return true;
}

// The numbers of a line, when it holds at least `count` of them.
bool NumbersOf(std::string_view text, size_t count, std::vector<float>& numbers) {
  // More numbers than `count` are accepted; callers index only the ones they need.
  return ParseNumbers(text, numbers) && numbers.size() >= count;
}

// The factor from a "LengthUnit" value to metres; none for an unknown unit.
std::optional<double> LengthUnitFactor(std::string_view unit) {
  if (EqualIgnoringCase(unit, "m")) return 1.0;
  // Feet use the program's imperial-to-metric length conversion of one unit as the factor; any
  // other unit, such as cm, refuses the file.
  if (EqualIgnoringCase(unit, "ft")) return ImperialToMetric(1.0, kUnitLength);
  return std::nullopt;
}

std::array<float, 3> ScaledPoint(const std::vector<float>& numbers, double factor) {
  // Callers pass at least three numbers, which NumbersOf checks first.
  return {float(numbers[0] * factor), float(numbers[1] * factor), float(numbers[2] * factor)};
}

// ---- Writing lines ----

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += kLineEnd;
}

// `values` as "%<width>.<precision>f" each, comma-separated, each
// `repeat` times.
template <typename Values>
std::string FixedList(const Values& values, int precision, int width, int repeat = 1) {
  // With repeat 3, the values {1, 2} become six entries, each value three times in a row; the EASE
  // 3 Watts reader takes the middle one of each triple.
  std::string list;
  for (const auto value : values)
    for (int i = 0; i < repeat; ++i) {
      if (!list.empty()) list += ',';
      AppendFixed(list, double(value), precision, width);
    }
  return list;
}

std::string KeyNumbersLine(std::string_view key, std::string_view numbers) {
  // The key is quoted and followed by a comma, and the numbers are not quoted: "Format",3,0.
  return FormatKeyValueLine(key, "") + std::string(numbers);
}

// Writes `text` to the path the user chose with `extension` appended unless
// it ends so in any case.
int WriteExchangeFile(const std::string& chosen, std::string_view extension, const std::string& text) {
  const std::string path = ForceExtension(chosen, extension);
  SafeFileWriter writer(path, NamingOf(chosen, path));
  // Unlike the database writer, a declined replacement returns 0 here, the same as a failed write.
  if (writer.Declined()) return 0;
  if (!writer.Bytes(text.data(), text.size()) || !writer.Commit()) {
    ShowMessage(WithSystemReason(kWriteFailedMessage, writer.SystemError()).c_str(), nullptr, kMsgOk);
    return 0;
  }
  return 1;
}

// ---- Angles ----

// Degrees brought into -180 .. 180.
double ReducedDegrees(double degrees) {
  // fmod keeps the sign, and the two corrections give the range (-180, 180]: 190 gives -170, -180
  // gives 180 and 540 gives 180.
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  else if (degrees <= -180) degrees += 360;
  return degrees;
}

// Radians in degrees as they are written: rounded to the tenth first, so
// that an angle that rounds to 180.0 is not turned into -180.0 on the next
// read and write.
double WrittenDegrees(double radians) { return ReducedDegrees(std::nearbyint(radians * 180 / kPi * 10) / 10); }

// ---- Faces ----

bool IsExportedKind(const GraphicObject* object) {
  // Null entries and objects of any other kind are skipped.
  return object && (object->kind == kKindFace || object->kind == kKindSolid);
}

// Calls visit(vertices) for every closed polygon of the exported objects,
// with its vertices in EASE order: each polygon is turned round on a copy
// of its object's items.
template <typename Visit>
void ForEachExportedFace(std::span<const GraphicObject* const> objects, Visit&& visit) {
  std::vector<ObjectVertex> vertices;
  for (const GraphicObject* object : objects) {
    if (!IsExportedKind(object)) continue;
    // Polygons are turned round on a private copy of the items, so the model's objects keep their
    // orientation.
    std::vector<ObjectItem> items(object->items, object->items + object->itemCount);
    GraphicObject copy = *object;
    copy.items = items.data();
    for (uint32_t i = 0; i < copy.itemCount; ++i) {
      // Each kOpStart item begins a polygon, so one object can yield several faces.
      if (items[i].op != kOpStart) continue;
      ReverseFacePolygon(copy, i);
      vertices.clear();
      // Polygons whose walk does not end closed are not exported; the vertex buffer is reused, so
      // `visit` sees it only for the length of the call.
      if (WalkFaceVertices(copy, i, [&vertices](const ObjectVertex& v) { vertices.push_back(v); }) == FaceWalk::kClosed)
        visit(vertices);
    }
  }
}

void AppendVertexLine(std::string& text, const ObjectVertex& v) {
  // Six decimals per coordinate, comma-separated, with no key.
  AppendLine(text, FixedList(std::array<float, 3>{v.x, v.y, v.z}, 6, 0));
}

// The room face of `vertices` (at least 3), turned round; null when memory
// runs out.
GraphicObject* CreateRoomFace(const std::vector<ObjectVertex>& vertices) {
  const uint32_t n = uint32_t(vertices.size());
  // There are n + 1 items: for n = 4 they are start 0, attribute, line-to 1, line-to 2 and close
  // 3, so each vertex appears once.
  GraphicObject* face = CreateObject(0, n, n + 1);
  if (!face) return nullptr;
  std::copy(vertices.begin(), vertices.end(), face->vertices);
  face->items[0] = {kOpStart, 0};
  face->items[1] = {kOpAttribute, 0};
  for (uint32_t i = 1; i + 1 < n; ++i) face->items[i + 1] = {kOpLineTo, uint16_t(i)};
  face->items[n] = {kOpClose, uint16_t(n - 1)};
  face->layer = kRoomLayer;
  face->colour = kRoomColour;
  face->kind = kKindFace;
  face->state = 0;
  // Turning the polygon round here undoes the turn made on export, so a face written and read back
  // keeps its orientation.
  ReverseFacePolygon(*face, 0);
  return face;
}

// Collects the vertices of one face of a file.
class FaceCollector {
 public:
  FaceCollector(FaceImport& read, size_t maxVertices) : read_(read), maxVertices_(maxVertices) {}

  // Whether a face is being read: it has a vertex or a line that is none.
  bool pending() const { return !vertices_.empty() || damaged_; }
  size_t size() const { return vertices_.size(); }
  // Whether any line taken was a vertex line.
  bool sawVertexLine() const { return sawVertexLine_; }
  // Takes a line of the face: the vertex of a vertex line; any other line
  // (blank ones aside) costs the face, as it may be one of its vertices.
  void AddLine(std::string_view line, double factor) {
    if (TrimBlanks(line).empty()) return;
    std::array<double, 3> p;
    // A non-blank line that is not a vertex line marks the face damaged, but the face still runs
    // to its end line.
    if (!ReadVertexLine(line, p)) {
      damaged_ = true;
      return;
    }
    sawVertexLine_ = true;
    // At most maxVertices + 1 vertices are kept; the one extra is enough for Close to see that the
    // face is too large.
    if (vertices_.size() <= maxVertices_)
      vertices_.push_back({float(p[0] * factor), float(p[1] * factor), float(p[2] * factor)});
  }
  // Ends a face that lacks its end line: it is left out.
  void Abandon() {
    damaged_ = true;
    Close();
  }
  // Ends the face: created when it is whole and has 3 to maxVertices
  // vertices, else left out. False when memory ran out, which ends the
  // import.
  bool Close() {
    // A face of 2 vertices, a damaged face or one over the maximum is counted as left out.
    const bool fits = !damaged_ && vertices_.size() >= 3 && vertices_.size() <= maxVertices_;
    GraphicObject* face = fits ? CreateRoomFace(vertices_) : nullptr;
    vertices_.clear();
    damaged_ = false;
    if (!fits) ++read_.leftOut;
    if (face) AppendObjectToList(face, read_.faces.list());
    // False only when a face that fits could not be created; a left-out face returns true.
    return !fits || face;
  }

 private:
  FaceImport& read_;
  size_t maxVertices_;
  std::vector<ObjectVertex> vertices_;
  bool damaged_ = false;
  bool sawVertexLine_ = false;
};

using FaceReader = FaceImport (*)(const std::vector<std::string>&);

// Returns -1 when the file cannot be opened, 0 after a message when it is too large or refused,
// and otherwise 1, even with no faces; the model is touched only after the reader returns.
int ImportFaces(const std::string& path, ObjectList& model, FaceReader readFaces) {
  std::vector<std::string> lines;
  switch (ReadTextLines(path, lines)) {
    case TextFileResult::kNotOpened: return -1;
    case TextFileResult::kTooLarge: ShowMessage(kInvalidFileFormatMessage, nullptr, kMsgOk); return 0;
    case TextFileResult::kRead: break;
  }
  FaceImport read = readFaces(lines);
  ShowEaseReadMessages(read.refusal, read.leftOut);
  if (read.refusal) return 0;
  const bool any = !read.faces.empty();
  InsertImportedFaces(read, model);
  // A redraw is asked for only when faces were actually added.
  if (any) RequestRedraw();
  return 1;
}

// ---- Loudspeakers ----

// A type name as EASE 3 writes it: a quote would end the name for a reader
// that stops at the first one, and a line feed would end its line.
std::string WrittenTypeNameEase3(std::string_view name) {
  std::string written(name);
  // A name such as 12"Horn is written as 12'Horn.
  std::replace(written.begin(), written.end(), '"', '\'');
  std::replace(written.begin(), written.end(), '\n', ' ');
  return written;
}

// A type name as EASE 2 writes it: as EASE 3 does, and without the blanks
// that end it, which the field's padding would swallow.
std::string WrittenTypeNameEase2(std::string_view name) {
  std::string written = WrittenTypeNameEase3(name);
  // Trailing blanks and tabs are removed; a name of blanks only becomes empty, since npos + 1
  // wraps to 0.
  written.erase(std::min(written.size(), written.find_last_not_of(kEase2Padding) + 1));
  return written;
}

using TypeNameWriter = std::string (*)(std::string_view);

// The band levels as written: 10 log10(intensity factor), 0 where that is
// negative (or the band has no intensity).
std::array<double, kBandCount> WrittenLevels(const Loudspeaker& speaker) {
  std::array<double, kBandCount> levels;
  for (size_t b = 0; b < levels.size(); ++b) {
    // Intensity 2 gives 3.0103, written as 3.0; 0.5 gives a negative level and 0 gives minus
    // infinity, and both are written as 0.
    const double level = 10 * std::log10(double(speaker.intensity[b]));
    levels[b] = level > 0 ? level : 0;
  }
  return levels;
}

std::string WrittenAngles(const Loudspeaker& speaker) {
  const EaseAngles angles = EaseAnglesOf(speaker);
  // One decimal each, in the order vertical, horizontal, rotation, as EaseAnglesOf returns them.
  return FixedList(std::array{angles.vertical, angles.horizontal, angles.rotation}, 1, 3);
}

void AppendEase3Speaker(std::string& text, const ExchangeSpeaker& s, size_t number) {
  const Loudspeaker& speaker = s.speaker;
  // Speakers are labelled S1, S2 and so on by their 1-based position in the list.
  AppendLine(text, FormatKeyValueLine("Label", "S" + std::to_string(number)));
  AppendLine(text, KeyNumbersLine("Position", FixedList(speaker.position, 2, 4)));
  AppendLine(text, KeyNumbersLine("Ver/Hor/Rot", WrittenAngles(speaker)));
  AppendLine(text, FormatKeyValueLine("Speaker", WrittenTypeNameEase3(s.typeName)));
  // A zero is written as the Align value; the reader keeps only the delay.
  AppendLine(text, KeyNumbersLine("Delay/Align", FixedList(std::array{speaker.delay, 0.0f}, 6, 0)));
  // Levels and powers go out three times per band; the EASE 3 reader takes the middle copy of each
  // Watts triple and does not read dB 1m.
  AppendLine(text, KeyNumbersLine("dB 1m", FixedList(WrittenLevels(speaker), 1, 3, 3)));
  AppendLine(text, KeyNumbersLine("Watts", FixedList(speaker.power, 1, 5, 3)));
}

// The largest band power becomes the nominal power.
void SetReadPowers(Loudspeaker& speaker, const std::array<float, kBandCount>& power) {
  speaker.power = power;
  // Powers of 10, 40 and 25 across the bands give a nominal power of 40.
  speaker.nominalPower = *std::max_element(power.begin(), power.end());
}

// kEaseTypeNamesChangedMessage for the types among `speakers` whose names
// `written` changes; nothing when it changes none.
void ShowTypeNamesChanged(std::span<const ExchangeSpeaker> speakers, TypeNameWriter written) {
  std::vector<std::string> changed, shown;
  for (const ExchangeSpeaker& s : speakers)
    if (written(s.typeName) != s.typeName && std::find(changed.begin(), changed.end(), s.typeName) == changed.end()) {
      changed.push_back(s.typeName);
      shown.push_back("[" + s.typeName + "] as [" + written(s.typeName) + "]");
    }
  if (changed.empty()) return;
  ShowMessage((kEaseTypeNamesChangedMessage + ListOfNames(shown)).c_str(), nullptr, kMsgOk);
}

using SpeakerFormatter = std::string (*)(std::span<const ExchangeSpeaker>);

// Writes `speakers` as `format` lays them out (WriteExchangeFile), then
// says which type names the layout changed.
int ExportSpeakers(const std::string& chosen, std::string_view extension, const std::vector<ExchangeSpeaker>& speakers,
                   SpeakerFormatter format, TypeNameWriter written) {
  // -1 when there are no speakers; nothing is written.
  if (speakers.empty()) return -1;
  if (WriteExchangeFile(chosen, extension, format(speakers)) != 1) return 0;
  // The note about renamed types follows only a successful write.
  ShowTypeNamesChanged(speakers, written);
  return 1;
}

using SpeakerReader = EaseSpeakerImport (*)(const std::vector<std::string>&, uint32_t);

int ImportSpeakers(const std::string& path, const SpeakerImportLinks& links, SpeakerReader readSpeakers) {
  std::vector<std::string> lines;
  switch (ReadTextLines(path, lines)) {
    case TextFileResult::kNotOpened: return -1;
    case TextFileResult::kTooLarge: ShowMessage(kInvalidFileFormatMessage, nullptr, kMsgOk); return 0;
    case TextFileResult::kRead: break;
  }
  // The room from SpeakerRoom caps how many speakers the reader returns.
  EaseSpeakerImport read = readSpeakers(lines, SpeakerRoom());
  ShowEaseReadMessages(read.refusal, read.leftOut, read.limitReached);
  if (read.refusal) return 0;
  // Each speaker is added on its own, so one that cannot be linked or built is skipped and the
  // rest still go in.
  for (ExchangeSpeaker& speaker : read.speakers) AddImportedSpeaker(speaker, links);
  return 1;
}

// The equaliser gains that give the read band powers on `type`.
void DeriveGainsFromPowers(Loudspeaker& speaker, const SpeakerType& type) {
  for (int b = 0; b < kBandCount; ++b) {
    const double power = speaker.power[size_t(b)];
    const double rated = type.RatedPower(b);
    double gain = kBandOffGain;
    // The gain is the level of the read power against the type's rated power, clamped to
    // kBandOffGain..0: power 50 on rated 100 gives -3.01 dB, power above rated gives 0, no power
    // gives kBandOffGain, and a type with no rating gives 0.
    if (power > 0) gain = rated > 0 ? std::clamp(10 * std::log10(power / rated), double(kBandOffGain), 0.0) : 0.0;
    speaker.eqGain[size_t(b)] = float(gain);
  }
}

}  // namespace

std::string FormatKeyValueLine(std::string_view key, std::string_view value) {
  std::string line = "\"" + std::string(key) + "\",";
  // An empty value leaves only the trailing comma, so numbers can follow unquoted.
  if (!value.empty()) line += "\"" + std::string(value) + "\"";
  return line;
}

// ---- Angles ----

EaseAngles EaseAnglesOf(const Loudspeaker& speaker) {
  // The EASE horizontal angle is the program's angle plus 90 degrees: 0 rad is written as 90.0 and
  // pi/2 as 180.0.
  return {WrittenDegrees(speaker.vertical), ReducedDegrees(WrittenDegrees(speaker.horizontal) + 90),
          WrittenDegrees(speaker.rotation)};
}

void SetAnglesFromEase(Loudspeaker& speaker, const EaseAngles& angles) {
  // EASE 90 gives 0 rad; EASE -120 gives -210 degrees, which is below -pi, so it becomes 150
  // degrees (about 2.618 rad), keeping the result within -pi..pi.
  double horizontal = (ReducedDegrees(angles.horizontal) - 90) * kPi / 180;
  if (horizontal < -kPi) horizontal += kTwoPi;
  speaker.vertical = float(ReducedDegrees(angles.vertical) * kPi / 180);
  speaker.horizontal = float(horizontal);
  speaker.rotation = float(ReducedDegrees(angles.rotation) * kPi / 180);
}

// ---- Faces ----

std::string FormatFacesEase3(std::span<const GraphicObject* const> objects) {
  std::string text;
  // The header lines come first; the reader skips everything before the LengthUnit line.
  AppendLine(text, FormatKeyValueLine("Filetype", "Faces"));
  AppendLine(text, KeyNumbersLine("Format", "3,0"));
  AppendLine(text, FormatKeyValueLine("LengthUnit", "m"));
  ForEachExportedFace(objects, [&text](const std::vector<ObjectVertex>& vertices) {
    // Every face is written with the same material name, whatever its attributes.
    AppendLine(text, FormatKeyValueLine("Material", "Absorber"));
    for (const ObjectVertex& v : vertices) AppendVertexLine(text, v);
    AppendLine(text, "\"End\"");
  });
  return text;
}

bool FormatFacesEase2(std::span<const GraphicObject* const> objects, std::string& text) {
  text.clear();
  bool fits = true;
  ForEachExportedFace(objects, [&](const std::vector<ObjectVertex>& vertices) {
    // Once a face has more than kEase2FaceLines vertices, fits stays false and later faces are
    // skipped; the caller then drops the partly built text.
    fits = fits && vertices.size() <= size_t(kEase2FaceLines);
    if (!fits) return;
    for (const ObjectVertex& v : vertices) AppendVertexLine(text, v);
    // Shorter faces are padded with "0" lines up to kEase2FaceLines; a face of exactly that many
    // gets none, and the reader closes it by count.
    for (size_t line = vertices.size(); line < size_t(kEase2FaceLines); ++line) AppendLine(text, "0");
  });
  return fits;
}

int ExportFacesEase3(const std::string& path, std::span<const GraphicObject* const> objects) {
  // -1 when there are no objects; nothing is written.
  if (objects.empty()) return -1;
  return WriteExchangeFile(path, kEase3FaceExtension, FormatFacesEase3(objects));
}

int ExportFacesEase2(const std::string& path, std::span<const GraphicObject* const> objects) {
  if (objects.empty()) return -1;
  std::string text;
  // The text is built completely before the file is opened, so a face that is too large means
  // nothing is written.
  if (!FormatFacesEase2(objects, text)) {
    ShowMessage(kEase2FaceTooLargeMessage, nullptr, kMsgOk);
    return 0;
  }
  return WriteExchangeFile(path, kEase2ExportExtension, text);
}

FaceImport ReadFacesEase3(const std::vector<std::string>& lines) {
  FaceImport read;
  size_t i = 0;
  while (i < lines.size() && (IsComment(lines[i]) || !HasKey(lines[i], "LengthUnit"))) ++i;
  if (i == lines.size()) {
    read.refusal = kEase3HeaderMissingMessage;
    return read;
  }
  const std::optional<double> factor = LengthUnitFactor(ValueOf(SplitKeyLine(lines[i]).rest));
  if (!factor) {
    read.refusal = kEaseLengthUnitMessage;
    return read;
  }
  FaceCollector face(read, size_t(kEase3MaxFaceVertices));
  // Set while a Material line has started a face that has not met End yet.
  bool open = false;
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (IsComment(line)) continue;
    if (HasKey(line, "Material")) {
      // A second Material before End abandons the first face, which is counted as left out.
      if (open) face.Abandon();
      open = true;
    } else if (!open) {
      // Lines outside a Material..End block are ignored.
      continue;
    } else if (HasKey(line, "End")) {
      open = false;
      // Running out of memory ends the read with the faces gathered so far and no refusal.
      if (!face.Close()) return read;
    } else {
      face.AddLine(line, *factor);
    }
  }
  if (open) face.Abandon();
  // A file with a valid header but no vertex line anywhere is refused as a whole.
  if (!face.sawVertexLine()) read.refusal = kInvalidFileFormatMessage;
  return read;
}

FaceImport ReadFacesEase2(const std::vector<std::string>& lines) {
  FaceImport read;
  FaceCollector face(read, size_t(kEase2FaceLines));
  for (const std::string& line : lines) {
    if (IsComment(line)) continue;
    // A "0" line closes the face being read; further padding zeros find nothing pending and are
    // skipped.
    if (TrimBlanks(line) == "0") {
      if (face.pending() && !face.Close()) return read;
      continue;
    }
    face.AddLine(line, 1.0);
    // A face that reaches kEase2FaceLines vertices closes without waiting for a "0", which matches
    // the writer padding nothing after a full face.
    if (face.size() == size_t(kEase2FaceLines) && !face.Close()) return read;
  }
  // The last face closes even without a "0"; a memory failure here changes nothing more, as the
  // read ends anyway.
  if (face.pending()) face.Close();
  if (!face.sawVertexLine()) read.refusal = kInvalidFileFormatMessage;
  return read;
}

void ShowEaseReadMessages(const char* refusal, uint32_t leftOut, bool limitReached) {
  if (refusal) {
    // A refusal is the only message shown; the limit and loss notes do not follow it.
    ShowMessage(refusal, nullptr, kMsgOk);
    return;
  }
  if (limitReached) ShowSpeakerLimitMessage();
  ReadLosses losses;
  NoteObjectsLeftOut(losses, leftOut);
  ShowReadLosses(losses);
}

void InsertImportedFaces(FaceImport& read, ObjectList& model) {
  ObjectList& faces = read.faces.list();
  if (!faces.first) return;
  // Each face is inserted before the model's current first object, so the imported faces end up
  // ahead of the existing ones, in reverse order of reading.
  while (GraphicObject* face = faces.first) {
    UnlinkObjectFromList(face, faces);
    InsertObjectBeforeInList(face, model.first, model);
  }
  // The project is marked modified only when something was inserted, because of the early return
  // above.
  gProject.modified = 1;
}

int ImportFacesEase3(const std::string& path, ObjectList& model) { return ImportFaces(path, model, ReadFacesEase3); }

int ImportFacesEase2(const std::string& path, ObjectList& model) { return ImportFaces(path, model, ReadFacesEase2); }

// ---- Loudspeakers ----

std::vector<ExchangeSpeaker> ExchangeSpeakersOf(const ObjectList& model, const SpeakerTypeTable& types) {
  std::vector<ExchangeSpeaker> speakers;
  for (GraphicObject* object = model.first; object; object = object->next) {
    ExchangeSpeaker s;
    // Objects that are not loudspeakers are skipped; a speaker whose type index finds no type is
    // exported with an empty type name.
    if (!ReadLoudspeaker(object, s.speaker)) continue;
    if (const SpeakerType* type = types.At(s.speaker.typeIndex)) s.typeName = type->TypeName();
    speakers.push_back(std::move(s));
  }
  return speakers;
}

std::string FormatSpeakersEase3(std::span<const ExchangeSpeaker> speakers) {
  std::string text;
  AppendLine(text, FormatKeyValueLine("Filetype", "Loudspeakers"));
  AppendLine(text, KeyNumbersLine("Format", "3.0"));
  AppendLine(text, FormatKeyValueLine("LengthUnit", "m"));
  for (size_t i = 0; i < speakers.size(); ++i) AppendEase3Speaker(text, speakers[i], i + 1);
  return text;
}

std::string FormatSpeakersEase2(std::span<const ExchangeSpeaker> speakers) {
  std::string text;
  for (const ExchangeSpeaker& s : speakers) {
    const Loudspeaker& speaker = s.speaker;
    // The name field is padded with blanks to at least 11 characters, counting its opening quote:
    // type AB gives a quote, AB and eight blanks before the closing quote.
    std::string name = "\"" + WrittenTypeNameEase2(s.typeName);
    name.resize(std::max<size_t>(name.size(), 11), ' ');
    // Six lines per speaker, the group size ReadSpeakersEase2 expects; levels and powers go out
    // once per band.
    AppendLine(text, FixedList(speaker.position, 2, 4));
    AppendLine(text, WrittenAngles(speaker));
    AppendLine(text, name + "\"");
    AppendLine(text, FixedList(std::array{speaker.delay, 0.0f}, 6, 0));
    AppendLine(text, FixedList(WrittenLevels(speaker), 1, 3));
    AppendLine(text, FixedList(speaker.power, 1, 5));
  }
  return text;
}

int ExportSpeakersEase3(const std::string& path, const ObjectList& model, const SpeakerTypeTable& types) {
  return ExportSpeakers(path, kEase3SpeakerExtension, ExchangeSpeakersOf(model, types), FormatSpeakersEase3,
                        WrittenTypeNameEase3);
}

int ExportSpeakersEase2(const std::string& path, const ObjectList& model, const SpeakerTypeTable& types) {
  return ExportSpeakers(path, kEase2ExportExtension, ExchangeSpeakersOf(model, types), FormatSpeakersEase2,
                        WrittenTypeNameEase2);
}

EaseSpeakerImport ReadSpeakersEase3(const std::vector<std::string>& lines, uint32_t room) {
  // Each keyed line sets its bit, and a speaker is kept only when all five bits (31) are set.
  enum Seen : unsigned { kPosition = 1, kAngles = 2, kType = 4, kDelay = 8, kWatts = 16, kComplete = 31 };
  EaseSpeakerImport read;
  double factor = 1.0;
  std::optional<ExchangeSpeaker> pending;
  unsigned seen = 0;
  bool damaged = false;
  // Closes the speaker being read: kept when complete and undamaged, else counted as left out;
  // does nothing when no speaker is open.
  auto finish = [&] {
    if (!pending) return;
    if (seen == kComplete && !damaged) read.speakers.push_back(std::move(*pending));
    else ++read.leftOut;
    pending.reset();
  };
  std::vector<float> n;
  for (const std::string& line : lines) {
    if (IsComment(line)) continue;
    const KeyLine keyLine = SplitKeyLine(line);
    const std::string_view key = keyLine.key;
    if (EqualIgnoringCase(key, "LengthUnit")) {
      const std::optional<double> unit = LengthUnitFactor(ValueOf(keyLine.rest));
      // An unknown unit refuses the whole file and drops speakers already read.
      if (!unit) return {{}, kEaseLengthUnitMessage};
      // A LengthUnit line may come anywhere and scales only the positions read after it.
      factor = *unit;
    } else if (EqualIgnoringCase(key, "Label")) {
      finish();
      // The room check runs before a new speaker opens, so with room 2 a third Label stops the
      // read; that speaker and all later lines are dropped without being counted as left out.
      if (read.speakers.size() >= room) {
        read.limitReached = true;
        return read;
      }
      pending.emplace();
      seen = 0;
      damaged = false;
    } else if (!pending) {
      continue;
    } else if (EqualIgnoringCase(key, "Position")) {
      seen |= kPosition;
      // damaged stays set for the speaker, so one bad line loses it even if later lines are fine.
      damaged |= !NumbersOf(keyLine.rest, 3, n);
      if (!damaged) pending->speaker.position = ScaledPoint(n, factor);
    } else if (EqualIgnoringCase(key, "Ver/Hor/Rot")) {
      seen |= kAngles;
      damaged |= !NumbersOf(keyLine.rest, 3, n);
      if (!damaged) SetAnglesFromEase(pending->speaker, {n[0], n[1], n[2]});
    } else if (EqualIgnoringCase(key, "Speaker")) {
      seen |= kType;
      pending->typeName = std::string(ValueOf(keyLine.rest));
    } else if (EqualIgnoringCase(key, "Delay/Align")) {
      seen |= kDelay;
      damaged |= !NumbersOf(keyLine.rest, 1, n);
      if (!damaged) pending->speaker.delay = n[0];
    } else if (EqualIgnoringCase(key, "Watts")) {
      seen |= kWatts;
      damaged |= !NumbersOf(keyLine.rest, 3 * kBandCount, n);
      std::array<float, kBandCount> power{};
      if (!damaged) {
        // Watts holds each band three times, as the writer puts it; the middle value (index 3b +
        // 1) is used, so band 2 reads n[7].
        for (int b = 0; b < kBandCount; ++b) power[size_t(b)] = n[size_t(3 * b + 1)];
        SetReadPowers(pending->speaker, power);
      }
    }
  }
  finish();
  return read;
}

EaseSpeakerImport ReadSpeakersEase2(const std::vector<std::string>& lines, uint32_t room) {
  constexpr size_t kGroupLines = 6;
  EaseSpeakerImport read;
  std::vector<std::string_view> content;
  // Comments and blank lines are dropped first, so groups are counted on content lines only.
  for (const std::string& line : lines)
    if (!IsComment(line) && !TrimBlanks(line).empty()) content.push_back(line);

  std::vector<float> n;
  for (size_t first = 0; first < content.size(); first += kGroupLines) {
    // A final group of fewer than six lines counts as one speaker left out.
    if (content.size() - first < kGroupLines) {
      ++read.leftOut;
      break;
    }
    // With room used up the rest is dropped, and only limitReached says so.
    if (read.speakers.size() >= room) {
      read.limitReached = true;
      break;
    }
    const std::string_view* group = &content[first];
    ExchangeSpeaker s;
    Loudspeaker& speaker = s.speaker;
    bool good = NumbersOf(group[0], 3, n);
    if (good) speaker.position = ScaledPoint(n, 1.0);
    good = good && NumbersOf(group[1], 3, n);
    if (good) SetAnglesFromEase(speaker, {n[0], n[1], n[2]});
    // The type-name line is taken as it is; only the number lines can make a group fail.
    s.typeName = std::string(Ease2TypeName(group[2]));
    good = good && NumbersOf(group[3], 1, n);
    if (good) speaker.delay = n[0];
    good = good && NumbersOf(group[4], kBandCount, n);
    for (int b = 0; good && b < kBandCount; ++b) {
      // A level L becomes the intensity factor 10^(L/10), so 3 gives about 1.995; a level so large
      // that the factor is not finite fails the group.
      const float factor = float(std::pow(10.0, 0.1 * n[size_t(b)]));
      good = std::isfinite(factor);
      speaker.intensity[size_t(b)] = factor;
    }
    good = good && NumbersOf(group[5], kBandCount, n);
    // A failed group is counted as left out, and reading goes on with the next six lines.
    if (!good) {
      ++read.leftOut;
      continue;
    }
    std::array<float, kBandCount> power;
    std::copy_n(n.begin(), kBandCount, power.begin());
    SetReadPowers(speaker, power);
    read.speakers.push_back(std::move(s));
  }
  return read;
}

int AddImportedSpeaker(ExchangeSpeaker& imported, const SpeakerImportLinks& links) {
  Loudspeaker& speaker = imported.speaker;
  SpeakerTypeTable& types = gSpeakerModel.types;
  bool gainsGiven = false;
  // When the name finds no linked type the user may pick one; a missing picker or a cancel returns
  // 0 without adding anything.
  if (LinkSpeakerType(imported.typeName, types, links.loadType, speaker.typeIndex) != SpeakerTypeLink::kLinked) {
    // The gains are saved so that a change made by the picker can be detected; gains the picker
    // set are kept rather than derived from the powers.
    const std::array<float, kBandCount> gains = speaker.eqGain;
    std::string picked = imported.typeName;
    if (!links.pickType || !links.pickType(speaker, picked)) return 0;
    const SpeakerTypeLink link = LinkSpeakerType(picked, types, links.loadType, speaker.typeIndex);
    if (link != SpeakerTypeLink::kLinked) {
      ShowSpeakerTypeLinkFailure(link);
      return 0;
    }
    imported.typeName = picked;
    gainsGiven = speaker.eqGain != gains;
  }
  const SpeakerType& type = *types.At(speaker.typeIndex);
  // A type with no shape needs the default symbol; without either, the speaker is skipped without
  // a message.
  if (!type.shape && !gSpeakerModel.defaultSymbol) return 0;
  speaker.on = 1;
  if (!gainsGiven) DeriveGainsFromPowers(speaker, type);
  UpdateSpeakerBandPower(speaker, type);
  GraphicObject* object = CreateObject(uint32_t(kLoudspeakerSize), 0, 0);
  if (!object) {
    ShowMessage("Insufficient Memory", nullptr, kMsgOk);
    return 0;
  }
  object->layer = kLoudspeakerLayer;
  // A failed build has freed the object and shown its message.
  if (BuildSpeakerSymbol(speaker, object, true) != 1) return 0;
  gProject.modified = 65535;
  return 1;
}

int ImportSpeakersEase3(const std::string& path, const SpeakerImportLinks& links) {
  return ImportSpeakers(path, links, ReadSpeakersEase3);
}

int ImportSpeakersEase2(const std::string& path, const SpeakerImportLinks& links) {
  return ImportSpeakers(path, links, ReadSpeakersEase2);
}
