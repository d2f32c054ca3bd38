// Draws the program's image strips: the cache list strip (31 images of
// 12 x 12), the filter tree strip (16 x 16) and the toolbar strip (two
// 16 x 15 buttons), each at 1x and 2x. Every strip is written with magenta
// (0xFF00FF) as the transparent colour, as the program cuts them at start-up.
// Also the program's own icon (kestrava.png, 128 x 128 on transparency), for
// the window and the desktop entry, and its copies of 48 to 256 pixels for
// the desktop's icon theme (hicolor/NxN.png); kestrava.svg is the same
// drawing by hand, for the theme's scalable size.
// Run: generate_icons <output folder>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Drawer = std::function<void(QPainter&)>;

const QColor kOutline(40, 40, 40);

QPen outlinePen(QColor color = kOutline, double width = 1.0) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// A lidded box, the general shape of a physical cache.
void box(QPainter& p, QColor fill, QRectF r = QRectF(1.5, 3.5, 9, 7)) {
  p.setPen(outlinePen());
  p.setBrush(fill);
  p.drawRect(r);
  p.setPen(outlinePen(fill.darker(170)));
  p.drawLine(QPointF(r.left() + 1, r.top() + 2), QPointF(r.right() - 1, r.top() + 2));
  p.fillRect(QRectF(r.center().x() - 1, r.top() + 2.5, 2, 1.5), QColor(230, 230, 230));
}

void letter(QPainter& p, QRectF r, const QString& text, QColor color, int pixelSize) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

void notePaper(QPainter& p) {
  p.setPen(outlinePen(QColor(120, 100, 30)));
  p.setBrush(QColor(255, 236, 120));
  QPolygonF sheet({{1.5, 0.5}, {8.5, 0.5}, {10.5, 2.5}, {10.5, 11.5}, {1.5, 11.5}});
  p.drawPolygon(sheet);
  p.setPen(outlinePen(QColor(190, 160, 60)));
  for (double y : {3.5, 5.5, 7.5, 9.5}) p.drawLine(QPointF(3, y), QPointF(9, y));
}

void check(QPainter& p, QColor color) {
  QPen pen(color, 2.0);
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({{4.5, 7.0}, {6.5, 9.0}, {10.5, 4.0}}));
}

void cross(QPainter& p, QColor color, QRectF r, double width = 2.0) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void face(QPainter& p, QColor fill, bool smile) {
  p.setPen(outlinePen(fill.darker(200)));
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  p.drawRect(QRectF(3.5, 3.5, 1.5, 2));
  p.drawRect(QRectF(7, 3.5, 1.5, 2));
  p.setPen(QPen(kOutline, 1.2));
  p.setBrush(Qt::NoBrush);
  if (smile)
    p.drawArc(QRectF(3, 4, 6, 5), -20 * 16, -140 * 16);
  else
    p.drawArc(QRectF(3, 7.5, 6, 4), 20 * 16, 140 * 16);
}

// A calendar sheet with a coloured top, the general shape of an event.
void calendar(QPainter& p, QColor top) {
  p.setPen(outlinePen());
  p.setBrush(Qt::white);
  p.drawRect(QRectF(0.5, 1.5, 11, 10));
  p.fillRect(QRectF(1, 2, 10, 3), top);
}

// A small building with a flat roof and a door: the listing site's offices.
void building(QPainter& p, QColor wall) {
  p.setPen(outlinePen());
  p.setBrush(wall);
  p.drawRect(QRectF(1.5, 3.5, 9, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 245, 220));
  for (double x : {3.0, 7.0}) p.drawRect(QRectF(x, 5, 2, 2));
  p.setBrush(kOutline);
  p.drawRect(QRectF(5, 8.5, 2, 3));
}

