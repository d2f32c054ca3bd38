/*
 * Checks a cache list session from the outside: it is built on a platform that records messages,
 * usually loads one small GPX file, and is then judged by its rows, cells, messages and the files
 * it leaves. The user's notes, ignored caches and travel bugs go in before the load, because the
 * load applies them. A successful load lists the caches nearest first, and the sorting tests work
 * from that order. Rows point at caches owned by the session's database, so several tests compare
 * addresses to show that list and database were kept.
 */
#include "cachelist/cache_list_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "export/export_location_list.h"
#include "filters/cache_lists_filter.h"
#include "filters/rating_filter.h"
#include "geo/distance_units.h"
#include "persist/stream.h"
#include "persist/text_util.h"
#include "personal/my_cache_list.h"
#include "personal/my_travel_bug_list.h"
#include "personal/waypoint_list.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The expected orders and cell texts below are tied to this file's four caches, GC1001 to GC1004,
// so an edit to it can break many tests at once.
const std::string kSmallGpx = testDataPath("cachelist/small.gpx");

// Copies the codes in row order, so the result can still be compared after the session sorts or
// rebuilds its rows.
std::vector<std::u16string> rowCodes(const CacheListSession& session) {
  std::vector<std::u16string> codes;
  for (const ListRow& row : session.rows()) codes.push_back(row.cache->code);
  return codes;
}

// Searches the database and not the rows, so it also finds caches that are ignored or filtered out
// of the list. Returns null for an unknown code. The database keeps ownership, so the pointer must
// not be used after a later load has replaced the database.
Geocache* findCache(CacheListSession& session, const std::u16string& code) {
  for (auto& cache : session.database().caches) {
    if (cache->code == code) return cache.get();
  }
  return nullptr;
}

// Joins a cache's row with a column's shown position. Either lookup gives -1 when the cache is not
// listed or the column is hidden; the cast turns that into a huge index, so at() throws instead of
// reading outside the vector. The reference points into the session's rows and must not be kept
// across a sort or refresh.
const ListCell& cellOf(const CacheListSession& session, const Geocache* cache, int32_t columnId) {
  const int row = session.rowOf(cache);
  const int position = session.visibleColumnPosition(columnId);
  return session.rows().at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(position));
}

// The filter takes a whole cache, so a temporary one with nothing but its id filled in is passed.
// The id is enough: ignoring 1003 hides GC1003 in the load test.
void ignoreCacheId(CacheListSession& session, int32_t cacheId) {
  Geocache stand;
  stand.cacheId = cacheId;
  session.cacheListsFilter()->Ignore(stand);
}

// The user's state the load sequence applies: a note, an ignored cache, a
// travel bug taken into the inventory and one left in another cache.
void addUserState(CacheListSession& session) {
  session.fieldNotes().Set(u"GC1002", u"searched an hour", FieldNote::DidNotFind);
  ignoreCacheId(session, 1003);
  // No location is set for this bug, unlike the next one. That is how it counts as carried by the
  // user, and the load takes TB1111 out of GC1001.
  MyTravelBug* taken = session.travelBugs().FindOrAdd(11, u"Taken Bug");
  taken->reference = u"TB1111";
  taken->id = 501;
  MyTravelBug* left = session.travelBugs().FindOrAdd(22, u"Left Bug");
  left->reference = u"TB2222";
  left->id = 777;
  // The location is a waypoint code and tells the load which cache receives the bug. The file
  // itself gives GC1002 none, as the "TBs" count of 0 in the desktop column test shows.
  left->location = u"GC1002";
}

// Sessions are never handed the folder, yet their settings and DefaultGpxFile.txt turn up in it,
// so it has to exist before a session is built. As a fixture member it outlives the sessions,
// which are local to the test bodies.
class CacheListSessionTest : public ::testing::Test {
 protected:
  ProgramFolder folder;
  RecordingPlatform platform;
};

TEST_F(CacheListSessionTest, StartsWithTheTwelveDefaultColumnsInMiles) {
  CacheListSession session(platform);
  struct Expected {
    const char16_t* header;
    int32_t width;
    bool isText;
  };
  const Expected expected[] = {
      {u"Type", 12, false},   {u"Waypoint", 72, true}, {u"TB", 10, false},     {u"Note", 10, false},
      {u"Found", 10, false},  {u"Name", 200, true},    {u"Diff.", 48, false},  {u"Terr.", 48, false},
      {u"Dist.", 56, false},  {u"Bearing", 48, false}, {u"Owner", 100, true},  {u"Last Found", 100, false},
  };
  // The settings file's twelve, then the desktop's eight, hidden.
  ASSERT_EQ(session.columns.size(), 20u);
  // At the start each id equals its index in columns. Other tests lean on this when they index
  // columns directly with a constant such as kOwnerColumn.
  for (size_t i = 12; i < 20; ++i) {
    EXPECT_EQ(session.columns[i].columnId, static_cast<int32_t>(i));
    EXPECT_FALSE(session.columns[i].visible);
  }
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(session.columns[i].header, expected[i].header);
    EXPECT_EQ(session.columns[i].width, expected[i].width);
    EXPECT_EQ(session.columns[i].isTextColumn, expected[i].isText);
    EXPECT_EQ(session.columns[i].columnId, static_cast<int32_t>(i));
    // 1 means ascending and -1 descending. A header tap reverses the stored value before it sorts,
    // so a column that starts at 1 sorts descending on its first tap.
    EXPECT_EQ(session.columns[i].sortDirection, 1);
    EXPECT_TRUE(session.columns[i].visible);
  }
  // Without a settings file the call reports NoFile, and the defaults checked after it must still
  // hold.
  EXPECT_EQ(session.loadSettings(), CacheListSession::SettingsLoad::NoFile);
  EXPECT_EQ(session.centre.unitDivisor(), kStatuteMileDivisor);
  EXPECT_TRUE(session.autoReloadLastFile);
  EXPECT_FALSE(session.doubleTapOpensPage);
}

