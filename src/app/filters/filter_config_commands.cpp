#include "app/filters/filter_config_commands.h"

#include "app/commands.h"
#include "app/filters/filter_bearing_distance_dlg.h"
#include "app/filters/filter_ratings_dlg.h"
#include "app/filters/filter_strings_dlg.h"
#include "app/filters/filter_type_container_dlgs.h"
#include "app/kestrava_view.h"
#include "app/main_frame.h"
#include "platform/qt_platform.h"
#include "app/filters/search_dlg.h"
#include "cachedb/cache_database.h"
#include "cachelist/list_status.h"
#include "filters/bearing_distance_filter.h"
#include "filters/cache_type_filter.h"
#include "filters/container_filter.h"
#include "filters/rating_filter.h"
#include "filters/search_filter.h"
#include "filters/string_filter.h"

namespace {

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

// The list's distance unit for the distance box: the main window's centre
// holds it.
std::u16string currentUnit(QtPlatform& platform) {
  auto* frame = qobject_cast<CMainFrame*>(platform.mainWindow());
  if (!frame) return {};
  return distanceUnitAbbreviation(frame->view()->session().centre.unitDivisor());
}

}  // namespace

void addFilterConfigDialogs(FilterConfigTable& table) {
  table[kCacheTypesFilterId] = dialogOn<CFilterCacheTypesDlg, CacheTypeFilter>();
  table[kContainersFilterId] = dialogOn<CFilterContainersDlg, ContainerFilter>();
  table[kBearingDistanceFilterId] = [](QtPlatform& platform, CacheFilter& filter, CacheDatabase&, QWidget* parent) {
    CFilterBearingDistanceDlg dialog(platform, static_cast<BearingDistanceFilter&>(filter), parent);
    dialog.unit = currentUnit(platform);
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

void runSearchCommand(CKestravaView& view) {
  auto* filter = dynamic_cast<SearchFilter*>(view.session().filters().FindById(kSearchFilterId));
  if (!filter) return;
  CSearchDlg dialog(view.platform(), *filter, true, &view);
  if (dialog.DoModal() != QDialog::Accepted) return;
  filter->SetEnabled(dialog.searchEnabled());
  view.refresh(false);
  view.markDirty();
}

void installFilterConfigCommands(CKestravaView& view) {
  addFilterConfigDialogs(view.filterConfigs());
  view.setCommandHandler(kCmdSearch, [&view] { runSearchCommand(view); });
}