// The list strip, by image index.
std::vector<Drawer> listImages() {
  return {
      // 0 traditional: a green box
      [](QPainter& p) { box(p, QColor(60, 150, 60)); },
      // 1 multi: two boxes, the second behind the first
      [](QPainter& p) {
        box(p, QColor(230, 150, 30), QRectF(3.5, 0.5, 8, 6));
        box(p, QColor(230, 150, 30), QRectF(0.5, 4.5, 8, 7));
      },
      // 2 virtual: a box of dashes, nothing inside
      [](QPainter& p) {
        QPen pen(QColor(40, 110, 200), 1.0);
        pen.setDashPattern({2, 1});
        p.setPen(pen);
        p.setBrush(QColor(220, 235, 255));
        p.drawRect(QRectF(1.5, 2.5, 9, 8));
      },
      // 3 webcam: a camera
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(QColor(110, 110, 120));
        p.drawRect(QRectF(0.5, 3.5, 11, 7));
        p.drawRect(QRectF(2.5, 1.5, 3, 2));
        p.setBrush(QColor(120, 200, 255));
        p.drawEllipse(QRectF(3.5, 4.5, 5, 5));
      },
      // 4 unknown: a question mark on blue
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(20, 50, 120)));
        p.setBrush(QColor(40, 90, 200));
        p.drawRect(QRectF(0.5, 0.5, 11, 11));
        letter(p, QRectF(0, 0, 12, 12), "?", Qt::white, 11);
      },
      // 5 letterbox: an envelope
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(QColor(245, 245, 235));
        p.drawRect(QRectF(0.5, 2.5, 11, 8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{0.5, 2.5}, {6, 7}, {11.5, 2.5}}));
        p.fillRect(QRectF(8, 3.5, 3, 2.5), QColor(210, 50, 50));
      },
      // 6 event: a calendar sheet
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 1.5, 11, 10));
        p.fillRect(QRectF(1, 2, 10, 3), QColor(210, 40, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        for (double x : {2.0, 5.0, 8.0})
          for (double y : {6.0, 8.5}) p.drawRect(QRectF(x, y, 2, 1.5));
      },
      // 7 project APE: a brown box marked A
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(70, 40, 10)));
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(QRectF(0.5, 0.5, 11, 11));
        letter(p, QRectF(0, 0.5, 12, 12), "A", QColor(255, 230, 180), 10);
      },
      // 8 locationless: a compass rose
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(20, 110, 110)));
        p.setBrush(QColor(200, 240, 240));
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawPolygon(QPolygonF({{6, 1.5}, {7.5, 6}, {4.5, 6}}));
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(QPolygonF({{6, 10.5}, {7.5, 6}, {4.5, 6}}));
      },
      // 9 cache in, trash out: a green bin
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(20, 70, 20)));
        p.setBrush(QColor(70, 160, 70));
        p.drawPolygon(QPolygonF({{2.5, 3.5}, {9.5, 3.5}, {8.5, 11.5}, {3.5, 11.5}}));
        p.drawRect(QRectF(1.5, 1.5, 9, 2));
        p.drawLine(QPointF(5, 5), QPointF(5.3, 10));
        p.drawLine(QPointF(7, 5), QPointF(6.7, 10));
      },
      // 10 travel bug: a tag on a chain
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(70, 70, 80)));
        p.setBrush(QColor(200, 205, 215));
        QPainterPath tag;
        tag.addRoundedRect(QRectF(2.5, 3.5, 8, 8), 2, 2);
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(5, 5, 2.5, 2.5));
        p.setPen(QPen(QColor(110, 110, 120), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3.5, 0.5, 4, 6), 0, 180 * 16);
      },
      // 11 blank
      [](QPainter&) {},
      // 12 field note of kind "note"
      [](QPainter& p) { notePaper(p); },
      // 13 field note "found it"
      [](QPainter& p) {
        notePaper(p);
        check(p, QColor(20, 150, 20));
      },
      // 14 field note "did not find"
      [](QPainter& p) {
        notePaper(p);
        letter(p, QRectF(1, 1, 10, 11), "?", QColor(30, 80, 200), 10);
      },
      // 15 field note "needs archiving"
      [](QPainter& p) {
        notePaper(p);
        cross(p, QColor(200, 30, 30), QRectF(3.5, 4, 5, 5));
      },
      // 16 a pencil (not used by the list)
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(QColor(240, 190, 40));
        p.drawPolygon(QPolygonF({{1, 11}, {2, 8}, {9, 1}, {11, 3}, {4, 10}}));
      },
      // 17 found: a smiling face
      [](QPainter& p) { face(p, QColor(255, 215, 40), true); },
      // 18 own cache: a star
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(150, 100, 0)));
        p.setBrush(QColor(255, 200, 0));
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
          double radius = (i % 2 == 0) ? 5.8 : 2.6;
          double angle = -M_PI / 2 + i * M_PI / 5;
          star << QPointF(6 + radius * std::cos(angle), 6.4 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
      },
      // 19 archived: a red cross
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(130, 0, 0)));
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        cross(p, Qt::white, QRectF(3.5, 3.5, 5, 5), 1.8);
      },
      // 20 disabled: a barred circle
      [](QPainter& p) {
        p.setPen(QPen(QColor(120, 120, 120), 1.8));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(3.2, 8.8), QPointF(8.8, 3.2));
      },
      // 21 earthcache: layers of rock under a green top
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(80, 50, 20)));
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(0.5, 0.5, 11, 11));
        p.fillRect(QRectF(1, 1, 10, 2.5), QColor(80, 160, 60));
        p.fillRect(QRectF(1, 5.5, 10, 2), QColor(150, 95, 45));
        p.fillRect(QRectF(1, 9, 10, 2), QColor(120, 120, 130));
      },
      // 22 wherigo: a cartridge marked W
      [](QPainter& p) {
        p.setPen(outlinePen(QColor(20, 60, 110)));
        p.setBrush(QColor(40, 120, 190));
        QPainterPath body;
        body.addRoundedRect(QRectF(0.5, 0.5, 11, 11), 2.5, 2.5);
        p.drawPath(body);
        letter(p, QRectF(0, 0.5, 12, 12), "W", Qt::white, 9);
      },
      // 23 mega-event: a calendar sheet with a purple top, marked M
      [](QPainter& p) {
        calendar(p, QColor(130, 50, 170));
        letter(p, QRectF(0, 4.5, 12, 7), "M", QColor(130, 50, 170), 7);
      },
      // 24 giga-event: a calendar sheet with a gold top, marked G
      [](QPainter& p) {
        calendar(p, QColor(220, 160, 0));
        letter(p, QRectF(0, 4.5, 12, 7), "G", QColor(170, 110, 0), 7);
      },
      // 25 lab: a flask
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(QColor(235, 245, 250));
        QPolygonF flask({{4.5, 0.5}, {7.5, 0.5}, {7.5, 4}, {11, 11.5}, {1, 11.5}, {4.5, 4}});
        p.drawPolygon(flask);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 180, 90));
        p.drawPolygon(QPolygonF({{3.2, 7.5}, {8.8, 7.5}, {10.2, 11}, {1.8, 11}}));
      },
      // 26 GPS adventures exhibit: a hand-held receiver
      [](QPainter& p) {
        p.setPen(outlinePen());
        p.setBrush(QColor(240, 200, 40));
        QPainterPath body;
        body.addRoundedRect(QRectF(2.5, 0.5, 7, 11), 1.5, 1.5);
        p.drawPath(body);
        p.setBrush(QColor(150, 200, 150));
        p.drawRect(QRectF(4, 2, 4, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        p.drawEllipse(QRectF(5, 7.5, 2, 2));
      },
      // 27 community celebration event: a calendar sheet with a green top
      // and a heart
      [](QPainter& p) {
        calendar(p, QColor(40, 150, 80));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 40, 60));
        QPainterPath heart;
        heart.moveTo(6, 10.5);
        heart.cubicTo(1.5, 7.5, 3.5, 4.5, 6, 6.5);
        heart.cubicTo(8.5, 4.5, 10.5, 7.5, 6, 10.5);
        p.drawPath(heart);
      },
      // 28 headquarters: a building
      [](QPainter& p) { building(p, QColor(90, 140, 90)); },
      // 29 headquarters celebration: the building under a star
      [](QPainter& p) {
        building(p, QColor(90, 140, 90));
        p.setPen(outlinePen(QColor(150, 100, 0)));
        p.setBrush(QColor(255, 200, 0));
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
          double radius = (i % 2 == 0) ? 3.2 : 1.4;
          double angle = -M_PI / 2 + i * M_PI / 5;
          star << QPointF(8.8 + radius * std::cos(angle), 3.2 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
      },
      // 30 headquarters block party: the building with a balloon
      [](QPainter& p) {
        building(p, QColor(90, 140, 90));
        p.setPen(QPen(kOutline, 0.8));
        p.drawLine(QPointF(9.5, 5.5), QPointF(9, 8));
        p.setPen(outlinePen(QColor(150, 20, 40)));
        p.setBrush(QColor(230, 50, 70));
        p.drawEllipse(QRectF(7.5, 0.5, 4, 5));
      },
  };
}