TEST_F(CacheListSessionTest, LoadAttachesNotesReconcilesTravelBugsAndHidesIgnoredCaches) {
  CacheListSession session(platform);
  // Has to come before the load, which is the step that attaches notes, moves travel bugs and
  // hides ignored caches.
  addUserState(session);

  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  EXPECT_TRUE(platform.messages.empty());
  // Zero means that every wait cursor shown during the load was taken down again.
  EXPECT_EQ(platform.waitCursorDepth, 0);
  EXPECT_EQ(session.gpxPath, kSmallGpx);

  // Distance order; GC1001 and GC1004 lie equally far north and south and
  // keep their file order.
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1001", u"GC1004", u"GC1002"));

  Geocache* alpha = findCache(session, u"GC1001");
  Geocache* second = findCache(session, u"GC1002");
  Geocache* ignored = findCache(session, u"GC1003");
  Geocache* delta = findCache(session, u"GC1004");
  ASSERT_TRUE(alpha && second && ignored && delta);

  EXPECT_TRUE(alpha->travelBugs.empty()) << "the user took TB1111 into the inventory";
  // This bug comes wholly from the user's list: reference, id and name are the ones set there, and
  // it lands here because its location names GC1002.
  ASSERT_EQ(second->travelBugs.size(), 1u);
  EXPECT_EQ(second->travelBugs[0].reference, u"TB2222");
  EXPECT_EQ(second->travelBugs[0].id, 777);
  EXPECT_EQ(second->travelBugs[0].name, u"Left Bug");

  // Compares addresses: the cache points at the note held by the session's notes and has no copy
  // of its own.
  EXPECT_EQ(second->fieldNote, session.fieldNotes().Find(u"GC1002"));
  EXPECT_EQ(alpha->fieldNote, nullptr);
  // An ignored cache stays in the database and only leaves the list. A listIndex of -1 marks a
  // cache without a row.
  EXPECT_TRUE(ignored->ignored);
  EXPECT_FALSE(ignored->visible);
  EXPECT_EQ(ignored->listIndex, -1);
  EXPECT_TRUE(alpha->symbol.empty()) << "the plain \"Geocache\" symbol does not mean found";
  EXPECT_EQ(delta->symbol, u"Geocache Found");

  EXPECT_EQ(cellOf(session, second, kTravelBugColumn).image, kTravelBugImage);
  EXPECT_EQ(cellOf(session, alpha, kTravelBugColumn).image, kBlankImage);
  EXPECT_EQ(cellOf(session, second, kNoteColumn).image, kDidNotFindNoteImage);
  EXPECT_EQ(cellOf(session, alpha, kNoteColumn).image, kBlankImage);
  EXPECT_EQ(cellOf(session, alpha, kWaypointColumn).text, u"GC1001");
  EXPECT_EQ(cellOf(session, alpha, kDifficultyColumn).text, u"1.5");
  EXPECT_EQ(cellOf(session, alpha, kTerrainColumn).text, u"2.0");
  // Statute miles with two decimals, the unit a new session starts with.
  EXPECT_EQ(cellOf(session, alpha, kDistanceColumn).text, u"0.69");
  EXPECT_EQ(cellOf(session, alpha, kBearingColumn).text, u"N");
  EXPECT_EQ(cellOf(session, alpha, kOwnerColumn).text, u"Kestrel");
  EXPECT_EQ(cellOf(session, alpha, kLastFoundColumn).text, u"2004-01-05");
  EXPECT_EQ(cellOf(session, second, kLastFoundColumn).text, u"Never");
  EXPECT_EQ(session.rows()[0].cells[0].image, alpha->typeIndex());

  // The path for the next start: UTF-16LE, no byte-order mark, no terminator.
  std::string expected;
  for (char16_t unit : fromUtf8(kSmallGpx)) {
    // Low byte first: "/" is U+002F and is written as the bytes 2F 00.
    expected.push_back(static_cast<char>(unit & 0xFF));
    expected.push_back(static_cast<char>(unit >> 8));
  }
  EXPECT_EQ(readFileBytes(folder.file("/DefaultGpxFile.txt")), expected);
}

