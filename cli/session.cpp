/*
 * Turns a command's arguments into SessionArgs and runs the list's own logic on them, with a
 * console in place of the window. A command parses first, then builds a CliSession, calls
 * loadSettings() and after it loadGpx(), so that the overrides from the command line are in place
 * when the caches load. Messages and progress go to stderr, which leaves stdout to the command's
 * result. A session's state is not freed when the session ends but parked until endProcess() ends
 * the process without running destructors.
 */
#include "session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "geo/distance_units.h"
#include "persist/text_util.h"

namespace {

// One line per message; texts that bring their own line end (the loader's
// errors do) get no second one.
void printLine(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
}

// from_chars takes no leading "+", so it is skipped here, after the test for an empty text that
// makes reading the first character possible. It does accept "inf" and "nan", which the isfinite
// test turns away. Text left over, as in "1.5x", fails.
bool parseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (*begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  return error == std::errc() && stop == end && std::isfinite(value);
}

}  // namespace

// Nobody is there to answer, so the text is printed and kept in shownTexts, and a yes-or-no
// question counts as answered with Yes.
DialogResult ConsolePlatform::messageBox(const std::u16string& text, const std::u16string&, MessageIcon,
                                         MessageButtons buttons) {
  shownTexts.push_back(text);
  printLine(toUtf8(text));
  return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? DialogResult::Yes
                                                                                    : DialogResult::Ok;
}

std::optional<std::string> ConsolePlatform::openFileDialog(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> ConsolePlatform::saveFileDialog(const FileDialogRequest&) { return std::nullopt; }
void ConsolePlatform::openDocument(const std::string&) {}

// Splits at the first comma, so "46,05,14.5" fails on the rest "05,14.5". The limits of 90 and 180
// degrees are themselves allowed. The outputs are written only on success.
bool parseCenter(const std::string& text, double& latitude, double& longitude) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  double lat = 0;
  double lon = 0;
  if (!parseDouble(std::string_view(text).substr(0, comma), lat)) return false;
  if (!parseDouble(std::string_view(text).substr(comma + 1), lon)) return false;
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
  latitude = lat;
  longitude = lon;
  return true;
}

std::optional<double> parseUnit(const std::string& text) {
  if (text == "km") return divisorOf(DistanceUnit::Kilometers);
  if (text == "mi") return divisorOf(DistanceUnit::StatuteMiles);
  if (text == "nm") return divisorOf(DistanceUnit::NauticalMiles);
  return std::nullopt;
}

// Takes every occurrence out, so that parseSessionArgs does not meet a flag it would read as an
// option with a value. False means the flag was repeated; an absent flag gives true with given
// false.
bool takeFlag(CliArgs& args, const std::string& flag, bool& given) {
  const auto count = std::count(args.begin(), args.end(), flag);
  given = count > 0;
  args.erase(std::remove(args.begin(), args.end(), flag), args.end());
  return count <= 1;
}

// Adds to out, which must come in fresh, since values already there count as repeated options. On
// false it may be partly filled and is not to be used.
bool parseSessionArgs(const CliArgs& args, const std::vector<std::string>& commandOptions,
                      bool allowCenterAndUnit, SessionArgs& out) {
  bool settingsGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading "--" makes an option, so "-" or "-x" is a positional argument.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--quiet") {
      out.quiet = true;
      continue;
    }
    // From here on each option takes the next argument, whatever it looks like. That lets
    // "--center -10,20" work, and it makes "--out --quiet" name a file "--quiet".
    if (i + 1 >= args.size()) return false;
    const std::string& value = args[++i];
    if (arg == "--settings") {
      if (settingsGiven || value.empty()) return false;
      settingsGiven = true;
      out.settingsPath = value;
    } else if (arg == "--center" && allowCenterAndUnit) {
      double latitude = 0;
      double longitude = 0;
      if (out.centerLatitude || !parseCenter(value, latitude, longitude)) return false;
      out.centerLatitude = latitude;
      out.centerLongitude = longitude;
    } else if (arg == "--unit" && allowCenterAndUnit) {
      const std::optional<double> divisor = parseUnit(value);
      if (out.unitDivisor || !divisor) return false;
      out.unitDivisor = divisor;
    } else if (arg == "--search" && allowCenterAndUnit) {
      // An empty search text is accepted, unlike an empty settings path.
      if (out.searchText) return false;
      out.searchText = value;
    } else if (std::find(commandOptions.begin(), commandOptions.end(), arg) != commandOptions.end()) {
      // emplace does not replace an entry, so a second --out is refused rather than overriding the
      // first.
      if (!out.values.emplace(arg, value).second) return false;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

CacheListSession::Options readOnlyOptions(const SessionArgs& args, CliSession::Texts texts) {
  CacheListSession::Options options;
  options.keepLongTexts = texts == CliSession::Texts::All;
  options.writeProgramFiles = false;
  options.settingsPath = args.settingsPath;
  options.buildCells = false;
  return options;
}

}  // namespace

