/*
 * Drives the map inside a whole main window: a test opens a GPX list, shows the map pane, acts by
 * mouse, keys, wheel or menu command, and compares the list view with the map. The fixture leaves
 * a Map.ini without tiles in the test's folder. A test that wants another source must replace that
 * file before the map is first shown, because the pane reads it then. Marker positions are asked
 * afresh for each click, since panning, zooming and sorting all move them.
 */
#include "app/map/map_view.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/gps/gps_follower.h"
#include "app/map/map_source_dlg.h"
#include "app/map_pane.h"
#include "gps/gpsfake_session.h"
#include "map/qt_tile_server_test_support.h"
#include "map/qt_tile_source.h"

namespace {

class MapWindowTest : public WindowTest {
 protected:
  MapWindowTest() {
    // No test reaches a tile server beyond this machine.
    std::filesystem::create_directories(folder.file("/Config"));
    // Has to be on disk before setMapShown first runs, which is when CMapPane::loadSource reads
    // it.
    writeFileBytes(folder.file("/Config/Map.ini"), "[Map]\nSource=none\n");
  }
  // The window is resized and exposed before the fit, so showAllShown works with the map's real
  // size. The default 1200 pixels is above kNarrowWidth, so the list stays visible beside the map.
  // The caller must have opened a list first, as frame is used at once.
  CMapView& showMap(CKestravaView&, QSize size = QSize(1200, 700)) {
    frame->resize(size);
    frame->mapPane()->setMapShown(true);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CMapView& map = *frame->mapPane()->map();
    map.showAllShown();
    return map;
  }
  // Mouse events take whole pixels, hence the rounding. A row without a marker gives (-1, -1),
  // which lies outside the widget.
  static QPoint markerOf(CMapView& map, int row) { return map.pointOfRow(row).toPoint(); }
};

TEST_F(MapWindowTest, SelectionIsOneThingInTheListAndOnTheMap) {
  CKestravaView& view = openThree();
  CMapView& map = showMap(view);
  ASSERT_EQ(map.markers().caches.size(), 3u);
  EXPECT_EQ(map.selectedRow(), -1);
  // A row chosen in the list highlights its marker.
  view.takeRow(1);
  EXPECT_EQ(map.selectedRow(), 1);
  // A marker clicked selects its row.
  QTest::mouseClick(&map, Qt::LeftButton, {}, markerOf(map, 2));
  EXPECT_EQ(view.currentIndex().row(), 2);
  EXPECT_EQ(view.selectedCache(), view.cacheAt(2));
  EXPECT_EQ(map.selectedRow(), 2);
  // A row far off the map brings its marker into view.
  map.setView(-40, 120, 12);
  // Row 2 was selected until now, so this is a real change of selection, and that is what makes
  // the map centre on the marker.
  view.takeRow(0);
  const QPointF at = map.pointOfRow(0);
  EXPECT_NEAR(at.x(), map.width() / 2.0, 1);
  EXPECT_NEAR(at.y(), map.height() / 2.0, 1);
  // A sort keeps the selection on its cache.
  Geocache* chosen = view.selectedCache();
  // Sorting may give the chosen cache another row number, so the check below compares the cache
  // itself. Indexing the markers by row works here because all three caches have coordinates.
  view.headerTap(section(view, kNameColumn));
  EXPECT_EQ(map.markers().caches[static_cast<size_t>(map.selectedRow())], chosen);
}

// A row whose cache has no coordinates has no marker; the rows after it
// still find theirs, and a click on a marker still selects its own row.
TEST_F(MapWindowTest, ARowWithoutCoordinatesHasNoMarkerAndTheOthersKeepTheirs) {
  std::vector<TestCache> caches = threeCaches();
  // The NaN latitude is what makes this cache one without coordinates: four rows, but three
  // markers.
  caches.push_back({"GCX", "Aardvark", "Zed", std::nan(""), 0.0, 4, false});
  CKestravaView& view = open(writeGpx(caches));
  CMapView& map = showMap(view);
  ASSERT_EQ(map.markers().caches.size(), 3u);
  // By name the cache without coordinates comes first.
  view.headerTap(section(view, kNameColumn));
  ASSERT_EQ(view.cacheAt(0)->code, u"GCX");
  map.showAllShown();
  EXPECT_EQ(map.pointOfRow(0), QPointF(-1, -1));
  // Selecting a row that has no marker still records the row, although there is nothing to
  // highlight.
  view.takeRow(0);
  EXPECT_EQ(map.selectedRow(), 0);
  // With the markerless row at 0, marker and row numbers differ by one: row 1 is marker 0 and row
  // 3 is marker 2. A map that mixed up the two would select the neighbouring row.
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    QTest::mouseClick(&map, Qt::LeftButton, {}, markerOf(map, row));
    EXPECT_EQ(view.currentIndex().row(), row);
    EXPECT_EQ(map.selectedRow(), row);
  }
}

