// The cache list without a window: it owns every long-lived object of a run
// (database, centre, filters, notes, the user's lists, export locations,
// report options, columns), loads and saves them through the settings file
// (SettingsFile), loads GPX
// files and turns the visible caches into sorted rows of cell texts and
// images. The Qt list view draws these rows; the command-line tool prints
// them. Message boxes and the wait cursor go through the Platform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachelist/list_column.h"
#include "cachelist/settings_file.h"
#include "export/export_options_file.h"
#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_report_options.h"
#include "filters/cache_filter.h"
#include "filters/quick_search.h"
#include "geo/coordinate.h"

class CacheListsFilter;
class ExportLocationList;
class FileCalls;
class MyCacheList;
class MyTravelBugList;
class Platform;
class WaypointList;

// One cell of a row: an image index of the list's icon strip, or a text.
struct ListCell {
  int image = -1;  // >= 0 for image cells ("Type", "TB", "Note", "Found")
  std::u16string text;
};

// One row: the cache it shows and one cell per visible column, in the order
// the columns are shown; cells[0] is always the "Type" image.
struct ListRow {
  Geocache* cache = nullptr;
  size_t databaseOrder = 0;  // position among the listed caches when filled
  std::vector<ListCell> cells;
};

// Images of the list's icon strip (31 images of 12 x 12 pixels). The type
// images are 0 to 9 and, for the later types, 21 on (cache_tables::typeImage).
enum ListImage : int {
  kTravelBugImage = 10,
  kBlankImage = 11,
  kNoteImage = 12,           // field note of type "note"
  kFoundItNoteImage = 13,
  kDidNotFindNoteImage = 14,
  kArchiveNoteImage = 15,
  kFoundImage = 17,
  kOwnCacheImage = 18,
  kArchivedImage = 19,
  kUnavailableImage = 20,
};

class CacheListSession {
 public:
  struct Options {
    // False for the command-line tool: it never writes the settings file,
    // the ".bad" copy or "/DefaultGpxFile.txt", and never deletes that file.
    bool writeProgramFiles = true;
    // The settings file; empty means CPath().GetSettingsFile().
    std::string settingsPath;
    // False for the command-line tool, which prints from the caches: rows
    // get no cells (a listed cache still gets its printable name).
    bool buildCells = true;
    // False for commands that never show a page: descriptions and log
    // texts are not read from the file.
    bool keepLongTexts = true;
    // What the settings save writes through; null for the system's calls.
    FileCalls* fileCalls = nullptr;
  };

  using SettingsLoad = ::SettingsLoad;

  explicit CacheListSession(Platform& platform);
  CacheListSession(Platform& platform, Options options);
  ~CacheListSession();
  CacheListSession(const CacheListSession&) = delete;
  CacheListSession& operator=(const CacheListSession&) = delete;

  // --- settings file ---
  const std::string& settingsPath() const { return settingsFile_.path(); }
  // Reads every item the file's settings version holds; items not read keep
  // their defaults. A file that fails its digest is remembered so that the
  // first save keeps it beside the new one as "<settings>.bad".
  SettingsLoad loadSettings();
  // Writes the whole file and clears settingsDirty; false when it failed
  // (settingsDirty stays set, so the next timer tick tries again) or when
  // this session does not write program files.
  bool saveSettings();
  // Writes a new settings file where none is, never over one (the first
  // settings of init-settings); the export options are not written.
  SettingsFile::Creation createSettings() { return settingsFile_.create(settingsItems()); }
  // Saves when settingsDirty is set (the 30-second timer's job).
  void saveSettingsIfDirty();
  // The end of a run: saves the settings unconditionally and deletes the
  // last generated cache page and report (and forgets their paths).
  void shutdown();

  // --- GPX loading and the list ---
  // A load reads the file into a database of its own; that database and its
  // rows replace the list's only when the load succeeds, so nothing ever
  // reads a half-built database and a failed or cancelled load leaves the
  // list as it was.
  struct PendingLoad {
    // The first file; after a load of several, the first that loaded.
    std::string path;
    // Every file of a load of several (merged as gpx_file_set.h says);
    // after the load, those that loaded. One file: just `path`.
    std::vector<std::string> paths;
    std::unique_ptr<CacheDatabase> database;
    std::vector<ListRow> rows;
    size_t searchHidden = 0;
    // LoadOpenFailed, LoadOk, LoadParseFailed or LoadCancelled.
    int result = CacheDatabase::LoadOpenFailed;
    std::u16string error;
    // The companion waypoint file read with the caches ("" when none), and
    // its failure; the caches load all the same.
    std::string waypointPath;
    std::u16string waypointError;
    // A load of several that loaded: what the files that failed (or their
    // waypoint files) said, one line each; empty when all loaded whole.
    std::u16string filesError;
    // The auto-reload file as it was before the load; a cancelled load puts
    // it back.
    std::optional<std::string> defaultGpxFileBytes;
  };

