// What the main window says about the list it shows: how many of the loaded
// caches pass the filters, the GPX file, the distance unit and the filters
// that are on. Texts only; the window lays them out.
#pragma once

#include <cstddef>
#include <string>

class CacheListSession;
class FilterManager;

struct ListStatus {
  std::u16string caches;   // "6 of 10 caches"
  std::u16string file;     // the GPX file's name, or "No GPX file"
  std::u16string unit;     // "Statute Miles"
  std::u16string filters;  // "Filters: Search, Bearing & Distance", or "No filters"
  std::u16string title;    // the window title: "caches.gpx - Kestrava", or "Kestrava"
};

ListStatus listStatus(CacheListSession& session);

std::u16string cachesShownText(size_t shown, size_t loaded);
std::u16string enabledFiltersText(const FilterManager& filters);
// The long name of the unit of a divisor ("Kilometers", "Statute Miles",
// "Nautical Miles"), or the metres of an unknown one ("1234.5 m").
std::u16string distanceUnitName(double divisor);
// The short form for boxes and headers: "km", "mi", "nm", or the metres.
std::u16string distanceUnitAbbreviation(double divisor);