TEST_F(CacheListSessionTest, LoadWithoutAutoReloadLeavesNoDefaultGpxFile) {
  CacheListSession session(platform);
  // An old file is planted first, so the test shows that the load deletes it and does not merely
  // skip writing one.
  writeFileBytes(folder.file("/DefaultGpxFile.txt"), "old");
  session.autoReloadLastFile = false;
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  EXPECT_FALSE(fs::exists(folder.file("/DefaultGpxFile.txt")));
}

TEST_F(CacheListSessionTest, FailedLoadsReportTheLoaderErrorAndKeepTheListButNoDefaultGpxFile) {
  struct Case {
    std::string content;  // empty: the file does not exist
    int result;
    const char16_t* title;
    MessageButtons buttons;
  };
  const Case cases[] = {
      {"", CacheDatabase::LoadOpenFailed, u"GPX File Loading Failure", MessageButtons::Ok},
      {"<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name>", CacheDatabase::LoadParseFailed, u"Malformed GPX File",
       MessageButtons::OkCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // A recorder for each case keeps the message count at exactly one.
    RecordingPlatform recorder;
    CacheListSession session(recorder);
    // A good load first gives the failing one something to lose: rows, a database, a path and a
    // DefaultGpxFile.txt.
    ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
    ASSERT_FALSE(session.rows().empty());
    ASSERT_TRUE(fs::exists(folder.file("/DefaultGpxFile.txt")));
    const size_t rows = session.rows().size();
    CacheDatabase* database = &session.database();

    const std::string path = folder.file("/broken.gpx");
    std::error_code ignored;
    // Both cases share the folder, so a file from an earlier pass must go before the "does not
    // exist" case can hold. The error_code overload reports a failure without throwing.
    fs::remove(path, ignored);
    if (!c.content.empty()) writeFileBytes(path, c.content);
    std::u16string loaderError;
    {
      // Loading the same path directly into a separate database yields the loader's own error
      // text, so the expected message is not spelled out here and follows any change of wording.
      CacheDatabase reference;
      reference.load(path, false);
      loaderError = reference.lastError();
    }
    EXPECT_EQ(session.loadGpx(path), c.result);

    // Only a load that succeeds replaces the list and its database.
    EXPECT_EQ(session.rows().size(), rows);
    // The same object must survive, because the rows that were kept still point at its caches.
    EXPECT_EQ(&session.database(), database);
    EXPECT_EQ(session.gpxPath, kSmallGpx);
    // A failed load differs here from a cancelled one: the file stays deleted, although the
    // earlier list and gpxPath are kept.
    EXPECT_FALSE(fs::exists(folder.file("/DefaultGpxFile.txt")));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, loaderError);
    EXPECT_FALSE(recorder.messages[0].text.empty());
    EXPECT_EQ(recorder.messages[0].title, c.title);
    EXPECT_EQ(recorder.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(recorder.messages[0].buttons, c.buttons);
    EXPECT_EQ(recorder.waitCursorDepth, 0);
  }
}

// Stops the load at its first report.
class CancellingObserver : public LoadObserver {
 public:
  // Returning false asks the load to stop. The count must therefore stay at 1; a second report
  // would mean that the answer was ignored.
  bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t) override {
    ++reports;
    EXPECT_LE(bytesRead, bytesTotal);
    return false;
  }
  int reports = 0;
};

