// The centre and its unit: "Set Center Coords." (the centre typed in
// degrees and minutes, or picked from the coordinate bookmarks, or
// projected from a typed point; on OK the distances are recomputed and the
// list re-sorted around the new centre), "Set As Center" of a row's context
// menu, and "Distance Units".
#pragma once

class CCommandRegistry;
class CGpsFollower;
class CommandContext;

// The follower (null without one) offers its fix to the centre dialog, and
// a centre the user sets ends following.
void installCenterCommands(CCommandRegistry& registry, CommandContext& context, CGpsFollower* gps);

void runSetCenterCoordsCommand(CommandContext& context, CGpsFollower* gps);
void runSetAsCenterCommand(CommandContext& context);
void runDistanceUnitsCommand(CommandContext& context);
