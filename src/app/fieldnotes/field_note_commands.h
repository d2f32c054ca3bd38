// The field note commands of the window: "Field Notes" on the selected
// cache (the note page, then the note stored or deleted and the cache's row
// brought up to date) and "Travel Bugs" of My Stuff (the user's travel bug
// list).
#pragma once

class CCommandRegistry;
class CommandContext;

void installFieldNoteCommands(CCommandRegistry& registry, CommandContext& context);

void runFieldNotesCommand(CommandContext& context);
void runMyTravelBugsCommand(CommandContext& context);
