// The filter commands of the window: "Filters" and "Active Filters" (the
// filter manager, whose configuration dialogs are the ones below), the
// toolbar's "Search", which edits the search filter and switches it on or
// off in one go, and "Ignore Cache" and "Ignore Caches By This Owner" of a
// row's context menu, which put caches on the cache lists filter's ignore
// list.
#pragma once

#include "app/filters/filter_mgr_dlg.h"

class CCommandRegistry;
class CommandContext;

// Adds the handlers of "Cache Types", "Cache Containers", "Bearing &
// Distance", "States", "Countries", "Search" and "Cache Ratings".
void addFilterConfigDialogs(FilterConfigTable& table, CommandContext& context);

void installFilterConfigCommands(CCommandRegistry& registry, CommandContext& context);

// The commands themselves, as the installed handlers run them.
void runFiltersCommand(CommandContext& context, const FilterConfigTable& configs);
void runSearchCommand(CommandContext& context);
void runIgnoreCacheCommand(CommandContext& context);
void runIgnoreOwnerCommand(CommandContext& context);
