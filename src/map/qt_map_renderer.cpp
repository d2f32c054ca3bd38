/*
 * Paints a map frame in layers, so that what is drawn later lies on top: tiles or a grid, the ring
 * and error circle, markers and clusters, selected markers, the centre cross and receiver dot,
 * then scale bar and attribution. The clustered items of a frame stay in items_, and hit tests are
 * answered from them, so they match what was last painted. Pictures of markers and clusters are
 * painted once and kept in two hashes. The helpers hand out references into those hashes, so a
 * picture has to be drawn before the next one is asked for.
 */
#include "map/qt_map_renderer.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "map/qt_tile_source.h"

namespace {

constexpr int kStripImagePixels = 24;  // the list's strip at twice its size
constexpr int kIconPixels = 14;
constexpr int kStateIconPixels = 10;
// Counts from 2 to 999 alone give 998 different labels, so without a cap the cache could grow well
// past this.
constexpr int kMaxCachedClusterImages = 512;
const QColor kGridColour(0xc9, 0xc4, 0xb5);
const QColor kClusterColour(0xe0, 0x6c, 0x1b);
const QColor kSelectedColour(0x1f, 0x6f, 0xd6);
const QColor kRingColour(0xb0, 0x20, 0x60);
const QColor kReceiverColour(0x1b, 0x8a, 0x2d);

// Keeps the text short enough for the disc: 999 stays "999", 1234 becomes "1.2k", and 12345
// becomes "12k" because the integer division drops the rest.
QString clusterLabel(uint32_t count) {
  if (count < 1000) return QString::number(count);
  if (count < 10000) return QString::number(count / 1000.0, 'f', 1) + u'k';
  return QString::number(count / 1000) + u'k';
}

}  // namespace

// Outside any namespace, as the resource's initialiser is declared there.
static void initMapResources() { Q_INIT_RESOURCE(map_icons); }

const QColor& CMapRenderer::backgroundColour() {
  static const QColor colour(0xed, 0xe9, 0xdf);
  return colour;
}

CMapRenderer::CMapRenderer() {
  // Has to come before the strip is loaded, since the ":/map/" path resolves only once the
  // resource is registered.
  initMapResources();
  // The strip keys its transparent pixels with exact magenta, as the list reads it.
  strip_ = QImage(QStringLiteral(":/map/list@2x.png")).convertToFormat(QImage::Format_ARGB32);
  // ARGB32 stores a pixel as one QRgb, which is what makes the cast of the scan line valid. A
  // strip that did not load has no height, so the loop does nothing and markers later go without
  // icons.
  for (int y = 0; y < strip_.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(strip_.scanLine(y));
    for (int x = 0; x < strip_.width(); ++x)
      if ((line[x] & 0xffffff) == 0xff00ff) line[x] = 0;
  }
}

