// What a room's commands may reach of the window: the run's session, the
// platform, the selected cache, the few changes of the list a command makes
// and the parent of its dialogs. The document that the views share
// implements it; room tests use a fake. A room includes this header, never
// a view's.
#pragma once

#include <string>
#include <vector>

class CachePageGenerator;
class CacheListSession;
class Geocache;
class QWidget;
class QtPlatform;

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  virtual CacheListSession& session() = 0;
  virtual QtPlatform& platform() = 0;
  virtual CachePageGenerator& pageGenerator() = 0;
  // The cache of the last tap or key, or null: what a command for one cache
  // works on.
  virtual Geocache* selectedCache() const = 0;
  // Every cache of the selected rows, in list order; the selected cache
  // alone when no row is selected; empty when there is none.
  virtual std::vector<Geocache*> selectedCaches() const = 0;
  // Selects the rows of these caches (those still listed), the first one
  // becoming the selected cache.
  virtual void selectCaches(const std::vector<Geocache*>& caches) = 0;
  // Forgets the selected cache, as when its row went away.
  virtual void clearSelectedCache() = 0;
  // The list again from the filters, sorted by distance, the distances
  // recomputed first when asked; says why when no row results.
  virtual void refresh(bool updateDistances) = 0;
  // The rows again from the filters, in the list's order (the ignore list
  // changed for several caches); no distances, no messages.
  virtual void refilter() = 0;
  // The shown columns changed (their set or order): the list is rebuilt.
  virtual void columnsChanged() = 0;
  // The settings changed and go out with the next save.
  virtual void markChanged() = 0;
  // A cache's note or travel bugs changed: its row is drawn again, and goes
  // when the cache lists filter no longer lets the cache through.
  virtual void cacheChanged(Geocache& cache) = 0;
  // The cache's row goes, without a refill.
  virtual void removeFromList(Geocache& cache) = 0;
  // A centre the user chose: following the receiver ends, the list is
  // measured and sorted from it, and it is saved like any centre.
  virtual void centreOn(double latitude, double longitude) = 0;
  // Loads a GPX file in the background; an empty path asks for one.
  virtual void loadGpx(const std::string& path) = 0;
  // Several files as one list (gpx_file_set.h); none asks for them.
  virtual void loadGpxFiles(const std::vector<std::string>& paths) = 0;
  // The desktop's clicks (off) or a touch screen's taps (on).
  virtual bool singleTapOpens() const = 0;
  virtual void setSingleTapOpens(bool on) = 0;
  // Off while a command's page of the selected cache is open: taps on the
  // list then do nothing.
  virtual void setTapsAllowed(bool on) = 0;
  virtual QWidget* dialogParent() = 0;
};
