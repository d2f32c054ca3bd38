/*
 * Follows a gpsd server through repeated calls of poll, which take the current time from the
 * caller. A non-blocking probe first tries the resolved addresses in turn; when one accepts,
 * libgps opens the session and asks for JSON reports, which later polls read into state_. A failed
 * probe, open or read ends in dropConnection, and the next probe waits for the retry pause. While
 * a session is open, the kind in state_ is derived from the active devices, the last mode and the
 * time of the last report.
 */
#include "gps/gpsd_client.h"

#include <fcntl.h>
#include <gps.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "gps/gps_options.h"

namespace {

// What one poll() reads at most, so a flood of reports cannot hold the caller.
constexpr int kMaxReportsPerPoll = 200;

// A repeated fix with the same values is no change, though fixCount_ still rises for it.
bool sameState(const GpsState& a, const GpsState& b) {
  return a.kind == b.kind && a.latitude == b.latitude && a.longitude == b.longitude &&
         a.horizontalError == b.horizontalError && a.satellitesUsed == b.satellitesUsed &&
         a.satellitesSeen == b.satellitesSeen;
}

bool isSet(const timespec& time) { return time.tv_sec != 0 || time.tv_nsec != 0; }

// libgps writes to the socket with send(), which raises SIGPIPE when gpsd
// has just gone; that must not end the program. The signal is held back
// for the call and a SIGPIPE it raised is taken off the thread.
template <typename Call>
int withoutSigpipe(Call call) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  const int result = call();
  sigset_t pending;
  sigpending(&pending);
  // If the caller had SIGPIPE blocked already, a pending one may date from before the call, so it
  // is left alone.
  if (sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE)) {
    const timespec noWait{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &noWait);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return result;
}

}  // namespace

struct GpsdClient::Session {
  gps_data_t data{};
};

GpsdClient::GpsdClient(const std::string& address) : GpsdClient(address, Timing()) {}

GpsdClient::GpsdClient(const std::string& address, Timing timing) : address_(address), timing_(timing) {
  addressValid_ = parseGpsdAddress(address, host_, port_);
  // An address that does not parse keeps the client at NoGpsd for good, as poll then neither
  // probes nor reads.
  state_.kind = addressValid_ ? GpsFixKind::Connecting : GpsFixKind::NoGpsd;
}

GpsdClient::~GpsdClient() {
  closeProbe();
  if (session_) gps_close(&session_->data);
}

bool GpsdClient::connected() const { return session_ != nullptr; }

bool GpsdClient::poll(Clock::time_point now) {
  const GpsState before = state_;
  if (addressValid_) {
    if (session_) readSession(now);
    else if (probing_) advanceProbe(now);
    else if (now >= nextAttempt_) startProbe(now);
    if (probing_ && !session_) advanceProbe(now);
  }
  // Recomputed even when nothing was read, since silence alone turns the kind into NoReceiver.
  // Without a session the kind stays as it was, so a retry after a failure still shows NoGpsd
  // while it probes.
  if (session_) state_.kind = connectedKind(now);
  return !sameState(before, state_);
}

void GpsdClient::startProbe(Clock::time_point now) {
  probeAddresses_.clear();
  probeFamilies_.clear();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // When the name does not resolve, the lists stay empty and advanceProbe drops the attempt at
  // once. The addresses are copied because freeaddrinfo releases the list.
  if (getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found) == 0) {
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
      probeAddresses_.emplace_back(bytes, bytes + entry->ai_addrlen);
      probeFamilies_.push_back(entry->ai_family);
    }
    freeaddrinfo(found);
  }
  probing_ = true;
  probeIndex_ = 0;
  probeSocket_ = -1;
  advanceProbe(now);
}

