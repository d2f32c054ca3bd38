// kestrava-cli list: the caches the list view would show, in its order, one
// tab-separated line each; several files are listed as one.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "gps/gps_options.h"
#include "gps/gpsd_client.h"
#include "persist/text_util.h"
#include "session.h"

namespace {

// How long `list --gps` waits for the receiver's first fix.
constexpr auto kGpsFixWait = std::chrono::seconds(10);

// Takes the centre from gpsd's first fix. False, after a message on
// stderr, when gpsd does not answer or gives no fix in time.
bool takeGpsCentre(const std::string& address, Coordinate& centre) {
  GpsdClient::Timing timing;
  timing.connectTimeout = std::chrono::seconds(3);
  GpsdClient client(address, timing);
  const auto deadline = GpsdClient::Clock::now() + kGpsFixWait;
  while (GpsdClient::Clock::now() < deadline) {
    client.poll();
    const GpsState& state = client.state();
    if (state.hasFix()) {
      centre.set(state.latitude, state.longitude);
      return true;
    }
    if (state.kind == GpsFixKind::NoGpsd) {
      std::fprintf(stderr, "No gpsd at %s.\n", address.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "No GPS fix from gpsd at %s within %d seconds (%s).\n", address.c_str(),
               static_cast<int>(kGpsFixWait.count()), toUtf8(gpsStatusText(client.state(), address)).c_str());
  return false;
}

// Tabs and line breaks inside a text would break the line format.
void appendField(std::string& line, std::u16string_view text, bool first = false) {
  if (!first) line.push_back('\t');
  const size_t start = line.size();
  appendUtf8(line, text);
  for (size_t i = start; i < line.size(); ++i) {
    if (line[i] == '\t' || line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  }
}

// What printf's "%.<precision>f" writes (to_chars promises the same text),
// cut to 63 characters like the 64-byte printf buffer this was.
void appendNumber(std::string& line, int precision, double value) {
  char buffer[400];  // the longest double in fixed notation with 2 decimals fits
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0;
  line.push_back('\t');
  line.append(buffer, std::min<size_t>(length, 63));
}

}  // namespace

int runList(const CliArgs& args) {
  CliArgs rest = args;
  bool gps = false;
  if (!takeFlag(rest, "--gps", gps)) return usageError();
  SessionArgs options;
  if (!parseSessionArgs(rest, {"--gpsd"}, true, options) || options.positional.empty()) return usageError();
  const auto gpsdOption = options.values.find("--gpsd");
  std::string host;
  std::string port;
  if (gpsdOption != options.values.end() && (!gps || !parseGpsdAddress(gpsdOption->second, host, port)))
    return usageError();
  if (gps && options.centerLatitude) return usageError();
  CliSession session(options, CliSession::Texts::ListedFieldsOnly);
  if (const int status = session.loadSettings()) return status;
  if (gps) {
    // The address App Config keeps beside the settings, unless given.
    const std::string address = gpsdOption != options.values.end()
                                    ? gpsdOption->second
                                    : loadGpsOptions(gpsOptionsPathBeside(session.list().settingsPath())).gpsdAddress;
    if (!takeGpsCentre(address, session.list().centre)) return 2;
  }
  if (session.loadGpx(options.positional) != CacheDatabase::LoadOk) return 2;

  // One write per 64 KB rather than per 4 KB of lines.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  std::string line;
  for (const ListRow& row : session.list().rows()) {
    const Geocache& cache = *row.cache;
    line.clear();
    appendField(line, cache.code, true);
    appendField(line, cache.name);
    appendField(line, cache.type);
    appendField(line, cache.container);
    appendNumber(line, 1, cache.difficulty);
    appendNumber(line, 1, cache.terrain);
    if (cache.hasCoordinates) {
      appendNumber(line, 2, cache.distance);
    } else {
      appendField(line, u"");
    }
    appendField(line, cache.compassPoint);
    appendField(line, cache.owner);
    appendField(line, cache.lastLogDateText());
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