TEST_F(CacheListSessionTest, CancelledLoadLeavesListDatabaseAndDefaultGpxFileAsTheyWere) {
  RecordingPlatform recorder;
  CacheListSession session(recorder);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  const std::string defaultFile = readFileBytes(folder.file("/DefaultGpxFile.txt"));
  // Keeps the cache addresses and not their codes, so the later comparison also fails if equal
  // caches were loaded afresh.
  std::vector<Geocache*> listed;
  for (const ListRow& row : session.rows()) listed.push_back(row.cache);
  CacheDatabase* database = &session.database();

  // Enough caches that the file is read in many chunks.
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\">\n";
  // An entry takes about 260 bytes, so 4000 of them make a file of roughly 1 MB.
  for (int i = 0; i < 4000; ++i)
    gpx += "<wpt lat=\"1\" lon=\"2\"><name>GCX" + std::to_string(i) + "</name><desc>" + std::string(200, 'd') +
           "</desc></wpt>\n";
  const std::string path = folder.file("/large.gpx");
  writeFileBytes(path, gpx + "</gpx>\n");

  // The load is run step by step so that the state between the steps can be seen. beginLoad
  // already deletes DefaultGpxFile.txt, so while a load is under way there is no stored path for
  // the next start.
  std::unique_ptr<CacheListSession::PendingLoad> load = session.beginLoad(path);
  EXPECT_FALSE(fs::exists(folder.file("/DefaultGpxFile.txt")));
  CancellingObserver observer;
  session.runLoad(*load, &observer);
  EXPECT_EQ(observer.reports, 1);
  EXPECT_EQ(load->result, CacheDatabase::LoadCancelled);
  // A cancelled load passes through finishLoad without replacing the list and without a message.
  // Once cancelLoad has run as well, DefaultGpxFile.txt is back with its former bytes.
  EXPECT_EQ(session.finishLoad(*load), CacheDatabase::LoadCancelled);
  session.cancelLoad(*load);

  std::vector<Geocache*> after;
  for (const ListRow& row : session.rows()) after.push_back(row.cache);
  EXPECT_EQ(after, listed);
  EXPECT_EQ(&session.database(), database);
  EXPECT_EQ(session.gpxPath, kSmallGpx);
  EXPECT_EQ(readFileBytes(folder.file("/DefaultGpxFile.txt")), defaultFile);
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(CacheListSessionTest, EmptyFileAndFullyFilteredFileSayWhyTheListIsEmpty) {
  // Well-formed but without a single waypoint: the load still returns LoadOk, and the empty list
  // is reported as information, not as an error.
  const std::string empty = folder.file("/empty.gpx");
  writeFileBytes(empty, "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\"></gpx>\n");
  {
    CacheListSession session(platform);
    ASSERT_EQ(session.loadGpx(empty), CacheDatabase::LoadOk);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"Empty GPX File.");
    EXPECT_EQ(platform.messages[0].title, u"No Data");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
  }
  // Both blocks share the fixture's platform, so the first block's message is dropped to let the
  // counts below start at zero.
  platform.messages.clear();
  {
    CacheListSession session(platform);
    // The lookup returns a general filter. The cast gives null if the id belongs to another kind,
    // hence the assertion before the first use.
    auto* ratings = dynamic_cast<RatingFilter*>(session.filters().FindById(kRatingsFilterId));
    ASSERT_NE(ratings, nullptr);
    ratings->SetEnabled(true);
    ratings->setDifficultyOn(true);
    // "At least 5.0" rejects all four caches, whose difficulties are 1, 1.5, 2 and 3.
    ratings->setDifficultyMode(RatingFilter::AtLeast);
    ratings->setDifficultyValue(5.0);
    ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
    EXPECT_TRUE(session.rows().empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"No Cache Matches Your Criteria.");
    EXPECT_EQ(platform.messages[0].title, u"No Data");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    // A refresh says it again; its rows alone say nothing.
    session.refresh(false);
    EXPECT_EQ(platform.messages.size(), 2u);
    session.refreshRows(true);
    EXPECT_EQ(platform.messages.size(), 2u);
    ratings->SetEnabled(false);
    // With the filter off, all four caches return from the database already in memory, nearest
    // first, with no second load.
    session.refreshRows(false);
    EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1003", u"GC1001", u"GC1004", u"GC1002"));
    EXPECT_EQ(platform.messages.size(), 2u);
  }
}

TEST_F(CacheListSessionTest, ShutdownSavesAndDeletesTheGeneratedPagesOnce) {
  CacheListSession session(platform);
  session.userAlias = u"Closing";
  std::filesystem::create_directories(folder.file("/Docs"));
  session.cachePagePath = folder.file("/Docs/page.html");
  session.reportPagePath = folder.file("/Docs/report.html");
  writeFileBytes(session.cachePagePath, "page");
  writeFileBytes(session.reportPagePath, "report");
  // Copied beforehand because shutdown empties cachePagePath, and the check below still needs the
  // old path.
  const std::string page = session.cachePagePath;
  session.shutdown();
  EXPECT_FALSE(std::filesystem::exists(page));
  EXPECT_FALSE(std::filesystem::exists(folder.file("/Docs/report.html")));
  EXPECT_TRUE(session.cachePagePath.empty());
  EXPECT_TRUE(session.reportPagePath.empty());
  // A second session reads the settings back from disk, which shows that shutdown wrote them.
  CacheListSession reread(platform);
  reread.loadSettings();
  EXPECT_EQ(reread.userAlias, u"Closing");
}

TEST_F(CacheListSessionTest, FoundImageTakesTheFirstRuleThatApplies) {
  struct Case {
    bool archived;
    bool available;
    const char16_t* symbol;
    const char16_t* owner;
    const char16_t* alias;
    int image;
  };
  // Each of the first four rows drops the condition that won the row above, which fixes the order:
  // archived, unavailable, found, own cache. The owner comparison ignores case and lets the owner
  // text be longer than the alias, so "KESTREL and friends" matches "kestrel" but "Kes" does not
  // match "Kestrel". An empty alias is part of any text and so must be ruled out, or every cache
  // would count as the user's own.
  const Case cases[] = {
      {true, false, u"Geocache Found", u"Kestrel", u"Kestrel", kArchivedImage},
      {false, false, u"Geocache Found", u"Kestrel", u"Kestrel", kUnavailableImage},
      {false, true, u"Geocache Found", u"Kestrel", u"Kestrel", kFoundImage},
      {false, true, u"", u"Kestrel", u"Kestrel", kOwnCacheImage},
      {false, true, u"", u"KESTREL and friends", u"kestrel", kOwnCacheImage},
      {false, true, u"", u"Kes", u"Kestrel", kBlankImage},
      {false, true, u"", u"Kestrel", u"", kBlankImage},
      {false, true, u"", u"Someone", u"Kestrel", kBlankImage},
  };
  CacheListSession session(platform);
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.owner) + " / " + toUtf8(c.alias) + " / " + toUtf8(c.symbol));
    Geocache cache;
    cache.archived = c.archived;
    cache.available = c.available;
    cache.symbol = c.symbol;
    cache.owner = c.owner;
    session.userAlias = c.alias;
    EXPECT_EQ(session.foundImage(cache), c.image);
    // The cell must agree with foundImage. cellsFor accepts a cache that is in no database or
    // list.
    EXPECT_EQ(session.cellsFor(cache).at(session.visibleColumnPosition(kFoundColumn)).image, c.image);
  }
}

