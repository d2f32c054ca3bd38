/*
 * Tests the user's own cache list through real dialogs, with queued callbacks standing in for the
 * user. A test opens a cache list, queues callbacks with platform.script() and then starts the
 * dialog. The callbacks are used in the order the dialogs open, so one that clicks a button must
 * be queued before the one for the dialog that button opens. The values they read go into locals
 * or fixture fields, and the checks follow once the outer dialog has closed. The outcome is judged
 * on three things: the record in myCaches(), the texts shown in the rows, and
 * session().settingsDirty.
 */
#include "app/personal/my_caches_commands.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "app/app_test_support.h"
#include "app/personal/cache_import_dlg.h"
#include "app/personal/cache_properties_dlg.h"
#include "app/geo/center_coords_dlg.h"
#include "app/commands.h"
#include "app/personal/date_picker_dlg.h"
#include "app/image_strips.h"
#include "app/personal/line_edit_dlg.h"
#include "app/personal/my_cache_editing.h"
#include "app/personal/my_caches_dlg.h"
#include "app/personal/picker_dlgs.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note.h"
#include "fieldnotes/field_note_store.h"
#include "filters/cache_lists_filter.h"
#include "persist/clock.h"
#include "persist/text_util.h"
#include "personal/my_cache_list.h"
#include "personal/waypoint_list.h"

namespace {

// Casts by reference, so a callback that meets a different dialog than it expects gets
// std::bad_cast instead of a null pointer. This makes a wrong queue order fail at the spot.
template <class Dialog>
Dialog& as(QDialog& dialog) {
  return dynamic_cast<Dialog&>(dialog);
}

// Reads column 0 of the top-level rows in their displayed order, so it also shows the effect of
// sorting.
QStringList rowsOf(const QTreeWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.topLevelItemCount(); ++i) texts << list.topLevelItem(i)->text(0);
  return texts;
}

QStringList entriesOf(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

// Sets the row both current and selected, because CMyCachesDlg::selectedCache() ignores a current
// row that isn't selected. The row must exist, since topLevelItem() gives null for an index out of
// range.
void selectRow(QTreeWidget& list, int row) {
  list.setCurrentItem(list.topLevelItem(row));
  list.topLevelItem(row)->setSelected(true);
}

// Picks by visible text, so the tests don't depend on the order of the entries. ASSERT_GE leaves
// only this helper when the text is missing: the choice stays as it was, the failure is recorded
// and the calling test goes on.
void chooseEntry(QComboBox& list, const QString& text) {
  const int index = list.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  list.setCurrentIndex(index);
}

// Adds access to the user's list and shortcuts for running its dialogs. The helpers go through
// frame->view(), and each test opens a cache list before it uses them.
class MyCachesTest : public WindowTest {
 protected:
  MyCacheList& myCaches() { return frame->view()->session().myCaches(); }

  // Adds a record straight to the list, without the dialog, and leaves everything but the name as
  // CreateCache() set it. Tests rely on those starting values, such as the type "Traditional
  // Cache". The list owns the record and the reference is only borrowed.
  Geocache& addMyCache(const std::u16string& name) {
    Geocache* cache = myCaches().CreateCache(u"me");
    cache->name = name;
    return *cache;
  }

  // Goes through the menu action, so the command's own work, such as marking the settings dirty,
  // is tested too. The dialogs have closed when trigger() returns, so callbacks must be queued
  // before this call.
  void runMyCaches() { frame->commandAction(kCmdMyCaches)->trigger(); }

  // Runs the editor on a cache of the user's list, the way "Edit" does.
  void runEditor(Geocache& cache) {
    // The editor gets the record itself and not a copy, so a test can check its own reference
    // afterwards. Without the "My Caches" dialog around it, the first recorded title is the
    // cache's name and the row's editor comes second.
    CKestravaView& view = *frame->view();
    CCachePropertiesDlg editor(platform, cache, view.doc().pageGenerator(), view.session().database(), &view);
    editor.DoModal();
  }

  // An editor script that picks the row, presses "Edit" and remembers the
  // row texts and the title afterwards.
  void scriptEdit(int row) {
    // Captures row by value because the callback runs only after scriptEdit() has returned. The
    // click on "Edit" returns when the row's own editor has closed, so the rows and title read
    // next already show the result. The closing reject() doesn't undo an accepted edit, as the
    // record was changed at once.
    platform.script([this, row](QDialog& d) {
      auto& editor = as<CCachePropertiesDlg>(d);
      selectRow(*editor.list(), row);
      editor.editButton()->click();
      rowsAfter = rowsOf(*editor.list());
      titleAfter = editor.windowTitle();
      d.reject();
    });
  }

  // Filled by the scriptEdit() callback. They are fixture fields because a local of scriptEdit()
  // would be gone by the time the callback runs. A second runEditor() with a new scriptEdit()
  // overwrites them.
  QStringList rowsAfter;
  QString titleAfter;
};

}  // namespace