void funnel(QPainter& p, QColor fill) {
  p.setPen(outlinePen(QColor(30, 60, 110)));
  p.setBrush(fill);
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {14.5, 1.5}, {9.5, 7.5}, {9.5, 13.5}, {6.5, 11.5}, {6.5, 7.5}}));
}

void magnifier(QPainter& p) {
  QPen handle(QColor(90, 60, 30), 2.6);
  handle.setCapStyle(Qt::RoundCap);
  p.setPen(handle);
  p.drawLine(QPointF(10, 9.5), QPointF(14, 13.5));
  p.setPen(outlinePen(QColor(30, 60, 110), 1.5));
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(QRectF(1.5, 1, 9, 9));
}

// Draws each image into its cell at the given scale and writes the strip with
// magenta wherever the drawing left the pixel mostly uncovered.
bool writeStrip(const std::vector<Drawer>& images, int width, int height, int scale, const QString& path) {
  QImage art(static_cast<int>(images.size()) * width * scale, height * scale, QImage::Format_ARGB32);
  art.fill(Qt::transparent);
  QPainter painter(&art);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (size_t i = 0; i < images.size(); ++i) {
    painter.save();
    painter.translate(static_cast<double>(i) * width * scale, 0);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, width, height));
    images[i](painter);
    painter.restore();
  }
  painter.end();
  QImage strip(art.size(), QImage::Format_RGB32);
  for (int y = 0; y < art.height(); ++y) {
    for (int x = 0; x < art.width(); ++x) {
      QColor pixel = QColor::fromRgba(art.pixel(x, y));
      if (pixel.alpha() < 110) {
        strip.setPixel(x, y, qRgb(255, 0, 255));
      } else {
        // The key is exact: a drawn pixel must never come out as magenta.
        QRgb rgb = qRgb(pixel.red(), pixel.green(), pixel.blue());
        if (rgb == qRgb(255, 0, 255)) rgb = qRgb(254, 0, 254);
        strip.setPixel(x, y, rgb);
      }
    }
  }
  return strip.save(path);
}

