// Showing generated pages without any toolkit: each caller keeps the path of
// the last page it produced; a new page replaces it under a fresh name in the
// cache folder (CPath::GetCacheDir) and is handed to the platform's viewer only when it
// was written. Also the report and help commands of the main menu, so the
// window and the command-line tool share them.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>

class CacheDatabase;
class CachePageGenerator;
class FieldNoteStore;
class Geocache;
class Platform;
struct FieldNotesReportOptions;

// <cache folder>/<MD5 of the current local date record>.html. Creates the
// folder; outside the program's own Docs/ it also gets "Images", a link to
// the program's Docs/Images, as the pages show their images from "./Images/".
std::string newPagePath();

// Deletes the file at lastPath (when not empty) and points lastPath at a new
// page path.
void replacePagePath(std::string& lastPath);

// Writes the cache's page under a new name (replacing the last one) and opens
// it; when it cannot be written, says so and opens nothing. True when opened.
bool publishCachePage(Platform& platform, const CachePageGenerator& generator, CacheDatabase& database,
                      Geocache& cache, std::string& lastPagePath);

struct FieldNotesReportOutcome {
  bool accepted = false;     // the options were confirmed: the settings changed
  bool opened = false;       // the report was written and handed to the viewer
  bool refreshList = false;  // notes were deleted: the list must be refilled
};

// The "Field Notes" report command. askOptions runs the options dialog on
// the options and returns true for OK; on Cancel the user is told
// "Field Notes Report Canceled" and nothing is written. The last report
// (reportPagePath) is deleted only once a new one has been written. With
// onlyCaches, the report holds the notes of those caches only.
FieldNotesReportOutcome runFieldNotesReport(Platform& platform, FieldNotesReportOptions& options,
                                            const std::function<bool(FieldNotesReportOptions&)>& askOptions,
                                            FieldNoteStore& notes, CacheDatabase& database, std::string& reportPagePath,
                                            const std::unordered_set<const Geocache*>* onlyCaches = nullptr);

// The "Help" command: opens <program folder>/Docs/Help.html as it is.
void openHelpPage(Platform& platform);
