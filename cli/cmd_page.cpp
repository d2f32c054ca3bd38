// kestrava-cli page: the cache page the list view would open for a cache,
// written to a file or to stdout.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "pages/cache_page_generator.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "session.h"

namespace {

void printError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

int runPage(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {"--template", "--out"}, false, options) || options.positional.size() != 2) {
    return usageError();
  }
  const std::string& gpxPath = options.positional[0];
  const std::u16string code = fromUtf8(options.positional[1]);
  const auto templateOption = options.values.find("--template");
  const std::string templatePath =
      templateOption != options.values.end() ? templateOption->second : CPath().Combine("/Docs/CachePageTpl.htm");
  const auto outOption = options.values.find("--out");

  CliSession session(options);
  if (const int status = session.loadSettings()) return status;
  if (session.loadGpx(gpxPath) != CacheDatabase::LoadOk) return 2;

  CacheDatabase& database = session.list().database();
  Geocache* cache = nullptr;
  for (const auto& candidate : database.caches) {
    if (candidate->code == code) {
      cache = candidate.get();
      break;
    }
  }
  if (cache == nullptr) {
    printError("No cache with the code " + options.positional[1] + " in " + gpxPath);
    return 2;
  }

  std::error_code error;
  if (!std::filesystem::is_regular_file(templatePath, error)) {
    printError("Cannot read the page template " + templatePath);
    return 2;
  }
  CachePageGenerator generator;
  generator.loadTemplate(templatePath);

  if (outOption == options.values.end()) {
    const std::string page = generator.renderCachePage(database, *cache);
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 2;
  }
  if (!generator.writeCachePage(database, *cache, outOption->second)) {
    printError("The page could not be written to " + outOption->second + ".");
    return 2;
  }
  return 0;
}
