/*
 * Carries a one-line request from a second start to the window already running, and an answer
 * back, over a local socket. sendToFirstWindow() encodes the paths and waits; the listening side
 * answers, decodes the line and emits windowRequested. The two meet only when both use the same
 * name, which serverName() derives from the lock's path and the user.
 */
#include "app/window_channel.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <filesystem>

namespace {

// A request is one line: "open" and, after a tab each, the files' paths
// (their bytes percent-encoded, so any name fits on the line), or "raise".
// The answer "ok" says the window took it.
constexpr char kOpen[] = "open\t";
constexpr char kRaise[] = "raise";
constexpr char kAnswer[] = "ok\n";

}  // namespace

CWindowChannel::CWindowChannel(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // The line may arrive in pieces; without its newline it stays buffered until a later
        // readyRead.
        if (!socket->canReadLine()) return;
        const QByteArray line = socket->readLine().chopped(1);
        // The answer goes out before the signal, so slow loading in a slot does not use up the
        // sender's time.
        socket->write(kAnswer);
        socket->flush();
        if (line.startsWith(kOpen)) {
          std::vector<std::string> files;
          // sizeof kOpen is 6 with the closing zero, so mid(4) starts at the tab, and the empty
          // piece before that tab is skipped below.
          for (const QByteArray& file : line.mid(sizeof kOpen - 2).split('\t'))
            if (!file.isEmpty()) files.push_back(QByteArray::fromPercentEncoding(file).toStdString());
          emit windowRequested(files);
        } else if (line == kRaise) {
          emit windowRequested({});
        }
      });
    }
  });
}

QString CWindowChannel::serverName(const std::string& lockPath) {
  std::error_code error;
  // Resolves links and dots so that two spellings of one folder give one name; the lock file
  // itself need not exist yet.
  std::filesystem::path path = std::filesystem::weakly_canonical(lockPath, error);
  if (error) path = std::filesystem::absolute(lockPath, error);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(path.string()), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("kestrava-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

bool CWindowChannel::listen(const QString& name) {
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

bool CWindowChannel::sendToFirstWindow(const QString& name, const std::vector<std::string>& files, int timeoutMs) {
  // The tab is left to the loop: /a and /b become open, tab, %2Fa, tab, %2Fb.
  QByteArray request(files.empty() ? kRaise : "open");
  for (const std::string& file : files) request += '\t' + QByteArray::fromStdString(file).toPercentEncoding();
  request += '\n';
  QDeadlineTimer deadline(timeoutMs);
  do {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
      socket.write(request);
      socket.flush();
      while (!socket.canReadLine() &&
             socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
      }
      if (socket.canReadLine() && socket.readLine() == kAnswer) return true;
    }
    // The first window may not listen yet: it takes the lock first.
    QThread::msleep(100);
  } while (!deadline.hasExpired());
  return false;
}
