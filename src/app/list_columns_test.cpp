// The list's header as a desktop's: the column menu, dragged columns, the
// stretching "Name" column and widths that fit, all kept between runs.
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>

#include "app/app_test_support.h"
#include "app/desktop_settings.h"
#include "cachelist/list_column.h"

namespace {

QStringList captions(CKestravaView& view) {
  QStringList texts;
  for (int i = 0; i < view.columnCount(); ++i) texts << view.headerText(i);
  return texts;
}

class ListColumnsTest : public WindowTest {
 protected:
  // Ends the run as closing the window does and starts it again.
  CKestravaView& restart() {
    frame->close();
    frame.reset();
    return open(gpxPath);
  }
  CKestravaView& openFile() { return open(gpxPath = writeGpx(threeCaches())); }

  std::string gpxPath;
};

}  // namespace

TEST_F(ListColumnsTest, HeaderMenuShowsAndHidesColumnsAndARestartKeepsThem) {
  CKestravaView& view = openFile();
  platform.menuScripts.push_back(choose("Size"));
  view.showHeaderMenu(QPoint());
  // Every column but "Type", the desktop's own among them.
  ASSERT_EQ(platform.menusShown.size(), 1u);
  EXPECT_EQ(platform.menusShown[0], QStringList({"Waypoint", "TB", "Note", "Found", "Name", "Diff.", "Terr.",
                                                 "Dist. (mi)", "Bearing", "Owner", "Last Found", "Size", "Cache Type",
                                                 "Hidden", "Country", "State", "TBs", "Logs", "Note Type"}));
  platform.menuScripts.push_back(choose("Owner"));
  view.showHeaderMenu(QPoint());
  EXPECT_EQ(captions(view), QStringList({"Type", "Waypoint", "TB", "Note", "Found", "Name", "Diff.", "Terr.",
                                         "Dist. (mi)", "Bearing", "Last Found", "Size"}));

  CKestravaView& again = restart();
  EXPECT_EQ(captions(again).last(), "Size");
  EXPECT_FALSE(captions(again).contains("Owner"));
  // The settings file keeps the visibility of its twelve columns and knows
  // nothing of the desktop's.
  CacheListSession reread(platform);
  ASSERT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
  EXPECT_FALSE(reread.columns[kOwnerColumn].visible);
  EXPECT_FALSE(reread.columns[static_cast<size_t>(reread.columnIndexOf(u"Size"))].visible);
}

TEST_F(ListColumnsTest, DraggedColumnsKeepTheirPlaceAndTypeStaysFirst) {
  CKestravaView& view = openFile();
  QHeaderView* header = view.header();
  const int owner = section(view, kOwnerColumn);
  header->moveSection(header->visualIndex(owner), 1);
  QApplication::processEvents();
  // The model follows the drag: the section at 1 is "Owner" with its cells.
  EXPECT_EQ(view.headerText(1), "Owner");
  EXPECT_EQ(header->logicalIndex(1), 1);
  EXPECT_EQ(column(view, 1), QStringList({"zed", "Zed", "Zed"}));
  EXPECT_EQ(view.headerText(2), "Waypoint");

  header->moveSection(0, 4);
  QApplication::processEvents();
  EXPECT_EQ(view.headerText(0), "Type");

  CKestravaView& again = restart();
  EXPECT_EQ(again.headerText(1), "Owner");
  EXPECT_EQ(again.headerText(2), "Waypoint");
  // A click on the moved header sorts by it.
  again.headerTap(1);
  EXPECT_EQ(again.header()->sortIndicatorSection(), 1);
}

TEST_F(ListColumnsTest, NameFillsTheWindowWithoutChangingItsKeptWidth) {
  CKestravaView& view = openFile();
  frame->resize(1400, 600);
  QApplication::processEvents();
  const int name = section(view, kNameColumn);
  EXPECT_GT(view.columnWidth(name), 200);
  EXPECT_EQ(view.header()->length(), view.viewport()->width());
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());

  // Narrower than the columns: "Name" keeps its own width.
  frame->resize(500, 600);
  QApplication::processEvents();
  EXPECT_EQ(view.columnWidth(name), 200);

  frame->resize(1400, 600);
  QApplication::processEvents();
  frame->close();
  CacheListSession reread(platform);
  ASSERT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
  EXPECT_EQ(reread.columns[kNameColumn].width, 200);
}

TEST_F(ListColumnsTest, FirstStartWidensColumnsToTheirCaptionsAndValues) {
  std::vector<TestCache> caches = threeCaches();
  caches[0].latitude = 80;  // about 5500 miles from the centre
  gpxPath = writeGpx(caches);
  CKestravaView& view = open(gpxPath);
  ASSERT_TRUE(listColumnsFitted());
  const QFontMetrics headerFont = view.header()->fontMetrics();
  const QFontMetrics cellFont = view.fontMetrics();
  for (int i = 0; i < view.columnCount(); ++i) {
    SCOPED_TRACE(view.headerText(i).toStdString());
    EXPECT_GE(view.columnWidth(i), headerFont.horizontalAdvance(view.headerText(i)) + 12);
  }
  const int distance = section(view, kDistanceColumn);
  EXPECT_EQ(view.headerText(distance), "Dist. (mi)");
  for (const QString& text : column(view, distance))
    EXPECT_LT(cellFont.horizontalAdvance(text) + 8, view.columnWidth(distance)) << text.toStdString();
  EXPECT_GE(view.columnWidth(distance), cellFont.horizontalAdvance("25000.00") + 8);

  // Once fitted, a width the user chose stays.
  view.header()->resizeSection(distance, 40);
  CKestravaView& again = restart();
  EXPECT_EQ(again.columnWidth(section(again, kDistanceColumn)), 40);
}

TEST_F(ListColumnsTest, DesktopColumnsShowTheirValuesAndSortAscendingFirst) {
  CKestravaView& view = openFile();
  for (const char16_t* header : {u"Cache Type", u"TBs"})
    view.setColumnShown(static_cast<size_t>(view.session().columnIndexOf(header)), true);
  const int type = section(view, kCacheTypeColumn);
  const int bugs = section(view, kTravelBugCountColumn);
  EXPECT_EQ(view.headerText(type), "Cache Type");
  EXPECT_EQ(column(view, type), QStringList({"Traditional Cache", "Traditional Cache", "Traditional Cache"}));
  EXPECT_EQ(column(view, bugs), QStringList({"1", "0", "0"}));
  view.headerTap(bugs);
  EXPECT_EQ(column(view, 1), QStringList({"GCB", "GCC", "GCA"}));  // ties in file order
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
  QSettings kept(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat);
  EXPECT_TRUE(kept.value(QString("columns/%1/shown").arg(kTravelBugCountColumn)).toBool());
}