// Leaves the painter as it was found through save and restore, while items_ and drewTiles_ are
// replaced to describe this frame.
void CMapRenderer::render(QPainter& painter, const map::Viewport& viewport, const MapScene& scene) {
  painter.save();
  painter.setClipRect(0, 0, viewport.width, viewport.height);
  // Tiles are drawn before antialiasing is switched on, so the grid lines stay crisp.
  drawTiles(painter, viewport);
  painter.setRenderHint(QPainter::Antialiasing, true);

  const double world = map::worldPixels(viewport.zoom);
  auto pixelOf = [&](const MapPosition& p) {
    const map::WorldPoint w = map::toWorld(p.latitude, p.longitude);
    return QPointF(viewport.pixelX(w.x), viewport.pixelY(w.y));
  };
  // Ground metres to pixels where the circle is (Mercator scales with 1/cos).
  auto pixelsFor = [&](double metres, const MapPosition& at) {
    // At latitude 46 and zoom 15 a pixel covers about 3.32 m, so a ring of 600 m gets a radius of
    // about 181 pixels.
    return metres / map::metresPerPixel(at.latitude, viewport.zoom);
  };
  if (scene.centre && scene.ringMetres > 0) {
    const double r = pixelsFor(scene.ringMetres, *scene.centre);
    // A ring with a radius of four world widths or more is left out.
    if (r < 4 * world) {
      painter.setPen(QPen(kRingColour, 2, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(pixelOf(*scene.centre), r, r);
    }
  }
  if (scene.receiver && scene.receiverErrorMetres > 0) {
    const double r = pixelsFor(scene.receiverErrorMetres, *scene.receiver);
    painter.setPen(QPen(kReceiverColour, 1));
    QColor fill = kReceiverColour;
    fill.setAlpha(50);
    painter.setBrush(fill);
    painter.drawEllipse(pixelOf(*scene.receiver), r, r);
  }

  // Cleared even when the scene has no markers, so hit tests cannot find items of an earlier
  // frame.
  items_.clear();
  if (scene.markers) {
    items_ = map::clusterItems(*scene.markers, viewport, kClusterPixels);
    drawMarkers(painter, scene);
    if (scene.alsoSelected) {
      // Only those in view: a whole list may be selected.
      for (uint32_t point : *scene.alsoSelected) {
        // The main selected point is skipped here because it is drawn after this loop, above the
        // others. Points beyond the index are ignored.
        if (point >= scene.markers->size() || static_cast<int>(point) == scene.selected) continue;
        const map::WorldPoint& p = scene.markers->points()[point];
        const double x = viewport.pixelX(p.x);
        const double y = viewport.pixelY(p.y);
        // The selected picture is 28 pixels wide and reaches 14 from its point, so a margin of 20
        // drops nothing that would show.
        if (x < -kMarkerPixels || y < -kMarkerPixels || x > viewport.width + kMarkerPixels ||
            y > viewport.height + kMarkerPixels)
          continue;
        // Looks may be null or shorter than the markers; a point without one gets the default
        // look.
        const map::MarkerLook look =
            scene.looks && point < scene.looks->size() ? (*scene.looks)[point] : map::MarkerLook{};
        const QImage& image = markerImage(look, true);
        painter.drawImage(QPointF(x - image.width() / 2.0, y - image.height() / 2.0), image);
      }
    }
    // Drawn at the point's own position even when clusterItems put it into a cluster, so the
    // selection stays visible at low zooms.
    if (scene.selected >= 0 && static_cast<size_t>(scene.selected) < scene.markers->size()) {
      const map::WorldPoint& p = scene.markers->points()[static_cast<size_t>(scene.selected)];
      const map::MarkerLook look = scene.looks && static_cast<size_t>(scene.selected) < scene.looks->size()
                                     ? (*scene.looks)[static_cast<size_t>(scene.selected)]
                                     : map::MarkerLook{};
      const QImage& image = markerImage(look, true);
      painter.drawImage(QPointF(viewport.pixelX(p.x) - image.width() / 2.0, viewport.pixelY(p.y) - image.height() / 2.0),
                        image);
    }
  }

  if (scene.centre) {
    const QPointF c = pixelOf(*scene.centre);
    // A wider and slightly longer white cross goes under the black one, which keeps it readable on
    // dark tiles.
    painter.setPen(QPen(Qt::white, 4));
    painter.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
    painter.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(c + QPointF(-8, 0), c + QPointF(8, 0));
    painter.drawLine(c + QPointF(0, -8), c + QPointF(0, 8));
  }
  if (scene.receiver) {
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(kReceiverColour);
    // This dot has a fixed radius of 6 pixels at any zoom, unlike the error circle, which follows
    // the ground scale.
    painter.drawEllipse(pixelOf(*scene.receiver), 6, 6);
  }

  // The scale bar, bottom left, for the latitude of the viewport's centre.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Mercator's scale changes with latitude, so the bar is exact for the middle row and only
  // approximate towards the top and bottom.
  const double centreLatitude = map::latitudeOf(viewport.centre.y);
  // The bar may take up to 150 pixels but no more than a third of the width: a viewport 300 wide
  // allows 100.
  const map::ScaleBar bar =
      map::scaleBar(map::metresPerPixel(centreLatitude, viewport.zoom), std::min(150, viewport.width / 3), scene.unitMetres);
  QFont font = painter.font();
  // The attribution below is measured and drawn with this font too.
  font.setPixelSize(11);
  painter.setFont(font);
  if (bar.pixels > 0) {
    const int x = 10;
    const int y = viewport.height - 12;
    painter.fillRect(QRect(x - 4, y - 18, bar.pixels + 8, 24), QColor(255, 255, 255, 180));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(x, y, x + bar.pixels, y);
    painter.drawLine(x, y - 5, x, y);
    painter.drawLine(x + bar.pixels, y - 5, x + bar.pixels, y);
    painter.drawText(QPoint(x + 2, y - 5), QString::fromStdString(bar.label));
  }
  if (source_ && !source_->attribution().isEmpty()) {
    const QString text = source_->attribution();
    // Only the size of this box is used; its position is relative to the text's baseline, so the
    // next line places it in the bottom right corner.
    const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
    const QRect at(viewport.width - box.width() - 2, viewport.height - box.height() - 2, box.width(), box.height());
    painter.fillRect(at, QColor(255, 255, 255, 200));
    painter.setPen(Qt::black);
    painter.drawText(at, Qt::AlignCenter, text);
  }
  painter.restore();
}

// Fills the background first, then gives each place either its image or two grid lines. A source
// may return a null image for a tile it does not have yet; that place shows the grid until a later
// frame gets the image.
void CMapRenderer::drawTiles(QPainter& painter, const map::Viewport& viewport) {
  painter.fillRect(QRect(0, 0, viewport.width, viewport.height), backgroundColour());
  drewTiles_ = false;
  const std::vector<map::TileSlot> places = map::tilesCovering(viewport);
  painter.setPen(QPen(kGridColour, 1));
  for (const map::TileSlot& place : places) {
    const QRect target(place.left, place.top, map::kTileSize, map::kTileSize);
    QImage image;
    QRect sourceRect(0, 0, map::kTileSize, map::kTileSize);
    if (source_ && place.tile.z >= source_->minZoom()) {
      const int deepest = source_->maxZoom();
      if (place.tile.z <= deepest) {
        image = source_->tile(place.tile);
      } else if (place.tile.z - deepest <= 8) {
        // Deeper than the source goes: part of its deepest tile, enlarged.
        const int levels = place.tile.z - deepest;
        // With 256-pixel tiles, two levels too deep gives parts of 64 pixels. Tile x 13 then lies
        // in parent 13 >> 2 = 3, at part 13 & 3 = 1, so its source starts at pixel 64. At eight
        // levels a part is a single pixel, and one more would leave none, hence the limit above.
        const int part = map::kTileSize >> levels;
        image = source_->tile({deepest, place.tile.x >> levels, place.tile.y >> levels});
        sourceRect = QRect((place.tile.x & ((1 << levels) - 1)) * part, (place.tile.y & ((1 << levels) - 1)) * part,
                           part, part);
      }
    }
    if (!image.isNull()) {
      // Servers and files may hold tiles of another size. For a 512-pixel image the factor is 2,
      // and a source of 64 pixels at 64 becomes 128 pixels at 128.
      if (image.size() != QSize(map::kTileSize, map::kTileSize)) {
        const double sx = image.width() / double(map::kTileSize);
        const double sy = image.height() / double(map::kTileSize);
        sourceRect = QRect(std::lround(sourceRect.x() * sx), std::lround(sourceRect.y() * sy),
                           std::lround(sourceRect.width() * sx), std::lround(sourceRect.height() * sy));
      }
      painter.drawImage(target, image, sourceRect);
      drewTiles_ = true;
    } else {
      // The top and left edges are enough, as the neighbours to the right and below draw the
      // others.
      painter.drawLine(target.topLeft(), target.topRight());
      painter.drawLine(target.topLeft(), target.bottomLeft());
    }
  }
}

void CMapRenderer::drawMarkers(QPainter& painter, const MapScene& scene) {
  for (const map::MapItem& item : items_) {
    // A pointer, because the two branches take references from different caches. It is used before
    // the next lookup, which may move or drop cached pictures.
    const QImage* image;
    if (item.count == 1) {
      const map::MarkerLook look = scene.looks && item.point < scene.looks->size() ? (*scene.looks)[item.point] : map::MarkerLook{};
      image = &markerImage(look, false);
    } else {
      image = &clusterImage(item.count);
    }
    // Rounded to whole pixels so the prepared picture is not resampled and blurred: a 20-pixel
    // marker at 100.3 starts at 90.
    painter.drawImage(QPointF(std::round(item.pixelX - image->width() / 2.0), std::round(item.pixelY - image->height() / 2.0)),
                      *image);
  }
}

// Returns a reference into markerImages_, which a later insertion may invalidate.
const QImage& CMapRenderer::markerImage(map::MarkerLook look, bool selected) {
  // Bit 0 holds the selection, the bits above it the state plus one, so that -1 becomes 0, and the
  // type starts at bit 8. Type 3 with state 1, selected, gives 768 ^ 4 ^ 1 = 773. Keys stay
  // distinct while the state plus one is below 128; larger values would run into the type's bits.
  const int key = (look.typeImage << 8) ^ ((look.stateImage + 1) << 1) ^ (selected ? 1 : 0);
  auto found = markerImages_.constFind(key);
  if (found != markerImages_.cend()) return *found;
  // Selection adds 4 pixels on each side for the ring, so the disc itself keeps its size and
  // callers centre by the image's own width.
  const int size = kMarkerPixels + (selected ? 8 : 0);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF disc(size / 2.0 - kMarkerPixels / 2.0 + 1, size / 2.0 - kMarkerPixels / 2.0 + 1, kMarkerPixels - 2,
                    kMarkerPixels - 2);
  if (selected) {
    p.setPen(QPen(kSelectedColour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
  }
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawEllipse(disc);
  auto stripImage = [&](int index) {
    return strip_.copy(index * kStripImagePixels, 0, kStripImagePixels, kStripImagePixels);
  };
  const int iconAt = (size - kIconPixels) / 2;
  // An index without a whole cell in the strip leaves the icon out and shows the plain disc.
  if (look.typeImage >= 0 && (look.typeImage + 1) * kStripImagePixels <= strip_.width())
    p.drawImage(QRect(iconAt, iconAt, kIconPixels, kIconPixels), stripImage(look.typeImage));
  if (look.stateImage >= 0 && (look.stateImage + 1) * kStripImagePixels <= strip_.width())
    p.drawImage(QRect(size - kStateIconPixels - (selected ? 3 : 0), size - kStateIconPixels - (selected ? 3 : 0),
                      kStateIconPixels, kStateIconPixels),
                stripImage(look.stateImage));
  // Painting ends before the image goes into the cache, so that the copy there can share its
  // pixels.
  p.end();
  return *markerImages_.insert(key, image);
}

const QImage& CMapRenderer::clusterImage(uint32_t count) {
  const QString label = clusterLabel(count);
  // One image per label: the labels of counts from 1000 on repeat.
  auto found = clusterImages_.constFind(label);
  if (found != clusterImages_.cend()) return *found;
  // Drops the whole cache at once instead of tracking use. This ends the references returned
  // earlier, which is why callers draw each picture straight away.
  if (clusterImages_.size() >= kMaxCachedClusterImages) clusterImages_.clear();
  // The size grows with the digits. The label alone is a sufficient key: below 1000 it is the
  // count itself, and from 1000 on the size is 34 throughout.
  const int size = count < 10 ? 22 : count < 100 ? 26 : count < 1000 ? 30 : 34;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(kClusterColour);
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  QFont font = p.font();
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, label);
  p.end();
  return *clusterImages_.insert(label, image);
}

// The result points into the given vector, so one from itemAt lasts only until the next render. Of
// discs that overlap, the nearest point wins, and on a tie the earlier item.
const map::MapItem* CMapRenderer::itemIn(const std::vector<map::MapItem>& items, double px, double py) {
  const map::MapItem* best = nullptr;
  double bestDistance = 0;
  for (const map::MapItem& item : items) {
    // A single marker gets its radius of 10 plus 2 pixels of slack. Clusters use 17, half of the
    // largest picture, so the smaller ones can be hit slightly outside their disc.
    const double radius = item.count == 1 ? kMarkerPixels / 2.0 + 2 : 17;
    const double dx = item.pixelX - px;
    const double dy = item.pixelY - py;
    const double d = dx * dx + dy * dy;
    if (d <= radius * radius && (!best || d < bestDistance)) {
      best = &item;
      bestDistance = d;
    }
  }
  return best;
}