// Tries without blocking first, so that the message appears only when there is something to wait
// for.
void waitForDataLock(CDataLock& lock) {
  if (lock.tryLock() != CDataLock::Result::Held) return;
  std::fprintf(stderr, "Kestrava is running on this data folder (%s is held); waiting for it to close.\n",
               lock.path().c_str());
  lock.lock();
}

// Leaves through _Exit, which runs no destructors or exit handlers and need not flush stdio, so
// all streams are flushed before it. A status other than 0 is kept even when stdout failed.
void endProcess(int status) {
  // Output that cannot be written is a failure, not a success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("The output could not be written.\n", stderr);
    if (status == 0) status = 2;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

CliSession::State::State(const SessionArgs& args, Texts texts) : list(platform, readOnlyOptions(args, texts)) {}

CliSession::CliSession(const SessionArgs& args, Texts texts)
    : args_(args), state_(std::make_unique<State>(args, texts)) {}

// Moves the state into a list that outlives the session, which spares a command the time to free a
// large database just before the process ends.
CliSession::~CliSession() { endedSessions().push_back(std::move(state_)); }

std::vector<std::unique_ptr<CliSession::State>>& CliSession::endedSessions() {
  // Freed only when the process ends some other way than endProcess().
  static std::vector<std::unique_ptr<State>> ended;
  return ended;
}

// Returns 2 only for a missing file named with --settings. An unreadable or corrupt file gets a
// message, and the run goes on with defaults.
int CliSession::loadSettings() {
  std::error_code error;
  if (!args_.settingsPath.empty() && !std::filesystem::is_regular_file(args_.settingsPath, error)) {
    printLine("Settings file not found: " + args_.settingsPath);
    return 2;
  }
  settingsLoad_ = state_->list.loadSettings();
  if (settingsLoad_ == CacheListSession::SettingsLoad::Unreadable) {
    printLine("The settings file " + state_->list.settingsPath() + " cannot be read; using defaults.");
  } else if (settingsLoad_ == CacheListSession::SettingsLoad::Corrupt) {
    printLine("The settings file " + state_->list.settingsPath() + " failed its integrity check; using defaults.");
  }
  // The overrides come after the load, which would otherwise replace them with the file's values.
  if (args_.centerLatitude && args_.centerLongitude) {
    state_->list.centre.set(*args_.centerLatitude, *args_.centerLongitude);
  }
  if (args_.unitDivisor) state_->list.centre.setUnitDivisor(*args_.unitDivisor);
  if (args_.searchText) state_->list.quickSearch().setText(fromUtf8(*args_.searchText));
  return 0;
}

namespace {

// "Loading: 41% (253 of 618 MB), 40960 caches" on one line of stderr,
// redrawn at most five times a second once the load has run half a second,
// and wiped when the load ends.
class ProgressLine : public LoadObserver {
 public:
  using Clock = std::chrono::steady_clock;

  // Returns to the start of the line and clears it, but only if something was drawn.
  ~ProgressLine() override {
    if (shown_) std::fputs("\r\033[K", stderr);
  }

  bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) override {
    const Clock::time_point now = Clock::now();
    // A load that ends within half a second shows nothing at all.
    if (now - start_ < std::chrono::milliseconds(500) || now - lastShown_ < std::chrono::milliseconds(200))
      return true;
    lastShown_ = now;
    shown_ = true;
    constexpr uint64_t kMegabyte = 1024 * 1024;
    // A total of 0 gives 0% instead of a division by zero. The division rounds down: 999 of 1000
    // bytes show as 99%.
    const unsigned percent = bytesTotal ? static_cast<unsigned>(bytesRead * 100 / bytesTotal) : 0;
    std::fprintf(stderr, "\rLoading: %u%% (%llu of %llu MB), %zu caches\033[K", percent,
                 static_cast<unsigned long long>(bytesRead / kMegabyte),
                 static_cast<unsigned long long>(bytesTotal / kMegabyte), caches);
    std::fflush(stderr);
    return true;
  }

 private:
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastShown_{};
  bool shown_ = false;
};

}  // namespace

// With --quiet, or when stderr is no terminal, the list loads in one call, so no control codes end
// up in a log. Otherwise the same load is taken in its separate steps, to give runLoad an
// observer.
int CliSession::loadGpx(const std::vector<std::string>& paths) {
  CacheListSession& list = state_->list;
  if (args_.quiet || !::isatty(STDERR_FILENO)) return list.loadGpx(paths);
  std::unique_ptr<CacheListSession::PendingLoad> load = list.beginLoad(paths);
  {
    // The inner block destroys the progress line before reportLoad, so messages start on a clean
    // line.
    ProgressLine progress;
    list.runLoad(*load, &progress);
  }
  list.finishLoad(*load);
  list.reportLoad(*load);
  return load->result;
}
