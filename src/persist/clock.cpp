#include "persist/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace {

std::function<DateRecord()>& testClock() {
  static std::function<DateRecord()> clock;
  return clock;
}

}  // namespace

DateRecord localNow() {
  if (testClock()) {
    return testClock()();
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  DateRecord date;
  date.year = static_cast<uint16_t>(local.tm_year + 1900);
  date.month = static_cast<uint16_t>(local.tm_mon + 1);
  date.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  date.day = static_cast<uint16_t>(local.tm_mday);
  date.hour = static_cast<uint16_t>(local.tm_hour);
  date.minute = static_cast<uint16_t>(local.tm_min);
  date.second = static_cast<uint16_t>(local.tm_sec);
  date.milliseconds = static_cast<uint16_t>(millis < 0 ? 0 : millis);
  return date;
}

DateRecord localToUtc(const DateRecord& local) {
  if (local.month < 1 || local.month > 12 || local.day < 1) return local;
  std::tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;  // the zone decides whether summer time applies
  const std::time_t seconds = std::mktime(&fields);
  std::tm utc{};
  if (seconds == static_cast<std::time_t>(-1) || gmtime_r(&seconds, &utc) == nullptr) return local;
  DateRecord date;
  date.year = static_cast<uint16_t>(utc.tm_year + 1900);
  date.month = static_cast<uint16_t>(utc.tm_mon + 1);
  date.dayOfWeek = static_cast<uint16_t>(utc.tm_wday);
  date.day = static_cast<uint16_t>(utc.tm_mday);
  date.hour = static_cast<uint16_t>(utc.tm_hour);
  date.minute = static_cast<uint16_t>(utc.tm_min);
  date.second = static_cast<uint16_t>(utc.tm_sec);
  date.milliseconds = local.milliseconds;
  return date;
}

DateRecord utcToLocal(const DateRecord& utc) {
  if (utc.month < 1 || utc.month > 12 || utc.day < 1) return utc;
  std::tm fields{};
  fields.tm_year = utc.year - 1900;
  fields.tm_mon = utc.month - 1;
  fields.tm_mday = utc.day;
  fields.tm_hour = utc.hour;
  fields.tm_min = utc.minute;
  fields.tm_sec = utc.second;
  const std::time_t seconds = timegm(&fields);
  std::tm local{};
  if (seconds == static_cast<std::time_t>(-1) || localtime_r(&seconds, &local) == nullptr) return utc;
  DateRecord date;
  date.year = static_cast<uint16_t>(local.tm_year + 1900);
  date.month = static_cast<uint16_t>(local.tm_mon + 1);
  date.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  date.day = static_cast<uint16_t>(local.tm_mday);
  date.hour = static_cast<uint16_t>(local.tm_hour);
  date.minute = static_cast<uint16_t>(local.tm_min);
  date.second = static_cast<uint16_t>(local.tm_sec);
  date.milliseconds = utc.milliseconds;
  return date;
}

void setClockForTesting(std::function<DateRecord()> clock) { testClock() = std::move(clock); }