TEST_F(MyCachesTest, TheMenuCommandIsEnabled) {
  openThree();
  EXPECT_TRUE(frame->commands().isEnabled(kCmdMyCaches));
}

// Rejecting the editor isn't the same as leaving it with Escape: after reject() the new record
// stays in the list and the settings become dirty. The new record takes its owner from userAlias,
// and its default name "Geocache" is both the editor's title and the row in the list.
TEST_F(MyCachesTest, NewFollowedByCancelInTheEditorStillKeepsTheNewCache) {
  CKestravaView& view = openThree();
  view.session().userAlias = u"Kit";
  view.session().settingsDirty = false;
  QStringList editorRows;
  QStringList listed;
  // Starts at -1 so that the later check for 0 can pass only if the editor's callback ran.
  int selectedRows = -1;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    dialog.newButton()->click();
    listed = rowsOf(*dialog.list());
    d.reject();
  });
  platform.script([&](QDialog& d) {
    auto& editor = as<CCachePropertiesDlg>(d);
    editorRows = rowsOf(*editor.list());
    selectedRows = static_cast<int>(editor.list()->selectedItems().size());
    d.reject();
  });
  runMyCaches();
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"My Caches", "Geocache"}));
  EXPECT_EQ(editorRows.size(), kCachePropertyRowCount);
  EXPECT_EQ(editorRows.value(0), "Type: Traditional Cache");
  EXPECT_EQ(editorRows.value(kNotesRow), "Notes: ");
  EXPECT_EQ(selectedRows, 0);
  EXPECT_EQ(listed, QStringList({"Geocache"}));
  ASSERT_EQ(myCaches().count(), 1u);
  EXPECT_EQ(myCaches().at(0)->code, u"GCxxxx");
  EXPECT_EQ(myCaches().at(0)->owner, u"Kit");
  EXPECT_TRUE(view.session().settingsDirty);
}

// Sends a real Escape key, since d.reject() would keep the cache. The list must be empty again and
// the settings clean: OnNew() removes the record and puts back the modified flag that the editor
// run had set.
TEST_F(MyCachesTest, NewLeftWithEscapeCreatesNothing) {
  CKestravaView& view = openThree();
  view.session().settingsDirty = false;
  // Filled with a dummy entry so that the check for an empty list proves the rows were really
  // read.
  QStringList listed({"not read"});
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    dialog.newButton()->click();
    listed = rowsOf(*dialog.list());
    d.reject();
  });
  platform.script([&](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  runMyCaches();
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"My Caches", "Geocache"}));
  EXPECT_TRUE(listed.isEmpty());
  EXPECT_EQ(myCaches().count(), 0u);
  EXPECT_FALSE(view.session().settingsDirty);
}

// Edit and Delete are pressed with no row selected and must return before they open anything. That
// is why one dialog title and no message are expected, and why settingsDirty stays false.
TEST_F(MyCachesTest, ClosingWithoutChangesLeavesTheSettingsClean) {
  CKestravaView& view = openThree();
  addMyCache(u"Hilltop");
  view.session().settingsDirty = false;
  QStringList listed;
  QString header;
  bool iconShown = false;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    listed = rowsOf(*dialog.list());
    header = dialog.list()->headerItem()->text(0);
    iconShown = !dialog.list()->topLevelItem(0)->icon(0).isNull();
    dialog.editButton()->click();  // nothing selected: nothing happens
    dialog.deleteButton()->click();
    d.reject();
  });
  runMyCaches();
  EXPECT_EQ(listed, QStringList({"Hilltop"}));
  EXPECT_EQ(header, "Name");
  EXPECT_TRUE(iconShown);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"My Caches"}));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(view.session().settingsDirty);
}