TEST_F(MapWindowTest, AMarkerOpensItsPageAndOffersTheRowsMenu) {
  CKestravaView& view = openThree();
  CMapView& map = showMap(view);
  // A double click also contains an ordinary press and release, so row 0 ends up selected as well,
  // yet its page may open just once.
  QTest::mouseDClick(&map, Qt::LeftButton, {}, markerOf(map, 0));
  ASSERT_EQ(platform.openedDocuments.size(), 1u);
  EXPECT_EQ(view.selectedCache()->code, u"GCA");

  // The list's menu of the row, then the marker's: the same entries.
  rightClick(view, rowPoint(view, 1));
  ASSERT_FALSE(platform.menusShown.empty());
  const QStringList rowMenu = platform.menusShown.back();
  // Queued after the list's own menu was shown, so the choice applies to the marker's menu and not
  // to the first one.
  platform.menuScripts.push_back(choose("Ignore Cache"));
  // Carries both positions: the local one finds the marker, the global one is where the rowMenu
  // hook puts the menu.
  QContextMenuEvent event(QContextMenuEvent::Mouse, markerOf(map, 1), map.mapToGlobal(markerOf(map, 1)));
  QApplication::sendEvent(&map, &event);
  EXPECT_EQ(platform.menusShown.back(), rowMenu);
  // Ignoring the cache takes its row and its marker away at once.
  EXPECT_EQ(view.rowCount(), 2);
  EXPECT_EQ(map.markers().caches.size(), 2u);
  for (const Geocache* cache : map.markers().caches) EXPECT_NE(cache->code, u"GCC");
}

TEST_F(MapWindowTest, FiltersAndLoadsChangeTheMarkersAtOnce) {
  CKestravaView& view = openThree();
  CMapView& map = showMap(view);
  ASSERT_EQ(map.markers().caches.size(), 3u);
  // Nothing waits between the filter and the check, so the markers must already be right when
  // markers() returns.
  frame->doc().setQuickSearch("Charlie");
  ASSERT_EQ(map.markers().caches.size(), 1u);
  EXPECT_EQ(map.markers().caches[0]->code, u"GCC");
  frame->doc().setQuickSearch("");
  EXPECT_EQ(map.markers().caches.size(), 3u);

  std::vector<TestCache> four = threeCaches();
  four.push_back({"GCD", "Delta", "Zed", -3.0, 1.0, 4, false});
  loadAndWait(view, writeGpx(four, "four.gpx"));
  ASSERT_EQ(map.markers().caches.size(), 4u);
  // Compares pointers, not codes: after a load the markers must refer to the caches now in the
  // list, in row order.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(map.markers().caches[static_cast<size_t>(row)], view.cacheAt(row));
}

