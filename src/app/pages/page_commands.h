// The list's commands that show pages and texts of the field notes and
// hints: the field notes report (File, Reports), "Show Hints" of a row's
// context menu, the "ROT13 Helper" (Tools), and "Additional Waypoints" of the
// context menu of a cache that has some.
#pragma once

class CKestravaView;

void installPageCommands(CKestravaView& view);

// The commands themselves, as the installed handlers run them.
void runFieldNotesReportCommand(CKestravaView& view);
void runShowHintsCommand(CKestravaView& view);
void runRot13HelperCommand(CKestravaView& view);
// Lists the selected cache's additional waypoints; "Set As Center" on one
// makes it the centre, as the cache's own "Set As Center" does.
void runAdditionalWaypointsCommand(CKestravaView& view);
