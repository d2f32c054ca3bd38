/*
 * Puts together the texts of the status display and the window title from a session's current
 * state. listStatus reads the session's counts, paths, distance unit, filters and quick search and
 * fills one text for each; the other functions each make one such piece. Nothing is kept between
 * calls, so the caller asks again after a change.
 */
#include "cachelist/list_status.h"

#include <filesystem>
#include <string>

#include "cachelist/cache_list_session.h"
#include "filters/cache_filter.h"
#include "geo/distance_units.h"
#include "persist/text_util.h"

namespace {

constexpr char16_t kProgramName[] = u"Kestrava";

// %g keeps six significant digits and drops trailing zeros: 1500 gives "1500 m", 1609.344 gives
// "1609.34 m".
std::u16string metresText(double divisor) { return fromUtf8(formatString("%g m", divisor)); }

}  // namespace

std::u16string cachesShownText(size_t shown, size_t loaded) {
  // The noun follows the loaded count and not the shown one: "0 of 1 cache", "1 of 12 caches".
  return fromUtf8(formatString("%zu of %zu %s", shown, loaded, loaded == 1 ? "cache" : "caches"));
}

std::u16string enabledFiltersText(const FilterManager& filters) {
  std::u16string names;
  for (size_t i = 0; i < filters.size(); ++i) {
    const CacheFilter* filter = filters.at(i);
    if (!filter->IsEnabled()) continue;
    // The list is still empty at the first enabled filter, which therefore gets the heading; later
    // ones get a comma. Disabled filters are skipped before this and leave no stray comma.
    names += names.empty() ? u"Filters: " : u", ";
    names += filter->GetName();
  }
  return names.empty() ? u"No filters" : names;
}

std::u16string distanceUnitName(double divisor) {
  // A divisor that belongs to no known unit becomes -1, which matches no case, so control falls
  // out of the switch to the text in metres.
  switch (unitOfDivisor(divisor).value_or(static_cast<DistanceUnit>(-1))) {
    case DistanceUnit::Kilometers: return u"Kilometers";
    case DistanceUnit::StatuteMiles: return u"Statute Miles";
    case DistanceUnit::NauticalMiles: return u"Nautical Miles";
  }
  return metresText(divisor);
}

std::u16string distanceUnitAbbreviation(double divisor) {
  switch (unitOfDivisor(divisor).value_or(static_cast<DistanceUnit>(-1))) {
    case DistanceUnit::Kilometers: return u"km";
    case DistanceUnit::StatuteMiles: return u"mi";
    case DistanceUnit::NauticalMiles: return u"nm";
  }
  return metresText(divisor);
}

ListStatus listStatus(CacheListSession& session) {
  ListStatus status;
  status.caches = cachesShownText(session.rows().size(), session.database().count());
  std::u16string fileName =
      session.gpxPath.empty() ? std::u16string() : fromUtf8(std::filesystem::path(session.gpxPath).filename().string());
  // Names the one file and counts the others: three paths give "pq.gpx + 2 more". The size test
  // also keeps the subtraction from wrapping round.
  if (!fileName.empty() && session.gpxPaths.size() > 1)
    fileName += u" + " + fromUtf8(std::to_string(session.gpxPaths.size() - 1)) + u" more";
  status.file = fileName.empty() ? u"No GPX file" : fileName;
  status.unit = distanceUnitName(session.centre.unitDivisor());
  status.filters = enabledFiltersText(session.filters());
  if (session.quickSearch().active()) {
    const std::u16string search = u"Search box: \u201C" + session.quickSearch().text() + u"\u201D";
    // Compares with the exact text enabledFiltersText returns when no filter is enabled, so the
    // two literals must stay the same. A lone search then replaces that text instead of following
    // it.
    status.filters = status.filters == u"No filters" ? search : status.filters + u"; " + search;
  }
  // Tests fileName and not status.file, which already holds "No GPX file" when nothing is loaded;
  // the title is then the program name alone.
  status.title = fileName.empty() ? kProgramName : fileName + u" - " + kProgramName;
  return status;
}
