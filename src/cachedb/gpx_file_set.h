// Several GPX files (or ZIP archives of them) loaded as one list, as a user
// keeps several pocket queries: a cache that more than one file holds is
// listed once, with the record of the newest of them and the logs of all
// (one per log id, newest first), since an older pocket query keeps logs a
// newer one no longer carries. The same for additional waypoints: one per
// code, the newest file's. Linear in the caches and logs read: codes are
// matched through a hash map. The window and the tool load through here.
#pragma once

#include <string>
#include <vector>

#include "cachedb/cache_database.h"

// Empties the database and reads every file into it: a GPX file with its
// companion waypoint file beside it (additional_waypoint.h), or a ZIP
// archive (zip_input.h). A file named twice is read once. A file that fails
// adds nothing and does not stop the others; the database's loadedFiles say
// how each went. Returns LoadOk when at least one file loaded, LoadCancelled
// when the observer cancelled (the database is then empty), else the first
// file's failure, with every file's message in lastError().
int loadGpxFiles(CacheDatabase& database, const std::vector<std::string>& paths, bool textStoreEnabled);
