// File, My Stuff, Caches: the user's own caches in the "My Caches" dialog;
// the settings are saved when the dialog changed them.
#pragma once

class CCommandRegistry;
class CommandContext;

void installMyCachesCommands(CCommandRegistry& registry, CommandContext& context);

void runMyCachesCommand(CommandContext& context);