// The first ten types lead the strip; later ones follow its other images
// (travel bug, notes, states), so none of those is shown as a type.
TEST_F(CacheListSessionTest, TypeImageFollowsTheTypeAndSkipsTheStripsOtherImages) {
  // An unknown type falls back to image 4, the same as "Mystery Cache". Image 9 is the last of the
  // leading ten; "Earthcache" at 21 already lies beyond the other images.
  const std::pair<std::u16string, int> cases[] = {
      {u"Traditional Cache", 0}, {u"Multi-cache", 1},    {u"Mystery Cache", 4}, {u"No Such Type", 4},
      {u"Cache In Trash Out Event", 9}, {u"Earthcache", 21}, {u"Lab Cache", 25},
      {u"Geocaching HQ Block Party", 30},
  };
  CacheListSession session(platform);
  for (const auto& [type, image] : cases) {
    Geocache cache;
    cache.type = type;
    EXPECT_EQ(session.cellsFor(cache).at(0).image, image) << toUtf8(type);
  }
}

TEST_F(CacheListSessionTest, EmptyOrLineBreakNamesBecomeGeocacheInTheRecordToo) {
  struct Case {
    const char16_t* name;
    const char16_t* shown;
  };
  // Only an empty name or a line break at the very start triggers the replacement. A later line
  // break or a leading blank leaves the name alone.
  const Case cases[] = {
      {u"", u"Geocache"},
      {u"\r\nHidden", u"Geocache"},
      {u"\nHidden", u"Geocache"},
      {u"Two\nlines", u"Two\nlines"},
      {u" Blank first", u" Blank first"},
  };
  CacheListSession session(platform);
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.name));
    Geocache cache;
    cache.name = c.name;
    // Building the cells changes the cache that is passed in: the replacement name is written into
    // the record, not just into the cell. That is why the cache here cannot be const.
    const std::vector<ListCell> cells = session.cellsFor(cache);
    EXPECT_EQ(cells.at(session.visibleColumnPosition(kNameColumn)).text, c.shown);
    EXPECT_EQ(cache.name, c.shown);
  }
}

TEST_F(CacheListSessionTest, ListedCacheWithLeadingLineBreakIsNamedGeocache) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  Geocache* second = findCache(session, u"GC1002");
  // The load alone has changed the record; the test makes no cellsFor call of its own.
  EXPECT_EQ(second->name, u"Geocache");
  EXPECT_EQ(cellOf(session, second, kNameColumn).text, u"Geocache");
}

