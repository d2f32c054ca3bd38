#include "app/gps/gps_follower.h"

#include <QScrollBar>
#include <chrono>

#include "app/cache_table_model.h"
#include "app/commands.h"
#include "app/kestrava_view.h"
#include "gps/gpsd_client.h"

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(GpsdClient::Clock::now().time_since_epoch()).count();
}

}  // namespace

CGpsFollower::CGpsFollower(CKestravaView& view)
    : QObject(&view), view_(view), optionsPath_(gpsOptionsPathBeside(view.session().settingsPath())) {
  setObjectName("gpsFollower");
  options_ = loadGpsOptions(optionsPath_);
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &CGpsFollower::poll);
  if (options_.follow) setFollowing(true);
}

CGpsFollower::~CGpsFollower() = default;

CGpsFollower* CGpsFollower::of(CKestravaView& view) {
  return view.findChild<CGpsFollower*>("gpsFollower", Qt::FindDirectChildrenOnly);
}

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
    view_.markDirty();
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
  if (!view_.loadRunning()) {
    const GpsState& now = client_->state();
    FollowStep step;
    if (client_->fixCount() != fixCount_ && now.hasFix()) {
      fixCount_ = client_->fixCount();
      step = policy_.onFix(now.latitude, now.longitude, steadySeconds());
    } else {
      step = policy_.onTick(steadySeconds());
    }
    CacheListSession& session = view_.session();
    // followCentre reads the fix only for a move, which only a fix brings.
    const FollowChange change = followCentre(session, step, now.latitude, now.longitude);
    if (change == FollowChange::Distances) {
      view_.tableModel().allRowsChanged();
    } else if (change == FollowChange::Rows) {
      const int scrolled = view_.verticalScrollBar()->value();
      view_.showRows();
      view_.verticalScrollBar()->setValue(scrolled);
    }
  }
  if (changed) emit stateChanged();
}

void CGpsFollower::saveOptions() { saveGpsOptions(optionsPath_, options_); }

void installGpsCommands(CKestravaView& view) {
  auto* follower = new CGpsFollower(view);
  view.setCommandHandler(kCmdGps, [follower] { follower->setFollowing(!follower->following()); });
}

void stopFollowingGps(CKestravaView& view) {
  if (CGpsFollower* gps = CGpsFollower::of(view)) gps->setFollowing(false);
}
