/*
 * Gives the layer its tick count, local time, file queries, wait cursor, upper-casing and kernel
 * version. One SystemState holds the wait-cursor flag and the test clock. Once test::SetClock
 * fixes the clock, TickCount and LocalTime read it instead of the system, and each TickCount moves
 * it on by the clock step.
 */
#include <QApplication>
#include <QCursor>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/internal.h"
#include "platform/system.h"
#include "platform/test_seams.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

struct SystemState {
  bool waitCursor = false;
  std::optional<std::uint64_t> fixedClockMs;  // the test clock, in ms of local time
  std::uint32_t fixedTicks = 0;
  std::uint32_t clockStep = 0;  // ms the test clock moves on after each TickCount
};
SystemState& Sys() {
  static SystemState state;
  return state;
}

// The string's bytes are taken as UTF-8 when forming the path.
fs::path PathOf(std::string_view path) { return fs::path(std::u8string(path.begin(), path.end())); }

}  // namespace

std::uint32_t TickCount() {
  auto& s = Sys();
  if (s.fixedClockMs) {
    // Returns the current test tick, then advances the clock: with SetClock(1000, t) and a step of
    // 10, calls return 1000, 1010, 1020.
    const std::uint32_t ticks = s.fixedTicks;
    test::AdvanceClock(s.clockStep);
    return ticks;
  }
  // The clock of the system's start, which also runs while it sleeps.
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // Truncated to 32 bits, so the count wraps about every 49.7 days.
  return std::uint32_t(std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000);
}

std::tm LocalTime() {
  auto& s = Sys();
  // The test clock is kept in milliseconds and cut to whole seconds here.
  std::time_t now = s.fixedClockMs ? std::time_t(*s.fixedClockMs / 1000) : std::time(nullptr);
  std::tm result{};
  localtime_r(&now, &result);
  return result;
}

bool FileExists(std::string_view path) {
  std::error_code error;
  return fs::is_regular_file(PathOf(path), error);
}

std::int64_t FileSize(std::string_view path) {
  std::error_code error;
  auto size = fs::file_size(PathOf(path), error);
  // -1 on any error, such as a missing file.
  return error ? -1 : std::int64_t(size);
}

bool DeleteFile(std::string_view path) {
  std::error_code error;
  // False for a missing path, since remove then reports nothing removed.
  return fs::remove(PathOf(path), error) && !error;
}

bool SetWaitCursor(bool on) {
  bool was = Sys().waitCursor;
  // Returning early when nothing changes keeps each override cursor paired with exactly one
  // restore.
  if (on == was) return was;
  Sys().waitCursor = on;
  if (!QApplication::instance()) return was;  // no screen to show it on
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
  return was;
}

bool IsWaitCursorOn() { return Sys().waitCursor; }

std::string UpperCaseText(std::string_view utf8) { return detail::FromQt(detail::ToQt(utf8).toUpper()); }

SystemVersion GetSystemVersion() {
  // Takes the first two dot-separated parts of the kernel version, so "6.5.0" gives 6 and 5; a
  // part that is not a number gives 0.
  QStringList parts = QSysInfo::kernelVersion().split(u'.');
  SystemVersion version;
  if (parts.size() > 0) version.major = parts[0].toInt();
  if (parts.size() > 1) version.minor = parts[1].toInt();
  return version;
}

namespace test {

void SetClock(std::uint32_t ticks, std::time_t localTime) {
  Sys().fixedTicks = ticks;
  Sys().fixedClockMs = std::uint64_t(localTime) * 1000;
}

void AdvanceClock(std::uint32_t milliseconds) {
  auto& s = Sys();
  if (!s.fixedClockMs) return;
  s.fixedTicks += milliseconds;
  *s.fixedClockMs += milliseconds;
}

void SetClockStep(std::uint32_t milliseconds) { Sys().clockStep = milliseconds; }

void UseRealClock() {
  // The fixed tick count is kept but ignored until SetClock runs again.
  Sys().fixedClockMs.reset();
  Sys().clockStep = 0;
}

}  // namespace test
}  // namespace platform
