// A client of gpsd, the daemon that serves the system's GPS receivers,
// through gpsd's own client library (libgps, which speaks the protocol of
// every gpsd version). It never makes its caller wait: poll() does what is
// due and returns at once. The connection is first tried with a
// non-blocking connect that poll() finishes (or gives up on after a
// timeout), so libgps's own connect only ever runs against an address that
// answers; a lost or refused connection is tried again after a pause, never
// in a busy loop. What gpsd reports is summed up in a GpsState.
//
// Name resolution of a host name is the one step that may wait (on the
// system's resolver); "localhost" and numeric addresses do not.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gps/gps_state.h"

class GpsdClient {
 public:
  using Clock = std::chrono::steady_clock;

  struct Timing {
    // Between the end of a failed or lost connection and the next try.
    Clock::duration retryPause = std::chrono::seconds(3);
    // A connect that has not completed by then counts as failed.
    Clock::duration connectTimeout = std::chrono::seconds(2);
    // A receiver that reports nothing for this long counts as gone (gpsd
    // reports every cycle of the receiver, at most a few seconds).
    Clock::duration silenceLimit = std::chrono::seconds(10);
  };

  // `address` as parseGpsdAddress reads it; an address that does not parse
  // gives the state NoGpsd and no connection attempt.
  explicit GpsdClient(const std::string& address);
  GpsdClient(const std::string& address, Timing timing);
  ~GpsdClient();
  GpsdClient(const GpsdClient&) = delete;
  GpsdClient& operator=(const GpsdClient&) = delete;

  // Starts, finishes or retries the connection and reads what gpsd sent
  // since the last call, without waiting. True when state() changed.
  bool poll(Clock::time_point now = Clock::now());

  const GpsState& state() const { return state_; }
  const std::string& address() const { return address_; }
  // Counts the fixes read so far: a caller sees a new fix by its change.
  uint64_t fixCount() const { return fixCount_; }
  // The receiver's time of the last fix, in seconds since 1970 (0 when the
  // receiver gave none).
  double fixTime() const { return fixTime_; }
  // A connection to gpsd is open.
  bool connected() const;

 private:
  struct Session;  // the libgps connection

  void startProbe(Clock::time_point now);
  void advanceProbe(Clock::time_point now);
  void closeProbe();
  void openSession(Clock::time_point now);
  void readSession(Clock::time_point now);
  void dropConnection(Clock::time_point now);
  GpsFixKind connectedKind(Clock::time_point now) const;

  std::string address_;
  std::string host_;
  std::string port_;
  bool addressValid_ = false;
  Timing timing_;

  // The non-blocking connect in progress: one socket per address tried in turn.
  std::vector<std::vector<unsigned char>> probeAddresses_;  // sockaddr bytes
  std::vector<int> probeFamilies_;
  size_t probeIndex_ = 0;
  int probeSocket_ = -1;
  Clock::time_point probeDeadline_{};
  bool probing_ = false;
  bool everConnected_ = false;
  Clock::time_point nextAttempt_{};

  std::unique_ptr<Session> session_;
  std::set<std::string> activeDevices_;
  bool devicesKnown_ = false;  // gpsd has listed its devices
  Clock::time_point lastReport_{};
  int mode_ = 0;  // of the last position report; 0 before the first

  GpsState state_;
  uint64_t fixCount_ = 0;
  double fixTime_ = 0;
};