// The two answers are used up in order: Cancel for the first question, Ok for the second. After
// Cancel both rows are still there, so row 1 is "Drop" again for the second try, and only then
// does it go.
TEST_F(MyCachesTest, DeleteAsksTheObliteratorAndRemovesOnlyOnOk) {
  CKestravaView& view = openThree();
  addMyCache(u"Keep");
  addMyCache(u"Drop");
  view.session().settingsDirty = false;
  platform.messageAnswers = {DialogResult::Cancel, DialogResult::Ok};
  QStringList afterCancel;
  QStringList afterOk;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    selectRow(*dialog.list(), 1);
    dialog.deleteButton()->click();
    afterCancel = rowsOf(*dialog.list());
    selectRow(*dialog.list(), 1);
    dialog.deleteButton()->click();
    afterOk = rowsOf(*dialog.list());
    d.reject();
  });
  runMyCaches();
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0].text, u"Do you really want to\r\ndelete this cache?");
  EXPECT_EQ(platform.messages[0].title, u"Cache Obliterator");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(afterCancel, QStringList({"Keep", "Drop"}));
  EXPECT_EQ(afterOk, QStringList({"Keep"}));
  ASSERT_EQ(myCaches().count(), 1u);
  EXPECT_EQ(myCaches().at(0)->name, u"Keep");
  EXPECT_TRUE(view.session().settingsDirty);
}

// OnHeaderClick() turns the direction round before it sorts, so the first click already uses the
// opposite of the starting direction. Bravo, Alpha, Charlie becomes Charlie, Bravo, Alpha and then
// Alpha, Bravo, Charlie.
TEST_F(MyCachesTest, TheFirstHeaderClickSortsNamesDescendingAndTheNextAscending) {
  openThree();
  addMyCache(u"Bravo");
  addMyCache(u"Alpha");
  addMyCache(u"Charlie");
  QStringList first;
  QStringList second;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    dialog.OnHeaderClick(0);
    first = rowsOf(*dialog.list());
    dialog.OnHeaderClick(0);
    second = rowsOf(*dialog.list());
    d.reject();
  });
  runMyCaches();
  EXPECT_EQ(first, QStringList({"Charlie", "Bravo", "Alpha"}));
  EXPECT_EQ(second, QStringList({"Alpha", "Bravo", "Charlie"}));
}

// Three dialogs are nested here: the list, the editor and the type picker, with their callbacks
// queued in that order. The icon in the list changes because editProperties() refills the rows
// once the editor has closed.
TEST_F(MyCachesTest, ChangingTheTypeInTheEditorChangesTheIconInTheList) {
  openThree();
  addMyCache(u"Mine");
  qint64 iconBefore = 0;
  qint64 iconAfter = 0;
  QString pickerTitle;
  QString pickerShown;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    // The cache key identifies an icon's contents and is shared by its copies, so a row's icon can
    // be compared with the entry of listImages() it was taken from.
    iconBefore = dialog.list()->topLevelItem(0)->icon(0).cacheKey();
    selectRow(*dialog.list(), 0);
    dialog.editButton()->click();
    iconAfter = dialog.list()->topLevelItem(0)->icon(0).cacheKey();
    d.reject();
  });
  scriptEdit(kTypeRow);
  platform.script([&](QDialog& d) {
    auto& picker = as<CTypeAndContainerDlg>(d);
    pickerTitle = picker.windowTitle();
    pickerShown = picker.entryList()->currentText();
    chooseEntry(*picker.entryList(), "Multi-Cache");
    d.accept();
  });
  runMyCaches();
  EXPECT_EQ(pickerTitle, "Type");
  EXPECT_EQ(pickerShown, "Traditional Cache");
  EXPECT_EQ(rowsAfter.value(kTypeRow), "Type: Multi-Cache");
  Geocache& cache = *myCaches().at(0);
  EXPECT_EQ(cache.type, u"Multi-Cache");
  const int multiIndex = cache.typeIndex();
  // A separate record serves to look up the index of the old type, because the edited one now
  // holds "Multi-Cache".
  Geocache traditional;
  traditional.type = u"Traditional Cache";
  EXPECT_NE(multiIndex, traditional.typeIndex());
  EXPECT_EQ(iconBefore, listImages()[traditional.typeIndex()].cacheKey());
  EXPECT_EQ(iconAfter, listImages()[multiIndex].cacheKey());
}

