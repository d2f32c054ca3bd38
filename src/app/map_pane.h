// The map's place in the main window: a splitter with the list on the left
// and the map on the right, the View menu's commands ("Map", "Centre on
// Selection", "Show All Shown Caches", "Map Source..."), the map's source
// from Map.ini beside the settings, and the layout (map shown, splitter,
// the map's centre and zoom) in Desktop.ini. On a narrow window the map
// takes the list's place instead of sitting beside it. A part of the frame,
// like the status bar: it places the list view and the map's room side by
// side; the map itself (src/app/map/) knows no view.
#pragma once

#include <QObject>

class CCommandRegistry;
class CGpsFollower;
class CKestravaDoc;
class CKestravaView;
class CMainFrame;
class CMapView;
class QSplitter;

class CMapPane : public QObject {
  Q_OBJECT

 public:
  // Below this width the map and the list take turns.
  static constexpr int kNarrowWidth = 720;

  // Puts the splitter into the frame as its central widget.
  CMapPane(CMainFrame& frame, CKestravaDoc& doc, CKestravaView& view, CCommandRegistry& commands, CGpsFollower& gps);

  CMapView* map() const { return map_; }
  QSplitter* splitter() const { return splitter_; }
  bool mapShown() const { return shown_; }
  void setMapShown(bool on);
  // Shows the list beside the map or in its stead as the width asks.
  void fitToWidth();
  // Reads Map.ini and gives the map its source; a source that cannot be
  // opened is said in a message box and the map draws without tiles.
  void loadSource();
  void chooseSource();
  // The receiver's position from the GPS follower.
  void showReceiver();
  // Keeps the layout in Desktop.ini (at the end of a run).
  void saveLayout() const;
  void restoreLayout();

 private:
  void installCommands();

  CMainFrame& frame_;
  CKestravaDoc& doc_;
  CKestravaView& view_;
  CCommandRegistry& commands_;
  CGpsFollower& gps_;
  QSplitter* splitter_;
  CMapView* map_;
  bool shown_ = false;
  bool sized_ = false;  // the splitter has its sizes (kept ones, or the first)
};
