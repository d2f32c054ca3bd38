// For the GPS tests: gpsfake (gpsd's log player) playing an NMEA log once
// through a gpsd of its own, listening on a free port of 127.0.0.1. The
// player waits for its own client and then a moment more before it plays,
// so a test's client that connects at once sees the log from the start;
// when the log ends, gpsd reports the receiver gone and the player stops
// gpsd. The destructor ends whatever is left of both.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

// A TCP port of 127.0.0.1 that nothing listens on right now.
inline int freeLocalPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  return port;
}

// The gpsfake program on the PATH, or empty.
inline std::string gpsfakeProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "gpsfake";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

class GpsfakeSession {
 public:
  // Plays `log` with `cycleSeconds` between sentences.
  GpsfakeSession(const std::string& log, const std::string& cycleSeconds) : port_(freeLocalPort()) {
    const std::string program = gpsfakeProgram();
    const std::string port = std::to_string(port_);
    pid_ = ::fork();
    if (pid_ == 0) {
      // A process group of its own, so the destructor also reaches gpsd.
      ::setpgid(0, 0);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::execl(program.c_str(), "gpsfake", "-1", "-q", "-p", "-c", cycleSeconds.c_str(), "-P", port.c_str(),
              log.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);
  }
  ~GpsfakeSession() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  GpsfakeSession(const GpsfakeSession&) = delete;
  GpsfakeSession& operator=(const GpsfakeSession&) = delete;

  // Waits (up to ten seconds) until gpsd accepts connections; false when it
  // never did.
  bool waitUntilListening() const {
    for (int tries = 0; tries < 500; ++tries) {
      const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      const bool accepted = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(probe);
      if (accepted) return true;
      ::usleep(20000);
    }
    return false;
  }

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};
