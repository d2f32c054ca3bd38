// One window per data folder. The window that holds the folder's lock
// (CDataLock) listens on a local socket named after that folder; a second
// start on the same folder finds the lock held, hands its files (or none)
// to the first over the socket and ends, so two windows never save over each
// other's settings. The socket is the user's own and only carries requests;
// the lock alone decides which window is first.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QLocalServer;

class CWindowChannel : public QObject {
  Q_OBJECT

 public:
  explicit CWindowChannel(QObject* parent = nullptr);

  // The socket's name for the lock at lockPath: the same for every start on
  // that folder by this user, different for another folder or user.
  static QString serverName(const std::string& lockPath);

  // Listens as the first window. Only the holder of the lock may call it: a
  // socket left by a window that crashed is removed first.
  bool listen(const QString& name);

  // Asks the first window to come forward and open files (absolute; none:
  // only come forward). Tries for up to timeoutMs while the first window is
  // still starting; false when it never answered.
  static bool sendToFirstWindow(const QString& name, const std::vector<std::string>& files, int timeoutMs);

 signals:
  // A second start asked for the window; files is empty when it named none.
  void windowRequested(const std::vector<std::string>& files);

 private:
  QLocalServer* server_;
};
