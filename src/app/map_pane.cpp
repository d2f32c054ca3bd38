/*
 * Joins the list view and the map in one splitter and ties them to the menu commands, the GPS
 * follower and the stored layout. Marker actions reach the list view through hooks, while source
 * failures and receiver positions arrive as signals. Showing and hiding goes through setMapShown,
 * which loads the tile source when there is none yet, shares out the width and moves the focus.
 * restoreLayout therefore sets the splitter and the view first and calls setMapShown last.
 */
#include "app/map_pane.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>

#include "app/cache_table_model.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/gps/gps_follower.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "app/main_frame.h"
#include "app/map/map_source_dlg.h"
#include "app/map/map_view.h"
#include "map/map_options.h"
#include "map/qt_tile_source.h"
#include "platform/qt/qt_platform.h"

namespace {

constexpr char kShownKey[] = "map/shown";
constexpr char kSplitterKey[] = "map/splitter";
constexpr char kLatitudeKey[] = "map/latitude";
constexpr char kLongitudeKey[] = "map/longitude";
constexpr char kZoomKey[] = "map/zoom";
constexpr int kStatusMessageMs = 15000;

}  // namespace

// The splitter belongs to the frame, and both the list view and the map become its children. The
// map starts hidden, and no tile source is made until it is shown or one is chosen.
CMapPane::CMapPane(CMainFrame& frame, CKestravaDoc& doc, CKestravaView& view, CCommandRegistry& commands,
                   CGpsFollower& gps)
    : QObject(&frame),
      frame_(frame),
      doc_(doc),
      view_(view),
      commands_(commands),
      gps_(gps),
      splitter_(new QSplitter(Qt::Horizontal, &frame)) {
  splitter_->setObjectName("listAndMap");
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(&view_);
  map_ = new CMapView(doc_.session(), doc_.tableModel(), doc_.selectionModel(), splitter_);
  map_->setObjectName("map");
  splitter_->addWidget(map_);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 2);
  map_->hide();
  frame_.setCentralWidget(splitter_);
  map_->setHooks({[this](int row) { view_.takeRow(row); }, [this](int row) { view_.openRowPage(row); },
                  [this](int row, const QPoint& at) { view_.showRowMenu(row, at); }});
  // A failing source is said once, in the status bar.
  connect(map_, &CMapView::sourceFailed, this,
          [this](const QString& message) { frame_.statusBar()->showMessage(message, kStatusMessageMs); });
  connect(&gps_, &CGpsFollower::stateChanged, this, &CMapPane::showReceiver);
  installCommands();
}

void CMapPane::installCommands() {
  commands_.add(kCmdViewMap, [this] { setMapShown(!shown_); });
  // The map is shown first, so that centring happens in a map the user can see; the same holds for
  // showing all caches.
  commands_.add(kCmdCentreOnSelection, [this] {
    if (!shown_) setMapShown(true);
    map_->centreOnSelection();
  });
  commands_.add(kCmdShowAllShown, [this] {
    if (!shown_) setMapShown(true);
    map_->showAllShown();
  });
  commands_.add(kCmdMapSource, [this] { chooseSource(); });
}

void CMapPane::setMapShown(bool on) {
  // Worked out before shown_ changes. It depends on the source being null, so a source that could
  // not be made is tried again the next time the map is shown.
  const bool first = on && !shown_ && !map_->source();
  shown_ = on;
  if (first) loadSource();
  map_->setVisible(on);
  fitToWidth();
  // Shown for the first time, the map gets two fifths of the width, not the
  // little a hidden widget's size hint left it.
  if (on && !sized_) {
    sized_ = true;
    // A width of 1200 gives 720 for the list and 480 for the map. Subtracting for the list's part
    // keeps the sum exact despite integer division.
    const int width = splitter_->width();
    splitter_->setSizes({width - width * 2 / 5, width * 2 / 5});
  }
  if (QAction* action = frame_.commandAction(kCmdViewMap)) action->setChecked(on);
  if (on) map_->setFocus(Qt::OtherFocusReason);
  else view_.setFocus(Qt::OtherFocusReason);
}

