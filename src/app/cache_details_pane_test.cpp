// The details pane: what it shows of a cache, its hint's Decode button, its
// link, and its place kept between runs.
#include "app/cache_details_pane.h"

#include <gtest/gtest.h>
#include <QDockWidget>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note.h"

namespace {

// One cache with everything the pane shows: markup in its texts (which must
// stay text), attributes, an encoded hint and six logs, newest first.
std::string detailedGpx() {
  std::string logs;
  // Counts down so the file lists the newest log first: i = 6 gives log 6 by finder6, dated
  // 2024-05-06, and i = 1 ends with 2024-05-01. The "2024-05-0" prefix leaves room for one digit,
  // so more than nine logs would need another way to build the date.
  for (int i = 6; i >= 1; --i) {
    const std::string n = std::to_string(i);
    logs += "<groundspeak:log id=\"" + n + "\"><groundspeak:date>2024-05-0" + n +
            "T00:00:00</groundspeak:date><groundspeak:type>Found it</groundspeak:type>"
            "<groundspeak:finder id=\"1\">finder" +
            n +
            "</groundspeak:finder>"
            "<groundspeak:text encoded=\"False\">log text " +
            n + "</groundspeak:text></groundspeak:log>\n";
  }
  // The name and owner carry escaped markup, so the XML parser hands over literal "<b>" and
  // "<script>" characters. Attribute 24 has inc="0", the negated form that the pane shows with
  // "No" in front.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<gpx version=\"1.0\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
         "<wpt lat=\"0.5\" lon=\"0\"><time>2012-03-04T00:00:00</time><name>GCD1</name><sym>Geocache</sym>\n"
         "<groundspeak:cache id=\"7\" available=\"True\" archived=\"False\" "
         "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n"
         "<groundspeak:name>Bridge &lt;b&gt;&amp; Tunnel&lt;/b&gt;</groundspeak:name>\n"
         "<groundspeak:owner>Hider &lt;script&gt;</groundspeak:owner>\n"
         "<groundspeak:type>Multi-cache</groundspeak:type><groundspeak:container>Small</groundspeak:container>\n"
         "<groundspeak:attributes><groundspeak:attribute id=\"1\" inc=\"1\">Dogs</groundspeak:attribute>"
         "<groundspeak:attribute id=\"24\" inc=\"0\">Wheelchair accessible</groundspeak:attribute>"
         "</groundspeak:attributes>\n"
         "<groundspeak:difficulty>2.5</groundspeak:difficulty><groundspeak:terrain>3.5</groundspeak:terrain>\n"
         "<groundspeak:encoded_hints>Haqre gur oevqtr</groundspeak:encoded_hints>\n"
         "<groundspeak:logs>" +
         logs +
         "</groundspeak:logs>\n"
         "</groundspeak:cache></wpt></gpx>\n";
}

// Opens a window on the one detailed cache and reads the pane as a user would. Tests call
// openDetailed() before shown(), which takes the pane from the current frame on each call.
class DetailsPaneTest : public WindowTest {
 protected:
  CCacheDetailsPane& openDetailed() {
    const std::string path = folder.documents() + "/detailed.gpx";
    writeFileBytes(path, detailedGpx());
    open(path);
    // The dock comes first because the pane draws only while shown. The command is a toggle: run
    // again on an open dock, it hides it.
    frame->commands().run(kCmdViewDetails);
    frame->view()->takeRow(0);
    return *frame->detailsPane();
  }
  QString shown() const { return frame->detailsPane()->browser()->toPlainText(); }
};

}  // namespace

