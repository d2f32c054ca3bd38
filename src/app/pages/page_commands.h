// The list's commands that show pages and texts of the field notes and
// hints: the field notes report (File, Reports), "Show Hints" of a row's
// context menu, the "ROT13 Helper" (Tools), and "Additional Waypoints" of the
// context menu of a cache that has some, and its "View Online".
#pragma once

class CCommandRegistry;
class CommandContext;

void installPageCommands(CCommandRegistry& registry, CommandContext& context);

// The commands themselves, as the installed handlers run them.
// With selectedOnly, the report holds the notes of the selected caches only.
void runFieldNotesReportCommand(CommandContext& context, bool selectedOnly = false);
void runShowHintsCommand(CommandContext& context);
void runRot13HelperCommand(CommandContext& context);
// Lists the selected cache's additional waypoints; "Set As Center" on one
// makes it the centre, as the cache's own "Set As Center" does.
void runAdditionalWaypointsCommand(CommandContext& context);
// The selected cache's page on the listing site, in the browser.
void runViewOnlineCommand(CommandContext& context);
