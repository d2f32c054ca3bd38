// Opens generated pages in a real browser (headless Chromium) and checks what
// it renders. Skipped where Chromium is not installed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_report_options.h"
#include "pages/cache_page_generator.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string findChromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return name;
  }
  return {};
}

// The DOM after the page has loaded, as the browser serialises it.
std::string dumpDom(const std::string& chromium, const std::string& page, const std::string& profile) {
  const std::string command = "timeout 120 " + chromium +
                              " --headless --no-sandbox --disable-gpu --disable-background-networking"
                              " --disable-component-update --disable-sync --no-first-run --user-data-dir='" +
                              profile + "' --dump-dom 'file://" + page + "' 2>/dev/null";
  std::string dom;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return dom;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) dom.append(buffer, read);
  pclose(pipe);
  return dom;
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// Every "./Images/..." the page names, relative to the page's folder.
std::set<std::string> imagesNamed(const std::string& page) {
  std::set<std::string> images;
  const std::regex source("src=\"\\./(Images/[^\"]+)\"");
  for (std::sregex_iterator it(page.begin(), page.end(), source), end; it != end; ++it) images.insert((*it)[1]);
  return images;
}

class PagesInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; install the Debian package \"chromium\"";
    fs::copy(std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs", folder.file("/Docs"), fs::copy_options::recursive);
    ASSERT_EQ(database.load(testDataPath("pages/sample-cache.gpx"), true), CacheDatabase::LoadOk);
    ASSERT_EQ(database.caches.size(), 1u);
  }

  void expectImagesPresent(const std::string& page) {
    const std::set<std::string> images = imagesNamed(page);
    EXPECT_FALSE(images.empty());
    for (const std::string& image : images) {
      EXPECT_TRUE(fs::is_regular_file(folder.file("/Docs/" + image))) << image;
    }
  }

  ProgramFolder folder;
  TempDir profile;
  std::string chromium;
  CacheDatabase database;
};

TEST_F(PagesInBrowser, ACachePageShowsOneEntryPerLogAndTravelBugWithEveryImageInDocs) {
  Geocache& cache = *database.caches[0];
  ASSERT_EQ(cache.logs.size(), 4u);
  ASSERT_EQ(cache.travelBugs.size(), 2u);
  CachePageGenerator generator;
  generator.loadTemplate(folder.file("/Docs/CachePageTpl.htm"));
  const std::string pagePath = folder.file("/Docs/page.html");
  ASSERT_TRUE(generator.writeCachePage(database, cache, pagePath));
  expectImagesPresent(readFileBytes(pagePath));

  const std::string dom = dumpDom(chromium, pagePath, profile.path());
  ASSERT_NE(dom.find("<h1>Heron Point Lookout</h1>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_EQ(countOf(dom, "<article class=\"log\">"), 4u);
  EXPECT_EQ(countOf(dom, "<div class=\"tb\">"), 2u);
  EXPECT_NE(dom.find("Rubber Duck to the Sea"), std::string::npos);
  EXPECT_NE(dom.find("Haqre gur syng fgbar orfvqr gur cbfg."), std::string::npos);
  // A log's markup stays text; only the page's own script may run.
  EXPECT_EQ(countOf(dom, "<script"), 0u);
  EXPECT_NE(dom.find("&lt;script&gt;alert(\"not run\")&lt;/script&gt;"), std::string::npos);
}

TEST_F(PagesInBrowser, RealListingsWithTheirOwnHtmlKeepOneEntryPerLog) {
  const std::pair<const char*, size_t> fixtures[] = {
      {"GCGCA8.gpx", 25}, {"GCGCA8_nasty.gpx", 1}, {"GC7FA4.gpx", 5}};
  CachePageGenerator generator;
  generator.loadTemplate(folder.file("/Docs/CachePageTpl.htm"));
  for (const auto& [fixture, logs] : fixtures) {
    CacheDatabase listing;
    ASSERT_EQ(listing.load(fixturePath(fixture), true), CacheDatabase::LoadOk) << fixture;
    Geocache& cache = *listing.caches[0];
    const std::string pagePath = folder.file("/Docs/listing.html");
    ASSERT_TRUE(generator.writeCachePage(listing, cache, pagePath));
    expectImagesPresent(readFileBytes(pagePath));
    const std::string dom = dumpDom(chromium, pagePath, profile.path());
    EXPECT_EQ(countOf(dom, "<article class=\"log\">"), logs) << fixture;
    EXPECT_EQ(countOf(dom, "<div class=\"tb\">"), 0u) << fixture;
  }
}

TEST_F(PagesInBrowser, AReportShowsOneEntryPerReportedNote) {
  FieldNoteStore notes;
  Geocache& cache = *database.caches[0];
  cache.fieldNote = notes.Set(cache.code, u"Found it at the second bench.\nTook the duck.", FieldNote::FoundIt);
  auto other = std::make_unique<Geocache>();
  other->code = u"GCOTHER";
  other->name = u"Second cache";
  other->type = u"Webcam Cache";
  other->fieldNote = notes.Set(other->code, u"Camera was off.", FieldNote::DidNotFind);
  database.caches.push_back(std::move(other));

  CachePageGenerator generator;
  generator.loadTemplate(folder.file("/Docs/FieldNotesReportTpl.htm"));
  const std::string reportPath = folder.file("/Docs/report.html");
  ASSERT_TRUE(generator.writeFieldNotesReport(FieldNotesReportOptions{}, notes, database, reportPath));
  expectImagesPresent(readFileBytes(reportPath));

  const std::string dom = dumpDom(chromium, reportPath, profile.path());
  ASSERT_NE(dom.find("<h1>Field Notes</h1>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_EQ(countOf(dom, "<article class=\"note\">"), 2u);
  EXPECT_NE(dom.find("Found it at the second bench.<br>Took the duck."), std::string::npos);
}

}  // namespace
