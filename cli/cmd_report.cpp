// kestrava-cli report: the field notes report with the report options of the
// settings, written to a file or to stdout. The tool never deletes notes, so
// "Delete Selection" is ignored here.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "fieldnotes/field_notes_report_options.h"
#include "pages/cache_page_generator.h"
#include "persist/path.h"
#include "session.h"

namespace {

void printError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

// Loads settings and GPX file through a CliSession, renders the report as one string and only then
// opens the output. A failure before that leaves an existing output file as it was. Wrong usage
// ends with usageError(), other failures with 2.
int runReport(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {"--out"}, false, options) || options.positional.size() != 1) return usageError();
  const auto outOption = options.values.find("--out");

  CliSession session(options);
  if (const int status = session.loadSettings()) return status;
  if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;

  const std::string templatePath = CPath().Combine("/Docs/FieldNotesReportTpl.htm");
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as no template.
  if (!std::filesystem::is_regular_file(templatePath, error)) {
    printError("Cannot read the report template " + templatePath);
    return 2;
  }
  CachePageGenerator generator;
  generator.loadTemplate(templatePath);
  const std::string report =
      generator.renderFieldNotesReport(session.list().reportOptions(), session.list().database());

  if (outOption == options.values.end()) {
    // A short write to stdout is a failure too.
    return std::fwrite(report.data(), 1, report.size(), stdout) == report.size() ? 0 : 2;
  }
  std::ofstream out(outOption->second, std::ios::binary | std::ios::trunc);
  if (out) out.write(report.data(), static_cast<std::streamsize>(report.size()));
  // Buffered bytes may reach the disk only at close, so a full disk can show up here first. A
  // failed close sets the stream's fail state, which is why the test comes after it.
  if (out) out.close();
  if (!out) {
    printError("The report could not be written to " + outOption->second + ".");
    return 2;
  }
  return 0;
}
