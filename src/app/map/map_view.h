// The map beside the list: the list's rows as markers over map tiles, drawn
// by the same renderer as `kestrava-cli map`. It reads the list through the
// Qt table model (any change of rows, order or cells redraws the markers)
// and shares the list's selection model, so selecting rows highlights their
// markers, clicking a marker selects its row and Ctrl+click adds it to the
// selection (or takes it out). What a row's double click
// and context menu do comes in as hooks, so the map never includes the list.
// Wheel and +/- zoom, dragging and the arrow keys pan.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "map/map_markers.h"
#include "map/map_options.h"
#include "map/qt_map_renderer.h"
#include "map/web_mercator.h"

class CacheListSession;
class CTileSource;
class QAbstractItemModel;
class QItemSelectionModel;

class CMapView : public QWidget {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void(int row)> takeRow;                         // a marker clicked
    std::function<void(int row)> openPage;                        // a marker double-clicked
    std::function<void(int row, const QPoint& global)> rowMenu;   // a marker's context menu
  };
  static constexpr int kPanStepPixels = 96;
  static constexpr int kFitMaxZoom = 16;

  CMapView(CacheListSession& list, QAbstractItemModel& model, QItemSelectionModel& selection,
           QWidget* parent = nullptr);
  ~CMapView() override;

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Draws tiles from the source (null: the plain background); a failure of
  // the source is said once through sourceFailed.
  void setSource(std::unique_ptr<CTileSource> source);
  CTileSource* source() const { return source_.get(); }

  const map::Viewport& viewport() const { return viewport_; }
  void setView(double latitude, double longitude, int zoom);
  void zoomBy(int steps);
  void panBy(int dx, int dy);
  // "Centre on Selection": the selected row's marker in the middle.
  void centreOnSelection();
  // "Show All Shown Caches": every marker in view.
  void showAllShown();
  // The receiver's position while following gpsd, with its error (0: none).
  void setReceiver(std::optional<MapPosition> position, double errorMetres);

  // The row whose marker is at the point (in this widget), or -1 (a cluster
  // or nothing there).
  int rowAt(const QPoint& point);
  // Where a row's marker is drawn now; for tests.
  QPointF pointOfRow(int row);
  int selectedRow() const { return selectedRow_; }
  // Every selected row, each drawn highlighted (ascending).
  const std::vector<uint32_t>& selectedRows() const { return selectedRows_; }
  const std::optional<MapPosition>& receiver() const { return receiver_; }
  // The markers as last built; for tests and the memory figure.
  const map::MapMarkers& markers();
  QString toolTipAt(const QPoint& point);

 signals:
  void sourceFailed(const QString& message);
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void markersChanged();
  void ensureMarkers();
  void selectionMoved();
  void takeSelectedRows();
  // The item under the point after drawing the current view.
  const map::MapItem* itemAt(const QPoint& point);
  void changed();

  CacheListSession& list_;
  QAbstractItemModel& model_;
  QItemSelectionModel& selection_;
  Hooks hooks_;
  std::unique_ptr<CTileSource> source_;
  CMapRenderer renderer_;
  map::MapMarkers markers_;
  std::vector<map::MapItem> hitItems_;
  map::MapItem hitSelected_;
  bool markersStale_ = true;
  bool fitPending_ = true;  // the first markers are fitted into view
  map::Viewport viewport_;
  int selectedRow_ = -1;
  std::vector<uint32_t> selectedRows_;
  std::vector<uint32_t> selectedMarkers_;  // the markers of selectedRows_, in order
  std::optional<MapPosition> receiver_;
  double receiverError_ = 0;
  QPoint pressPoint_;
  QPoint lastDragPoint_;
  bool pressed_ = false;
  bool dragging_ = false;
  int wheelDelta_ = 0;  // a touchpad's small wheel steps, until they make a notch
};
