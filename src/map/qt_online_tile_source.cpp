/*
 * Hands out tiles without waiting: a request returns a decoded image or a null one, and in the
 * second case the tile may be queued for download. A finished download is decoded into the memory
 * cache, announced with tileArrived, and makes room for the next in the queue. A tile's key is in
 * wanted_ from queueing until its reply ends, which prevents double requests, while failed tiles
 * are held back through missing_.
 */
#include "map/qt_online_tile_source.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Decoded tiles kept in memory: about 128 tiles of 256 x 256 pixels.
constexpr int kDecodedKilobytes = 32 * 1024;
// A tile whose server could not be reached is asked for again after this.
constexpr qint64 kRetryMs = 30000;

}  // namespace

const char* COnlineTileSource::userAgent() { return "Kestrava/1.2.1 (geocaching companion; Qt Network)"; }

COnlineTileSource::COnlineTileSource(QString urlTemplate, QString attribution, const QString& cacheFolder,
                                     qint64 cacheBytes)
    : urlTemplate_(std::move(urlTemplate)),
      attribution_(std::move(attribution)),
      network_(new QNetworkAccessManager(this)),
      decoded_(kDecodedKilobytes) {
  if (!cacheFolder.isEmpty()) {
    // Owned by the network manager, which in turn is a child of this source.
    auto* cache = new QNetworkDiskCache(network_);
    cache->setCacheDirectory(cacheFolder);
    cache->setMaximumCacheSize(cacheBytes);
    network_->setCache(cache);
  }
}

COnlineTileSource::~COnlineTileSource() {
  // Replies still running are aborted by the manager, which this owns;
  // their finished signals must not reach a half-destroyed source.
  network_->disconnect(this);
  // The manager is deleted by the QObject base, after this class's members are gone, so the
  // replies are cut off here while the members still exist.
  for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
    reply->disconnect(this);
    reply->abort();
  }
}

QImage COnlineTileSource::tile(const map::TileId& id) {
  const quint64 key = map::tileKey(id);
  // Returns a copy that shares the pixels, since the cache may delete its own image on a later
  // insertion.
  if (const QImage* image = decoded_.object(key)) return *image;
  if (const auto failed = missing_.constFind(key); failed != missing_.cend()) {
    // A negative entry blocks the tile for the whole run, any other until its time has passed.
    if (*failed < 0 || QDateTime::currentMSecsSinceEpoch() < *failed) return {};
    missing_.erase(failed);
  }
  if (!wanted_.contains(key)) {
    wanted_.insert(key);
    queue_.push_back(id);
    startNext();
  }
  return {};
}

void COnlineTileSource::forgetQueued() {
  // Without this, tile() would take the dropped tiles for pending and not queue them again.
  // Running requests keep their keys.
  for (const map::TileId& id : queue_) wanted_.remove(map::tileKey(id));
  queue_.clear();
}

// Called when a tile is queued and when a reply ends. If four tiles are wished for in turn, the
// first two start at once, then the fourth goes before the third.
void COnlineTileSource::startNext() {
  while (running_ < kMaxConnections && !queue_.empty()) {
    // The newest wish first: the tiles of where the map is now.
    const map::TileId id = queue_.back();
    queue_.pop_back();
    const std::string url = map::tileUrl(urlTemplate_.toStdString(), id.z, id.x, id.y);
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // On expiry Qt aborts the reply with OperationCanceledError, which finished() reports as a
    // server that did not answer in time.
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = network_->get(request);
    ++running_;
    ++requestsStarted_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { finished(reply, id); });
  }
}

void COnlineTileSource::finished(QNetworkReply* reply, const map::TileId& id) {
  reply->deleteLater();
  // The slot and the key are released whatever the outcome; otherwise failures would use up the
  // connections.
  --running_;
  const quint64 key = map::tileKey(id);
  wanted_.remove(key);
  // Stays 0 when no HTTP answer came, which tells an unreachable server from one that refused.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QImage image;
  if (reply->error() == QNetworkReply::NoError) {
    const QByteArray bytes = reply->readAll();
    image.loadFromData(bytes);
    if (image.isNull()) {
      missing_.insert(key, -1);
      reportFailure(QStringLiteral("The map server's tile %1/%2/%3 is not an image.").arg(id.z).arg(id.x).arg(id.y));
    }
  } else {
    // A 404 is final for this run, while a lost connection may be tried again after 30 seconds.
    missing_.insert(key, status > 0 ? -1 : QDateTime::currentMSecsSinceEpoch() + kRetryMs);
    const QString host = reply->url().host();
    if (reply->error() == QNetworkReply::OperationCanceledError)
      reportFailure(QStringLiteral("The map server %1 did not answer in time.").arg(host));
    else if (status > 0)
      reportFailure(QStringLiteral("The map server %1 answered %2 for tile %3/%4/%5.")
                        .arg(host).arg(status).arg(id.z).arg(id.x).arg(id.y));
    else
      reportFailure(QStringLiteral("The map server %1 cannot be reached: %2").arg(host, reply->errorString()));
  }
  if (!image.isNull()) {
    clearFailure();
    // A 256 x 256 tile at 4 bytes a pixel costs 256 KB, so 128 of them fill the cache. The minimum
    // of 1 keeps tiny images from counting as free.
    const int kilobytes = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    // QCache takes ownership of the image and deletes it on eviction; the tile is then requested
    // anew when next wanted.
    decoded_.insert(key, new QImage(std::move(image)), kilobytes);
    // Sent after the insertion, so a listener that asks for the tile again gets the image.
    emit tileArrived(id.z, id.x, id.y);
  }
  startNext();
}
