// The settings file ("/Config/Kestrava.dat") in one place: its thirteen
// items in write order, the settings version that gates each of them on
// reading, the defaults of items not read, and the ".bad" copy of a file that
// failed its digest. The objects themselves belong to the cache list session,
// which hands them over as SettingsItems for each load and save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cachelist/list_column.h"

class CStream;
class CacheDatabase;
class Coordinate;
class ExportLocationList;
class FieldNoteStore;
struct FieldNotesReportOptions;
class FileCalls;
class FilterManager;
class MyCacheList;
class MyTravelBugList;
class WaypointList;

// Everything the file holds, in write order.
struct SettingsItems {
  Coordinate& centre;                      // 1
  FieldNoteStore& fieldNotes;              // 2
  MyTravelBugList& travelBugs;             // 3
  FilterManager& filters;                  // 4
  CacheDatabase& database;                 // 5: storeLongTexts
  std::vector<ListColumn>& columns;        // 7 (6 is the settings version)
  int& sortColumn;                         // set to "Dist." when columns are read
  std::u16string& userAlias;               // 8
  FieldNotesReportOptions& reportOptions;  // 9
  MyCacheList& myCaches;                   // 10
  WaypointList& bookmarks;                 // 11
  ExportLocationList& exportLocations;     // 12
  bool& doubleTapOpensPage;                // 13
  bool& autoReloadLastFile;                // 13
};

enum class SettingsLoad {
  NoFile,      // no settings file: defaults
  Loaded,      // read (an empty file reads as defaults too)
  Unreadable,  // could not be opened: defaults
  Corrupt,     // failed its digest check: defaults
};

class SettingsFile {
 public:
  // The settings version the program writes.
  static constexpr int32_t kVersion = 106;

  // `calls` (null for the system's) is what the save writes through.
  SettingsFile(std::string path, FileCalls* calls);

  const std::string& path() const { return path_; }

  // Reads every item the file's settings version holds; items not read keep
  // their defaults. `version` gets the settings version when items were read.
  // A file that fails its digest is remembered so that the next save keeps
  // it beside the new one as "<settings>.bad".
  SettingsLoad load(const SettingsItems& items, int32_t& version);
  // Writes the whole file (creating its folder); false when it failed, with
  // the old file left in place.
  bool save(const SettingsItems& items);

  // Puts or gets the thirteen items; `version` is the settings version
  // written or found.
  static void serialize(CStream& stream, const SettingsItems& items, int32_t& version);

 private:
  void keepUnreadableCopy();

  std::string path_;
  FileCalls* calls_;
  bool keepBadCopyOnSave_ = false;
};