// Runs one edit per table entry against the same record, so the changes add up and the final
// checks see all of them. Each case has two callbacks: scriptEdit() for the properties dialog and
// the entry's own edit for the small dialog it opens.
TEST_F(MyCachesTest, EachSmallEditorWritesItsValueIntoTheRecordOnOk) {
  struct EditCase {
    int row;
    QString editorTitle;
    std::function<void(QDialog&)> edit;
    QString rowText;
  };
  // February 31 is accepted as typed: the picker doesn't check the day against the month. In the
  // coordinates case only the latitude is entered, 47 and 30.5, so the longitude stays at E 0°
  // 0.000 and the minutes are shown with three decimals.
  const EditCase cases[] = {
      {kSizeRow, "Size", [](QDialog& d) { chooseEntry(*as<CTypeAndContainerDlg>(d).entryList(), "Micro"); },
       "Size: Micro"},
      {kWaypointRow, "Waypoint", [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("GC77"); }, "Waypoint: GC77"},
      {kCountryRow, "Country", [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("Norway"); },
       "Country: Norway"},
      {kStateRow, "State", [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("Troms"); }, "State: Troms"},
      {kDifficultyRow, "Difficulty", [](QDialog& d) { chooseEntry(*as<CRatingDlg>(d).ratingList(), "3.5"); },
       "Difficulty: 3.5"},
      {kTerrainRow, "Terrain", [](QDialog& d) { chooseEntry(*as<CRatingDlg>(d).ratingList(), "5.0"); },
       "Terrain: 5.0"},
      {kHintsRow, "Hints", [](QDialog& d) { as<CTextEditDlg>(d).textBox()->setPlainText("under the stone"); },
       "Hints: under the stone"},
      {kNotesRow, "Notes", [](QDialog& d) { as<CTextEditDlg>(d).textBox()->setPlainText("hid it"); },
       "Notes: hid it"},
      {kPlacedRow, "Date Placed",
       [](QDialog& d) {
         auto& picker = as<CDatePickerDlg>(d);
         chooseEntry(*picker.yearList(), "2005");
         chooseEntry(*picker.monthList(), "02");
         chooseEntry(*picker.dayList(), "31");
       },
       "Placed: 2005-02-31"},
      {kCoordsRow, "Coords",
       [](QDialog& d) {
         auto& coords = as<CCenterCoordsDlg>(d);
         coords.latDegreesBox()->setText("47");
         coords.latMinutesBox()->setText("30.5");
       },
       "Coords: N 47\u00B0 30.500 E 0\u00B0 0.000"},
  };
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  for (const EditCase& editCase : cases) {
    // Cleared on each pass so that index 0 is the properties dialog and index 1 the small editor
    // of this case.
    platform.dialogTitles.clear();
    scriptEdit(editCase.row);
    platform.script([&editCase](QDialog& d) {
      editCase.edit(d);
      d.accept();
    });
    runEditor(cache);
    ASSERT_EQ(platform.dialogTitles.size(), 2u) << editCase.rowText.toStdString();
    EXPECT_EQ(platform.dialogTitles[1], editCase.editorTitle);
    // The first check reads what the open dialog displayed, the second what the record yields.
    // Together they catch an edit that was stored but not redrawn, or redrawn but not stored.
    EXPECT_EQ(rowsAfter.value(editCase.row), editCase.rowText);
    EXPECT_EQ(toQString(cachePropertyRowText(cache, editCase.row)), editCase.rowText);
  }
  // The picker replaces year, month and day only. The remaining fields, 14, 5, 9 and 250, are
  // those the record had before the edit.
  EXPECT_EQ(cache.placedDate, (DateRecord{2005, 2, 0, 31, 14, 5, 9, 250}));
  EXPECT_EQ(cache.fieldNote->text, u"hid it");
}

// The recorded titles are taken as the dialogs open, so they still say "Mine". titleAfter is read
// in the same properties dialog after the name editor closed, which shows that the title is
// renewed without reopening it.
TEST_F(MyCachesTest, RenamingTheCacheRetitlesTheEditorAtOnce) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  QString shown;
  scriptEdit(kNameRow);
  platform.script([&shown](QDialog& d) {
    auto& editor = as<CLineEditDlg>(d);
    shown = editor.edit()->text();
    editor.edit()->setText("Hill Top");
    d.accept();
  });
  runEditor(cache);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Mine", "Name"}));
  EXPECT_EQ(shown, "Mine");
  EXPECT_EQ(titleAfter, "Hill Top");
  EXPECT_EQ(cache.name, u"Hill Top");
}

