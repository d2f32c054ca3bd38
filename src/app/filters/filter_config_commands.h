// The filter commands of the window: "Filters" and "Active Filters" (the
// filter manager, whose configuration dialogs are the ones below), the
// toolbar's "Search", which edits the search filter and switches it on or
// off in one go, and "Ignore Cache" and "Ignore Caches By This Owner" of a
// row's context menu, which put caches on the cache lists filter's ignore
// list, and "Undo Ignore", which takes the last of those back.
#pragma once

#include <cstdint>
#include <vector>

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
// The cache ids of the caches the last Ignore put on the ignore list.
struct IgnoreUndo {
  std::vector<int32_t> ids;
};
// Ignores every selected cache (the selected cache alone when no row is).
void runIgnoreCacheCommand(CommandContext& context, IgnoreUndo* undo = nullptr);
void runIgnoreOwnerCommand(CommandContext& context, IgnoreUndo* undo = nullptr);
// Takes the caches of the last Ignore off the ignore list and selects them.
void runUndoIgnoreCommand(CommandContext& context, IgnoreUndo& undo);
