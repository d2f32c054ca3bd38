/*
 * Drives the export commands through their command ids and checks the files written, the messages
 * shown and the settings left behind. The fixture installs the commands on a test room whose
 * platform takes scripted answers for dialogs, message boxes and file pickers and records what was
 * asked. A test therefore queues its answers first, runs the command, then reads the records.
 * Lists that outlive one run, such as the recorded messages, are cleared between runs so that
 * indexes and counts refer to the latest one.
 */
#include "app/export/export_commands.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/export/export_location_dlg.h"
#include "cachedb/geocache.h"
#include "export/export_location_list.h"
#include "export/magellan_exporter.h"
#include "filters/cache_lists_filter.h"
#include "persist/text_util.h"

namespace {

// The cast to a reference throws if another dialog was opened, so a wrong dialog fails the test
// instead of being read as this one.
CExportLocationDlg& asLocations(QDialog& dialog) { return dynamic_cast<CExportLocationDlg&>(dialog); }

QStringList namesOf(const QListWidget& list) {
  QStringList names;
  for (int i = 0; i < list.count(); ++i) names << list.item(i)->text();
  return names;
}

// The commands are installed in the constructor, so a test can run them by id as soon as it has
// opened its caches.
class ExportCommandTest : public RoomTest {
 protected:
  ExportCommandTest() { installExportCommands(registry, context); }
  std::string pathOf(CommandContext& context, const char16_t* name) {
    return toUtf8(context.session().exportLocations().GetPath(name));
  }
  void setPath(CommandContext& context, const char16_t* name, const std::string& path) {
    // The name must be in the location list, since the result of Find is used unchecked.
    context.session().exportLocations().Find(name)->path = fromUtf8(path);
  }
  // Nothing creates this folder, so a file below it can't be opened for writing on any platform.
  std::string missingFolder() const { return folder.documents() + "/no such folder"; }
};

struct WaypointExportCase {
  int command;
  const char16_t* location;
  const char16_t* title;
};

// These kinds share runWaypointExportCommand and the same wording of the message; Magellan alone
// has a title of its own, which is why the title is part of the row.
const WaypointExportCase kWaypointExports[] = {
    {kCmdExportMagellan, kMagellanLocationName, u"GPS Export Complete"},
    {kCmdExportLoc, kLocLocationName, u"Export Complete"},
    {kCmdExportOstia, kOstiaLocationName, u"Export Complete"},
    {kCmdExportPushPins, kPushPinLocationName, u"Export Complete"},
};

}  // namespace

TEST_F(ExportCommandTest, ExportLocationsListsTheNamesAlphabeticallyWithTheFirstSelected) {
  openThree();
  QStringList names;
  QString firstPath;
  QString ostiaPath;
  bool readOnly = false;
  // The script runs while the dialog is open, so what it sees is copied to locals and checked
  // after the command has returned.
  platform.script([&](QDialog& d) {
    CExportLocationDlg& dialog = asLocations(d);
    names = namesOf(*dialog.nameList());
    firstPath = dialog.pathBox()->text();
    readOnly = dialog.pathBox()->isReadOnly();
    // Changing the row is enough to refresh the path box, which is the link this test relies on
    // for the second path.
    dialog.nameList()->setCurrentRow(names.indexOf("Pharos Ostia6 Wpts"));
    ostiaPath = dialog.pathBox()->text();
    d.reject();
  });
  run(kCmdExportLocations);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Export Locations"}));
  EXPECT_EQ(names, QStringList({"Field Notes File", "GPX File", "GSAK Notes", "Magellan GPS Wpts",
                                "MS Street & Trips Push Pins", "Pharos Ostia6 Wpts", "Topographix .LOC Wpts"}));
  EXPECT_EQ(firstPath.toStdString(), pathOf(context, kFieldNotesFileLocationName));
  EXPECT_EQ(ostiaPath.toStdString(), pathOf(context, kOstiaLocationName));
  EXPECT_TRUE(readOnly);
}

