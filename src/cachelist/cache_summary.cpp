/*
 * Builds one HTML fragment by appending to a single string from top to bottom, so the order of the
 * statements is the order on the page. Texts taken from the cache pass through plain, or through
 * plainLines where line breaks matter, before they meet any markup. The small helpers turn dates
 * and ratings into text and wrap label and value in a table row. Log texts may sit outside the
 * cache record, so they are fetched through the database while the log section is built.
 */
#include "cachelist/cache_summary.h"

#include <algorithm>
#include <cstdio>

#include "cachedb/cache_database.h"
#include "cachedb/cache_tables.h"
#include "cachedb/geocache.h"
#include "cachelist/listing_address.h"
#include "fieldnotes/field_note.h"
#include "fieldnotes/field_notes_upload.h"
#include "pages/cache_details_hints.h"
#include "pages/page_text.h"
#include "persist/text_util.h"

namespace {

std::string plain(const std::u16string& text) { return escapeHtml(toUtf8(text)); }

// Plain text with its line breaks kept: CR LF, CR and LF each one break.
std::string plainLines(const std::u16string& text) {
  // Line ends are unified before escaping, so that breakLines has only LF to handle: "a\r\nb\rc"
  // becomes "a\nb\nc", which is two breaks and not three.
  std::u16string unified;
  unified.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      unified += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      unified += text[i];
    }
  }
  // Escaping has to come first. In the other order the inserted "<br>" would itself be escaped and
  // show as text.
  return breakLines(plain(unified), "<br>");
}

std::string dateText(const DateRecord& date) {
  // Year 0 marks a missing date, for the hidden date and the field note alike.
  if (date.year == 0) return "unknown";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%i-%02i-%02i", date.year, date.month, date.day);
  return buffer;
}

std::string rating(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Label and value go in as they are, so a caller passes cache text through plain first.
void addRow(std::string& out, const char* label, const std::string& value) {
  out += "<tr><td><b>";
  out += label;
  out += "</b></td><td>";
  out += value;
  out += "</td></tr>";
}

}  // namespace

std::string cacheSummaryHtml(CacheDatabase& database, Geocache& cache, const CacheSummaryOptions& options) {
  std::string out;
  out += "<p><img src=\"";
  out += kSummaryTypeImage;
  out += "\" width=\"16\" height=\"16\"> <b>";
  out += plain(cache.name);
  out += "</b><br><a href=\"";
  out += escapeHtml(listingPageAddress(options.listingHost, cache.code));
  out += "\">";
  out += plain(cache.code);
  out += "</a> &middot; ";
  out += plain(cache.isWaypointRow() ? cache.symbol : cache_tables::typeText(cache.typeIndex()));
  // Archived wins: a cache that is both archived and unavailable shows only "archived".
  if (cache.archived) out += " &middot; <b>archived</b>";
  else if (!cache.available) out += " &middot; <b>unavailable</b>";
  out += "</p><table cellspacing=\"2\">";
  addRow(out, "D/T", rating(cache.difficulty) + " / " + rating(cache.terrain));
  addRow(out, "Size", plain(cache.container.empty() ? u"" : cache_tables::containerText(cache.containerIndex())));
  addRow(out, "Owner", plain(cache.owner));
  addRow(out, "Hidden", dateText(cache.placedDate));
  out += "</table>";

  if (!cache.attributes.empty()) {
    out += "<p><b>Attributes</b><br>";
    for (const CacheAttribute& attribute : cache.attributes) {
      const std::string name = plain(attribute.positive ? attribute.name() : u"No " + attribute.name());
      out += "<img src=\"";
      out += attribute.positive ? kSummaryAttributeYesImage : kSummaryAttributeNoImage;
      out += "\" width=\"12\" height=\"12\" title=\"" + name + "\"> " + name + "&nbsp;&nbsp; ";
    }
    out += "</p>";
  }

  CCacheDetailsHints hints;
  hints.text = prepareHints(cache.encodedHints);
  out += "<p><b>Hint</b>";
  if (options.hintDecoded) out += " (decoded)";
  out += "<br>";
  if (hints.text.empty()) {
    out += "<i>none</i>";
  } else {
    // rot13 runs on the raw text, before plainLines. Run afterwards, it would also turn the
    // letters of entities and tags, making "&lt;" into "&yg;".
    const std::u16string shown = hints.displayText();
    out += plainLines(options.hintDecoded ? rot13(shown) : shown);
  }
  out += "</p>";

  if (cache.fieldNote) {
    out += "<p><b>Field note</b> (";
    out += escapeHtml(toUtf8(siteLogType(cache.fieldNote->type)));
    out += ", " + dateText(cache.fieldNote->time) + ")<br>";
    out += plainLines(cache.fieldNote->text);
    out += "</p>";
  }

  out += "<p><b>Logs</b>";
  if (cache.logs.empty()) out += "<br><i>none</i>";
  // Logs are taken from the front of the list. With 8 logs and a logCount of 5, five are shown and
  // the closing line counts the other 3; a logCount of 0 leaves just that line. Texts are resolved
  // inside the loop, so logs that are not shown cost no lookup.
  const size_t shownLogs = std::min(options.logCount, cache.logs.size());
  for (size_t i = 0; i < shownLogs; ++i) {
    const CacheLog& log = cache.logs[i];
    out += "<br><b>" + dateText(log.date) + "</b> " + plain(log.type) + " &ndash; " + plain(log.finder) + "<br>";
    out += plainLines(database.resolveText(log.text, log.textStored));
  }
  if (cache.logs.size() > shownLogs) {
    out += "<br><i>" + std::to_string(cache.logs.size() - shownLogs) + " older logs on the cache page</i>";
  }
  out += "</p>";
  return out;
}