void GpsdClient::advanceProbe(Clock::time_point now) {
  while (probing_) {
    if (probeSocket_ < 0) {
      if (probeIndex_ >= probeAddresses_.size()) {
        // Every address refused or timed out.
        probing_ = false;
        dropConnection(now);
        return;
      }
      const std::vector<unsigned char>& address = probeAddresses_[probeIndex_];
      probeSocket_ = ::socket(probeFamilies_[probeIndex_], SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      // The timeout starts afresh for each address, so a silent one does not use up the time of
      // the next.
      probeDeadline_ = now + timing_.connectTimeout;
      if (probeSocket_ < 0 ||
          (::connect(probeSocket_, reinterpret_cast<const sockaddr*>(address.data()),
                     static_cast<socklen_t>(address.size())) != 0 &&
           errno != EINPROGRESS)) {
        closeProbe();
        ++probeIndex_;
        continue;
      }
    }
    pollfd entry{probeSocket_, POLLOUT, 0};
    if (::poll(&entry, 1, 0) == 1) {
      int error = 0;
      socklen_t length = sizeof error;
      // Being writable only means the connect has ended; SO_ERROR tells whether it succeeded.
      if (getsockopt(probeSocket_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        // The probe connection is given up here, as gps_open makes one of its own.
        closeProbe();
        probing_ = false;
        openSession(now);
        return;
      }
    } else if (now < probeDeadline_) {
      return;  // still connecting: the next poll looks again
    }
    closeProbe();
    ++probeIndex_;
  }
}

void GpsdClient::closeProbe() {
  if (probeSocket_ >= 0) ::close(probeSocket_);
  probeSocket_ = -1;
}

void GpsdClient::openSession(Clock::time_point now) {
  // Kept on the heap, so the libgps data stays at its address when ownership passes to session_.
  auto session = std::make_unique<Session>();
  if (gps_open(host_.c_str(), port_.c_str(), &session->data) != 0) {
    dropConnection(now);
    return;
  }
  // gpsd sends whole lines, but a line may still arrive in pieces: the rest
  // of one must never be waited for.
  const int flags = fcntl(session->data.gps_fd, F_GETFL);
  if (flags >= 0) fcntl(session->data.gps_fd, F_SETFL, flags | O_NONBLOCK);
  if (withoutSigpipe([&] { return gps_stream(&session->data, WATCH_ENABLE | WATCH_JSON, nullptr); }) != 0) {
    gps_close(&session->data);
    dropConnection(now);
    return;
  }
  session_ = std::move(session);
  everConnected_ = true;
  activeDevices_.clear();
  devicesKnown_ = false;
  mode_ = 0;
  // Until the first report arrives, the silence limit counts from the connection.
  lastReport_ = now;
}

void GpsdClient::readSession(Clock::time_point now) {
  gps_data_t& data = session_->data;
  const GpsFixKind kindBefore = connectedKind(now);
  // Reading stops at a change of kind, so a caller sees every one (a
  // receiver that stops and gpsd that ends right after it are two states).
  for (int reports = 0; reports < kMaxReportsPerPoll && connectedKind(now) == kindBefore && gps_waiting(&data, 0);
       ++reports) {
    data.set = 0;
    // Cleared so that an EAGAIN left from earlier is not taken for the reason of this failure.
    errno = 0;
    const int read = withoutSigpipe([&] { return gps_read(&data, nullptr, 0); });
    if (read < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;  // the rest comes later
      // data refers into the session, so it must not be touched after the reset below.
      gps_close(&data);
      session_.reset();
      dropConnection(now);
      return;
    }
    if (read == 0) return;  // part of a line: the rest comes later

    // A device list replaces the known set, while a single device report further down adds or
    // removes one path. A device counts as active when its activation time is set.
    if (data.set & DEVICELIST_SET) {
      devicesKnown_ = true;
      activeDevices_.clear();
      for (int i = 0; i < data.devices.ndevices && i < MAXUSERDEVS; ++i)
        if (isSet(data.devices.list[i].activated)) activeDevices_.insert(data.devices.list[i].path);
    }
    if (data.set & DEVICE_SET) {
      devicesKnown_ = true;
      if (isSet(data.dev.activated)) activeDevices_.insert(data.dev.path);
      else activeDevices_.erase(data.dev.path);
    }
    if (data.set & SATELLITE_SET) {
      lastReport_ = now;
      state_.satellitesUsed = std::max(0, data.satellites_used);
      state_.satellitesSeen = std::max(0, data.satellites_visible);
    }
    if (data.set & MODE_SET) {
      lastReport_ = now;
      mode_ = data.fix.mode;
      if (mode_ >= MODE_2D && std::isfinite(data.fix.latitude) && std::isfinite(data.fix.longitude) &&
          std::fabs(data.fix.latitude) <= 90 && std::fabs(data.fix.longitude) <= 180) {
        state_.latitude = data.fix.latitude;
        state_.longitude = data.fix.longitude;
        // An error estimate from an earlier fix must not stay with this position.
        state_.horizontalError.reset();
        if ((data.set & HERR_SET) && std::isfinite(data.fix.eph)) state_.horizontalError = data.fix.eph;
        fixTime_ = (data.set & TIME_SET) ? static_cast<double>(data.fix.time.tv_sec) + data.fix.time.tv_nsec / 1e9
                                         : 0;
        ++fixCount_;
      } else {
        // The last good position stays in state_, so it is valid only while hasFix() holds.
        mode_ = MODE_NO_FIX;  // a fix without a usable position is no fix
        state_.satellitesUsed = 0;  // no solution uses any
      }
    }
  }
}

// Callers close the socket or session first; this sets the retry time and forgets the receiver.
void GpsdClient::dropConnection(Clock::time_point now) {
  nextAttempt_ = now + timing_.retryPause;
  activeDevices_.clear();
  mode_ = 0;
  state_.kind = GpsFixKind::NoGpsd;
}

// The order of the checks matters: a 3D mode from a receiver that was deactivated or went silent
// still gives NoReceiver. Among the reports, satellite and mode ones refresh lastReport_, while
// device reports do not.
GpsFixKind GpsdClient::connectedKind(Clock::time_point now) const {
  if (!devicesKnown_) return GpsFixKind::Connecting;
  if (activeDevices_.empty() || now - lastReport_ > timing_.silenceLimit) return GpsFixKind::NoReceiver;
  if (mode_ == MODE_3D) return GpsFixKind::Fix3D;
  if (mode_ == MODE_2D) return GpsFixKind::Fix2D;
  return GpsFixKind::Searching;
}