// The long description is opened with its HTML flag set, and OK must store both the new text and
// the cleared flag. Hints have no such flag, so the same dialog shows its check box disabled for
// them.
TEST_F(MyCachesTest, DescriptionsCarryTheirHtmlFlagAndHintsCannotSetOne) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  cache.longDescriptionIsHtml = true;
  // The starting values are the opposite of what is expected, so a callback that never ran can't
  // pass as a success.
  bool longChecked = false;
  bool longEnabled = false;
  bool hintEnabled = true;
  QString longShown;
  scriptEdit(kLongDescRow);
  platform.script([&](QDialog& d) {
    auto& editor = as<CTextEditDlg>(d);
    longChecked = editor.htmlCheck()->isChecked();
    longEnabled = editor.htmlCheck()->isEnabled();
    longShown = editor.textBox()->toPlainText();
    editor.textBox()->setPlainText("line one\nline two");
    editor.htmlCheck()->setChecked(false);
    d.accept();
  });
  runEditor(cache);
  scriptEdit(kHintsRow);
  platform.script([&](QDialog& d) {
    hintEnabled = as<CTextEditDlg>(d).htmlCheck()->isEnabled();
    d.reject();
  });
  runEditor(cache);
  EXPECT_TRUE(longChecked);
  EXPECT_TRUE(longEnabled);
  EXPECT_EQ(longShown, "Provide the long description here.");
  // The text box separates lines with \n, while the record keeps \r\n.
  EXPECT_EQ(cache.longDescription, u"line one\r\nline two");
  EXPECT_FALSE(cache.longDescriptionIsHtml);
  EXPECT_FALSE(hintEnabled);
  // One editor was accepted and the other cancelled. The input panel must be lowered as often as
  // it was raised on both ways out.
  EXPECT_EQ(platform.inputPanelRaised, platform.inputPanelLowered);
}

// Takes the row texts before any edit, then changes something in each row's editor and leaves it
// with reject(). Both the displayed rows and the record must match the texts taken at the start.
TEST_F(MyCachesTest, CancellingAnySmallEditorLeavesRecordAndRowsUnchanged) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  const std::vector<std::u16string> before = [&cache] {
    std::vector<std::u16string> texts;
    for (int row = 0; row < kCachePropertyRowCount; ++row) texts.push_back(cachePropertyRowText(cache, row));
    return texts;
  }();
  QStringList expectedRows;
  for (const std::u16string& text : before) expectedRows << toQString(text);
  // Indexed by row number, so the entries must stand in the order of the rows and number
  // kCachePropertyRowCount. A new or moved row needs its entry here at the same place, otherwise
  // as<>() meets the wrong dialog. The entry with an empty body changes nothing, and its dialog is
  // only opened and rejected.
  const std::function<void(QDialog&)> changeThenCancel[] = {
      [](QDialog& d) { as<CTypeAndContainerDlg>(d).entryList()->setCurrentIndex(0); },
      [](QDialog& d) { as<CTypeAndContainerDlg>(d).entryList()->setCurrentIndex(0); },
      [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("x"); },
      [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("x"); },
      [](QDialog& d) { as<CDatePickerDlg>(d).yearList()->setCurrentIndex(0); },
      [](QDialog& d) { as<CCenterCoordsDlg>(d).latDegreesBox()->setText("12"); },
      [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("x"); },
      [](QDialog& d) { as<CLineEditDlg>(d).edit()->setText("x"); },
      [](QDialog& d) { as<CRatingDlg>(d).ratingList()->setCurrentIndex(8); },
      [](QDialog& d) { as<CRatingDlg>(d).ratingList()->setCurrentIndex(8); },
      [](QDialog& d) { as<CTextEditDlg>(d).htmlCheck()->setChecked(true); },
      [](QDialog& d) { as<CTextEditDlg>(d).textBox()->setPlainText("x"); },
      [](QDialog& d) { as<CTextEditDlg>(d).textBox()->setPlainText("x"); },
      [](QDialog&) {},
      [](QDialog& d) { as<CTextEditDlg>(d).textBox()->setPlainText("x"); },
  };
  for (int row = 0; row < kCachePropertyRowCount; ++row) {
    scriptEdit(row);
    platform.script([&, row](QDialog& d) {
      changeThenCancel[row](d);
      d.reject();
    });
    runEditor(cache);
    EXPECT_EQ(rowsAfter, expectedRows) << row;
  }
  for (int row = 0; row < kCachePropertyRowCount; ++row) EXPECT_EQ(cachePropertyRowText(cache, row), before[row]);
  // Checked on the record itself, because one of the entries above changes only the HTML check box
  // and no text.
  EXPECT_FALSE(cache.shortDescriptionIsHtml);
}

// The lists must open on the stored date, here 2004, 11 and 23, and not on their first entries.
TEST_F(MyCachesTest, ThePlacingDateOpensThePickerOnItsYearMonthAndDay) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  cache.placedDate = DateRecord{2004, 11, 0, 23};
  QStringList shown;
  scriptEdit(kPlacedRow);
  platform.script([&shown](QDialog& d) {
    auto& picker = as<CDatePickerDlg>(d);
    shown << picker.yearList()->currentText() << picker.monthList()->currentText()
          << picker.dayList()->currentText();
    d.reject();
  });
  runEditor(cache);
  EXPECT_EQ(shown, QStringList({"2004", "11", "23"}));
}