TEST_F(MapWindowTest, AFailingSourceIsSaidOnceInTheStatusBarAndTheMarkersStillShow) {
  // The server picks the port that goes into the URL, so it must exist before Map.ini is replaced,
  // and both come before the map is first shown.
  TestTileServer server;
  // Every tile of this address is answered 404.
  writeFileBytes(folder.file("/Config/Map.ini"), "[Map]\nSource=online\nUrl=http://127.0.0.1:" +
                                                     std::to_string(server.port()) + "/missing/{z}/{x}/{y}.png\n");
  CKestravaView& view = openThree();
  QStringList said;
  // Connected before the map is shown, so that the very first failure is counted. The signal also
  // comes with empty text when a message is cleared, which is not something said.
  QObject::connect(frame->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
    if (!text.isEmpty()) said << text;
  });
  CMapView& map = showMap(view);
  // Even steps pan right and odd steps zoom in, so the view keeps needing other tiles. Each step
  // repaints to start the requests, then waits at most five seconds for the source to finish.
  for (int step = 0; step < 6; ++step) {
    QTest::keyClick(&map, step % 2 ? Qt::Key_Plus : Qt::Key_Right);
    map.repaint();
    QDeadlineTimer deadline(5000);
    while (map.source() && map.source()->busy() && !deadline.hasExpired()) QTest::qWait(10);
  }
  // At least six refused requests against a single message show that repeated failures stay quiet.
  EXPECT_GE(server.paths.size(), 6u);
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].contains("404")) << said[0].toStdString();
  EXPECT_EQ(map.markers().caches.size(), 3u);
  // The plain background where the tiles would be.
  const QImage shown = map.grab().toImage();
  int plain = 0;
  // Samples one line of pixels a third of the way down. More than half must be background, which
  // leaves room for markers crossing the line.
  for (int x = 0; x < shown.width(); ++x)
    plain += shown.pixel(x, shown.height() / 3) == CMapRenderer::backgroundColour().rgb();
  EXPECT_GT(plain, shown.width() / 2);
}

TEST_F(MapWindowTest, TooltipsNameTheCacheOrCountTheCluster) {
  std::vector<TestCache> caches = threeCaches();
  // Lies 0.0001 degree from GCB, close enough to cluster at the fitted zoom and far enough to
  // separate at zoom 19. With 256-pixel tiles the world is then 134,217,728 pixels wide, so 0.0001
  // degree of longitude is about 37 pixels. The ampersand must reach the tooltip unchanged.
  caches.push_back({"GCD", "Delta & Co", "Zed", 2.0001, 0.0001, 4, false, "Multi-cache"});
  CKestravaView& view = open(writeGpx(caches));
  CMapView& map = showMap(view);
  // The row depends on the list's order, so it is looked up from the cache loaded last, which is
  // GCD.
  const int delta = view.session().rowOf(view.session().database().caches.back().get());
  ASSERT_GE(delta, 0);
  // At the fitted zoom GCB and GCD share a cluster.
  EXPECT_EQ(map.toolTipAt(markerOf(map, delta)), "2 caches (zoom in to see them)");
  map.setView(2.00005, 0.00005, 19);
  EXPECT_EQ(map.toolTipAt(markerOf(map, delta)), "GCD Delta & Co\nMulti-cache, D 1.5 / T 2");
  EXPECT_EQ(map.toolTipAt(QPoint(3, 3)), "");
}

