// A tile server for the tests, on 127.0.0.1 at a free port, in the test's
// own event loop: GET /<z>/<x>/<y>.png answers a 256 x 256 PNG whose colour
// encodes the tile (red z * 10, green x, blue y, each modulo 256) with a
// day's Cache-Control unless told another. It counts requests, the connections open at once and
// the requests under way at once; paths can be made to answer 404, and the
// whole server can be made never to answer.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

inline QRgb tileColour(int z, int x, int y) { return qRgb((z * 10) % 256, x % 256, y % 256); }

class TestTileServer : public QObject {
 public:
  TestTileServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
  }
  quint16 port() const { return server_.serverPort(); }
  QString urlTemplate() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port()); }

  bool neverAnswer = false;
  int answerDelayMs = 0;
  std::set<std::string> notFound;  // paths answered 404
  std::string cacheControl = "max-age=86400";

  std::vector<std::string> paths;  // every request, in order
  std::vector<std::string> userAgents;
  int connectionsOpen = 0;
  int mostConnectionsOpen = 0;
  int requestsRunning = 0;
  int mostRequestsRunning = 0;

 private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      mostConnectionsOpen = std::max(mostConnectionsOpen, ++connectionsOpen);
      QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --connectionsOpen;
        socket->deleteLater();
      });
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
  }

  void read(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
      const QByteArray head = buffer.left(end);
      buffer.remove(0, end + 4);
      const QList<QByteArray> lines = head.split('\n');
      const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
      const std::string path = request.value(1).toStdString();
      paths.push_back(path);
      for (const QByteArray& line : lines)
        if (line.toLower().startsWith("user-agent:")) userAgents.push_back(line.mid(11).trimmed().toStdString());
      mostRequestsRunning = std::max(mostRequestsRunning, ++requestsRunning);
      if (neverAnswer) continue;
      QTimer::singleShot(answerDelayMs, socket, [this, socket, path] { answer(socket, path); });
    }
  }

  void answer(QTcpSocket* socket, const std::string& path) {
    --requestsRunning;
    int z = 0, x = 0, y = 0;
    if (notFound.count(path) || std::sscanf(path.c_str(), "/%d/%d/%d.png", &z, &x, &y) != 3) {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nContent-Type: text/plain\r\n\r\nnot found");
      return;
    }
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(tileColour(z, x, y));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: " + QByteArray::fromStdString(cacheControl) +
        "\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n\r\n" + png);
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> pending_;
};
