#include "app/gps/gps_follower.h"

#include <chrono>

#include "app/cache_table_model.h"
#include "app/commands.h"
#include "app/command_registry.h"
#include "app/kestrava_doc.h"
#include "gps/gpsd_client.h"

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(GpsdClient::Clock::now().time_since_epoch()).count();
}

}  // namespace

CGpsFollower::CGpsFollower(CKestravaDoc& doc, QObject* parent)
    : QObject(parent), doc_(doc), optionsPath_(gpsOptionsPathBeside(doc.session().settingsPath())) {
  setObjectName("gpsFollower");
  options_ = loadGpsOptions(optionsPath_);
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &CGpsFollower::poll);
  if (options_.follow) setFollowing(true);
}

CGpsFollower::~CGpsFollower() = default;

void CGpsFollower::setFollowing(bool on) {
  if (on == following()) return;
  if (on) {
    client_ = std::make_unique<GpsdClient>(options_.gpsdAddress);
    policy_.reset();
    fixCount_ = 0;
    timer_.start();
  } else {
    timer_.stop();
    client_.reset();
    // The centre stays where the receiver last put it and is saved as any
    // centre is.
    doc_.markChanged();
  }
  if (options_.follow != on) {
    options_.follow = on;
    saveOptions();
  }
  emit stateChanged();
}

void CGpsFollower::setGpsdAddress(const std::string& address) {
  std::string host;
  std::string port;
  if (address == options_.gpsdAddress || !parseGpsdAddress(address, host, port)) return;
  options_.gpsdAddress = address;
  saveOptions();
  if (following()) {
    setFollowing(false);
    setFollowing(true);
  }
}

GpsState CGpsFollower::state() const { return client_ ? client_->state() : GpsState(); }

std::u16string CGpsFollower::statusText() const { return gpsStatusText(state(), options_.gpsdAddress); }

std::optional<Coordinate> CGpsFollower::fixPosition() const {
  const GpsState now = state();
  if (!now.hasFix()) return std::nullopt;
  Coordinate position;
  position.set(now.latitude, now.longitude);
  return position;
}

void CGpsFollower::poll() {
  if (!client_) return;
  const bool changed = client_->poll();
  // A load reads the centre on its thread: the list waits for its end.
  if (!doc_.loadRunning()) {
    const GpsState& now = client_->state();
    FollowStep step;
    if (client_->fixCount() != fixCount_ && now.hasFix()) {
      fixCount_ = client_->fixCount();
      step = policy_.onFix(now.latitude, now.longitude, steadySeconds());
    } else {
      step = policy_.onTick(steadySeconds());
    }
    // followCentre reads the fix only for a move, which only a fix brings.
    FollowChange change = FollowChange::None;
    auto follow = [&] { change = followCentre(doc_.session(), step, now.latitude, now.longitude); };
    // A re-sort rebuilds the rows: the views keep their place, as the user
    // did not ask for it.
    if (step.resort) doc_.tableModel().replaceRows(follow, true);
    else follow();
    if (change == FollowChange::Distances) doc_.tableModel().distancesChanged();
  }
  if (changed) emit stateChanged();
}

void CGpsFollower::saveOptions() { saveGpsOptions(optionsPath_, options_); }

void installGpsCommands(CCommandRegistry& registry, CGpsFollower& follower) {
  registry.add(kCmdGps, [&follower] { follower.setFollowing(!follower.following()); });
}