// Only the day is chosen anew, from 01 to 02, yet the year must survive OK. If the picker fell
// back to a year it offers, the stored date would lose its 2012 without the user touching it. The
// time fields stay zero as well.
TEST_F(MyCachesTest, ADateOutsideTheOfferedYearsKeepsItsYearOnOk) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  cache.placedDate = DateRecord{2012, 6, 0, 1};
  QString yearShown;
  scriptEdit(kPlacedRow);
  platform.script([&yearShown](QDialog& d) {
    auto& picker = as<CDatePickerDlg>(d);
    yearShown = picker.yearList()->currentText();
    chooseEntry(*picker.dayList(), "02");
    d.accept();
  });
  runEditor(cache);
  EXPECT_EQ(yearShown, "2012");
  EXPECT_EQ(cache.placedDate, (DateRecord{2012, 6, 0, 2}));
}

// The dialog is the one used for the center coordinates, but here its bookmarks button must be
// disabled. The flag starts as true so that a callback that didn't run fails the check.
TEST_F(MyCachesTest, CoordsAreTypedWithoutBookmarks) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  bool bookmarksEnabled = true;
  scriptEdit(kCoordsRow);
  platform.script([&bookmarksEnabled](QDialog& d) {
    bookmarksEnabled = as<CCenterCoordsDlg>(d).bookmarksButton()->isEnabled();
    d.reject();
  });
  runEditor(cache);
  EXPECT_FALSE(bookmarksEnabled);
}

// The callback adds a waypoint to the cache's own list and then rejects the dialog. The row must
// still go from one to two waypoints, so it has to be redrawn after a cancelled dialog too.
TEST_F(MyCachesTest, TheWaypointsRowOpensTheCachesOwnListAndIsRedrawnWhateverItReturns) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  cache.waypoints->Append(std::make_unique<Waypoint>());
  scriptEdit(kWaypointsRow);
  platform.script([&cache](QDialog& d) {
    cache.waypoints->Append(std::make_unique<Waypoint>());
    d.reject();
  });
  runEditor(cache);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Mine", "Waypoints"}));
  EXPECT_EQ(rowsAfter.value(kWaypointsRow), "Waypoints: 2");
}

// Both pointers may be null in a record, and the editor must create the objects before it uses
// them. The notes are edited in the first run and the waypoints opened in the second, whose row
// then reads "Waypoints: 0".
TEST_F(MyCachesTest, ACacheReadWithoutNoteOrWaypointListGetsThemWhenEdited) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  // The record owns both objects. They are deleted and set to null together, so that no dangling
  // pointer is left behind.
  delete cache.waypoints;
  cache.waypoints = nullptr;
  delete cache.fieldNote;
  cache.fieldNote = nullptr;
  scriptEdit(kNotesRow);
  platform.script([](QDialog& d) {
    as<CTextEditDlg>(d).textBox()->setPlainText("first visit");
    d.accept();
  });
  runEditor(cache);
  scriptEdit(kWaypointsRow);
  runEditor(cache);
  ASSERT_NE(cache.fieldNote, nullptr);
  EXPECT_EQ(cache.fieldNote->text, u"first visit");
  ASSERT_NE(cache.waypoints, nullptr);
  EXPECT_EQ(rowsAfter.value(kWaypointsRow), "Waypoints: 0");
}

// A preview page is a file that lives no longer than the next preview or the dialog. The existence
// of both files is noted while the editor is still open, because closing it deletes the second one
// too.
TEST_F(MyCachesTest, TwoPreviewsLeaveOnlyTheSecondPageAndClosingDeletesIt) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  std::string firstPath;
  std::string secondPath;
  bool firstGone = false;
  bool secondThere = false;
  platform.script([&](QDialog& d) {
    auto& editor = as<CCachePropertiesDlg>(d);
    editor.previewButton()->click();
    firstPath = editor.previewPath();
    // Moves the clock before the second preview so that the two pages get different file names.
    // With the same name, the check that the first file is gone would mean nothing.
    setClockForTesting([] { return DateRecord{2004, 3, 0, 7, 14, 6, 0, 0}; });
    editor.previewButton()->click();
    secondPath = editor.previewPath();
    firstGone = !std::filesystem::exists(firstPath);
    secondThere = std::filesystem::exists(secondPath);
    d.reject();
  });
  runEditor(cache);
  ASSERT_NE(firstPath, secondPath);
  EXPECT_EQ(platform.openedDocuments, std::vector<std::string>({firstPath, secondPath}));
  EXPECT_EQ(std::filesystem::path(secondPath).parent_path(), folder.file("/Docs"));
  EXPECT_TRUE(firstGone);
  EXPECT_TRUE(secondThere);
  EXPECT_FALSE(std::filesystem::exists(secondPath));
}

