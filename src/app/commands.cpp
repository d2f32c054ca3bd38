/*
 * Looks up the text that menus and buttons show for a command id, in a fixed table of literals
 * except for one caption that is put together from the listing site's short name.
 */
#include "app/commands.h"

#include <array>
#include <utility>

// Each call returns a fresh string of its own, so a caller may change or keep it without touching
// the table.
std::u16string commandCaption(int id) {
  // The size is spelled out: a new command needs 53 raised along with its row, or the initialiser
  // no longer compiles.
  static const std::array<std::pair<int, const char16_t*>, 53> kCaptions = {{
      {kCmdMyTravelBugs, u"Travel Bugs"},
      {kCmdMyCaches, u"Caches"},
      {kCmdUserId, nullptr},
      {kCmdGpxFileInfo, u"GPX File Info"},
      {kCmdFieldNotesReport, u"Field Notes"},
      {kCmdLoadGpxFile, u"Load GPX File"},
      {kCmdAppConfig, u"App Config"},
      {kCmdExit, u"Exit"},
      {kCmdFilters, u"Filters"},
      {kCmdSetCenterCoords, u"Set Center Coords."},
      {kCmdGps, u"GPS"},
      {kCmdViewMap, u"Map"},
      {kCmdCentreOnSelection, u"Centre on Selection"},
      {kCmdShowAllShown, u"Show All Shown Caches"},
      {kCmdMapSource, u"Map Source..."},
      {kCmdViewDetails, u"Details"},
      {kCmdDistanceUnits, u"Distance Units"},
      {kCmdPreferences, u"Preferences"},
      {kCmdHelp, u"Help"},
      {kCmdAbout, u"About Kestrava..."},
      {kCmdExportMagellan, u"To Magellan Meridian"},
      {kCmdExportLoc, u"To LOC File"},
      {kCmdExportOstia, u"To Pharos Ostia"},
      {kCmdExportPushPins, u"To MS S+T Push Pins"},
      {kCmdExportGsak, u"To GSAK"},
      {kCmdExportGpx, u"To GPX File"},
      {kCmdExportFieldNotesFile, u"To Field Notes File"},
      {kCmdExportLocations, u"Export Locations"},
      {kCmdSendToDevice, u"Send to GPS Device"},
      {kCmdImportVisits, u"Import From GPS Device"},
      {kCmdRot13Helper, u"ROT13 Helper"},
      {kCmdPerformance, u"Performance"},
      {kCmdActiveFilters, u"Active Filters"},
      {kCmdSearch, u"Search"},
      {kCmdShowHints, u"Show Hints"},
      {kCmdCacheFieldNotes, u"Field Notes"},
      {kCmdSetAsCenter, u"Set As Center"},
      {kCmdAdditionalWaypoints, u"Additional Waypoints"},
      {kCmdIgnoreCache, u"Ignore Cache"},
      {kCmdIgnoreOwner, u"Ignore Caches By This Owner"},
      {kCmdViewOnline, u"View Online"},
      {kCmdDismissMenu, u"Dismiss Menu"},
      {kCmdUndoIgnore, u"Undo Ignore"},
      {kCmdFieldNotesReportSelected, u"Field Notes of Selected Caches"},
      {kCmdAddToMyCaches, u"Add to My Caches"},
      {kCmdExportSelectedOnly, u"Selected Caches Only"},
      {kCmdExportMagellanAs, u"To Magellan Meridian..."},
      {kCmdExportLocAs, u"To LOC File..."},
      {kCmdExportOstiaAs, u"To Pharos Ostia..."},
      {kCmdExportPushPinsAs, u"To MS S+T Push Pins..."},
      {kCmdExportGpxAs, u"To GPX File..."},
      {kCmdExportGsakAs, u"To GSAK..."},
      {kCmdExportFieldNotesFileAs, u"To Field Notes File..."},
  }};
  // Answered before the search because the table's row for this id holds no text. The result is
  // "GC.com User ID".
  if (id == kCmdUserId) return std::u16string(kListingSiteShortName) + u" User ID";
  // A plain walk in table order, where the first row with the id wins. The test of caption keeps a
  // null pointer from being turned into a string.
  for (const auto& [commandId, caption] : kCaptions)
    if (commandId == id && caption) return caption;
  // Reached by an id without a row, such as 0, and by a row without text.
  return {};
}