  // The whole load on the calling thread: beginLoad, runLoad, finishLoad,
  // reportLoad. Returns CacheDatabase::LoadOpenFailed, LoadOk or
  // LoadParseFailed; failures are shown in a message box.
  int loadGpx(const std::string& path);
  // Several files as one list; a file that fails among good ones is said
  // once and the others load.
  int loadGpx(const std::vector<std::string>& paths);
  // On the owning thread: deletes the auto-reload file (a file that breaks
  // the loader must not be reloaded at the next start) and prepares an empty
  // database with this session's text options.
  std::unique_ptr<PendingLoad> beginLoad(const std::string& path);
  std::unique_ptr<PendingLoad> beginLoad(const std::vector<std::string>& paths);
  // On any thread: reads the file into the pending database and, when it
  // loads, joins the additional waypoints of its companion waypoint file
  // (companionWaypointPaths) to its caches, attaches notes, reconciles travel bugs, marks ignored caches,
  // computes distances and builds the rows sorted by distance, all in the
  // new database. It reads this session's notes, lists, filters, centre and
  // columns and changes none of them: meanwhile the owning thread may paint
  // and save, but must not change them or start another load.
  void runLoad(PendingLoad& load, LoadObserver* observer) const;
  // On the owning thread: a successful load swaps its database and rows
  // with the list's (the pending load then holds the old ones, for the
  // caller to free), remembers the path and writes the auto-reload file.
  // Returns the load's result; shows nothing.
  int finishLoad(PendingLoad& load);
  // On the owning thread: the message of a failed load, or the message of a
  // loaded file that lists no cache; before that, once, the failure of its
  // waypoint file, or of the files of several that did not load.
  void reportLoad(const PendingLoad& load);
  // On the owning thread, instead of finishLoad for a cancelled load: puts
  // the auto-reload file back, so everything is as before the load.
  void cancelLoad(PendingLoad& load);
  // The part of loadGpx after a successful parse, over the caches now in the
  // database: notes, travel bugs, ignored marks, distances, rows, sort, and
  // the path remembered for the next start.
  void applyLoadedFile(const std::string& path);
  // Applies the filters and rebuilds every row in database order; shows
  // "Empty GPX File." or "No Cache Matches Your Criteria." when no row results.
  void fillList();
  // fillList without the messages, and the messages alone.
  void fillRows();
  void reportEmptyList();
  // Sorts by "Dist." ascending.
  void sortByDistance();
  // A header tap: reverses the direction of the column with this caption and
  // sorts by it. False when no column has the caption.
  bool sortByColumnHeader(const std::u16string& header);
  // A desktop's header click: a column other than the one sorted by sorts
  // ascending (nearest, A to Z, easiest first), the one sorted by reverses.
  bool sortByHeaderClick(const std::u16string& header);
  // Sorts the rows by the column at sortColumn with its direction; equal keys
  // keep the order the rows were filled in (database order).
  void sort();
  // updateDistances when asked, then fillList and sortByDistance.
  void refresh(bool updateDistancesToo);
  // refresh without its message: the rows alone, for a caller that tells
  // its views about the new rows before a message box can show them.
  void refreshRows(bool updateDistancesToo);
  void markDirty() { settingsDirty = true; }

  const std::vector<ListRow>& rows() const { return rows_; }
  // The caches the rows show, in list order.
  std::vector<Geocache*> listedCaches() const;
  void clearRows() { rows_.clear(); }
  // The row showing the cache, or -1.
  int rowOf(const Geocache* cache) const;
  // Recomputes the cells of one row (after a note or travel bug change).
  void refreshRow(size_t row);
  // Removes one row (an ignored cache's row goes without a refill).
  void removeRow(size_t row);

  // The cells the visible columns show for a cache; gives an empty or
  // line-break name the name "Geocache" (the record itself changes).
  std::vector<ListCell> cellsFor(Geocache& cache) const;
  // The cell of one column (by id) for a listed cache: what cellsFor gives
  // for that column. The window formats each cell it draws through this.
  ListCell cellFor(Geocache& cache, int32_t columnId) const;
  // Whether rows carry their cells (the option buildCells).
  bool buildsCells() const { return options_.buildCells; }
  // The "Found" image: archived 19, unavailable 20, found 17, own cache 18,
  // else blank 11.
  int foundImage(const Geocache& cache) const;
  static int noteImage(const Geocache& cache);

  // Indexes into `columns` of every column in the order shown: "Type" first,
  // then the ids of columnOrder, then any column it does not name.
  std::vector<size_t> orderedColumns() const;
  // Indexes into `columns` of the shown columns, in the order shown; the
  // first column ("Type") is always shown.
  std::vector<size_t> visibleColumns() const;
  // The shown columns were moved into this order (ids): columnOrder takes
  // it, each hidden column staying after the column it followed. "Type"
  // stays first.
  void setShownOrder(const std::vector<int32_t>& shownIds);
  // The position among the shown columns of the column with that id, or -1.
  int visibleColumnPosition(int32_t columnId) const;
  // Index into `columns` of the column with that caption, or -1.
  int columnIndexOf(const std::u16string& header) const;