// Follows a path from the dialog into the session and on to the next export, which has to write
// the new file and leave the old one alone.
TEST_F(ExportCommandTest, SetLocationChangesThePathTheNextExportWritesTo) {
  openThree();
  const std::string oldPath = pathOf(context, kLocLocationName);
  const std::string chosen = folder.documents() + "/trip.loc";
  platform.fileAnswers.push_back(chosen);
  // Cleared so that a true value further down can come only from the command under test.
  context.session().settingsDirty = false;
  QString shown;
  platform.script([&shown](QDialog& d) {
    CExportLocationDlg& dialog = asLocations(d);
    dialog.nameList()->setCurrentRow(namesOf(*dialog.nameList()).indexOf("Topographix .LOC Wpts"));
    dialog.setLocationButton()->click();
    // Read while the row is still the same, so it shows that the button updates the box itself and
    // doesn't wait for another row to be chosen.
    shown = dialog.pathBox()->text();
    // The dialog is left by reject on purpose: the new path has to survive that, because it was
    // stored when it was picked.
    d.reject();
  });
  run(kCmdExportLocations);
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_EQ(platform.fileDialogs[0].initialPath, oldPath);
  EXPECT_EQ(shown.toStdString(), chosen);
  EXPECT_EQ(pathOf(context, kLocLocationName), chosen);
  EXPECT_TRUE(context.session().settingsDirty);

  run(kCmdExportLoc);
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_FALSE(std::filesystem::exists(oldPath));
}

// No file answer is queued, so the picker gives no path and the location stays. The settings are
// marked dirty all the same, as the command does that after any way out of the dialog.
TEST_F(ExportCommandTest, SetLocationCancelledKeepsThePathButStillMarksDirty) {
  openThree();
  const std::string oldPath = pathOf(context, kGsakLocationName);
  context.session().settingsDirty = false;
  platform.script([](QDialog& d) {
    asLocations(d).setLocationButton()->click();
    d.accept();
  });
  run(kCmdExportLocations);
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_EQ(pathOf(context, kGsakLocationName), oldPath);
  EXPECT_TRUE(context.session().settingsDirty);
}

TEST_F(ExportCommandTest, SetLocationWithNothingSelectedAsksForNothing) {
  openThree();
  // With no locations the list stays empty, so there is no current entry and the button has to
  // return before it opens a file picker.
  context.session().exportLocations().locations.clear();
  platform.script([](QDialog& d) {
    asLocations(d).setLocationButton()->click();
    d.reject();
  });
  run(kCmdExportLocations);
  EXPECT_TRUE(platform.fileDialogs.empty());
}

// One run per waypoint kind, each with its own file, exactly one wait cursor and exactly one
// message.
TEST_F(ExportCommandTest, EachWaypointExportWritesItsFileAndSaysHowManyUnderTheWaitCursor) {
  openThree();
  for (const WaypointExportCase& exportCase : kWaypointExports) {
    platform.messages.clear();
    const std::string path = pathOf(context, exportCase.location);
    // The counter keeps growing over the loop, so each pass compares with its own starting value.
    // The depth checked below must be back at 0, which shows that the cursor was released as well
    // as shown.
    const int waitCursors = platform.waitCursorShown;
    run(exportCase.command);
    EXPECT_GT(readFileBytes(path).size(), 0u) << path;
    EXPECT_EQ(platform.waitCursorShown, waitCursors + 1);
    EXPECT_EQ(platform.waitCursorDepth, 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"Successfully wrote 3 waypoints to " + fromUtf8(path));
    EXPECT_EQ(platform.messages[0].title, exportCase.title);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
  }
  // A plain export changes no setting, so after all the runs there must be nothing to save.
  EXPECT_FALSE(context.session().settingsDirty);
}

// Hides one of three caches and expects two waypoints, which shows that the export follows the
// filtered list and not all that is loaded.
TEST_F(ExportCommandTest, WaypointExportsTakeOnlyTheListedCaches) {
  openThree();
  context.session().cacheListsFilter()->Ignore(*context.session().rows()[0].cache);
  // The filter change reaches the rows only through this refresh; the row count is asserted before
  // the export so that a failed setup isn't mistaken for a failed export.
  context.refresh(false);
  ASSERT_EQ(context.rowCount(), 2);
  run(kCmdExportLoc);
  const std::string path = pathOf(context, kLocLocationName);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"Successfully wrote 2 waypoints to " + fromUtf8(path));
  EXPECT_EQ(readFileBytes(path).find("GCA"), std::string::npos);
  EXPECT_NE(readFileBytes(path).find("GCB"), std::string::npos);
}