TEST_F(CacheListSessionTest, WithoutCellsTheRowsAndNamesAreTheSame) {
  CacheListSession withCells(platform);
  ASSERT_EQ(withCells.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  // With buildCells off the rows hold just their caches. Order and filtering must not depend on
  // the cells.
  CacheListSession::Options options;
  options.buildCells = false;
  CacheListSession withoutCells(platform, options);
  ASSERT_EQ(withoutCells.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  EXPECT_EQ(rowCodes(withoutCells), rowCodes(withCells));
  for (const ListRow& row : withoutCells.rows()) EXPECT_TRUE(row.cells.empty());
  // The name is replaced even though no cell was built, so code that reads it from the record sees
  // the same text in both modes.
  EXPECT_EQ(findCache(withoutCells, u"GC1002")->name, u"Geocache");
}

TEST_F(CacheListSessionTest, FirstDistanceHeaderTapAfterALoadSortsDescending) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  ASSERT_THAT(rowCodes(session), ElementsAre(u"GC1003", u"GC1001", u"GC1004", u"GC1002"));

  // The load sorts by distance with the direction at 1. The tap turns it to -1, so the farthest
  // cache comes first.
  ASSERT_TRUE(session.sortByColumnHeader(u"Dist."));
  // Equal distances keep their database order in both directions.
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1002", u"GC1001", u"GC1004", u"GC1003"));
  EXPECT_EQ(session.columns[session.sortColumn].header, u"Dist.");
  ASSERT_TRUE(session.sortByColumnHeader(u"Dist."));
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1003", u"GC1001", u"GC1004", u"GC1002"));

  // A refresh returns to ascending distance and sets the direction back to 1, so the next tap
  // sorts descending again, just as after a load.
  session.refresh(false);
  EXPECT_EQ(session.columns[session.columnIndexOf(u"Dist.")].sortDirection, 1);
  ASSERT_TRUE(session.sortByColumnHeader(u"Dist."));
  EXPECT_EQ(rowCodes(session).front(), u"GC1002");
  // Sorting moves rows, so each cache's listIndex has to be rewritten to its new position.
  for (size_t i = 0; i < session.rows().size(); ++i) EXPECT_EQ(session.rows()[i].cache->listIndex, static_cast<int>(i));
}

// A click follows a different rule from a tap in sortByColumnHeader: a column that is not the
// sorted one starts ascending whatever direction it has stored, and just a repeated click on the
// sorted column reverses it.
TEST_F(CacheListSessionTest, AHeaderClickSortsANewColumnAscendingAndTheSortedOneReversed) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  // Names: "Alpha", "Geocache", "Ignored One", "Délta	tab"; owners "Kestrel",
  // "someone", "nobody", "kestrel junior".
  const std::pair<const char16_t*, std::vector<std::u16string>> kClicks[] = {
      {u"Name", {u"GC1001", u"GC1004", u"GC1002", u"GC1003"}},
      {u"Name", {u"GC1003", u"GC1002", u"GC1004", u"GC1001"}},
      {u"Owner", {u"GC1001", u"GC1004", u"GC1003", u"GC1002"}},  // even though Owner was stored descending
      {u"Name", {u"GC1001", u"GC1004", u"GC1002", u"GC1003"}},
      {u"Dist.", {u"GC1003", u"GC1001", u"GC1004", u"GC1002"}},
      {u"Dist.", {u"GC1002", u"GC1001", u"GC1004", u"GC1003"}},
      // Easiest first: difficulties 1, 1.5, 2, 3; terrains 1, 2, 2 (database order), 4.5.
      {u"Diff.", {u"GC1003", u"GC1001", u"GC1004", u"GC1002"}},
      {u"Terr.", {u"GC1003", u"GC1001", u"GC1004", u"GC1002"}},
  };
  // Stored as descending so that the Owner click can prove this value is disregarded.
  session.columns[static_cast<size_t>(session.columnIndexOf(u"Owner"))].sortDirection = -1;
  // The clicks build on one another in a single session, so the order of the table matters: the
  // second "Name" is reversed only because "Name" was clicked just before it.
  for (const auto& [header, expected] : kClicks) {
    ASSERT_TRUE(session.sortByHeaderClick(header));
    EXPECT_EQ(rowCodes(session), expected) << toUtf8(header);
  }
  EXPECT_FALSE(session.sortByHeaderClick(u"No Such Column"));
}

TEST_F(CacheListSessionTest, EachColumnKeepsItsOwnDirectionAcrossHeaderTaps) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  // Names: "Alpha", "Geocache", "Ignored One", "Délta	tab".
  ASSERT_TRUE(session.sortByColumnHeader(u"Name"));
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1003", u"GC1002", u"GC1004", u"GC1001"));
  // Owner still has its starting direction of 1, untouched by the Name tap, so its own first tap
  // sorts descending.
  ASSERT_TRUE(session.sortByColumnHeader(u"Owner"));
  // Owners, descending ignoring case: "someone", "nobody", "kestrel junior", "Kestrel".
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1002", u"GC1003", u"GC1004", u"GC1001"));
  // The first tap left Name at -1. This one turns it to 1 and sorts ascending, although Owner was
  // sorted in between.
  ASSERT_TRUE(session.sortByColumnHeader(u"Name"));
  EXPECT_THAT(rowCodes(session), ElementsAre(u"GC1001", u"GC1004", u"GC1002", u"GC1003"));
  EXPECT_EQ(session.columns[session.columnIndexOf(u"Name")].sortDirection, 1);
  EXPECT_EQ(session.columns[session.columnIndexOf(u"Owner")].sortDirection, -1);
  EXPECT_FALSE(session.sortByColumnHeader(u"No Such Column"));
}

TEST_F(CacheListSessionTest, ColumnComparisonsOrderByTheirKeys) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  // Under "Last Found" GC1002, shown as "Never", comes before GC1001 with 2004-01-05 in descending
  // order, so never found ranks above that date. Under "Terr." the values 4.5, 2, 2, 1 give
  // GC1002, GC1001, GC1004, GC1003: the tie is not turned round by the descending sort.
  struct Case {
    const char16_t* header;
    std::vector<std::u16string> descending;  // after the first tap
  };
  // Ties keep database order (GC1001 to GC1004 in the file).
  const std::vector<Case> cases = {
      {u"Last Found", {u"GC1002", u"GC1003", u"GC1004", u"GC1001"}},
      {u"Diff.", {u"GC1002", u"GC1004", u"GC1001", u"GC1003"}},
      {u"Terr.", {u"GC1002", u"GC1001", u"GC1004", u"GC1003"}},
      {u"Bearing", {u"GC1004", u"GC1001", u"GC1003", u"GC1002"}},
      {u"Found", {u"GC1001", u"GC1002", u"GC1003", u"GC1004"}},
      {u"Waypoint", {u"GC1004", u"GC1003", u"GC1002", u"GC1001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.header));
    session.refresh(false);
    ASSERT_TRUE(session.sortByColumnHeader(c.header));
    EXPECT_EQ(rowCodes(session), c.descending);
  }
}

TEST(CompareTextNoCaseTest, FoldsLettersButKeepsOtherOrder) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    // The result must be exactly -1, 0 or 1; a positive or negative number of another size fails.
    int order;
  };
  // "_" (0x5F) lies between "Z" (0x5A) and "a" (0x61), so it sorts before letters only if they are
  // folded to lower case. Accented letters are folded but not ranked beside their base letter: "É"
  // becomes U+00E9, above "z" (0x7A), so "ÉMILE" follows "zed". A text that is the start of
  // another sorts first.
  const Case cases[] = {
      {u"alpha", u"ALPHA", 0}, {u"Alpha", u"beta", -1},  {u"_x", u"a", -1},  // "_" sorts before letters
      {u"Émile", u"émile", 0}, {u"ÉMILE", u"zed", 1},    {u"abc", u"ab", 1},
      {u"Ωmega", u"ωmega", 0}, {u"Жук", u"жук", 0},      {u"Łódź", u"łódź", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.a) + " vs " + toUtf8(c.b));
    EXPECT_EQ(compareTextNoCase(c.a, c.b), c.order);
    EXPECT_EQ(compareTextNoCase(c.b, c.a), -c.order);
  }
}

