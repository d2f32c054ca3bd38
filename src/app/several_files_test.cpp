// Several files in the window: chosen in Load GPX File, dropped on the
// window or given on the command line they load as one list, which the next
// start reopens and GPX File Info counts file by file.
#include <gtest/gtest.h>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/frame_status.h"
#include "app/kestrava_app.h"
#include "app/settings/gpx_file_info_dlg.h"

namespace {

// Sorting makes the comparison independent of the order of the rows, while a cache listed twice
// would still show as a repeated code.
QStringList sortedCodes(CKestravaView& view) {
  QStringList codes;
  for (int i = 0; i < view.rowCount(); ++i) codes << view.cellText(i, 1);
  codes.sort();
  return codes;
}

// Takes the top-level rows from top to bottom, unsorted, so the callers check positions too.
QStringList treeTexts(QTreeWidget& tree, int section) {
  QStringList texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(section);
  return texts;
}

class SeveralFilesWindow : public WindowTest {
 protected:
  // GCA and GCB in one file, GCB and GCD in a ZIP archive of another.
  SeveralFilesWindow() {
    // The file the window opens first. Once the others are loaded, GCX missing from the list shows
    // that the new load replaced the old one and did not add to it.
    writeGpx({{"GCX", "Xray", "X", 0.2, 0, 7}}, "first.gpx");
    plain = writeGpx({{"GCA", "Alpha", "A", 0.5, 0, 1}, {"GCB", "Bravo", "B", 1.0, 0, 2}}, "week.gpx");
    // GCB is in both files, so four records make three caches: a list that kept the double would
    // read GCA, GCB, GCB, GCD.
    writeGpx({{"GCB", "Bravo", "B", 1.0, 0, 2}, {"GCD", "Delta", "D", 2.0, 0, 4}}, "holiday.gpx");
    archive = folder.documents() + "/holiday.zip";
    // The shell changes into the folder first, so the archive's entry is the bare name
    // holiday.gpx. The quotes keep spaces in the folder's path intact, and a failed step shows in
    // the exit status.
    const std::string make = "cd '" + folder.documents() +
                             "' && python3 -c \"import zipfile; z = zipfile.ZipFile('holiday.zip', 'w', "
                             "zipfile.ZIP_DEFLATED); z.write('holiday.gpx'); z.close()\"";
    EXPECT_EQ(0, std::system(make.c_str()));
  }

  std::string plain;
  std::string archive;
};

TEST_F(SeveralFilesWindow, LoadGpxFileTakesSeveralFilesAndListsThemAsOne) {
  CKestravaView& view = open(folder.documents() + "/first.gpx");
  platform.filesAnswers.push_back({plain, archive});
  frame->commandAction(kCmdLoadGpxFile)->trigger();
  waitForLoad(view.doc());
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_EQ(platform.fileDialogs[0].pattern, u"*.gpx *.zip");
  EXPECT_EQ(sortedCodes(view), QStringList({"GCA", "GCB", "GCD"}));
  EXPECT_EQ(view.session().gpxPaths, (std::vector<std::string>{plain, archive}));
  // The title names the first path and counts the rest: two paths give "+ 1 more".
  EXPECT_EQ(frame->windowTitle(), "week.gpx + 1 more - Kestrava");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SeveralFilesWindow, FilesDroppedOnTheWindowLoadAsOneList) {
  CKestravaView& view = open(folder.documents() + "/first.gpx");
  QMimeData data;
  // The archive comes first here, unlike in the dialog test, so the checks below show that the
  // order of the drop is kept. The web address is no local file and is left out of droppedFiles().
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(archive)),
                QUrl::fromLocalFile(QString::fromStdString(plain)), QUrl("https://example.org/pq.zip")});
  EXPECT_EQ(CMainFrame::droppedFiles(data), (std::vector<std::string>{archive, plain}));

  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame.get(), &drop);
  waitForLoad(view.doc());
  EXPECT_EQ(sortedCodes(view), QStringList({"GCA", "GCB", "GCD"}));
  EXPECT_EQ(view.session().gpxPath, archive);

  // A drag of anything but files is refused.
  QMimeData text;
  text.setText("GCA");
  QDragEnterEvent other(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Cleared by hand, so that the check below does not rest on the state the event starts with.
  other.setAccepted(false);
  QApplication::sendEvent(frame.get(), &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST_F(SeveralFilesWindow, FilesOnTheCommandLineAreReopenedAtTheNextStart) {
  {
    // The block destroys the first app before the second is built on the same platform, as a real
    // restart would.
    CKestravaApp app(platform);
    app.InitInstance(std::vector<std::string>{archive, plain});
    waitForLoad(app.mainFrame()->doc());
    EXPECT_EQ(sortedCodes(*app.mainFrame()->view()), QStringList({"GCA", "GCB", "GCD"}));
    app.mainFrame()->doc().shutdown();
  }
  CKestravaApp app(platform);
  // No files are passed this time: the paths checked below come from the earlier run, in the order
  // given then.
  app.InitInstance();
  waitForLoad(app.mainFrame()->doc());
  EXPECT_TRUE(platform.fileDialogs.empty());
  EXPECT_EQ(app.mainFrame()->doc().session().gpxPaths, (std::vector<std::string>{archive, plain}));
  EXPECT_EQ(sortedCodes(*app.mainFrame()->view()), QStringList({"GCA", "GCB", "GCD"}));
  app.mainFrame()->doc().shutdown();
}

TEST_F(SeveralFilesWindow, GpxFileInfoHasARowPerFileAndTheTotals) {
  CKestravaView& view = open(folder.documents() + "/first.gpx");
  platform.filesAnswers.push_back({plain, archive});
  frame->commandAction(kCmdLoadGpxFile)->trigger();
  waitForLoad(view.doc());
  int columns = 0;
  QStringList types;
  QStringList counts;
  QStringList waypoints;
  // The script is set before the command that opens the dialog. It copies the texts into locals
  // and closes the dialog, so the checks after trigger() need no pointer into it.
  platform.script([&](QDialog& d) {
    QTreeWidget& list = *dynamic_cast<CGpxFileInfoDlg&>(d).list();
    columns = list.columnCount();
    types = treeTexts(list, 0);
    counts = treeTexts(list, 1);
    waypoints = treeTexts(list, 3);
    d.close();
  });
  frame->commandAction(kCmdGpxFileInfo)->trigger();
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(types.mid(0, 4), QStringList({QString::fromStdString(plain), QString::fromStdString(archive), "All Files",
                                          "--- Statistics ---"}));
  // Two caches per file but three in the total, because GCB counts once under All Files.
  EXPECT_EQ(counts.mid(0, 3), QStringList({"2", "2", "3"}));
  EXPECT_EQ(waypoints.mid(0, 3), QStringList({"0", "0", "0"}));
}

}  // namespace
