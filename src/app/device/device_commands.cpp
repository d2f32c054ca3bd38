/*
 * Runs the two commands that exchange data with a GPS handheld. Both look for devices afresh on
 * each run, through knownDevices(), so a unit plugged in later is found without a restart. Sending
 * goes from the caches to a dialog, then to the kept options and the GPX file; importing goes from
 * a visits file to the field notes and, if notes changed, a refresh of the list. Each ends in one
 * message box whose icon tells success from failure, while a cancelled dialog ends the command
 * silently.
 */
#include "app/device/device_commands.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/command_context.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/device/send_to_device_dlg.h"
#include "cachelist/cache_list_session.h"
#include "device/device_options.h"
#include "device/device_send.h"
#include "device/gps_device.h"
#include "device/visits_import.h"
#include "platform/qt/qt_platform.h"

namespace {

constexpr char16_t kSendTitle[] = u"Send to GPS Device";
constexpr char16_t kImportTitle[] = u"Import From GPS Device";

// The handhelds found and the folder kept as a device, each once.
std::vector<GpsDevice> knownDevices(const std::vector<std::string>& searchRoots, const DeviceOptions& kept) {
  std::vector<GpsDevice> devices = findDevices(searchRoots);
  if (!kept.folder.empty()) {
    std::error_code error;
    const bool known = std::any_of(devices.begin(), devices.end(), [&](const GpsDevice& device) {
      // Compares the folders themselves rather than their spelling, so a link to a handheld's root
      // is not listed twice. An error counts as not equal.
      return std::filesystem::equivalent(device.root, kept.folder, error);
    });
    // A kept folder that is gone, such as an unplugged card, is not offered, yet it stays in the
    // options for another time.
    if (!known && std::filesystem::is_directory(kept.folder, error)) devices.push_back(deviceAt(kept.folder));
  }
  return devices;
}

}  // namespace

void runSendToDeviceCommand(CommandContext& context, const std::vector<std::string>& searchRoots) {
  CacheListSession& session = context.session();
  QtPlatform& platform = context.platform();
  // "Selected Caches Only" in the Export menu holds for the handheld too.
  const bool selectedOnly = session.exportOptions.selectedCachesOnly;
  // The two empty cases get separate messages, since an empty selection can occur while the list
  // is full.
  const std::vector<Geocache*> caches = selectedOnly ? context.selectedCaches() : session.listedCaches();
  if (selectedOnly && caches.empty()) {
    platform.messageBox(u"No caches are selected, so there is nothing to send.", kSendTitle, MessageIcon::Information,
                        MessageButtons::Ok);
    return;
  }
  if (caches.empty()) {
    platform.messageBox(u"No caches are listed, so there is nothing to send.", kSendTitle, MessageIcon::Information,
                        MessageButtons::Ok);
    return;
  }
  const std::string optionsPath = deviceOptionsPathBeside(session.settingsPath());
  DeviceOptions kept = loadDeviceOptions(optionsPath);
  GpsDevice device;
  DeviceSendOptions send;
  {
    CSendToDeviceDlg dialog(platform, context.dialogParent());
    dialog.devices = knownDevices(searchRoots, kept);
    dialog.name = kept.name;
    dialog.withWaypoints = session.exportOptions.withAdditionalWaypoints;
    // Nothing has been saved up to here, so cancelling leaves the kept name and folder as they
    // were.
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Taken from the dialog's own list, which can hold a folder the user has just picked; chosen
    // must be a valid index into it.
    device = dialog.devices[static_cast<size_t>(dialog.chosen)];
    send.name = dialog.name;
    send.gpx.withWaypoints = dialog.withWaypoints;
    // A folder picked but then passed over for another device does not replace the kept one.
    if (!dialog.chosenFolder.empty() && device.root == dialog.chosenFolder) kept.folder = dialog.chosenFolder;
  }
  // Kept in its file name form, so "trip" is offered as "trip.gpx" next time. Saving comes before
  // the send, so the choice survives a failed one.
  kept.name = deviceFileName(send.name);
  saveDeviceOptions(optionsPath, kept);
  send.gpx.withFieldNotes = session.exportOptions.gpxWithFieldNotes;
  send.gpx.finder = session.userAlias;
  DeviceSendResult result;
  {
    // The inner scope ends the wait cursor before the message box opens.
    WaitCursor wait(platform);
    result = sendToDevice(caches, session.database(), device, send);
  }
  const DeviceSendMessage message = deviceSendMessage(result);
  platform.messageBox(message.text, kSendTitle, message.isError ? MessageIcon::Stop : MessageIcon::Information,
                      MessageButtons::Ok);
}

void runImportVisitsCommand(CommandContext& context, const std::vector<std::string>& searchRoots) {
  CacheListSession& session = context.session();
  QtPlatform& platform = context.platform();
  // The visits file of the first device that has one; without any, the
  // user picks a file (a copy, or a unit mounted elsewhere).
  std::string path;
  std::error_code error;
  for (const GpsDevice& device :
       knownDevices(searchRoots, loadDeviceOptions(deviceOptionsPathBeside(session.settingsPath())))) {
    // A device may have no visits file, or name one that does not exist; either way the search
    // moves on to the next device.
    if (!device.visitsFile.empty() && std::filesystem::is_regular_file(device.visitsFile, error)) {
      path = device.visitsFile;
      break;
    }
  }
  if (path.empty()) {
    FileDialogRequest request;
    request.title = u"Visits File of the GPS Device";
    request.filterName = u"Visits Files";
    request.pattern = u"*.txt";
    const std::optional<std::string> chosen = platform.openFileDialog(request);
    if (!chosen || chosen->empty()) return;
    path = *chosen;
  }
  VisitsImportRun run;
  {
    WaitCursor wait(platform);
    // The path beside the settings holds the record of imported visits. The callback lets the
    // import save the settings itself, so a failed save can become part of its result.
    run = importVisitsFile(path, session.fieldNotes(), ImportedVisits::pathBeside(session.settingsPath()),
                           [&session] { return session.saveSettings(); });
  }
  // New notes change the rows' note images, and may let caches through
  // the cache lists filter.
  if (!run.summary.changedCodes.empty()) context.refresh(false);
  // Set by visitsImportRunMessage through the reference, so text and icon come from the same
  // judgement.
  bool isError = false;
  const std::u16string text = visitsImportRunMessage(run, path, isError);
  platform.messageBox(text, kImportTitle, isError ? MessageIcon::Stop : MessageIcon::Information, MessageButtons::Ok);
}

void installDeviceCommands(CCommandRegistry& registry, CommandContext& context, std::vector<std::string> searchRoots) {
  // Each handler copies searchRoots because the parameter ends with this call. The context is held
  // by reference and must outlive the registry's handlers.
  registry.add(kCmdSendToDevice, [&context, searchRoots] { runSendToDeviceCommand(context, searchRoots); });
  registry.add(kCmdImportVisits, [&context, searchRoots] { runImportVisitsCommand(context, searchRoots); });
}
