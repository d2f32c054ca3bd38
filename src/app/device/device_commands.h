// The GPS device commands of the window: Tools > Send to GPS Device (the
// listed caches as a GPX file into a handheld's or a chosen folder's GPX
// folder) and Tools > Field Notes > Import From GPS Device (the visits a
// handheld logged, joined into the field notes). The handhelds are looked
// for under `searchRoots`; the folder chosen and the name given are kept in
// Device.ini beside the settings.
#pragma once

#include <string>
#include <vector>

class CCommandRegistry;
class CommandContext;

void installDeviceCommands(CCommandRegistry& registry, CommandContext& context, std::vector<std::string> searchRoots);

void runSendToDeviceCommand(CommandContext& context, const std::vector<std::string>& searchRoots);
void runImportVisitsCommand(CommandContext& context, const std::vector<std::string>& searchRoots);