TEST_F(MapWindowTest, WheelKeysAndDraggingZoomAndPan) {
  CKestravaView& view = openThree();
  CMapView& map = showMap(view);
  map.setView(1, 0, 8);
  map.setFocus();
  QTest::keyClick(&map, Qt::Key_Plus);
  EXPECT_EQ(map.viewport().zoom, 9);
  QTest::keyClick(&map, Qt::Key_Minus);
  QTest::keyClick(&map, Qt::Key_Minus);
  EXPECT_EQ(map.viewport().zoom, 7);
  // World points are fractions of the world's width, so a pan in pixels is divided by that width.
  // With 256-pixel tiles, zoom 7 gives 32,768 pixels and a 96-pixel step moves the centre by about
  // 0.0029. The y axis grows downwards, so the Down key adds to it.
  const double world = map::worldPixels(7);
  const map::WorldPoint before = map.viewport().centre;
  QTest::keyClick(&map, Qt::Key_Right);
  QTest::keyClick(&map, Qt::Key_Down);
  EXPECT_NEAR(map.viewport().centre.x - before.x, CMapView::kPanStepPixels / world, 1e-12);
  EXPECT_NEAR(map.viewport().centre.y - before.y, CMapView::kPanStepPixels / world, 1e-12);

  // Dragging moves the map with the pointer: the point under it stays there.
  const map::WorldPoint grabbed = map.viewport().worldAt(300, 200);
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(300, 200));
  // Ten moves of (-10, +5) take the pointer from (300, 200) to (200, 250), where the button is
  // released.
  for (int step = 1; step <= 10; ++step) {
    // In a move event the held button belongs in the buttons argument, while the button that
    // caused the event is none.
    QMouseEvent move(QEvent::MouseMove, QPointF(300 - 10 * step, 200 + 5 * step), map.mapToGlobal(QPointF(300 - 10 * step, 200 + 5 * step)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
  }
  QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(200, 250));
  const map::WorldPoint now = map.viewport().worldAt(200, 250);
  EXPECT_NEAR(now.x, grabbed.x, 1e-9);
  EXPECT_NEAR(now.y, grabbed.y, 1e-9);
  EXPECT_EQ(view.selectedCache(), nullptr) << "a drag selects nothing";

  // The wheel zooms round the pointer.
  const map::WorldPoint under = map.viewport().worldAt(100, 100);
  // An angle delta of 120 is one notch, so 240 zooms two levels, from 7 to 9.
  QWheelEvent wheel(QPointF(100, 100), map.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&map, &wheel);
  EXPECT_EQ(map.viewport().zoom, 9);
  EXPECT_NEAR(map.viewport().worldAt(100, 100).x, under.x, 1e-9);
  EXPECT_NEAR(map.viewport().worldAt(100, 100).y, under.y, 1e-9);
  // A touchpad's half notches add up to one level.
  for (int half = 0; half < 2; ++half) {
    // The first -60 is just stored and the zoom stays 9; the second completes -120 and brings it
    // to 8.
    QWheelEvent small(QPointF(100, 100), map.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -60), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &small);
    EXPECT_EQ(map.viewport().zoom, 9 - half);
  }

  // The View menu's commands.
  view.takeRow(2);
  // Comes after the row is taken, because selecting a row can move the map to its marker and would
  // undo this view.
  map.setView(-40, 100, 5);
  frame->commandAction(kCmdCentreOnSelection)->trigger();
  EXPECT_NEAR(map.pointOfRow(2).x(), map.width() / 2.0, 1);
  frame->commandAction(kCmdShowAllShown)->trigger();
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(map.rect().contains(markerOf(map, row))) << row;
}

TEST_F(MapWindowTest, TheLayoutIsKeptBetweenRunsAndANarrowWindowSwapsListAndMap) {
  CKestravaView& view = openThree();
  CMapView& map = showMap(view);
  EXPECT_TRUE(frame->commandAction(kCmdViewMap)->isChecked());
  QTest::qWait(20);
  // The pane first gives the map two fifths of the splitter, which is safely above the third asked
  // for here.
  EXPECT_GT(map.width(), frame->mapPane()->splitter()->width() / 3) << "the map's first share of the width";
  map.setView(1.5, 0.25, 11);
  frame->close();
  // Ends the first run: view and map refer to destroyed widgets from here on, and the next
  // openThree builds a new window over the same settings.
  frame.reset();

  CKestravaView& again = openThree();
  // showMap is not called this time: the pane must show the map by itself from the kept layout.
  // Loading the caches must not fit them over the restored centre and zoom either.
  ASSERT_TRUE(frame->mapPane()->mapShown());
  CMapView& kept = *frame->mapPane()->map();
  EXPECT_EQ(kept.viewport().zoom, 11);
  EXPECT_NEAR(map::latitudeOf(kept.viewport().centre.y), 1.5, 1e-9);
  EXPECT_NEAR(map::longitudeOf(kept.viewport().centre.x), 0.25, 1e-9);

  // 500 is below kNarrowWidth (720), so just one of the two can be visible.
  frame->resize(500, 600);
  QTest::qWait(20);
  EXPECT_TRUE(kept.isVisible());
  EXPECT_FALSE(again.isVisible()) << "the map takes the list's place";
  frame->commandAction(kCmdViewMap)->trigger();
  EXPECT_FALSE(kept.isVisible());
  EXPECT_TRUE(again.isVisible());
  frame->resize(1200, 700);
  frame->commandAction(kCmdViewMap)->trigger();
  EXPECT_TRUE(kept.isVisible());
  EXPECT_TRUE(again.isVisible()) << "side by side";
}

