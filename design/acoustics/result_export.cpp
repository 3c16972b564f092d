/*
 * Writes the speech transmission index exports and the single-point read-out. ExportStiMap checks
 * the band and the reverberant energy, opens one log file and appends each grid point's band
 * lines. SinglePointText appends one point's lines as a side step of formatting its read-out.
 * Failures reach ShowExportFailure through a failure string that the open and append calls fill.
 * SinglePointExport.failed is shared by a paint's calls, so a single-point failure is shown once.
 */
#include "design/acoustics/result_export.h"

#include <cmath>

#include "design/acoustics/result_map.h"
#include "framework/core/services.h"
#include "framework/core/text_format.h"

namespace {

// Shows the reason left by the open or append call, with only an OK button.
void ShowExportFailure(const std::string& failure) { ShowMessage(failure.c_str(), kExportCaption, kMsgOk); }

}  // namespace

int ExportStiMap(std::span<const GridPoint> points, const StiRoom& room, int band, const std::string& projectPath,
                 const std::tm& localTime) {
  if (band != kAllBands) {
    ShowMessage(kExportNeedsAllBands, kExportCaption, kMsgOk);
    return 0;
  }
  // This is checked before opening, so a room without the energy creates no file.
  if (!HasReverberantEnergy(room.reverberant)) {
    ShowMessage(kNoMeasuredTimes, kExportCaption, kMsgOk);
    return 0;
  }
  std::string failure;
  StiLogFile file = OpenStiLogFile(projectPath + FormatStiExportName(kStiMapExportName, localTime), &failure);
  if (!file) {
    ShowExportFailure(failure);
    return 0;
  }
  // The loop stops at the first point whose lines cannot be appended and returns 0 without the
  // finished message.
  for (const GridPoint& point : points) {
    StiDetail detail;
    StiAllDetail(point.level, room, detail);
    if (!AppendStiLines(file.get(), detail, &failure)) {
      ShowExportFailure(failure);
      return 0;
    }
  }
  // Releases the file before the finished message is shown.
  file.reset();
  ShowMessage(kExportFinished, kExportCaption, kMsgOk);
  return 1;
}

std::string SinglePointText(int16_t mode, int band, const GridPoint& point, const ReverberantTerms& terms,
                            SinglePointExport& target) {
  // Once target.failed is set, the export step is skipped for the rest of the paint. It runs only
  // in the STI export mode with all bands.
  if (mode == kResultStiExport && band == kAllBands && !target.failed && HasReverberantEnergy(terms.reverberant)) {
    std::string failure;
    const std::string name = FormatStiExportName(kStiSinglePointExportName, target.localTime);
    // A negative result from StiAllLogged marks the failure.
    if (StiAllLogged(point.level, terms.Sti(), target.projectPath, name, &failure) < 0) {
      target.failed = true;
      ShowExportFailure(failure);
    }
  }
  // The read-out is formatted whether the export step ran, was skipped or failed.
  const double value = SinglePointValue(mode, band, point, terms);
  if (!std::isfinite(value)) return {};
  return FormatText("%3.2f", value);
}
