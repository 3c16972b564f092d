// Extended attributes for tests of what a save keeps: a file's attributes
// by name, and an access control list that a file must not lose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include <sys/types.h>
#include <sys/xattr.h>

// The extended attributes of the file at `path` (not through a link), by name.
inline std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(size_t(std::max<ssize_t>(llistxattr(path.c_str(), nullptr, 0), 0)), '\0');
  names.resize(size_t(std::max<ssize_t>(llistxattr(path.c_str(), names.data(), names.size()), 0)));
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    std::string value(size_t(std::max<ssize_t>(lgetxattr(path.c_str(), name, nullptr, 0), 0)), '\0');
    value.resize(size_t(std::max<ssize_t>(lgetxattr(path.c_str(), name, value.data(), value.size()), 0)));
    attributes[name] = value;
  }
  return attributes;
}

// The attribute that holds a file's access control list.
inline constexpr char kAccessListAttribute[] = "system.posix_acl_access";

// An access control list in the system's stored form: user::rw-,
// user:65534:rw-, group::---, mask::rw-, other::---. The group bits of the
// mode (0660) show the mask, so a file that lost the list would let its
// group write it.
inline std::string RestrictedAccessList() {
  std::string list;
  auto u16 = [&](uint16_t v) { list += char(v), list += char(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
  auto entry = [&](uint16_t tag, uint16_t permissions, uint32_t id) { u16(tag), u16(permissions), u32(id); };
  u32(2);  // the version
  entry(0x01, 6, ~0u);
  entry(0x02, 6, 65534);
  entry(0x04, 0, ~0u);
  entry(0x10, 6, ~0u);
  entry(0x20, 0, ~0u);
  return list;
}
