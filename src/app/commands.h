// The program's command ids and captions: the main menu, the two toolbar
// buttons and the context menu of a cache row all speak these ids, and the
// list view routes them to their handlers.
#pragma once

#include <string>

enum CommandId : int {
  kCmdMyTravelBugs = 32798,
  kCmdMyCaches = 32784,
  kCmdUserId = 32785,
  kCmdGpxFileInfo = 32776,
  kCmdFieldNotesReport = 32783,
  kCmdLoadGpxFile = 32773,
  kCmdAppConfig = 32802,
  kCmdExit = 32781,
  kCmdFilters = 32775,
  kCmdSetCenterCoords = 32778,
  kCmdDistanceUnits = 32789,
  kCmdPreferences = 32779,
  kCmdHelp = 57670,
  kCmdAbout = 57664,
  kCmdExportMagellan = 32771,
  kCmdExportLoc = 32787,
  kCmdExportOstia = 32794,
  kCmdExportPushPins = 32796,
  kCmdExportGsak = 32790,
  kCmdExportLocations = 32792,
  kCmdRot13Helper = 32797,
  kCmdPerformance = 32782,
  kCmdActiveFilters = 32786,
  kCmdSearch = 32788,
  kCmdShowHints = 32795,
  kCmdCacheFieldNotes = 32791,
  kCmdSetAsCenter = 32777,
  kCmdIgnoreCache = 32780,
  kCmdIgnoreOwner = 32800,
  kCmdViewOnline = 32793,
  kCmdDismissMenu = 32801,
  kCmdExportGpx = 32803,
  kCmdExportFieldNotesFile = 32804,
  kCmdAdditionalWaypoints = 32805,
  kCmdGps = 32810,      // follow the GPS receiver (menu List and toolbar)
  kCmdViewMap = 32811,  // the map beside the list (menu View)
  kCmdCentreOnSelection = 32812,
  kCmdShowAllShown = 32813,
  kCmdMapSource = 32814,
  kCmdSendToDevice = 32815,        // the listed caches to a GPS handheld (menu Tools)
  kCmdImportVisits = 32816,        // a handheld's logged visits into the field notes
  kCmdUndoIgnore = 32840,          // takes the last Ignore back (Ctrl+Z)
  kCmdAddToMyCaches = 32841,       // copies the selected caches into My Caches
  kCmdExportSelectedOnly = 32842,  // every export writes only the selected caches (checkable)
  // Each export to a file the user picks, seeded with its export location.
  kCmdExportMagellanAs = 32843,
  kCmdExportLocAs = 32844,
  kCmdExportOstiaAs = 32845,
  kCmdExportPushPinsAs = 32846,
  kCmdExportGpxAs = 32847,
  kCmdExportGsakAs = 32848,
  kCmdExportFieldNotesFileAs = 32849,
  kCmdFieldNotesReportSelected = 32850,  // the report of the selected caches' notes
  kCmdViewDetails = 32830,               // the details pane beside or below the list (menu View)
};

// The listing site: its short name opens the user id item's caption, and its
// host serves the cache pages "View Online" opens.
inline constexpr char16_t kListingSiteShortName[] = u"GC.com";
inline constexpr char kListingSiteHost[] = "www.geocaching.com";

// The caption of a command as menus and buttons show it; empty for an id
// that is not a command.
std::u16string commandCaption(int id);
