// The 128-byte header that opens a map file (.KMF) and the stored
// calculation at the end of a project file: the magic "KORVANE MAP FILE
// V2.80" NUL-padded to 32 bytes, then a description of up to 80 characters
// and its NUL in 96 bytes. The project reader finds the stored calculation
// by it; the map file's reader and writer (design/acoustics/map_file.h) lay
// out the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr char kMapFileMagic[] = "KORVANE MAP FILE V2.80";
constexpr size_t kMapHeaderSize = 128;
constexpr size_t kMapMagicSize = 32;
constexpr size_t kMapDescriptionSize = 96;
constexpr size_t kMapDescriptionLength = 80;  // characters

// 1 when the header starts with the magic and its description ends within
// its field.
int IsMapFileHeader(std::span<const uint8_t, kMapHeaderSize> header);
// The header's description.
std::string MapFileDescription(std::span<const uint8_t, kMapHeaderSize> header);
