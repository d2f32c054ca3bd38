// Files in the layout of today's pocket queries, through list, page,
// statistics and filters: multi-caches spelled "Multi-cache" are multis
// everywhere, "Small" and "Not chosen" are containers of their own, and
// today's log types and attributes reach the page. One is a real pocket
// query (tests/data/gpx/SOURCES.md), one written for these tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cachedb/gpx_file_statistics.h"
#include "cachelist/cache_list_session.h"
#include "filters/cache_type_filter.h"
#include "filters/container_filter.h"
#include "filters/cache_filter.h"
#include "pages/cache_page_generator.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

using ::testing::HasSubstr;

class TodaysTypesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a list that did
  // not load.
  void SetUp() override { ASSERT_EQ(session.loadGpx(testDataPath("cachelist/todays_types.gpx")), 1); }

  // Reads the rows as the last load or fillList() left them, and sorts the codes so that the
  // expectations need not follow the list's own order.
  std::vector<std::u16string> listedCodes() const {
    std::vector<std::u16string> codes;
    for (const ListRow& row : session.rows()) codes.push_back(row.cache->code);
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  // Returns a reference into the session's rows, which the tests read at once, before the list is
  // filled again.
  const ListRow& rowOf(const std::u16string& code) const {
    for (const ListRow& row : session.rows()) {
      if (row.cache->code == code) return row;
    }
    // Static, so the reference stays valid after the return when no row has the code.
    static const ListRow none;
    return none;
  }

  // Finds a filter by id and switches it on; its entries are then set by the test. The cast to a
  // reference throws std::bad_cast when the id belongs to a filter of another class, which fails
  // the test instead of going on with the wrong object.
  template <class Filter>
  Filter& filter(int32_t id) {
    auto& found = dynamic_cast<Filter&>(*session.filters().FindById(id));
    found.SetEnabled(true);
    return found;
  }

  ProgramFolder folder;
  RecordingPlatform platform;
  // Declared last because it is built with platform; members are destroyed in reverse order, so
  // the session also goes before the platform does.
  CacheListSession session{platform};
};

TEST_F(TodaysTypesTest, ListShowsMultiCachesWithTheMultiImage) {
  EXPECT_EQ(rowOf(u"GC8M01").cells.at(0).image, 1);
  EXPECT_EQ(rowOf(u"GC8M02").cells.at(0).image, 1);
  EXPECT_EQ(rowOf(u"GC8M03").cells.at(0).image, 21);  // Earthcache, after the strip's other images
  EXPECT_EQ(rowOf(u"GC8M04").cells.at(0).image, 0);
}

TEST_F(TodaysTypesTest, StatisticsCountMultiCachesAsMultis) {
  // The whole vector is compared, so an extra row or another order fails too. The types add up to
  // the file's four caches (1 + 2 + 1), while the disabled cache is counted a second time under
  // "Other".
  EXPECT_EQ(gpxFileInfoRows(u"today.gpx", countGpxFile(session.database())),
            (std::vector<GpxFileInfoRow>{{12, u"today.gpx", u"4"},
                                         {11, u"--- Statistics ---", u""},
                                         {0, u"Traditional", u"1"},
                                         {1, u"Multi", u"2"},
                                         {21, u"Earthcache", u"1"},
                                         {11, u"--- Other ---", u""},
                                         {20, u"Disabled Caches", u"1"}}));
}

TEST_F(TodaysTypesTest, TypeAndContainerFiltersHideExactlyTheirCaches) {
  auto& types = filter<CacheTypeFilter>(kCacheTypesFilterId);
  for (const auto& entry : types.types()) entry->shown = entry->typeIndex != 1;  // no multis
  // Changing an entry's shown flag leaves the rows as they are; the list has to be filled again
  // before it is read.
  session.fillList();
  EXPECT_EQ(listedCodes(), (std::vector<std::u16string>{u"GC8M03", u"GC8M04"}));
  // The type filter stays enabled, so its entries must all be shown again. Otherwise GC8M02, a
  // multi, would still be missing from the container checks below.
  for (const auto& entry : types.types()) entry->shown = true;

  auto& containers = filter<ContainerFilter>(kContainersFilterId);
  for (const auto& entry : containers.containers()) entry->shown = entry->containerIndex != 7;  // no "Small"
  session.fillList();
  EXPECT_EQ(listedCodes(), (std::vector<std::u16string>{u"GC8M02", u"GC8M03", u"GC8M04"}));
  // Each entry is assigned anew, so index 7 is shown again without a separate reset: GC8M01
  // returns and GC8M03 goes.
  for (const auto& entry : containers.containers()) entry->shown = entry->containerIndex != 6;  // no "Not Listed"
  session.fillList();
  EXPECT_EQ(listedCodes(), (std::vector<std::u16string>{u"GC8M01", u"GC8M02", u"GC8M04"}));
}