  // --- files of the program folder ---
  static std::string defaultGpxFilePath();  // <state folder>/DefaultGpxFile.txt
  // "LoadedFiles.txt" beside the settings: the files of the last load of
  // several, one path a line, the first being the auto-reload file's (so
  // the settings and that file stay as they were). Written by finishLoad,
  // deleted after a load of one file.
  std::string loadedFilesPath() const;
  // What the next start reopens for the auto-reload file `first`: the set
  // that LoadedFiles.txt keeps when it starts with `first` (the files of it
  // that are still there), else `first` alone.
  std::vector<std::string> filesToReopen(const std::string& first) const;
  // Writes gpxPath there (UTF-16LE, no byte-order mark, no terminator), or
  // deletes the file; both do nothing when program files are not written.
  void writeDefaultGpxFile();
  void deleteDefaultGpxFile();
  // <cache folder>/<MD5 of the local date record>.html: the name of a new
  // cache page or report (newPagePath).
  static std::string newPageFilePath();

  // --- owned objects ---
  Platform& platform() { return platform_; }
  CacheDatabase& database() { return *database_; }
  FilterManager& filters() { return filters_; }
  // The search box: rows show only the caches it matches as well. Like the
  // filters, it must not change while a load runs.
  QuickSearch& quickSearch() { return quickSearch_; }
  // Whether a filter that is on keeps some loaded cache out of the list (the
  // search box aside), as when the rows were last built; a row taken out
  // since counts as hidden by the filters.
  bool filtersHideCaches() const;
  CacheListsFilter* cacheListsFilter() const;  // filter id 3
  FieldNoteStore& fieldNotes() { return fieldNotes_; }
  MyTravelBugList& travelBugs() { return *travelBugs_; }
  MyCacheList& myCaches() { return *myCaches_; }
  WaypointList& bookmarks() { return *bookmarks_; }
  ExportLocationList& exportLocations() { return *exportLocations_; }
  FieldNotesReportOptions& reportOptions() { return reportOptions_; }
  // "Export.ini" beside the settings file: read by loadSettings, written
  // by saveSettings when it changed.
  std::string exportOptionsPath() const { return exportOptionsPathBeside(settingsFile_.path()); }
  // The record of the notes already written to a field notes file.
  std::string exportedFieldNotesPath() const;

  Coordinate centre;
  // The settings file's twelve columns, then the desktop's own (ids 12..19),
  // which the settings file never holds.
  std::vector<ListColumn> columns;
  // The order the columns are shown in, as column ids (kept by the window);
  // empty for the order of `columns`.
  std::vector<int32_t> columnOrder;
  int sortColumn = -1;  // index into columns
  std::u16string userAlias;
  bool doubleTapOpensPage = false;
  bool autoReloadLastFile = true;
  ExportOptions exportOptions;  // kept in exportOptionsPath(), not the settings
  bool settingsDirty = false;
  int32_t loadedSettingsVersion = 0;  // of the last file read; 0 when none was
  std::string gpxPath;
  // Every file the list shows (gpxPath first); empty while none is loaded.
  std::vector<std::string> gpxPaths;
  std::string cachePagePath;
  std::string reportPagePath;

  // The settings version the program writes.
  static constexpr int32_t kSettingsVersion = SettingsFile::kVersion;

 private:
  SettingsItems settingsItems();
  // Appends every desktop column `columns` lacks.
  void addDesktopColumns();
  // Replaces a small file of the program folder whole (logged on failure).
  static void writeProgramFile(const std::string& path, const std::string& bytes, const std::u16string& source);
  // Notes, travel bugs, ignored marks and distances of freshly loaded caches.
  void prepareLoadedCaches(CacheDatabase& database) const;
  // Reads the companion waypoint file of a loaded file, if there is one, and
  // joins its waypoints to the new caches; a failure is logged and kept for
  // reportLoad.
  static void loadCompanionWaypoints(PendingLoad& load);
  void writeLoadedFiles(const std::vector<std::string>& paths);
  // The rows of the caches the filters pass, in database order.
  // searchHidden: the caches the filters pass and the search box does not.
  std::vector<ListRow> buildRows(CacheDatabase& database, size_t* searchHidden = nullptr) const;
  static void sortRows(std::vector<ListRow>& rows, const ListColumn& column);

  Platform& platform_;
  Options options_;
  SettingsFile settingsFile_;
  std::unique_ptr<CacheDatabase> database_;
  FilterManager filters_;
  QuickSearch quickSearch_;
  size_t searchHidden_ = 0;
  FieldNoteStore fieldNotes_;
  std::unique_ptr<MyTravelBugList> travelBugs_;
  std::unique_ptr<MyCacheList> myCaches_;
  std::unique_ptr<WaypointList> bookmarks_;
  std::unique_ptr<ExportLocationList> exportLocations_;
  FieldNotesReportOptions reportOptions_;
  std::vector<ListRow> rows_;
};