TEST_F(MapWindowTest, TheMapSourceDialogKeepsItsChoiceInMapIni) {
  CKestravaView& view = openThree();
  showMap(view);
  TempDir tiles;
  // Queued before the command is triggered, since the modal dialog holds up trigger() until the
  // script has closed it.
  platform.script([&](QDialog& d) {
    auto& dialog = dynamic_cast<CMapSourceDlg&>(d);
    dialog.sources()->button(static_cast<int>(map::TileSourceKind::Online))->click();
    // Has no {y}, so the first accept() is refused with a message and the script can go on with
    // the same dialog.
    dialog.urlEdit()->setText("https://tiles.example/{z}/{x}.png");
    dialog.accept();  // refused: the dialog stays
    EXPECT_TRUE(dialog.isVisible());
    dialog.sources()->button(static_cast<int>(map::TileSourceKind::Folder))->click();
    dialog.folderEdit()->setText(QString::fromStdString(tiles.path()));
    dialog.accept();
  });
  frame->commandAction(kCmdMapSource)->trigger();
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_NE(platform.messages.back().text.find(u"{z}, {x} and {y}"), std::u16string::npos);
  EXPECT_NE(frame->mapPane()->map()->source(), nullptr);
  // Read back from disk to show that the choice was written, not merely applied to the running
  // map.
  const std::string ini = readFileBytes(folder.file("/Config/Map.ini"));
  EXPECT_NE(ini.find("Source=folder\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Folder=" + tiles.path() + "\n"), std::string::npos) << ini;
}

TEST_F(MapWindowTest, TheReceiverMovesOnTheMapWithTheWalk) {
  if (gpsfakeProgram().empty()) GTEST_SKIP() << "gpsfake is not installed (Debian package gpsd-clients)";
  GpsfakeSession fake(testDataPath("nmea/walk.nmea"), "0.02");
  ASSERT_TRUE(fake.waitUntilListening());
  // Needs the address of the running gpsfake, and is written before the window opens so that
  // following is on from the start.
  writeFileBytes(folder.file("/Config/Gps.ini"), "[GPS]\nFollow=1\nGpsd=" + fake.address() + "\n");
  CKestravaView& view = open(testDataPath("nmea/walk_caches.gpx"));
  CMapView& map = showMap(view);
  // Polls up to 300 times at 50 ms, about 15 seconds. qWait handles events meanwhile, without
  // which no fix could arrive.
  auto waitFor = [](const std::function<bool()>& condition) {
    for (int i = 0; i < 300 && !condition(); ++i) QTest::qWait(50);
    return condition();
  };
  ASSERT_TRUE(waitFor([&] { return map.receiver().has_value(); }));
  // A copy, because the map's receiver is replaced as new fixes come in.
  const MapPosition first = *map.receiver();
  EXPECT_NEAR(first.latitude, 47.62, 0.002);
  EXPECT_NEAR(first.longitude, -122.35, 0.002);
  ASSERT_TRUE(waitFor([&] {
    return map.receiver() && (map.receiver()->latitude != first.latitude || map.receiver()->longitude != first.longitude);
  }));
  // It follows the follower's fix, as the centre does.
  const GpsState state = frame->gps().state();
  // The tolerance of 0.001 degree is about 111 metres of latitude.
  EXPECT_NEAR(map.receiver()->latitude, state.latitude, 0.001);
  EXPECT_NEAR(map.receiver()->longitude, state.longitude, 0.001);
}

}  // namespace