TEST_F(TodaysTypesTest, PageShowsTheMultiImageTodaysLogIconsAndTheAttributes) {
  CachePageGenerator generator;
  generator.loadTemplate(std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/CachePageTpl.htm");
  // Points into the database, which keeps the cache; null after the loop means the code was not
  // found.
  Geocache* multi = nullptr;
  for (auto& cache : session.database().caches) {
    if (cache->code == u"GC8M01") multi = cache.get();
  }
  ASSERT_NE(multi, nullptr);
  const std::string page = generator.renderCachePage(session.database(), *multi);
  EXPECT_THAT(page, HasSubstr("src=\"./Images/Multi-Cache.gif\""));
  EXPECT_THAT(page, HasSubstr("<dd>Small</dd>"));
  EXPECT_THAT(page, HasSubstr("./Images/Icons/icon_maint.gif"));
  EXPECT_THAT(page, HasSubstr("./Images/Icons/icon_needsmaint.gif"));
  // Compared as one piece, so the order of the attributes counts as well. The one that does not
  // apply has the other image and "No " before its name, in both alt and title.
  EXPECT_THAT(page, HasSubstr("<div class=\"attributes\"><img src=\"./Images/attribute_yes.gif\" alt=\"Dogs\" "
                              "title=\"Dogs\"> <img src=\"./Images/attribute_no.gif\" alt=\"No Wheelchair "
                              "accessible\" title=\"No Wheelchair accessible\"> <img "
                              "src=\"./Images/attribute_yes.gif\" alt=\"Significant hike\" title=\"Significant "
                              "hike\"></div>"));
}

// A real pocket query of another tool's tests: one "Multi-cache" in a
// "Small" container.
TEST(TodaysTypesRealFile, APocketQueryShowsItsMultiCacheAsAMultiEverywhere) {
  ProgramFolder folder;
  RecordingPlatform platform;
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(testDataPath("gpx/cgeo/gc31j2h.gpx")), 1);
  // Must hold before rows()[0] is used below.
  ASSERT_EQ(session.rows().size(), 1u);
  Geocache& multi = *session.rows()[0].cache;
  EXPECT_EQ(multi.type, u"Multi-cache");
  EXPECT_EQ(session.rows()[0].cells.at(0).image, 1);

  const std::vector<GpxFileInfoRow> statistics = gpxFileInfoRows(u"pq.gpx", countGpxFile(session.database()));
  // Only this one row is looked for, so the rest of the statistics may differ without failing the
  // test.
  EXPECT_NE(std::find(statistics.begin(), statistics.end(), GpxFileInfoRow{1, u"Multi", u"1"}), statistics.end());

  CachePageGenerator generator;
  generator.loadTemplate(std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/CachePageTpl.htm");
  const std::string page = generator.renderCachePage(session.database(), multi);
  EXPECT_THAT(page, HasSubstr("src=\"./Images/Multi-Cache.gif\""));
  EXPECT_THAT(page, HasSubstr("<dd>Small</dd>"));

  auto& types = dynamic_cast<CacheTypeFilter&>(*session.filters().FindById(kCacheTypesFilterId));
  types.SetEnabled(true);
  for (const auto& entry : types.types()) entry->shown = entry->typeIndex != 1;
  session.fillList();
  // The file's only cache is the multi, so hiding type index 1 leaves nothing.
  EXPECT_TRUE(session.rows().empty());
  // Hides index 4 alone and shows index 1 again, so the multi comes back although the filter is
  // still enabled.
  for (const auto& entry : types.types()) entry->shown = entry->typeIndex != 4;  // mysteries only
  session.fillList();
  EXPECT_EQ(session.rows().size(), 1u);

  auto& containers = dynamic_cast<ContainerFilter&>(*session.filters().FindById(kContainersFilterId));
  containers.SetEnabled(true);
  // The type filter now lets the multi through, so the empty list below is the work of the
  // container filter alone.
  for (const auto& entry : containers.containers()) entry->shown = entry->containerIndex != 7;
  session.fillList();
  EXPECT_TRUE(session.rows().empty());
}

}  // namespace
