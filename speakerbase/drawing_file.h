// The speaker-database editor's drawing files, in which loudspeaker shapes
// are kept apart from a database: written as .TCF, read as .TCF or .NDF.
// The commands that open, merge and save them (dialogs, view, title) are the
// editor's shell; these functions read and write the files and hand back
// what they read.
//
// Layout (little-endian), magic "NEBRIX V1.40":
//   0    the 102-byte ProjectHeader (project_file.h). The editor sets view
//        mode (20), snap step (22), snap flag (26), node-snap width (28),
//        node-snap flag (32) and grid size (62); the other fields are those
//        of the header it read last.
//   102  the first 16 layer records (384 bytes).
//   486  the objects in list order: the 48-byte packed header, the data
//        (word 11 bytes), the vertices and the 4-byte items; word 1 is
//        non-zero on every object but the last. A drawing without objects
//        ends after the layers.
// Reading takes kind, state, colour and layer from each header. Nothing
// stands behind the objects, so the reader reads objects to the end of the
// file whatever their word 1 says: a damaged end mark costs nothing when the
// objects behind it read whole. A damaged object costs only itself
// (ReadPackedChain): an item naming a vertex its object lacks is dropped, an
// object whose counts do not fit its items or that holds nothing is left
// out up to the next whole objects, and bytes at the end that hold no
// object (a cut file, zeros behind the objects) are left out; each is said,
// as is an end where the last object announces another (the file may be
// cut), and the drawing then counts as read in part. A file whose header
// and layers read opens even when none of its objects does.
// A last object of kind 33 is a settings object: its 742 data bytes are the
// drawing settings (the plot-header texts) and it is no part of the drawing;
// one of another size is left out ("Invalid objects not loaded : 1").
// The editor writes it back behind the objects when the drawing it saves
// was read with one. An object of kind 33 before the last is part of the
// drawing and takes the kind of its items (ShapeKindFromItems).
//
// Older shape files ("TARNIK 1.0     ", "TARNIK V1.27") open as one solid
// object on layer 0 (shape_file.h, drawing form); only "TARNIK 1.0     "
// files merge.
#pragma once

#include <cstdint>
#include <string>

#include "design/model/project_file.h"
#include "framework/core/byte_codec.h"
#include "framework/core/file_save.h"
#include "framework/core/partial_read.h"
#include "framework/model/graphic_object.h"
#include "framework/model/layers.h"
#include "framework/model/plot_header.h"

inline constexpr char kDrawingMagic[] = "NEBRIX V1.40";
inline constexpr char kDrawingExtension[] = ".TCF";
// The question before a save over a file the drawing was read from in part.
inline constexpr char kOverwritePartlyReadDrawingMessage[] =
    "Only part of this drawing was loaded. Overwrite the file ?";

// A drawing file as read.
struct DrawingFileModel {
  ProjectHeader header;
  LayerTable layers;  // the 16 stored records over what the caller put there
  OwnedObjectList objects;
  PlotHeaderBlock settings;
  bool hasSettings = false;
  // What the read left out, a line each: a settings object of another size
  // than 742 bytes, the objects and items left out, the bytes at the end that
  // hold no object, then how many objects were loaded.
  ReadLosses losses;
};

// Reads a NEBRIX drawing from the start of `reader` into `model`. False,
// with nothing taken into `model`, for another magic, a file cut before its
// objects, or when memory runs out.
bool ReadDrawing(ByteReader& reader, DrawingFileModel& model);

enum class DrawingReadResult {
  kDrawing,  // a NEBRIX file: `model` holds it whole
  kShape,    // an older shape file: model.objects holds its one object, the rest of `model` is untouched
  kNotRead,  // nothing read: the file could not be opened (silently), was invalid ("Invalid file format !")
             // or did not fit in memory (the memory message)
};

// Open drawing after its dialog. A NEBRIX drawing replaces the present one;
// an older shape file's object is added to it (the caller appends it).
// model.losses holds what a drawing read left out, for the caller to report.
DrawingReadResult OpenDrawingFile(const std::string& path, DrawingFileModel& model);

// Merge drawing after its dialog: a NEBRIX file's objects go to the end of
// `drawing`, each on `currentLayer` with its kind from its items (a settings
// object is dropped); a "TARNIK 1.0     " file's one object goes to its head.
// 1 when merged, with what the read left out in `losses`; 0 after "Invalid
// file format !"; -1 when the file cannot be opened (silently). Nothing is
// merged from an invalid file.
int MergeDrawingFile(const std::string& path, uint32_t currentLayer, ObjectList& drawing, ReadLosses& losses);

// Writes the header (with the NEBRIX magic), the 16 stored layers, the
// objects and, when given, the settings object behind them.
bool WriteDrawing(ByteWriter& writer, const ProjectHeader& header, const LayerTable& layers, const ObjectList& objects,
                  const PlotHeaderBlock* settings = nullptr);
// Save drawing after its dialog, to the path as ForceDrawingExtension gives
// it, named as `naming` says, through a temporary file (SafeFileWriter). 1
// when saved (the caller clears the drawing's modified mark); 0 after
// "Couldn´t write data to disk !" (and the system's reason where it gave
// one), with the old file as it was, or when the user declined to replace a
// file read in part.
int SaveDrawingFile(const std::string& path, const ProjectHeader& header, const LayerTable& layers,
                    const ObjectList& objects, const PlotHeaderBlock* settings = nullptr,
                    FileNaming naming = FileNaming::kByUser);

// The path with ".TCF" appended unless it ends so in any case.
std::string ForceDrawingExtension(const std::string& path);