TEST_F(ExportCommandTest, MagellanExportStopsAtTheReceiversLimitAndSaysSo) {
  std::vector<TestCache> caches;
  // Makes 600 caches with the codes GC1000 to GC1599, spaced 0.001 degrees apart from 0.000 to
  // 0.599, so that no two share a code or a position.
  for (int i = 0; i < 600; ++i)
    caches.push_back({"GC" + std::to_string(1000 + i), "Cache", "Owner", 0.001 * i, 0.0, i + 1});
  open(writeGpx(caches));
  ASSERT_EQ(context.rowCount(), 600);
  run(kCmdExportMagellan);
  const std::string path = pathOf(context, kMagellanLocationName);
  ASSERT_EQ(platform.messages.size(), 1u);
  // Taken from the exporter, so the test follows the limit if it changes, as long as it stays
  // below 600; from there on the "out of" wording would no longer be expected.
  const long limit = MagellanExporter::kWaypointLimit;
  EXPECT_EQ(platform.messages[0].text, u"Successfully wrote " + fromUtf8(std::to_string(limit)) +
                                           u" out of 600 waypoints to " + fromUtf8(path) +
                                           u" file due to GPSr limitation.");
  EXPECT_EQ(platform.messages[0].title, u"GPS Export Complete");
  const std::string written = readFileBytes(path);
  size_t sentences = 0;
  // Counts the waypoint sentences in the file itself, so the number in the message is checked
  // against what was written. Searching on from at + 1 moves past the match just counted.
  for (size_t at = written.find("$PMGNWPL"); at != std::string::npos; at = written.find("$PMGNWPL", at + 1))
    ++sentences;
  EXPECT_EQ(sentences, static_cast<size_t>(limit));
}

// Failure has to be reported for each kind with the path and the system's reason, under the stop
// icon, and with the wait cursor released.
TEST_F(ExportCommandTest, AnUnwritableWaypointPathIsReportedAsAFailure) {
  openThree();
  for (const WaypointExportCase& exportCase : kWaypointExports) {
    platform.messages.clear();
    const std::string path = missingFolder() + "/waypoints";
    setPath(context, exportCase.location, path);
    run(exportCase.command);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              u"The waypoints could not be exported to " + fromUtf8(path) + u": No such file or directory.");
    EXPECT_EQ(platform.messages[0].title, u"Export Failed");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(platform.waitCursorDepth, 0);
  }
  // The exports must not create the missing folder to make the write succeed.
  EXPECT_FALSE(std::filesystem::exists(missingFolder()));
}

TEST_F(ExportCommandTest, GsakExportWritesEveryNoteAndSaysHowMany) {
  openThree();
  context.session().fieldNotes().Set(u"GCA", u"found", FieldNote::FoundIt);
  // GCX isn't among the opened caches. Its note is expected in the file anyway, because without
  // the selection filter this export works from the note store and not from the list.
  context.session().fieldNotes().Set(u"GCX", u"not loaded", FieldNote::Note);
  context.session().settingsDirty = false;
  run(kCmdExportGsak);
  const std::string path = pathOf(context, kGsakLocationName);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"2 notes successfully written to " + fromUtf8(path));
  EXPECT_EQ(platform.messages[0].title, u"GSAK Export Successful");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  const std::string written = readFileBytes(path);
  // rfind with position 0 can match only at the start, so this tests that the file begins with the
  // text, with no header or byte order mark ahead of it.
  EXPECT_EQ(written.rfind("GCA\tDate: 2004-03-07<br>Type: Found it.<br>", 0), 0u);
  // The leading carriage return pins down what comes directly before the second record.
  EXPECT_NE(written.find("\rGCX\tDate: "), std::string::npos);
  // Exporting only reads the notes: both are still in the store, and the settings are not marked
  // as changed.
  EXPECT_EQ(context.session().fieldNotes().size(), 2u);
  EXPECT_FALSE(context.session().settingsDirty);
}

// The notes export words its failure differently from the waypoint exports: it names GSAK and not
// the path.
TEST_F(ExportCommandTest, GsakExportToAnUnwritablePathFails) {
  openThree();
  context.session().fieldNotes().Set(u"GCA", u"found", FieldNote::FoundIt);
  setPath(context, kGsakLocationName, missingFolder() + "/GsakNotes.txt");
  run(kCmdExportGsak);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"The notes could not be exported to GSAK: No such file or directory.");
  EXPECT_EQ(platform.messages[0].title, u"Export Failed");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
  EXPECT_FALSE(std::filesystem::exists(missingFolder()));
}

