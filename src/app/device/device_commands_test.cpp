/*
 * Drives the send and import commands through a real window, with a temporary folder playing the
 * place where handhelds are mounted. A test opens a window with three caches, lays out device
 * files on disk, queues what the user would do in the coming dialogs and then triggers the menu
 * action. Results are read from the files written, the field note store and the messages the test
 * platform collected. Scripts and file answers must be queued before run(), because the dialog is
 * handled inside that call.
 */
#include "app/device/device_commands.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <filesystem>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/device/send_to_device_dlg.h"
#include "device/device_options.h"
#include "fieldnotes/field_note_store.h"
#include "persist/text_util.h"

namespace {

namespace fs = std::filesystem;

// The least a unit must tell about itself here: a model name, which the dialog shows, and the
// folder where GPX files go.
const char kDeviceXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">"
    "<Model><Description>eTrex 30</Description></Model><MassStorageMode><DataType><Name>GPSData</Name><File>"
    "<Location><Path>Garmin/GPX</Path><FileExtension>GPX</FileExtension></Location>"
    "<TransferDirection>InputOutput</TransferDirection></File></DataType></MassStorageMode></Device>";

// Low byte first, whatever the host's own order: "G" (0x47) becomes 47 00 and the byte order mark
// FF FE. Characters beyond 16 bits pass through as their two halves.
std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Two visits of the list's GCA, one of GCB, as a unit writes them (UTF-16LE
// with a byte order mark).
std::string deviceVisits() {
  // The third line has no seconds in its time and doubles its inner quotes, so the reader meets
  // both forms.
  return utf16le(
      u"\uFEFFGCA,2024-06-01T08:05:00Z,Didn't find it,\"Muggles\"\r\n"
      u"GCA,2024-06-01T17:40:00Z,Found it,\"Back with a torch\"\r\n"
      u"GCB,2024-06-02T10:00Z,Write note,\"Said \"\"hi\"\"\"\r\n");
}

// Looks one level deep and ignores the mnemonic mark, so "&Tools" matches "Tools". The null result
// lets a test stop with ASSERT_NE.
QMenu* subMenu(const QList<QAction*>& actions, const QString& title) {
  for (QAction* action : actions)
    if (action->menu() && QString(action->text()).remove(QLatin1Char('&')) == title) return action->menu();
  return nullptr;
}

class DeviceCommandTest : public WindowTest {
 protected:
  // The search root exists from the start but is empty, which is how a machine without a handheld
  // looks to the commands.
  DeviceCommandTest() { fs::create_directories(mounts()); }

