#include "app/filters/filter_config_commands.h"

#include <memory>
#include <unordered_set>

#include "app/command_context.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/filters/filter_bearing_distance_dlg.h"
#include "app/filters/filter_ratings_dlg.h"
#include "app/filters/filter_strings_dlg.h"
#include "app/filters/filter_type_container_dlgs.h"
#include "app/filters/search_dlg.h"
#include "cachedb/cache_database.h"
#include "cachelist/cache_list_session.h"
#include "cachelist/list_status.h"
#include "filters/bearing_distance_filter.h"
#include "filters/cache_lists_filter.h"
#include "filters/cache_type_filter.h"
#include "filters/container_filter.h"
#include "filters/rating_filter.h"
#include "filters/search_filter.h"
#include "filters/string_filter.h"
#include "platform/qt/qt_platform.h"

namespace {

const std::u16string kIgnoreOwnerPrefix = u"Ignore all caches by: ";

// Runs a dialog of type Dialog on the filter, which the table's id says is
// a Filter.
template <class Dialog, class Filter>
FilterConfigHandler dialogOn() {
  return [](QtPlatform& platform, CacheFilter& filter, CacheDatabase&, QWidget* parent) {
    Dialog dialog(platform, static_cast<Filter&>(filter), parent);
    dialog.DoModal();
  };
}

// The values of a place filter come from the loaded file each time, so a
// newly loaded file's states or countries show up (switched off) at once.
FilterConfigHandler stringsDialog(std::vector<std::u16string> CacheDatabase::*values) {
  return [values](QtPlatform& platform, CacheFilter& filter, CacheDatabase& database, QWidget* parent) {
    auto& strings = static_cast<StringFilter&>(filter);
    strings.MergeValues(database.*values);
    CFilterStringsDlg dialog(platform, strings, parent);
    dialog.DoModal();
  };
}

}  // namespace

void addFilterConfigDialogs(FilterConfigTable& table, CommandContext& context) {
  table[kCacheTypesFilterId] = dialogOn<CFilterCacheTypesDlg, CacheTypeFilter>();
  table[kContainersFilterId] = dialogOn<CFilterContainersDlg, ContainerFilter>();
  // The distance box names the list's distance unit.
  table[kBearingDistanceFilterId] = [&context](QtPlatform& platform, CacheFilter& filter, CacheDatabase&,
                                               QWidget* parent) {
    CFilterBearingDistanceDlg dialog(platform, static_cast<BearingDistanceFilter&>(filter), parent);
    dialog.unit = distanceUnitAbbreviation(context.session().centre.unitDivisor());
    dialog.DoModal();
  };
  table[kStatesFilterId] = stringsDialog(&CacheDatabase::states);
  table[kCountriesFilterId] = stringsDialog(&CacheDatabase::countries);
  // Switching the search on or off belongs to the manager's own check boxes
  // here, so the dialog's check box stays hidden and its result unused.
  table[kSearchFilterId] = [](QtPlatform& platform, CacheFilter& filter, CacheDatabase&, QWidget* parent) {
    CSearchDlg dialog(platform, static_cast<SearchFilter&>(filter), false, parent);
    dialog.DoModal();
  };
  table[kRatingsFilterId] = dialogOn<CFilterRatingsDlg, RatingFilter>();
}

void runFiltersCommand(CommandContext& context, const FilterConfigTable& configs) {
  CacheListSession& session = context.session();
  CFilterMgrDlg dialog(context.platform(), session.filters(), session.database(), configs, context.dialogParent());
  if (dialog.DoModal() != QDialog::Accepted) return;
  context.refresh(false);
  context.markChanged();
}

void runSearchCommand(CommandContext& context) {
  auto* filter = dynamic_cast<SearchFilter*>(context.session().filters().FindById(kSearchFilterId));
  if (!filter) return;
  CSearchDlg dialog(context.platform(), *filter, true, context.dialogParent());
  if (dialog.DoModal() != QDialog::Accepted) return;
  filter->SetEnabled(dialog.searchEnabled());
  context.refresh(false);
  context.markChanged();
}

void runIgnoreCacheCommand(CommandContext& context, IgnoreUndo* undo) {
  const std::vector<Geocache*> caches = context.selectedCaches();
  CacheListsFilter* filter = context.session().cacheListsFilter();
  if (caches.empty() || !filter) return;
  if (undo) undo->ids.clear();
  for (Geocache* cache : caches) {
    if (undo && !cache->ignored) undo->ids.push_back(cache->cacheId);
    filter->Ignore(*cache);
  }
  // One row goes without a refill; several rows at once in one refill, as
  // taking them out one by one costs a pass over the list each.
  if (caches.size() == 1) {
    if (!caches.front()->visible) context.removeFromList(*caches.front());
  } else {
    context.refilter();
  }
  context.clearSelectedCache();
  context.markChanged();
}

void runIgnoreOwnerCommand(CommandContext& context, IgnoreUndo* undo) {
  Geocache* selected = context.selectedCache();
  CacheListsFilter* filter = context.session().cacheListsFilter();
  if (!selected || !filter) return;
  const std::u16string owner = selected->owner;
  if (context.platform().messageBox(kIgnoreOwnerPrefix + owner + u" ?", u"Confirm Operation", MessageIcon::Question,
                                    MessageButtons::OkCancel) != DialogResult::Ok)
    return;
  if (undo) undo->ids.clear();
  for (auto& cache : context.session().database().caches) {
    if (cache->owner != owner) continue;
    if (undo && !cache->ignored) undo->ids.push_back(cache->cacheId);
    filter->Ignore(*cache);
  }
  context.clearSelectedCache();
  context.refresh(false);
  context.markChanged();
}

void runUndoIgnoreCommand(CommandContext& context, IgnoreUndo& undo) {
  CacheListsFilter* filter = context.session().cacheListsFilter();
  if (undo.ids.empty() || !filter) return;
  const std::unordered_set<int32_t> ids(undo.ids.begin(), undo.ids.end());
  undo.ids.clear();
  // Caches of another file than the one loaded now cannot be found: they
  // stay on the list, where the Ignored Caches dialog shows them once loaded.
  std::vector<Geocache*> restored;
  for (auto& cache : context.session().database().caches) {
    if (!cache->ignored || !ids.contains(cache->cacheId)) continue;
    filter->Unignore(*cache);
    restored.push_back(cache.get());
  }
  if (restored.empty()) return;
  context.refilter();
  context.selectCaches(restored);
  context.markChanged();
}

void installFilterConfigCommands(CCommandRegistry& registry, CommandContext& context) {
  auto configs = std::make_shared<FilterConfigTable>(defaultFilterConfigs());
  addFilterConfigDialogs(*configs, context);
  registry.add(kCmdFilters, [&context, configs] { runFiltersCommand(context, *configs); });
  registry.add(
      kCmdActiveFilters, [&context, configs] { runFiltersCommand(context, *configs); },
      [&context] { return context.session().filters().CountEnabled() > 0; });
  registry.add(kCmdSearch, [&context] { runSearchCommand(context); });
  auto undo = std::make_shared<IgnoreUndo>();
  registry.add(kCmdIgnoreCache, [&context, undo] { runIgnoreCacheCommand(context, undo.get()); });
  registry.add(kCmdIgnoreOwner, [&context, undo] { runIgnoreOwnerCommand(context, undo.get()); });
  registry.add(
      kCmdUndoIgnore, [&context, undo] { runUndoIgnoreCommand(context, *undo); },
      [undo] { return !undo->ids.empty(); });
}
