/*
 * Accepts a header only when its magic field reads as the map-file magic and its description field
 * holds a NUL, so that reading the description stops within its 96 bytes.
 */
#include "design/model/map_file_header.h"

#include <algorithm>

#include "framework/core/byte_codec.h"

int IsMapFileHeader(std::span<const uint8_t, kMapHeaderSize> header) {
  const auto description = header.subspan(kMapMagicSize, kMapDescriptionSize);
  return ReadTextField(header.subspan(0, kMapMagicSize)) == kMapFileMagic &&
         std::find(description.begin(), description.end(), uint8_t(0)) != description.end();
}

std::string MapFileDescription(std::span<const uint8_t, kMapHeaderSize> header) {
  return ReadTextField(header.subspan(kMapMagicSize, kMapDescriptionSize));
}
