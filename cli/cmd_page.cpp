// kestrava-cli page: the cache page the list view would open for a cache,
// written to a file or to stdout, or (--open) written where the window writes
// its pages, beside their images, and handed to the desktop's opener.
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "pages/cache_page_generator.h"
#include "pages/page_publishing.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "session.h"

namespace {

void printError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Starts xdg-open on the page (no shell; the tool does not wait for the
// browser). Empty, or why it could not be started.
std::string openWithDesktop(const std::string& path) {
  std::string program = "xdg-open";
  char* const argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  return error == 0 ? std::string() : "xdg-open: " + std::string(std::strerror(error));
}

}  // namespace

int runPage(const CliArgs& args) {
  CliArgs rest = args;
  bool open = false;
  if (!takeFlag(rest, "--open", open)) return usageError();
  SessionArgs options;
  if (!parseSessionArgs(rest, {"--template", "--out"}, false, options) || options.positional.size() != 2) {
    return usageError();
  }
  if (open && options.values.count("--out") != 0) return usageError();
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

  if (open) {
    const std::string path = newPagePath();
    if (!generator.writeCachePage(database, *cache, path)) {
      printError("The page could not be written to " + path + ".");
      return 2;
    }
    std::printf("%s\n", path.c_str());
    if (const std::string why = openWithDesktop(path); !why.empty()) {
      printError("The page could not be opened (" + why + ").");
      return 2;
    }
    return 0;
  }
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
