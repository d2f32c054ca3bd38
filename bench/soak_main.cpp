// kestrava-soak GPXFILE SECONDS [NOTES]: the work of a long day in one
// process, round after round until SECONDS have passed: the file is loaded
// in both memory modes, distances are refreshed, the list is filtered, every
// export format and the GSAK notes are written, a cache page and the report
// are written, and the settings with NOTES field notes (5000 by default) are
// written and read back. After each round the process's resident memory is
// printed; the run fails when the last round holds clearly more than the
// second (the first fills the allocator's pools).
//
// Everything the rounds write lives in a temporary program folder that is
// removed at the end.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cachelist/cache_list_session.h"
#include "export/export_run.h"
#include "fieldnotes/field_note_store.h"
#include "filters/rating_filter.h"
#include "filters/search_filter.h"
#include "pages/cache_page_generator.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers every message box with OK and keeps nothing, so the platform
// itself cannot grow between rounds.
class QuietPlatform : public Platform {
 public:
  DialogResult messageBox(const std::u16string&, const std::u16string&, MessageIcon, MessageButtons) override {
    ++messages;
    return DialogResult::Ok;
  }
  std::optional<std::string> openFileDialog(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> saveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
  void openDocument(const std::string&) override {}
  void beginWaitCursor() override {}
  void endWaitCursor() override {}
  void raiseInputPanel() override {}
  void lowerInputPanel() override {}

  long messages = 0;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool fail(const std::string& what) {
  std::fprintf(stderr, "kestrava-soak: %s\n", what.c_str());
  return false;
}

struct Soak {
  std::string gpx;
  std::string folder;
  int notes = 5000;
  QuietPlatform platform;

  // One round; false when a step failed.
  bool round() {
    CacheListSession session(platform);
    addNotes(session);
    for (const bool lessMemory : {false, true}) {
      session.database().setStoreLongTexts(lessMemory);
      if (session.loadGpx(gpx) != CacheDatabase::LoadOk) return fail("the GPX file did not load");
      if (session.rows().empty()) return fail("the loaded file gave no rows");

      session.centre.set(47.6, -122.3);
      session.refresh(true);
      filter(session);
      if (!exportEverything(session)) return false;
      if (!writePages(session)) return false;
    }
    return settingsRoundTrip(session);
  }

  void filter(CacheListSession& session) {
    auto* ratings = dynamic_cast<RatingFilter*>(session.filters().FindById(kRatingsFilterId));
    auto* search = dynamic_cast<SearchFilter*>(session.filters().FindById(kSearchFilterId));
    if (ratings) {
      ratings->setDifficultyOn(true);
      ratings->setDifficultyValue(2.0);
      ratings->SetEnabled(true);
    }
    session.refresh(false);
    if (search) {
      search->setText(u"gc1");
      search->SetEnabled(true);
    }
    session.refresh(false);
    if (ratings) ratings->SetEnabled(false);
    if (search) search->SetEnabled(false);
    session.refresh(false);
  }

  bool exportEverything(CacheListSession& session) {
    const std::pair<ExportKind, const char*> kinds[] = {
        {ExportKind::Magellan, "/out.wpt"}, {ExportKind::Loc, "/out.loc"}, {ExportKind::Ostia, "/out.ost"},
        {ExportKind::PushPin, "/out.csv"}};
    for (const auto& [kind, name] : kinds) {
      const ExportResult result = exportWaypointsTo(kind, session.database(), folder + name);
      if (result.failed || result.written == 0) return fail(std::string("export failed: ") + name);
    }
    if (exportGsakNotesTo(session.fieldNotes(), folder + "/notes.txt").failed) return fail("GSAK export failed");
    return true;
  }

  bool writePages(CacheListSession& session) {
    CachePageGenerator page;
    page.parseTemplate(
        "<!--BEGINSEG-->###WAYPOINT### ###CACHE_NAME### ###LONG_DESC###<!--ENDSEG-->"
        "<!--BEGINSEG--><li>###LOG_ENTRY###<!--ENDSEG-->");
    for (size_t i = 0; i < session.rows().size() && i < 50; ++i) {
      if (!page.writeCachePage(session.database(), *session.rows()[i].cache, folder + "/page.html"))
        return fail("a cache page could not be written");
    }
    CachePageGenerator report;
    report.parseTemplate("<!--BEGINSEG-->h<!--ENDSEG--><!--BEGINSEG-->###WAYPOINT###<!--ENDSEG--><!--BEGINSEG-->f<!--ENDSEG-->");
    if (!report.writeFieldNotesReport(session.reportOptions(), session.fieldNotes(), session.database(),
                                      folder + "/report.html"))
      return fail("the report could not be written");
    return true;
  }

  // Notes on the first caches of the generated file (codes GC10000 and up),
  // so the report and the GSAK notes have them.
  void addNotes(CacheListSession& session) {
    for (int i = 0; i < notes; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "GC%X", 0x10000 + i);
      session.fieldNotes().Set(fromUtf8(code), u"Found it after a long search.\r\nTFTC, note " + fromUtf8(std::to_string(i)),
                             i % 4);
    }
  }

  bool settingsRoundTrip(CacheListSession& session) {
    if (!session.saveSettings()) return fail("the settings could not be written");
    CacheListSession reread(platform);
    if (reread.loadSettings() != CacheListSession::SettingsLoad::Loaded) return fail("the settings did not read back");
    if (static_cast<int>(reread.fieldNotes().size()) != notes) return fail("the notes did not read back whole");
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: kestrava-soak GPXFILE SECONDS [NOTES]\n");
    return 2;
  }
  Soak soak;
  soak.gpx = fs::absolute(argv[1]).string();
  const double seconds = std::strtod(argv[2], nullptr);
  if (argc == 4) soak.notes = std::atoi(argv[3]);

  std::string pattern = (fs::temp_directory_path() / "kestrava-soak-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    fail("no temporary folder");
    return 1;
  }
  soak.folder = pattern + "/Kestrava";
  fs::create_directories(soak.folder + "/Docs");
  fs::create_directories(soak.folder + "/Config");
  CPath::SetExecutablePathForTesting(soak.folder + "/Kestrava");
  CPath::SetDocumentsDirForTesting(pattern + "/Documents");

  const Clock::time_point start = Clock::now();
  std::vector<long> residentKb;
  bool ok = true;
  std::printf("round  seconds  rss_MB  peak_MB\n");
  while (ok && (residentKb.size() < 3 || secondsSince(start) < seconds)) {
    ok = soak.round();
    // Freed pages go back to the system, so the figure is what is held.
    malloc_trim(0);
    residentKb.push_back(statusKb("VmRSS"));
    std::printf("%5zu  %7.1f  %6.1f  %7.1f\n", residentKb.size(), secondsSince(start), residentKb.back() / 1024.0,
                statusKb("VmHWM") / 1024.0);
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  if (!ok) return 1;

  // Allow the allocator some slack: 5 % or 16 MB, whichever is more.
  const long second = residentKb[1];
  const long last = residentKb.back();
  const long allowed = std::max(second / 20, 16L * 1024);
  std::printf("growth from round 2 to round %zu: %+.1f MB (allowed %.1f MB), message boxes: %ld\n",
              residentKb.size(), (last - second) / 1024.0, allowed / 1024.0, soak.platform.messages);
  if (last - second > allowed) {
    std::fprintf(stderr, "kestrava-soak: memory grew between rounds\n");
    return 1;
  }
  return 0;
}
