// Writes the seed corpus of fuzz_settings into the folder given: settings
// files saved by the cache list session (defaults, and every item set), turned
// into the target's input format, one record value a line. Values holding a
// line break are written as a raw body instead.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cachelist/cache_list_session.h"
#include "export/export_location_list.h"
#include "filters/cache_lists_filter.h"
#include "filters/rating_filter.h"
#include "filters/search_filter.h"
#include "filters/string_filter.h"
#include "geo/distance_units.h"
#include "personal/my_cache_list.h"
#include "personal/my_travel_bug_list.h"
#include "personal/waypoint_list.h"
#include "platform/recording_platform.h"
#include "settings_file.h"
#include "test_support.h"

namespace {

// One value a line; empty when a value holds a line break.
std::string linesOf(const std::u16string& body) {
  // The first byte tells the two input forms apart: a zero here, kRawBody where writeSeed falls
  // back to raw. It also keeps the result non-empty for a body without values, so an empty string
  // can only mean that a line break was met.
  std::string lines(1, '\0');
  for (const std::u16string& value : settingsfuzz::valuesOf(body)) {
    // A value with a line break would read back as two values, so the lines gathered so far are
    // dropped and the whole body goes raw.
    if (value.find(u'\n') != std::u16string::npos) return {};
    lines += toUtf8(value);
    lines += '\n';
  }
  return lines;
}

// Moves the settings away from their defaults, so it has to run before saveSettings. The filters,
// columns and export location looked up here must already exist in a new session, as the results
// are used directly.
void fillEveryItem(CacheListSession& session) {
  session.centre.set(47.5, -122.25);
  session.centre.setUnitDivisor(kKilometreDivisor);
  session.fieldNotes().Set(u"GC1002", u"searched an hour", FieldNote::DidNotFind);
  // The accented letter takes the text beyond ASCII: U+00E9 becomes the two bytes C3 A9 in the
  // line form, and E9 00 in the raw form.
  session.fieldNotes().Set(u"GC7777", u"under the \u00e9rable", FieldNote::Note);
  MyTravelBug* bug = session.travelBugs().FindOrAdd(1234, u"Kestrel Bug");
  bug->reference = u"TB9876";
  bug->location = u"GC1002";
  Geocache stand;
  stand.cacheId = 3003;
  session.cacheListsFilter()->Ignore(stand);
  session.cacheListsFilter()->hideFound = true;
  auto* ratings = dynamic_cast<RatingFilter*>(session.filters().FindById(kRatingsFilterId));
  ratings->SetEnabled(true);
  ratings->setTerrainOn(true);
  ratings->setTerrainValue(3.5);
  dynamic_cast<SearchFilter*>(session.filters().FindById(kSearchFilterId))->setText(u"rat");
  dynamic_cast<StringFilter*>(session.filters().FindById(kStatesFilterId))->MergeValues({u"Quebec", u"Ontario"});
  dynamic_cast<StringFilter*>(session.filters().FindById(kCountriesFilterId))->MergeValues({u"Canada"});
  session.database().setStoreLongTexts(true);
  session.columns[session.columnIndexOf(u"Name")].width = 150;
  session.columns[session.columnIndexOf(u"TB")].visible = false;
  session.userAlias = u"Kestrel";
  session.reportOptions().includeNotes = true;
  Geocache* own = session.myCaches().CreateCache(u"Kestrel");
  own->code = u"GC5555";
  auto waypoint = std::make_unique<Waypoint>();
  waypoint->name = u"Parking";
  waypoint->latitude = 47.1;
  // The list takes ownership and leaves the pointer empty, so the bookmark below needs a Waypoint
  // of its own.
  own->waypoints->Append(std::move(waypoint));
  auto bookmark = std::make_unique<Waypoint>();
  bookmark->name = u"Home";
  bookmark->comment = u"front door";
  bookmark->longitude = -122.5;
  session.bookmarks().Append(std::move(bookmark));
  session.exportLocations().Find(kGsakLocationName)->path = u"/media/card/notes.txt";
  session.doubleTapOpensPage = true;
}

void writeSeed(const std::string& folder, const std::string& name, const std::u16string& body) {
  std::string seed = linesOf(body);
  if (seed.empty()) {
    // The marker byte is followed by two bytes for each UTF-16 unit, low byte first: u'A' (0x0041)
    // gives 41 00, and a body of 10 units gives 21 bytes.
    seed.assign(1, static_cast<char>(settingsfuzz::kRawBody));
    for (char16_t unit : body) {
      seed += static_cast<char>(unit & 0xFF);
      seed += static_cast<char>(unit >> 8);
    }
  }
  writeFileBytes(folder + "/" + name, seed);
  std::printf("%s: %zu bytes\n", name.c_str(), seed.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_settings_seeds <corpus folder>\n");
    return 2;
  }
  ProgramFolder folder;
  RecordingPlatform platform;
  CacheListSession::Options options;
  options.settingsPath = folder.file("/Kestrava.dat");
  {
    CacheListSession session(platform, options);
    session.saveSettings();
    // Both sessions save to the same path, so this seed is read and written before the second
    // session saves.
    writeSeed(argv[1], "defaults", settingsfuzz::bodyOfFile(readFileBytes(options.settingsPath)));
  }
  {
    CacheListSession session(platform, options);
    fillEveryItem(session);
    session.saveSettings();
    const std::u16string body = settingsfuzz::bodyOfFile(readFileBytes(options.settingsPath));
    writeSeed(argv[1], "every-item", body);
    // The same records as a raw body, for the record framing itself.
    std::string raw(1, static_cast<char>(settingsfuzz::kRawBody));
    // Same layout as the fallback in writeSeed, but written even when the body also fits the line
    // form.
    for (char16_t unit : body) {
      raw += static_cast<char>(unit & 0xFF);
      raw += static_cast<char>(unit >> 8);
    }
    writeFileBytes(std::string(argv[1]) + "/every-item-raw", raw);
  }
  return 0;
}
