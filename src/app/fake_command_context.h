// A CommandContext without a window, for the tests of a room's commands: a
// session on the test's platform, records of what the commands asked of
// the list, and a registry to install the room's commands into. The list's
// changes go straight to the session's own calls.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/command_context.h"
#include "app/command_registry.h"
#include "cachelist/cache_list_session.h"
#include "pages/cache_page_generator.h"
#include "platform/qt/qt_platform.h"

class FakeCommandContext : public CommandContext {
 public:
  explicit FakeCommandContext(QtPlatform& platform) : platform_(platform), session_(platform) {}

  CacheListSession& session() override { return session_; }
  QtPlatform& platform() override { return platform_; }
  CachePageGenerator& pageGenerator() override { return pageGenerator_; }
  Geocache* selectedCache() const override { return selected; }
  std::vector<Geocache*> selectedCaches() const override {
    if (!selection.empty()) return selection;
    return selected ? std::vector<Geocache*>{selected} : std::vector<Geocache*>{};
  }
  void selectCaches(const std::vector<Geocache*>& caches) override {
    selection = caches;
    selected = caches.empty() ? nullptr : caches.front();
  }
  void clearSelectedCache() override {
    selected = nullptr;
    selection.clear();
  }
  void refresh(bool updateDistances) override {
    refreshes.push_back(updateDistances);
    session_.refresh(updateDistances);
  }
  void refilter() override {
    ++refilters;
    session_.fillRows();
    session_.sort();
  }
  void columnsChanged() override { ++columnChanges; }
  void markChanged() override { session_.markDirty(); }
  void cacheChanged(Geocache& cache) override {
    changedCaches.push_back(&cache);
    const int row = session_.rowOf(&cache);
    if (row >= 0) session_.refreshRow(static_cast<size_t>(row));
  }
  void removeFromList(Geocache& cache) override {
    const int row = session_.rowOf(&cache);
    if (row >= 0) session_.removeRow(static_cast<size_t>(row));
  }
  void centreOn(double latitude, double longitude) override {
    centres.emplace_back(latitude, longitude);
    session_.centre.set(latitude, longitude);
    session_.refresh(true);
    session_.markDirty();
  }
  void loadGpx(const std::string& path) override {
    loads.push_back(path);
    if (!path.empty()) session_.loadGpx(path);
  }
  void loadGpxFiles(const std::vector<std::string>& paths) override {
    // No path asks for a file, as loadGpx("") does.
    if (paths.empty()) loads.push_back({});
    for (const std::string& path : paths) loads.push_back(path);
    if (!paths.empty()) session_.loadGpx(paths);
  }
  bool singleTapOpens() const override { return singleTap; }
  void setSingleTapOpens(bool on) override { singleTap = on; }
  void setTapsAllowed(bool on) override { tapsAllowed.push_back(on); }
  QWidget* dialogParent() override { return &parent_; }

  int rowCount() const { return static_cast<int>(session_.rows().size()); }

  Geocache* selected = nullptr;
  std::vector<Geocache*> selection;  // the selected rows' caches, when several
  bool singleTap = false;
  std::vector<bool> refreshes;  // each refresh, with its updateDistances
  int columnChanges = 0;
  int refilters = 0;
  std::vector<Geocache*> changedCaches;
  std::vector<std::pair<double, double>> centres;
  std::vector<std::string> loads;
  std::vector<bool> tapsAllowed;

 private:
  QtPlatform& platform_;
  CacheListSession session_;
  CachePageGenerator pageGenerator_;
  QWidget parent_;
};