TEST_F(ExportCommandTest, GpxExportWritesTheListedCachesWithTheirNotesAsTheAppConfigSays) {
  openThree();
  CacheListSession& model = context.session();
  ASSERT_FALSE(model.rows().empty());
  Geocache* first = model.rows().front().cache;
  // The note is set after the caches were opened, so it is tied to its cache by hand; the GPX
  // export isn't given the note store and would otherwise not find it.
  first->fieldNote = model.fieldNotes().Set(first->code, u"signed the log", FieldNote::FoundIt);
  run(kCmdExportGpx);
  const std::string path = pathOf(context, kGpxLocationName);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"Successfully wrote " + fromUtf8(std::to_string(model.rows().size())) +
                                           u" waypoints to " + fromUtf8(path));
  EXPECT_EQ(platform.messages[0].title, u"Export Complete");
  EXPECT_EQ(platform.waitCursorDepth, 0);
  std::string gpx = readFileBytes(path);
  EXPECT_NE(gpx.find("<name>" + toUtf8(first->code) + "</name>"), std::string::npos);
  EXPECT_NE(gpx.find(">signed the log</groundspeak:text>"), std::string::npos);

  // The same path is written again with the option off. The note text must be gone, which also
  // shows that the file is replaced and not added to.
  model.exportOptions.gpxWithFieldNotes = false;
  run(kCmdExportGpx);
  gpx = readFileBytes(path);
  EXPECT_EQ(gpx.find(">signed the log</groundspeak:text>"), std::string::npos);
}

// Runs the command four times, with Yes, Yes, No and Cancel, on a single note. What the first run
// exports decides what the second one finds.
TEST_F(ExportCommandTest, FieldNotesFileAsksWhetherOnlyNewNotesGoOut) {
  openThree();
  context.session().fieldNotes().Set(u"GCA", u"found", FieldNote::FoundIt);
  const std::string path = pathOf(context, kFieldNotesFileLocationName);
  // Yes: only notes not yet exported; the second run finds none.
  platform.messageAnswers = {DialogResult::Yes, DialogResult::Ok, DialogResult::Yes, DialogResult::Ok};
  run(kCmdExportFieldNotesFile);
  run(kCmdExportFieldNotesFile);
  // Each run shows a question and then a result, so two runs give four messages: the questions are
  // 0 and 2, the results 1 and 3.
  ASSERT_EQ(platform.messages.size(), 4u);
  EXPECT_EQ(platform.messages[0].title, u"Field Notes File");
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(platform.messages[1].text, u"1 notes successfully written to " + fromUtf8(path));
  EXPECT_EQ(platform.messages[1].title, u"Field Notes Export Successful");
  EXPECT_EQ(platform.messages[3].text,
            u"There are no new field notes to export; " + fromUtf8(path) + u" was left as it was.");
  // No: every note; Cancel: nothing is written or said.
  platform.messages.clear();
  // Three answers for two runs: No and the Ok of its result box, then Cancel, after which no
  // result box follows. That is why three messages are expected below and not four.
  platform.messageAnswers = {DialogResult::No, DialogResult::Ok, DialogResult::Cancel};
  run(kCmdExportFieldNotesFile);
  run(kCmdExportFieldNotesFile);
  ASSERT_EQ(platform.messages.size(), 3u);
  // The note was already exported by the first Yes, yet No writes it again, since that answer
  // takes all notes.
  EXPECT_EQ(platform.messages[1].text, u"1 notes successfully written to " + fromUtf8(path));
  // FF FE is the byte order mark of UTF-16 little endian.
  EXPECT_EQ(readFileBytes(path).substr(0, 2), "\xFF\xFE");
}

namespace {

// Whether a written file names the code, in 8-bit or in UTF-16LE text.
bool names(const std::string& bytes, const std::string& code) {
  std::string wide;
  // The braces build a string of two characters, the letter and a zero byte, so "GCA" becomes the
  // six bytes G 0 C 0 A 0. Appending a "\0" literal would add nothing, because it reads as an
  // empty C string.
  for (char c : code) wide += std::string{c, '\0'};
  return bytes.find(code) != std::string::npos || bytes.find(wide) != std::string::npos;
}

struct SaveAsCase {
  int command;
  const char16_t* location;
  const char* fileName;
};

// Covers all seven "Save As" commands; a new export kind with such a command belongs here too.
const SaveAsCase kSaveAsExports[] = {
    {kCmdExportMagellanAs, kMagellanLocationName, "trip.txt"},
    {kCmdExportLocAs, kLocLocationName, "trip.loc"},
    {kCmdExportOstiaAs, kOstiaLocationName, "trip.ost"},
    {kCmdExportPushPinsAs, kPushPinLocationName, "trip.csv"},
    {kCmdExportGpxAs, kGpxLocationName, "trip.gpx"},
    {kCmdExportGsakAs, kGsakLocationName, "notes.csv"},
    {kCmdExportFieldNotesFileAs, kFieldNotesFileLocationName, "visits.txt"},
};

}  // namespace

