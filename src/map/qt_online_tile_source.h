// Tiles from a tile server, fetched from a URL template with {z}, {x} and
// {y}. The server's caching headers decide, through a size-capped disk
// cache, when a tile is asked for again; tiles of this run are kept decoded
// in memory up to a cap. At most two requests are under way at once, as
// public tile servers ask, and each names the program and its version.
#pragma once

#include <QCache>
#include <QHash>
#include <QSet>
#include <deque>

#include "map/qt_tile_source.h"

class QNetworkAccessManager;
class QNetworkReply;

class COnlineTileSource : public CTileSource {
  Q_OBJECT

 public:
  static constexpr int kMaxConnections = 2;
  static constexpr int kDefaultTimeoutMs = 15000;
  // The program and its version, as tile servers' usage policies ask.
  static const char* userAgent();

  // An empty cacheFolder keeps nothing on disk.
  COnlineTileSource(QString urlTemplate, QString attribution, const QString& cacheFolder, qint64 cacheBytes);
  ~COnlineTileSource() override;

  QImage tile(const map::TileId& id) override;
  QString attribution() const override { return attribution_; }
  bool busy() const override { return !queue_.empty() || running_ > 0; }
  void forgetQueued() override;
  // How long a request may go without data before it is given up.
  void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
  // Requests sent to the network or answered from the disk cache; for tests.
  int requestsStarted() const { return requestsStarted_; }

 private:
  void startNext();
  void finished(QNetworkReply* reply, const map::TileId& id);

  QString urlTemplate_;
  QString attribution_;
  QNetworkAccessManager* network_;
  QCache<quint64, QImage> decoded_;  // cost in KB
  std::deque<map::TileId> queue_;
  QSet<quint64> wanted_;   // queued or running
  // Tiles that failed: when the server said no (kept for the run) or when
  // it could not be reached (asked again after a while).
  QHash<quint64, qint64> missing_;  // key -> when it may be asked again (ms), or -1
  int running_ = 0;
  int timeoutMs_ = kDefaultTimeoutMs;
  int requestsStarted_ = 0;
};
