// The details pane's text for one cache: an HTML fragment for a rich-text
// view beside the list, so a cache can be read without a browser. Every text
// of the GPX file is escaped and shown as plain text (descriptions are left
// out), so a file cannot add markup, script, images or links. The images are
// named by "kestrava:" addresses the window supplies; the only link is the
// cache's listing page.
#pragma once

#include <cstddef>
#include <string>

class CacheDatabase;
class Geocache;

struct CacheSummaryOptions {
  // The listing site's host for the code's link.
  std::string listingHost;
  // The hint as the record holds it (ROT13) or decoded.
  bool hintDecoded = false;
  // How many of the newest logs are shown.
  size_t logCount = 5;
};

// Image addresses the fragment uses: the cache's type icon, and the marks of
// an attribute the cache has and one it lacks.
inline constexpr char kSummaryTypeImage[] = "kestrava:type";
inline constexpr char kSummaryAttributeYesImage[] = "kestrava:attribute-yes";
inline constexpr char kSummaryAttributeNoImage[] = "kestrava:attribute-no";

// The fragment: name, code (linked), type, difficulty and terrain, size,
// owner, hidden date, attributes, hint, the newest logs and the field note.
// Stored log texts are read from the database's text store.
std::string cacheSummaryHtml(CacheDatabase& database, Geocache& cache, const CacheSummaryOptions& options);