// The program's icon: a compass needle over a green tile, the list's point
// being the way to the next cache.
// Drawn on a 128-pixel square and scaled to `size`.
bool writeProgramIcon(const QString& path, int size = 128) {
  constexpr int kSize = 128;
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / double(kSize), size / double(kSize));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(46, 125, 50));
  p.drawRoundedRect(QRectF(6, 6, kSize - 12, kSize - 12), 22, 22);
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(240, 240, 235), 7));
  p.drawEllipse(centre, 44, 44);
  p.translate(centre);
  p.rotate(35);
  const QPolygonF north({QPointF(0, -40), QPointF(11, 0), QPointF(-11, 0)});
  const QPolygonF south({QPointF(0, 40), QPointF(11, 0), QPointF(-11, 0)});
  p.setPen(outlinePen(QColor(30, 30, 30), 2));
  p.setBrush(QColor(230, 81, 0));
  p.drawPolygon(north);
  p.setBrush(QColor(245, 245, 240));
  p.drawPolygon(south);
  p.setBrush(QColor(30, 30, 30));
  p.drawEllipse(QPointF(0, 0), 4, 4);
  p.end();
  return icon.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: generate_icons <output folder>\n");
    return 2;
  }
  QString out = QString::fromLocal8Bit(argv[1]);
  std::vector<Drawer> filterImages = {[](QPainter& p) { funnel(p, QColor(90, 150, 230)); }};
  std::vector<Drawer> toolbarImages = {[](QPainter& p) { funnel(p, QColor(90, 150, 230)); },
                                       [](QPainter& p) { magnifier(p); }};
  bool ok = true;
  for (int scale : {1, 2}) {
    QString suffix = scale == 1 ? ".png" : "@2x.png";
    ok &= writeStrip(listImages(), 12, 12, scale, out + "/list" + suffix);
    ok &= writeStrip(filterImages, 16, 16, scale, out + "/filters" + suffix);
    ok &= writeStrip(toolbarImages, 16, 15, scale, out + "/toolbar" + suffix);
  }
  ok &= writeProgramIcon(out + "/kestrava.png");
  for (int size : {48, 64, 128, 256})
    ok &= writeProgramIcon(out + QString("/hicolor/%1x%1.png").arg(size), size);
  // A magnified look at the strips on a light and a selected row colour.
  if (argc > 2) {
    QImage sheet(1100, 420, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(QRect(0, 210, 1100, 210), QColor(48, 140, 198));
    int y = 0;
    for (const QString& name : {QString("list.png"), QString("list@2x.png"), QString("toolbar@2x.png")}) {
      QImage strip(out + "/" + name);
      QImage keyed = strip.convertToFormat(QImage::Format_ARGB32);
      for (int py = 0; py < keyed.height(); ++py)
        for (int px = 0; px < keyed.width(); ++px)
          if ((keyed.pixel(px, py) & 0xFFFFFF) == 0xFF00FF) keyed.setPixel(px, py, 0);
      int zoom = name.startsWith("list.png") ? 4 : 2;
      QImage big = keyed.scaled(keyed.size() * zoom);
      painter.drawImage(4, y + 4, big);
      painter.drawImage(4, y + 214, big);
      y += big.height() + 10;
    }
    painter.end();
    ok &= sheet.save(QString::fromLocal8Bit(argv[2]));
  }
  return ok ? 0 : 1;
}
