// The export commands of the Tools menu: the waypoint files, the GSAK notes
// file, the field notes upload file, each also "Save As", the "Selected
// Caches Only" choice and the "Export Locations" dialog. Each export writes under the
// wait cursor and then says what it wrote, or that it failed, in a message
// box whose text and title the command-line tool shares.
#pragma once

#include "export/export_run.h"

class CCommandRegistry;
class CommandContext;

void installExportCommands(CCommandRegistry& registry, CommandContext& context);

// The commands themselves, as the installed handlers run them. With
// saveAs, a file dialog seeded with the export location picks the file
// (and becomes the location's path); with "Selected Caches Only" on, only
// the selected caches (or their notes) go out, in list order.
void runWaypointExportCommand(CommandContext& context, ExportKind kind, bool saveAs = false);
void runGsakExportCommand(CommandContext& context, bool saveAs = false);
// The listed caches in list order, with field notes as the App Config says.
void runGpxExportCommand(CommandContext& context, bool saveAs = false);
// Asks first whether only the notes not yet exported go out (Yes), all of
// them (No), or none (Cancel).
void runFieldNotesFileExportCommand(CommandContext& context, bool saveAs = false);
// Switches "Selected Caches Only" (kept in Export.ini).
void runSelectedOnlyCommand(CommandContext& context);
void runExportLocationsCommand(CommandContext& context);
