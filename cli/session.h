// The set-up every kestrava-cli command shares: its options, a console
// Platform, and a CacheListSession that reads the user's settings and loads a
// GPX file exactly as the list view does, so the tool lists, exports and
// reports what the program would.
//
// The tool never writes the settings file, "DefaultGpxFile.txt" or a ".bad"
// copy (the list is built with writeProgramFiles = false). Commands must not
// change the user's saved state either (for instance, never delete notes).
// The exceptions, init-settings (makes a settings file where none exists and
// never touches one that does) and fieldnotes import, take the folder's
// lock first (waitForDataLock).
//
// Typical use:
//   SessionArgs options;
//   if (!parseSessionArgs(args, {"--out"}, true, options) || options.positional.size() != 1)
//     return usageError();
//   CliSession session(options);
//   if (int status = session.loadSettings()) return status;
//   if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;
//   ... session.list().rows() ...
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cachelist/cache_list_session.h"
#include "commands.h"
#include "persist/data_lock.h"
#include "platform/platform.h"

// Message boxes print their text (only the text, one line) on stderr and
// answer OK; file dialogs choose nothing; documents are not opened.
class ConsolePlatform : public Platform {
 public:
  DialogResult messageBox(const std::u16string& text, const std::u16string& title,
                          MessageIcon icon, MessageButtons buttons) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  void openDocument(const std::string& pathOrUrl) override;
  void beginWaitCursor() override {}
  void endWaitCursor() override {}
  void raiseInputPanel() override {}
  void lowerInputPanel() override {}

  // Texts of the message boxes shown so far.
  std::vector<std::u16string> shownTexts;
};

struct SessionArgs {
  std::string settingsPath;                    // --settings FILE; empty: the program's own
  std::optional<double> centerLatitude;        // --center LAT,LON (decimal degrees,
  std::optional<double> centerLongitude;       //   north and east positive)
  std::optional<double> unitDivisor;           // --unit km|mi|nm
  std::optional<std::string> searchText;       // --search TEXT: what the search box would hold
  bool quiet = false;                          // --quiet: no progress line
  std::map<std::string, std::string> values;   // the command's own "--name VALUE" options
  std::vector<std::string> positional;         // everything else, in order
};

// Splits the arguments. `commandOptions` names the command's own options that
// take a value (e.g. {"--out", "--template"}); --center, --unit and --search
// are accepted only when `allowCenterAndUnit`; --quiet (no value) always. False on wrong usage: an unknown
// option, a missing or malformed value, or an option given twice.
bool parseSessionArgs(const CliArgs& args, const std::vector<std::string>& commandOptions,
                      bool allowCenterAndUnit, SessionArgs& out);

// Takes a command's own flag (an option without a value, e.g. "--all") out
// of args; `given` says whether it was there. False on wrong usage: the flag
// given twice.
bool takeFlag(CliArgs& args, const std::string& flag, bool& given);

// Takes the lock of the settings file's folder for a command that saves the
// settings, waiting (and saying so on stderr) while the window or another
// command holds it. A lock file that cannot be made (a read-only folder) is
// no reason to stop: the save then says what is wrong.
void waitForDataLock(CDataLock& lock);

// Parses "LAT,LON" in decimal degrees; latitude within +-90, longitude within +-180.
bool parseCenter(const std::string& text, double& latitude, double& longitude);
// "km", "mi" or "nm" to the unit's divisor.
std::optional<double> parseUnit(const std::string& text);

// The tool ends with endProcess(): what a session loaded is left to the
// operating system, which takes it back at once, instead of being freed
// record by record (a large file holds hundreds of thousands of blocks).
[[noreturn]] void endProcess(int status);

class CliSession {
 public:
  // What the command reads of each cache: everything, or what rows and
  // export files show (no descriptions, no log texts).
  enum class Texts { All, ListedFieldsOnly };

  explicit CliSession(const SessionArgs& args, Texts texts = Texts::All);
  // Keeps the loaded state for endProcess() rather than freeing it.
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  // Reads the settings: --settings FILE, else the program folder's
  // Config/Kestrava.dat when it exists, else defaults (centre 0,0 in
  // statute miles). Then --center and --unit override for this run.
  // Returns 0, or 2 after a message on stderr when a --settings file does not
  // exist. A file that cannot be read or fails its digest check reads as
  // defaults with a warning on stderr.
  int loadSettings();
  // The list's loadGpx; a failure's text has already gone to stderr. A
  // load that takes a while shows a progress line on stderr when stderr is
  // a terminal and --quiet was not given; files and pipes never get it.
  int loadGpx(const std::string& path) { return loadGpx(std::vector<std::string>{path}); }
  // Several files as one list; a file that fails among good ones is said
  // once on stderr and the others load.
  int loadGpx(const std::vector<std::string>& paths);

  CacheListSession& list() { return state_->list; }
  ConsolePlatform& platform() { return state_->platform; }
  const SessionArgs& args() const { return args_; }
  // What loadSettings found.
  CacheListSession::SettingsLoad settingsLoad() const { return settingsLoad_; }

 private:
  struct State {
    State(const SessionArgs& args, Texts texts);
    ConsolePlatform platform;
    CacheListSession list;
  };
  static std::vector<std::unique_ptr<State>>& endedSessions();

  SessionArgs args_;
  std::unique_ptr<State> state_;
  CacheListSession::SettingsLoad settingsLoad_ = CacheListSession::SettingsLoad::NoFile;
};