// Importing makes an independent copy: logs and travel bugs are left out, the waypoint list exists
// but is empty, and the source keeps its own bugs.
TEST_F(MyCachesTest, ImportCopiesTheChosenCacheWithoutLogsOrTravelBugs) {
  CKestravaView& view = openThree();
  view.session().userAlias = u"Kit";
  view.session().settingsDirty = false;
  Geocache* source = nullptr;
  for (const auto& cache : view.session().database().caches)
    if (cache->code == u"GCA") source = cache.get();
  ASSERT_NE(source, nullptr);
  // Without travel bugs in the source, the later check that the copy has none would prove nothing.
  ASSERT_FALSE(source->travelBugs.empty());
  // Gives the source a note that belongs to the session's store. The copy must have a note object
  // of its own with the same text, which is why the pointers are compared as well as the texts.
  source->fieldNote = view.session().fieldNotes().Set(u"GCA", u"found it twice", FieldNote::FoundIt);
  QStringList offered;
  QStringList listed;
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    dialog.importButton()->click();
    listed = rowsOf(*dialog.list());
    d.reject();
  });
  platform.script([&](QDialog& d) {
    auto& picker = as<CCacheImportDlg>(d);
    offered = entriesOf(*picker.cacheList());
    d.accept();  // the first entry is selected on opening
  });
  runMyCaches();
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"My Caches", "Import From Cache List"}));
  EXPECT_EQ(offered, QStringList({"GCA: Alpha", "GCB: Bravo", "GCC: Charlie"}));
  EXPECT_EQ(listed, QStringList({"Alpha"}));
  ASSERT_EQ(myCaches().count(), 1u);
  const Geocache& copy = *myCaches().at(0);
  EXPECT_EQ(copy.code, u"GCA");
  EXPECT_TRUE(copy.travelBugs.empty());
  EXPECT_TRUE(copy.logs.empty());
  ASSERT_NE(copy.waypoints, nullptr);
  EXPECT_TRUE(copy.waypoints->empty());
  EXPECT_FALSE(source->travelBugs.empty());
  ASSERT_NE(copy.fieldNote, nullptr);
  EXPECT_NE(copy.fieldNote, source->fieldNote);
  EXPECT_EQ(copy.fieldNote->text, u"found it twice");
  EXPECT_TRUE(view.session().settingsDirty);
}

// A cache counts as present only if both name and code match. Bravo with GCB is refused with a
// message and leaves the settings clean. Charlie is in the list as GCZ, so importing Charlie as
// GCC is allowed and the list grows from two to three.
TEST_F(MyCachesTest, ImportingANameAndCodeAlreadyThereIsRefusedButAnotherCodeIsNot) {
  CKestravaView& view = openThree();
  Geocache& existing = addMyCache(u"Bravo");
  existing.code = u"GCB";
  Geocache& sameNameOtherCode = addMyCache(u"Charlie");
  sameNameOtherCode.code = u"GCZ";
  view.session().settingsDirty = false;
  // The entry is captured by value, and the picker's callback selects that row before accepting.
  // Entries count from 0 in the order offered, so 1 is Bravo and 2 is Charlie.
  auto importEntry = [this](int entry) {
    platform.script([](QDialog& d) {
      as<CMyCachesDlg>(d).importButton()->click();
      d.reject();
    });
    platform.script([entry](QDialog& d) {
      as<CCacheImportDlg>(d).cacheList()->setCurrentRow(entry);
      d.accept();
    });
    runMyCaches();
  };
  importEntry(1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"'Bravo' already exists in your cache list.");
  EXPECT_EQ(platform.messages[0].title, u"Cache Already Imported");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(myCaches().count(), 2u);
  EXPECT_FALSE(view.session().settingsDirty);

  importEntry(2);
  EXPECT_EQ(platform.messages.size(), 1u);
  ASSERT_EQ(myCaches().count(), 3u);
  EXPECT_EQ(myCaches().at(2)->code, u"GCC");
  EXPECT_EQ(myCaches().at(2)->name, u"Charlie");
}

