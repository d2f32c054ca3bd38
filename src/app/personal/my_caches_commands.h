// File, My Stuff, Caches: the user's own caches in the "My Caches" dialog;
// the settings are saved when the dialog changed them. "Add to My Caches"
// copies the selected caches of the list into them at once.
#pragma once

class CCommandRegistry;
class CommandContext;

void installMyCachesCommands(CCommandRegistry& registry, CommandContext& context);

void runMyCachesCommand(CommandContext& context);
// Copies each selected cache not yet among My Caches (as the dialog's Import
// copies one) and says how many it added.
void runAddToMyCachesCommand(CommandContext& context);