TEST_F(CacheListSessionTest, HiddenColumnsShiftThePositionsOfTheShownOnes) {
  CacheListSession session(platform);
  session.columns[session.columnIndexOf(u"TB")].visible = false;
  session.columns[session.columnIndexOf(u"Note")].visible = false;
  session.columns[0].visible = false;  // "Type" is shown whatever the flag says
  EXPECT_EQ(session.visibleColumnPosition(kTypeColumn), 0);
  EXPECT_EQ(session.visibleColumnPosition(kWaypointColumn), 1);
  EXPECT_EQ(session.visibleColumnPosition(kTravelBugColumn), -1);
  EXPECT_EQ(session.visibleColumnPosition(kNoteColumn), -1);
  // Found is normally at position 4; with TB and Note hidden before it, it moves to 2. Last Found
  // moves from 11 to 9 in the same way, and ten of the twelve cells remain in a row.
  EXPECT_EQ(session.visibleColumnPosition(kFoundColumn), 2);
  EXPECT_EQ(session.visibleColumnPosition(kLastFoundColumn), 9);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  EXPECT_EQ(session.rows()[0].cells.size(), 10u);
  EXPECT_EQ(session.rows()[0].cells[2].image, kFoundImage);  // "Found" of GC1003
}

TEST_F(CacheListSessionTest, DesktopColumnsShowTheirValuesAndSortByTheirKeys) {
  CacheListSession session(platform);
  // The notes are set before the load, which attaches them to the caches; the "Note Type" case
  // depends on that.
  session.fieldNotes().Set(u"GC1002", u"not today", FieldNote::DidNotFind);
  session.fieldNotes().Set(u"GC1004", u"logged", FieldNote::FoundIt);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  Geocache* gc1003 = findCache(session, u"GC1003");
  Geocache* gc1004 = findCache(session, u"GC1004");
  // These records are edited after the load, so the sorts below must read the caches' present
  // values. The added log puts GC1004 last under "Logs", and "Åland" sorts after "Nowhere" because
  // "å" lies above the plain letters.
  gc1003->placedDate = DateRecord{2010, 1, 0, 2};
  gc1004->country = u"Åland";
  gc1004->addLog();
  struct Case {
    int32_t columnId;
    const char16_t* header;
    std::vector<std::u16string> gc1001AndGc1002;  // the cells of both
    std::vector<std::u16string> ascending;        // ties in file order
  };
  // Size sorts by magnitude and not by its text: Micro, Small, Regular gives GC1002, GC1003,
  // GC1001, where the alphabet would put Regular before Small. Under "TBs" the three caches with 0
  // stand in file order, not in the distance order GC1003, GC1004, GC1002, so a sort does not
  // build on the rows shown before it.
  const Case cases[] = {
      {kSizeColumn, u"Size", {u"Regular", u"Micro"}, {u"GC1002", u"GC1003", u"GC1001", u"GC1004"}},
      {kCacheTypeColumn,
       u"Cache Type",
       {u"Traditional Cache", u"Multi-Cache"},
       {u"GC1004", u"GC1002", u"GC1001", u"GC1003"}},
      {kHiddenColumn, u"Hidden", {u"2003-06-29", u""}, {u"GC1002", u"GC1004", u"GC1001", u"GC1003"}},
      {kCountryColumn, u"Country", {u"Nowhere", u""}, {u"GC1002", u"GC1003", u"GC1001", u"GC1004"}},
      {kStateColumn, u"State", {u"Null Island", u""}, {u"GC1002", u"GC1003", u"GC1004", u"GC1001"}},
      {kTravelBugCountColumn, u"TBs", {u"1", u"0"}, {u"GC1002", u"GC1003", u"GC1004", u"GC1001"}},
      {kLogCountColumn, u"Logs", {u"1", u"0"}, {u"GC1002", u"GC1003", u"GC1001", u"GC1004"}},
      {kNoteTypeColumn, u"Note Type", {u"", u"Didn't find it"}, {u"GC1001", u"GC1003", u"GC1004", u"GC1002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.header));
    // cellFor works by column id and needs no shown column: these eight are still hidden, and
    // sorting by their headers works as well.
    EXPECT_EQ(session.cellFor(*findCache(session, u"GC1001"), c.columnId).text, c.gc1001AndGc1002[0]);
    EXPECT_EQ(session.cellFor(*findCache(session, u"GC1002"), c.columnId).text, c.gc1001AndGc1002[1]);
    session.refresh(false);
    ASSERT_TRUE(session.sortByHeaderClick(c.header));
    EXPECT_EQ(rowCodes(session), c.ascending);
  }
}

TEST_F(CacheListSessionTest, ColumnOrderPlacesShownColumnsAndKeepsHiddenOnesAfterTheirNeighbour) {
  CacheListSession session(platform);
  session.columns[session.columnIndexOf(u"TB")].visible = false;
  session.columns[session.columnIndexOf(u"Size")].visible = true;
  // visibleColumns and orderedColumns return indexes into columns, which this turns into ids that
  // can be compared.
  auto ids = [&session](const std::vector<size_t>& indexes) {
    std::vector<int32_t> result;
    for (size_t i : indexes) result.push_back(session.columns[i].columnId);
    return result;
  };
  // Owner moved to the front, "Type" asked to move: "Type" stays first, the
  // hidden "TB" stays after "Waypoint".
  session.setShownOrder({kOwnerColumn, kWaypointColumn, kTypeColumn, kNoteColumn, kFoundColumn, kNameColumn,
                         kDifficultyColumn, kTerrainColumn, kDistanceColumn, kBearingColumn, kLastFoundColumn,
                         kSizeColumn});
  EXPECT_THAT(
      ids(session.visibleColumns()),
      ElementsAre(kTypeColumn, kOwnerColumn, kWaypointColumn, kNoteColumn, kFoundColumn, kNameColumn, kDifficultyColumn,
                  kTerrainColumn, kDistanceColumn, kBearingColumn, kLastFoundColumn, kSizeColumn));
  // The full order begins Type, Owner, Waypoint, TB, so the hidden column sits at index 3 although
  // the shown order skips it.
  EXPECT_EQ(ids(session.orderedColumns())[3], kTravelBugColumn);
  // Twelve columns are shown again, with TB hidden and Size added, so the last one is at position
  // 11.
  EXPECT_EQ(session.visibleColumnPosition(kSizeColumn), 11);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  // Rows that carry cells follow the same order.
  const ListRow& first = session.rows()[0];
  EXPECT_EQ(first.cells[1].text, first.cache->owner);
  EXPECT_EQ(first.cells[11].text, u"Small");  // GC1003, the nearest
}

TEST_F(CacheListSessionTest, SettingsFileKeepsTheTwelveColumnsAndTheDesktopColumnsKeepTheirState) {
  {
    CacheListSession session(platform);
    session.columns[session.columnIndexOf(u"Country")].visible = true;
    session.columns[session.columnIndexOf(u"Owner")].width = 123;
    // Saved explicitly, so the second session below has a file to read.
    ASSERT_TRUE(session.saveSettings());
  }
  CacheListSession reread(platform);
  reread.columns[reread.columnIndexOf(u"State")].visible = true;  // as the window restores it first
  ASSERT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
  ASSERT_EQ(reread.columns.size(), 20u);
  EXPECT_EQ(reread.columns[kOwnerColumn].width, 123);
  // The file never held "Country"; "State" kept what it had before the read.
  EXPECT_FALSE(reread.columns[reread.columnIndexOf(u"Country")].visible);
  EXPECT_TRUE(reread.columns[reread.columnIndexOf(u"State")].visible);
  // Reading the settings must leave the columns in id order, or an index such as
  // columns[kOwnerColumn] would reach the wrong one.
  for (size_t i = 0; i < reread.columns.size(); ++i) EXPECT_EQ(reread.columns[i].columnId, static_cast<int32_t>(i));
}

TEST_F(CacheListSessionTest, RemovingARowKeepsListIndexesInStep) {
  CacheListSession session(platform);
  ASSERT_EQ(session.loadGpx(kSmallGpx), CacheDatabase::LoadOk);
  Geocache* first = session.rows()[0].cache;
  // The rows below move up by one, so their caches need new indexes, while the removed cache gets
  // -1.
  session.removeRow(0);
  EXPECT_EQ(first->listIndex, -1);
  EXPECT_EQ(session.rowOf(first), -1);
  for (size_t i = 0; i < session.rows().size(); ++i) {
    EXPECT_EQ(session.rowOf(session.rows()[i].cache), static_cast<int>(i));
  }
}

TEST_F(CacheListSessionTest, NewPageFileIsNamedByTheDigestOfTheLocalTime) {
  // The expected name is the digest of one fixed moment, 14:05:09.250 on 7 March 2004, so the
  // local time has to be pinned while this test runs. The name depends on the time alone, so two
  // calls within the same millisecond give the same path.
  EXPECT_EQ(CacheListSession::newPageFilePath(),
            folder.path() + "/Docs/" + md5Hex(DateRecord{2004, 3, 0, 7, 14, 5, 9, 250}) + ".html");
}

}  // namespace
