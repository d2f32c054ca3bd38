// The export commands of the Tools menu: the waypoint files, the GSAK notes
// file, the field notes upload file and the "Export Locations" dialog. Each export writes under the
// wait cursor and then says what it wrote, or that it failed, in a message
// box whose text and title the command-line tool shares.
#pragma once

#include "export/export_run.h"

class CCommandRegistry;
class CommandContext;

void installExportCommands(CCommandRegistry& registry, CommandContext& context);

// The commands themselves, as the installed handlers run them.
void runWaypointExportCommand(CommandContext& context, ExportKind kind);
void runGsakExportCommand(CommandContext& context);
// The listed caches in list order, with field notes as the App Config says.
void runGpxExportCommand(CommandContext& context);
// Asks first whether only the notes not yet exported go out (Yes), all of
// them (No), or none (Cancel).
void runFieldNotesFileExportCommand(CommandContext& context);
void runExportLocationsCommand(CommandContext& context);