// Each kind is run twice: once with a picked file, which must be written and become the location,
// and once cancelled, which must change neither.
TEST_F(ExportCommandTest, SaveAsWritesWhereTheUserPicksAndKeepsItAsTheLocation) {
  openThree();
  context.session().fieldNotes().Set(u"GCA", u"found", FieldNote::FoundIt);
  for (const SaveAsCase& entry : kSaveAsExports) {
    SCOPED_TRACE(toUtf8(entry.location));
    const std::string oldPath = pathOf(context, entry.location);
    const std::string chosen = folder.documents() + "/" + entry.fileName;
    platform.fileDialogs.clear();
    platform.messages.clear();
    // The field notes file asks which notes first: all of them.
    platform.messageAnswers = {DialogResult::No};
    platform.fileAnswers = {chosen};
    context.session().settingsDirty = false;
    run(entry.command);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].initialPath, oldPath);
    EXPECT_EQ(platform.fileDialogs[0].title, u"Save As");
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // The old path must stay unwritten, so the export has to use the picked path in this very run
    // and not just from the next one on.
    EXPECT_FALSE(std::filesystem::exists(oldPath));
    // The last message is the result for all kinds; the field notes export has its question ahead
    // of it.
    EXPECT_NE(platform.messages.back().text.find(fromUtf8(chosen)), std::u16string::npos);
    EXPECT_EQ(pathOf(context, entry.location), chosen);
    EXPECT_TRUE(context.session().settingsDirty);

    // Cancelled: nothing is written and the location stays.
    std::filesystem::remove(chosen);
    // The file was removed just before, so if it exists after this run, the cancelled command
    // wrote it. The location already holds the picked path from the first run and must keep it.
    platform.messageAnswers = {DialogResult::No};
    platform.fileAnswers = {std::nullopt};
    platform.messages.clear();
    run(entry.command);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(pathOf(context, entry.location), chosen);
  }
}

TEST_F(ExportCommandTest, SelectedCachesOnlyWritesExactlyTheSelectedInEveryExport) {
  openThree();
  CacheListSession& session = context.session();
  // All three caches get a note, so GCB can be missing from the note files only because it isn't
  // selected, not because it has nothing to write.
  for (const char16_t* code : {u"GCA", u"GCB", u"GCC"}) session.fieldNotes().Set(code, u"note", FieldNote::FoundIt);
  for (const auto& cache : session.database().caches) cache->fieldNote = session.fieldNotes().Find(cache->code);
  run(kCmdExportSelectedOnly);
  ASSERT_TRUE(session.exportOptions.selectedCachesOnly);
  EXPECT_TRUE(session.settingsDirty);
  std::vector<Geocache*> chosen;
  // Leaves out the middle one of the three, so that GCA and GCC have to appear and GCB must not.
  for (const auto& cache : session.database().caches)
    if (cache->code != u"GCB") chosen.push_back(cache.get());
  context.selectCaches(chosen);

  const std::pair<int, const char16_t*> kExports[] = {{kCmdExportMagellan, kMagellanLocationName},
                                                      {kCmdExportLoc, kLocLocationName},
                                                      {kCmdExportOstia, kOstiaLocationName},
                                                      {kCmdExportPushPins, kPushPinLocationName},
                                                      {kCmdExportGpx, kGpxLocationName},
                                                      {kCmdExportGsak, kGsakLocationName},
                                                      {kCmdExportFieldNotesFile, kFieldNotesFileLocationName}};
  for (const auto& [command, location] : kExports) {
    SCOPED_TRACE(toUtf8(location));
    // No asks for all notes, so the selection is the only filter at work in the field notes file.
    platform.messageAnswers = {DialogResult::No};
    platform.messages.clear();
    run(command);
    // The path is looked up for each kind, and the raw bytes are searched, since the field notes
    // file is UTF-16 while others are 8-bit.
    const std::string bytes = readFileBytes(pathOf(context, location));
    EXPECT_TRUE(names(bytes, "GCA"));
    EXPECT_TRUE(names(bytes, "GCC"));
    EXPECT_FALSE(names(bytes, "GCB"));
    EXPECT_NE(platform.messages.back().text.find(u"2 "), std::u16string::npos) << toUtf8(platform.messages.back().text);
  }

  // Nothing selected: the user is told, and nothing is written.
  context.clearSelectedCache();
  const std::string path = pathOf(context, kLocLocationName);
  // The loop above has already written this file. It is removed so that finding it again would
  // prove that the refused export wrote something.
  std::filesystem::remove(path);
  platform.messages.clear();
  run(kCmdExportLoc);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, u"Export");
  EXPECT_NE(platform.messages[0].text.find(u"No caches are selected."), std::u16string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));

  // Off again: the whole list goes out.
  run(kCmdExportSelectedOnly);
  run(kCmdExportLoc);
  EXPECT_TRUE(names(readFileBytes(path), "GCB"));
}