// With the map shown, a frame 500 wide hides the list and one 1200 wide keeps it. With the map
// hidden the list is visible at any width.
void CMapPane::fitToWidth() { view_.setVisible(!shown_ || frame_.width() >= kNarrowWidth); }

void CMapPane::loadSource() {
  const std::string settings = doc_.session().settingsPath();
  const map::MapOptions options = map::loadMapOptions(map::mapOptionsPathBeside(settings));
  QString error;
  std::unique_ptr<CTileSource> source =
      makeTileSource(options, QString::fromStdString(map::tileCacheFolderBeside(settings)), &error);
  // Handed over even when null, which leaves the plain background. The error then goes to the
  // status bar, whereas chooseSource uses a message box.
  map_->setSource(std::move(source));
  if (!error.isEmpty()) frame_.statusBar()->showMessage(error, kStatusMessageMs);
}

// Cancelling changes nothing. If Map.ini cannot be written, the user is warned but the choice
// still applies to this run. The source is set before the map is shown, so setMapShown does not
// load it a second time.
void CMapPane::chooseSource() {
  const std::string path = map::mapOptionsPathBeside(doc_.session().settingsPath());
  CMapSourceDlg dialog(doc_.platform(), &frame_);
  dialog.options = map::loadMapOptions(path);
  if (dialog.DoModal() != QDialog::Accepted) return;
  if (!map::saveMapOptions(path, dialog.options))
    doc_.platform().messageBox(u"The map's source could not be kept in Map.ini.", u"Map", MessageIcon::Warning,
                               MessageButtons::Ok);
  QString error;
  std::unique_ptr<CTileSource> source = makeTileSource(
      dialog.options, QString::fromStdString(map::tileCacheFolderBeside(doc_.session().settingsPath())), &error);
  map_->setSource(std::move(source));
  if (!error.isEmpty())
    doc_.platform().messageBox(error.toStdU16String(), u"Map", MessageIcon::Warning, MessageButtons::Ok);
  if (!shown_) setMapShown(true);
}

// Without following or without a fix the position is cleared, so no old position stays on the map.
// A fix without an error estimate passes 0, which means none.
void CMapPane::showReceiver() {
  const GpsState state = gps_.state();
  if (gps_.following() && state.hasFix())
    map_->setReceiver(MapPosition{state.latitude, state.longitude}, state.horizontalError.value_or(0));
  else map_->setReceiver(std::nullopt, 0);
}

void CMapPane::saveLayout() const {
  QSettings desktop(desktopSettingsFile(), QSettings::IniFormat);
  desktop.setValue(kShownKey, shown_);
  // Before the map was ever sized, the splitter holds no useful sizes; storing them would stop the
  // next run from giving the map its first share.
  if (sized_) desktop.setValue(kSplitterKey, splitter_->saveState());
  const map::Viewport& view = map_->viewport();
  desktop.setValue(kLatitudeKey, map::latitudeOf(view.centre.y));
  desktop.setValue(kLongitudeKey, map::longitudeOf(view.centre.x));
  desktop.setValue(kZoomKey, view.zoom);
}

void CMapPane::restoreLayout() {
  QSettings desktop(desktopSettingsFile(), QSettings::IniFormat);
  // sized_ becomes true only if the state was accepted; otherwise setMapShown below still hands
  // out the first sizes.
  if (desktop.contains(kSplitterKey)) sized_ = splitter_->restoreState(desktop.value(kSplitterKey).toByteArray());
  bool latitudeOk = false;
  bool longitudeOk = false;
  bool zoomOk = false;
  const double latitude = desktop.value(kLatitudeKey).toDouble(&latitudeOk);
  const double longitude = desktop.value(kLongitudeKey).toDouble(&longitudeOk);
  const int zoom = desktop.value(kZoomKey).toInt(&zoomOk);
  // A missing or unreadable value leaves its flag false, and a NaN fails the range comparisons, so
  // the view is restored whole or not at all.
  if (latitudeOk && longitudeOk && zoomOk && std::abs(latitude) <= 90 && std::abs(longitude) <= 180)
    map_->setView(latitude, longitude, zoom);
  setMapShown(desktop.value(kShownKey, false).toBool());
}