// The owner must match the user's name as a whole but in any case: "KIT" belongs to "kit",
// "Kitten" doesn't.
TEST_F(MyCachesTest, ShowMyCachesOnlyListsTheUsersCachesAndAnEmptyChoiceImportsNothing) {
  std::vector<TestCache> caches = threeCaches();
  caches[1].owner = "Kitten";
  caches[2].owner = "KIT";
  CKestravaView& view = open(writeGpx(caches));
  view.session().userAlias = u"kit";
  view.session().settingsDirty = false;
  QStringList own;
  QStringList all;
  QStringList none;
  platform.script([](QDialog& d) {
    as<CMyCachesDlg>(d).importButton()->click();
    d.reject();
  });
  platform.script([&](QDialog& d) {
    auto& picker = as<CCacheImportDlg>(d);
    picker.myCachesOnlyBox()->click();
    own = entriesOf(*picker.cacheList());
    picker.myCachesOnlyBox()->click();
    all = entriesOf(*picker.cacheList());
    // Changed between two clicks to show that the box reads userId each time it is switched on. No
    // cache belongs to "nobody", so OK is pressed on an empty list: nothing is chosen, and
    // OnImport() returns without a message.
    picker.userId = u"nobody";
    picker.myCachesOnlyBox()->click();
    none = entriesOf(*picker.cacheList());
    picker.okButton()->click();
  });
  runMyCaches();
  EXPECT_EQ(own, QStringList({"GCA: Alpha", "GCC: Charlie"}));
  EXPECT_EQ(all, QStringList({"GCA: Alpha", "GCB: Bravo", "GCC: Charlie"}));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(myCaches().count(), 0u);
  EXPECT_FALSE(view.session().settingsDirty);
}

// Ignoring the cache only changes the filter. The refresh has to follow before the picker opens,
// so that the filter takes effect on what is offered.
TEST_F(MyCachesTest, CachesHiddenByTheFiltersAreNotOffered) {
  CKestravaView& view = openThree();
  view.session().cacheListsFilter()->Ignore(*view.session().rows()[0].cache);
  view.doc().refresh(false);
  QStringList offered;
  platform.script([](QDialog& d) {
    as<CMyCachesDlg>(d).importButton()->click();
    d.reject();
  });
  platform.script([&offered](QDialog& d) {
    offered = entriesOf(*as<CCacheImportDlg>(d).cacheList());
    d.reject();
  });
  runMyCaches();
  EXPECT_EQ(offered, QStringList({"GCB: Bravo", "GCC: Charlie"}));
}

// Walks through double clicks in three lists: the cache list opens the editor, the property list
// opens the row's editor, and the import list picks the entry.
TEST_F(MyCachesTest, DoubleClicksOpenTheEditorAndTheRowEditorAndPickTheImportEntry) {
  openThree();
  addMyCache(u"Mine");
  // Scrolls first, because a row outside the visible area can't be hit by a click. The events go
  // to the viewport, which is the widget that receives mouse input in an item view. The single
  // click before the double click selects the row.
  auto doubleClick = [](QAbstractItemView& view, const QModelIndex& index) {
    view.scrollTo(index);
    const QPoint point = view.visualRect(index).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, point);
  };
  platform.script([&](QDialog& d) {
    auto& dialog = as<CMyCachesDlg>(d);
    doubleClick(*dialog.list(), dialog.list()->model()->index(0, 0));
    dialog.importButton()->click();
    d.reject();
  });
  platform.script([&](QDialog& d) {
    auto& editor = as<CCachePropertiesDlg>(d);
    doubleClick(*editor.list(), editor.list()->model()->index(kCountryRow, 0));
    d.reject();
  });
  platform.script([](QDialog& d) {
    as<CLineEditDlg>(d).edit()->setText("Peru");
    d.accept();
  });
  // Neither accept() nor reject() is called here: the double click itself must choose the entry
  // and close the picker.
  platform.script([&](QDialog& d) {
    auto& picker = as<CCacheImportDlg>(d);
    doubleClick(*picker.cacheList(), picker.cacheList()->model()->index(2, 0));
  });
  runMyCaches();
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"My Caches", "Mine", "Country", "Import From Cache List"}));
  ASSERT_EQ(myCaches().count(), 2u);
  EXPECT_EQ(myCaches().at(0)->country, u"Peru");
  EXPECT_EQ(myCaches().at(1)->code, u"GCC");
}

// With no row selected, "Edit" must do nothing, so the properties dialog's own title is the only
// one recorded.
TEST_F(MyCachesTest, EditWithoutASelectedPropertyOpensNothing) {
  openThree();
  Geocache& cache = addMyCache(u"Mine");
  platform.script([](QDialog& d) {
    as<CCachePropertiesDlg>(d).editButton()->click();
    d.reject();
  });
  runEditor(cache);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Mine"}));
}
