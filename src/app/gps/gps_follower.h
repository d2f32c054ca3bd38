// The "GPS" command: while it is on, the list's centre follows the receiver
// that gpsd serves. A timer polls the gpsd client (which never waits) five
// times a second; each new fix goes through the follow rules, whose moves
// and re-sorts reach the list through followCentre, the way every new
// centre reaches it. The last good centre stays when the fix is lost, the
// receiver stops or gpsd goes; switching off keeps it too (and it is saved
// like any centre). Whether following is on and gpsd's address are kept in
// Gps.ini beside the settings file. The main frame makes the follower and
// hands it to the commands that use it.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "geo/coordinate.h"
#include "gps/gps_follow.h"
#include "gps/gps_options.h"
#include "gps/gps_state.h"

class CCommandRegistry;
class CKestravaDoc;
class GpsdClient;

class CGpsFollower : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 200;

  // Reads Gps.ini beside the document's settings and, when it says so,
  // starts following.
  explicit CGpsFollower(CKestravaDoc& doc, QObject* parent = nullptr);
  ~CGpsFollower() override;

  bool following() const { return client_ != nullptr; }
  // Starts or stops following and keeps the choice in Gps.ini.
  void setFollowing(bool on);
  const std::string& gpsdAddress() const { return options_.gpsdAddress; }
  // A new address (it must parse) is kept and, while following, used at once.
  void setGpsdAddress(const std::string& address);

  // Off while not following.
  GpsState state() const;
  std::u16string statusText() const;
  // The receiver's position while it has a fix.
  std::optional<Coordinate> fixPosition() const;

  // One round of the timer (public for tests).
  void poll();

 signals:
  // The state, its text or following itself changed.
  void stateChanged();

 private:
  void saveOptions();

  CKestravaDoc& doc_;
  std::string optionsPath_;
  GpsOptions options_;
  std::unique_ptr<GpsdClient> client_;
  FollowPolicy policy_;
  uint64_t fixCount_ = 0;
  QTimer timer_;
};

// The "GPS" command, which switches the follower.
void installGpsCommands(CCommandRegistry& registry, CGpsFollower& follower);