TEST_F(DetailsPaneTest, ShowsTheSelectedCacheWithItsTextsAsText) {
  CCacheDetailsPane& pane = openDetailed();
  ASSERT_TRUE(frame->detailsDock()->isVisibleTo(frame.get()));
  ASSERT_NE(pane.shownCache(), nullptr);
  const QString text = shown();
  // "1 older logs" is the six logs of the file less the five shown. The type is expected as
  // "Multi-Cache", though the file spells it "Multi-cache".
  for (const char* expected : {"Bridge <b>& Tunnel</b>", "GCD1", "Multi-Cache", "D/T", "2.5 / 3.5", "Size", "Small",
                               "Owner", "Hider <script>", "Hidden", "2012-03-04", "Dogs", "No Wheelchair accessible",
                               "Haqre gur oevqtr", "finder6", "log text 2", "1 older logs"})
    EXPECT_TRUE(text.contains(expected)) << expected << " in\n" << text.toStdString();
  // Five logs: the oldest is left to the cache page.
  EXPECT_FALSE(text.contains("log text 1"));
  // The file's markup stayed text: no bold or script element came from it.
  const QString html = pane.browser()->toHtml();
  // toHtml() writes the document out again with literal angle brackets as entities, so the escaped
  // form shows that the owner's text arrived as characters and not as an element.
  EXPECT_FALSE(html.contains("<script"));
  EXPECT_TRUE(html.contains("&lt;script&gt;"));
}

TEST_F(DetailsPaneTest, DecodeShowsTheHintInClearAndAgainEncoded) {
  CCacheDetailsPane& pane = openDetailed();
  ASSERT_TRUE(pane.decodeButton()->isEnabled());
  QTest::mouseClick(pane.decodeButton(), Qt::LeftButton);
  EXPECT_TRUE(shown().contains("Under the bridge"));
  // The caption names what the next click does, so it reads "Encode" while the hint is in clear.
  EXPECT_EQ(pane.decodeButton()->text(), "Encode");
  QTest::mouseClick(pane.decodeButton(), Qt::LeftButton);
  EXPECT_TRUE(shown().contains("Haqre gur oevqtr"));
}

TEST_F(DetailsPaneTest, FieldNoteAndLinkToTheListingPage) {
  CCacheDetailsPane& pane = openDetailed();
  Geocache* cache = pane.shownCache();
  ASSERT_NE(cache, nullptr);
  // The test stores the note and hangs it on the cache itself, so nothing has told the pane yet.
  // The cacheChanged() call after it is what gets the text drawn again.
  cache->fieldNote = frame->doc().session().fieldNotes().Set(u"GCD1", u"found under the bridge", FieldNote::FoundIt);
  frame->doc().cacheChanged(*cache);
  EXPECT_TRUE(shown().contains("Field note (Found it"));
  EXPECT_TRUE(shown().contains("found under the bridge"));

  // Emitting the browser's signal stands for a click without having to find the link's position on
  // the page. The web address must reach the platform and the file address must not: the
  // comparison below is with the whole list of opened documents, so a second entry would fail it.
  emit pane.browser()->anchorClicked(QUrl("https://www.geocaching.com/seek/cache_details.aspx?wp=GCD1"));
  emit pane.browser()->anchorClicked(QUrl("file:///etc/passwd"));
  EXPECT_EQ(platform.openedDocuments,
            std::vector<std::string>({"https://www.geocaching.com/seek/cache_details.aspx?wp=GCD1"}));
  // The emitted signals would pass without any link on the page, so the link itself is looked for
  // here.
  EXPECT_TRUE(pane.browser()->toHtml().contains("cache_details.aspx?wp=GCD1"));
}

TEST_F(DetailsPaneTest, PaneAndItsPlaceAreKeptBetweenRuns) {
  openDetailed();
  // removeDockWidget() also hides the dock, which is why show() follows once it has its new area.
  frame->removeDockWidget(frame->detailsDock());
  frame->addDockWidget(Qt::BottomDockWidgetArea, frame->detailsDock());
  frame->detailsDock()->show();
  frame->close();
  frame.reset();
  open(folder.documents() + "/detailed.gpx");
  // isHidden() tells whether the dock itself was hidden, whatever the state of the window around
  // it.
  EXPECT_FALSE(frame->detailsDock()->isHidden());
  EXPECT_EQ(frame->dockWidgetArea(frame->detailsDock()), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(frame->commandAction(kCmdViewDetails)->isChecked());

  frame->commands().run(kCmdViewDetails);
  EXPECT_TRUE(frame->detailsDock()->isHidden());
  EXPECT_FALSE(frame->commandAction(kCmdViewDetails)->isChecked());
  frame->close();
  // A separate QSettings object reads the file after the window has closed, so the check is on
  // what was written and not on the window's state.
  QSettings kept(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat);
  EXPECT_FALSE(kept.value("details/shown").toBool());
}