  std::string mounts() const { return folder.file("/media"); }
  // A handheld mounted under the test's own mount folder.
  std::string plugInHandheld() {
    const std::string root = mounts() + "/GARMIN";
    fs::create_directories(root + "/Garmin/GPX");
    writeFileBytes(root + "/Garmin/GarminDevice.xml", kDeviceXml);
    return root;
  }
  // The commands look for handhelds under the test's folder only.
  CKestravaView& openThreeWithDevices() {
    // May be called before plugInHandheld(), since the root is searched when a command runs and
    // not when it is installed.
    CKestravaView& view = openThree();
    installDeviceCommands(frame->commands(), frame->doc(), {mounts()});
    return view;
  }
  // Goes through the menu action, so the route from action to handler is tested too.
  void run(int id) { frame->commandAction(id)->trigger(); }
  std::string settingsFolder() const { return fs::path(frame->doc().session().settingsPath()).parent_path().string(); }
};

TEST_F(DeviceCommandTest, ToolsMenuHoldsSendAndImport) {
  openThree();
  QMenu* tools = subMenu(frame->menuBar()->actions(), "Tools");
  ASSERT_NE(tools, nullptr);
  // Comparing the action objects, not just their captions, shows that the menu entry is the one
  // tied to the command id.
  EXPECT_TRUE(tools->actions().contains(frame->commandAction(kCmdSendToDevice)));
  EXPECT_EQ(frame->commandAction(kCmdSendToDevice)->text().remove('&'), "Send to GPS Device");
  QMenu* notes = subMenu(tools->actions(), "Field Notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_TRUE(notes->actions().contains(frame->commandAction(kCmdImportVisits)));
  EXPECT_EQ(frame->commandAction(kCmdImportVisits)->text().remove('&'), "Import From GPS Device");
}

TEST_F(DeviceCommandTest, SendsTheListedCachesToTheHandheldFoundUnderTheName) {
  openThreeWithDevices();
  const std::string root = plugInHandheld();
  // A file the unit already has; it must come through the send byte for byte.
  writeFileBytes(root + "/Garmin/GPX/Current.gpx", "<gpx creator=\"the unit\"/>\n");
  QString shown;
  // The script acts as the user inside the dialog. The device's label is stored and compared after
  // the run, when the dialog no longer exists.
  platform.script([&](QDialog& d) {
    auto& dialog = dynamic_cast<CSendToDeviceDlg&>(d);
    shown = dialog.deviceList()->currentText();
    EXPECT_EQ(dialog.nameBox()->text(), "kestrava.gpx");
    dialog.nameBox()->setText("trip");
    dialog.sendButton()->click();
  });
  run(kCmdSendToDevice);
  EXPECT_EQ(shown, QString::fromStdString("eTrex 30 (" + root + ")"));
  const std::string gpx = readFileBytes(root + "/Garmin/GPX/trip.gpx");
  // Looks for the opening of each name element, so a code that merely turns up in other text does
  // not count.
  for (const char* code : {"GCA", "GCB", "GCC"}) EXPECT_NE(gpx.find(std::string("<name>") + code), std::string::npos);
  EXPECT_EQ(readFileBytes(root + "/Garmin/GPX/Current.gpx"), "<gpx creator=\"the unit\"/>\n");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  // rfind with position 0 tests for a prefix: 0 means the message starts with this text, and
  // whatever follows it is left open.
  EXPECT_EQ(toUtf8(platform.messages[0].text).rfind("Done: 3 caches written to " + root + "/Garmin/GPX/trip.gpx", 0),
            0u)
      << toUtf8(platform.messages[0].text);
  // The name given is offered the next time.
  EXPECT_EQ(loadDeviceOptions(deviceOptionsPathBeside(frame->doc().session().settingsPath())).name, "trip.gpx");
}

TEST_F(DeviceCommandTest, WithSelectedCachesOnlyTheSelectedCachesAreSent) {
  CKestravaView& view = openThreeWithDevices();
  const std::string root = plugInHandheld();
  // Set straight on the session, the same option the export commands go by.
  frame->doc().session().exportOptions.selectedCachesOnly = true;
  for (int row : {0, 2})
    view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Codes are read from the rows, as the order shown need not be the order in which the caches
  // were loaded.
  const std::string sent[] = {toUtf8(view.cacheAt(0)->code), toUtf8(view.cacheAt(2)->code)};
  const std::string left = toUtf8(view.cacheAt(1)->code);
  platform.script([&](QDialog& d) { dynamic_cast<CSendToDeviceDlg&>(d).sendButton()->click(); });
  run(kCmdSendToDevice);
  const std::string gpx = readFileBytes(root + "/Garmin/GPX/kestrava.gpx");
  for (const std::string& code : sent) EXPECT_NE(gpx.find("<name>" + code), std::string::npos) << code;
  EXPECT_EQ(gpx.find("<name>" + left), std::string::npos);

  // Nothing selected: said, and nothing sent.
  view.selectionModel()->clearSelection();
  // The document has a selected cache of its own, which is cleared along with the view's
  // selection.
  frame->doc().setSelectedCache(nullptr);
  // The first send's file is removed, so its absence afterwards proves that the second run wrote
  // nothing.
  fs::remove(root + "/Garmin/GPX/kestrava.gpx");
  // No script is queued, because the command gives its message and returns before a dialog is
  // made.
  run(kCmdSendToDevice);
  EXPECT_FALSE(fs::exists(root + "/Garmin/GPX/kestrava.gpx"));
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[1].text, u"No caches are selected, so there is nothing to send.");
}

TEST_F(DeviceCommandTest, AChosenFolderTakesTheFileAndIsOfferedAgain) {
  openThreeWithDevices();
  const std::string phone = folder.file("/phone");
  fs::create_directories(phone);
  // Answers the folder picker that the dialog's folder button opens.
  platform.fileAnswers.push_back(phone);
  platform.script([&](QDialog& d) {
    auto& dialog = dynamic_cast<CSendToDeviceDlg&>(d);
    // With no handheld there is nothing to send to, so the button stays disabled until a folder
    // has been picked.
    EXPECT_EQ(dialog.deviceList()->count(), 0);
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    dialog.folderButton()->click();
    dialog.sendButton()->click();
  });
  run(kCmdSendToDevice);
  EXPECT_TRUE(fs::exists(phone + "/kestrava.gpx"));
  QStringList offered;
  // Second run: the list is copied out before the dialog is turned down. The folder can only have
  // come from the kept options, as the search root is still empty.
  platform.script([&](QDialog& d) {
    auto& dialog = dynamic_cast<CSendToDeviceDlg&>(d);
    for (int i = 0; i < dialog.deviceList()->count(); ++i) offered << dialog.deviceList()->itemText(i);
    d.reject();
  });
  run(kCmdSendToDevice);
  EXPECT_EQ(offered, QStringList{QString::fromStdString("Folder (" + phone + ")")});
}

TEST_F(DeviceCommandTest, CancelOrEscapeSendsNothing) {
  openThreeWithDevices();
  const std::string root = plugInHandheld();
  // Escape closes the dialog as rejected, and the command then returns without a message.
  platform.script([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  run(kCmdSendToDevice);
  EXPECT_TRUE(fs::is_empty(root + "/Garmin/GPX"));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DeviceCommandTest, ABadNameIsSaidAndTheDialogStaysOpen) {
  openThreeWithDevices();
  const std::string root = plugInHandheld();
  bool stillOpen = false;
  platform.script([&](QDialog& d) {
    auto& dialog = dynamic_cast<CSendToDeviceDlg&>(d);
    dialog.nameBox()->setText("../outside");
    dialog.sendButton()->click();
    // Read inside the script, while the dialog is still up; afterwards it could not be told apart
    // from one that closed itself.
    stillOpen = d.isVisible() && d.result() != QDialog::Accepted;
    // The refused name leaves the dialog open, so the script has to close it for run() to return.
    d.reject();
  });
  run(kCmdSendToDevice);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(platform.messages.size(), 1u);
  // This icon sets the dialog's own complaint apart from the command's closing message, which uses
  // Information or Stop.
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
  EXPECT_TRUE(fs::is_empty(root + "/Garmin/GPX"));
  EXPECT_FALSE(fs::exists(folder.file("/media/outside.gpx")));
}

TEST_F(DeviceCommandTest, ImportedVisitsBecomeNotesOnTheListOnce) {
  CKestravaView& view = openThreeWithDevices();
  const std::string root = plugInHandheld();
  writeFileBytes(root + "/Garmin/geocache_visits.txt", deviceVisits());
  run(kCmdImportVisits);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  // Three visits make two notes, because both visits to GCA go into the same note.
  EXPECT_NE(toUtf8(platform.messages[0].text).find("3 new visits (2 field notes added"), std::string::npos)
      << toUtf8(platform.messages[0].text);
  FieldNoteStore& notes = frame->doc().session().fieldNotes();
  ASSERT_NE(notes.Find(u"GCA"), nullptr);
  // Text from the later GCA visit, which shows that the second line was joined in and not dropped.
  EXPECT_NE(notes.Find(u"GCA")->text.find(u"Back with a torch"), std::u16string::npos);
  ASSERT_NE(notes.Find(u"GCB"), nullptr);
  EXPECT_TRUE(fs::exists(settingsFolder() + "/FieldNotesImported.txt"));
  EXPECT_EQ(view.rowCount(), 3);

  // The same file again: all three visits are recognised, so a unit that keeps its log can be
  // imported repeatedly without doubling the notes.
  run(kCmdImportVisits);
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_NE(toUtf8(platform.messages[1].text).find("0 new visits"), std::string::npos);
  EXPECT_NE(toUtf8(platform.messages[1].text).find("3 visits already there"), std::string::npos);
}

TEST_F(DeviceCommandTest, WithoutAHandheldTheVisitsFileIsAskedFor) {
  openThreeWithDevices();
  // No answer is queued for the file dialog, which stands for a user who cancels: one dialog, no
  // message, no notes.
  run(kCmdImportVisits);
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(frame->doc().session().fieldNotes().size(), 0u);

  const std::string copy = folder.file("/visits.txt");
  writeFileBytes(copy, deviceVisits());
  // The second run gets a path, and the same reader handles a copy that lies outside any device.
  platform.fileAnswers.push_back(copy);
  run(kCmdImportVisits);
  EXPECT_EQ(frame->doc().session().fieldNotes().size(), 2u);
}

TEST_F(DeviceCommandTest, AnUnreadableVisitsFileIsReportedAndChangesNothing) {
  openThreeWithDevices();
  // The file is never created, so the picked path gets past the dialog and fails in the import
  // itself, which must report it with the Stop icon.
  platform.fileAnswers.push_back(folder.file("/missing.txt"));
  run(kCmdImportVisits);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
  EXPECT_EQ(frame->doc().session().fieldNotes().size(), 0u);
}

}  // namespace
