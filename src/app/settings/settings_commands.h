// The settings and report commands of the menus: "App Config",
// "Performance", the user id, the visible columns ("Preferences"),
// "GPX File Info", the about box and the help page.
#pragma once

class CCommandRegistry;
class CGpsFollower;
class CommandContext;

// The follower (null without one) keeps the gpsd address App Config edits.
void installSettingsCommands(CCommandRegistry& registry, CommandContext& context, CGpsFollower* gps);

// The commands themselves, as the installed handlers run them.
void runAppConfigCommand(CommandContext& context, CGpsFollower* gps);
void runPerformanceCommand(CommandContext& context);
void runUserIdCommand(CommandContext& context);
void runListPreferencesCommand(CommandContext& context);
void runGpxFileInfoCommand(CommandContext& context);
