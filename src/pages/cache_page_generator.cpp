/*
 * Fills an HTML template with the data of a cache, or of the caches that carry field notes.
 * parseTemplate() cuts the template into segments and gives each the renderer its labels ask for;
 * a renderer decides whether its segment appears once, once per item or not at all, and
 * expandSegment() replaces the placeholders through replacement(). The current log and travel bug
 * are cursors kept in the cache itself, so rendering changes the cache and clearCursors() has to
 * run before the first segment. A template must be loaded before rendering, or the output is
 * empty.
 */
#include "pages/cache_page_generator.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include "cachedb/cache_database.h"
#include "cachedb/cache_tables.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note.h"
#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_report_options.h"
#include "geo/coordinate.h"
#include "geo/geodesy.h"
#include "pages/log_rendering.h"
#include "pages/page_text.h"
#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

// Both markers are matched byte for byte, so another case or a blank inside one leaves it as
// ordinary template text.
constexpr std::string_view kBeginMarker = "<!--BEGINSEG-->";
constexpr std::string_view kEndMarker = "<!--ENDSEG-->";


// A new value needs an entry in kPlaceholders, to be found in a template, and a case in
// replacement(), to insert anything.
enum class Placeholder {
  Waypoint,
  CacheType,
  CacheName,
  Owner,
  Coords,
  Container,
  State,
  Country,
  Hidden,
  Difficulty,
  Terrain,
  TravelBugName,
  ShortDescription,
  LongDescription,
  Hints,
  LogIcon,
  LogDate,
  Finder,
  LogCoords,
  LogEntry,
  ReportIcon,
  ReportDate,
  ReportCoords,
  ReportEntry,
  Attributes,
  AdditionalWaypoints,
};

// Pairs the text searched for with its meaning. The array size below must equal the number of
// entries: a spare one would have an empty text, which matches at any "#" left over and moves
// expandSegment() forward by nothing, so it would never end.
struct PlaceholderName {
  std::string_view text;
  Placeholder id;
};

// Tried in this order at every "#"; the first one standing there wins.
constexpr std::array<PlaceholderName, 26> kPlaceholders{{
    {"###WAYPOINT###", Placeholder::Waypoint},
    {"###CACHE_TYPE###", Placeholder::CacheType},
    {"###CACHE_NAME###", Placeholder::CacheName},
    {"###OWNER###", Placeholder::Owner},
    {"###COORDS###", Placeholder::Coords},
    {"###CONTAINER###", Placeholder::Container},
    {"###STATE###", Placeholder::State},
    {"###COUNTRY###", Placeholder::Country},
    {"###HIDDEN###", Placeholder::Hidden},
    {"###DIFFICULTY###", Placeholder::Difficulty},
    {"###TERRAIN###", Placeholder::Terrain},
    {"###TB_NAME###", Placeholder::TravelBugName},
    {"###SHORT_DESC###", Placeholder::ShortDescription},
    {"###LONG_DESC###", Placeholder::LongDescription},
    {"###HINTS###", Placeholder::Hints},
    {"###LOG_ICON###", Placeholder::LogIcon},
    {"###LOG_DATE###", Placeholder::LogDate},
    {"###FINDER###", Placeholder::Finder},
    {"###LOG_COORDS###", Placeholder::LogCoords},
    {"###LOG_ENTRY###", Placeholder::LogEntry},
    {"###REPORT_ICON###", Placeholder::ReportIcon},
    {"###REPORT_DATE###", Placeholder::ReportDate},
    {"###REPORT_COORDS###", Placeholder::ReportCoords},
    {"###REPORT_ENTRY###", Placeholder::ReportEntry},
    {"###ATTRIBUTES###", Placeholder::Attributes},
    {"###ADDITIONAL_WAYPOINTS###", Placeholder::AdditionalWaypoints},
}};

// A record text, escaped: it is data, never markup.
std::string plainText(const std::u16string& text) { return escapeHtml(toUtf8(text)); }

// A hint's "<br>" and "<BR>" are line breaks, as on the hints page; every
// other tag, a break tag in mixed case included, stays text.
std::string hintText(const std::u16string& hint) {
  // The hint is escaped as a whole first and only the escaped forms of the two tags are turned
  // back, so no other markup can come through: "a<br>b<Br>" becomes "a&lt;br&gt;b&lt;Br&gt;" and
  // then "a<br>b&lt;Br&gt;".
  const std::string escaped = plainText(hint);
  constexpr std::string_view kEscapedBreaks[] = {"&lt;br&gt;", "&lt;BR&gt;"};
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size();) {
    const std::string_view rest = std::string_view(escaped).substr(i);
    if (rest.starts_with(kEscapedBreaks[0]) || rest.starts_with(kEscapedBreaks[1])) {
      out += "<br>";
      // Both escaped spellings are 10 characters long, so the length of the first serves for
      // either.
      i += kEscapedBreaks[0].size();
    } else {
      out += escaped[i++];
    }
  }
  return out;
}

// What a page shows for a cache whose file gave no usable position.
constexpr const char* kUnknownCoordinates = "Coordinates unknown";

std::string coordinateText(double latitude, double longitude) {
  Coordinate position;
  position.set(latitude, longitude);
  return toUtf8(position.format(false));
}

// A stored text; one the store cannot give back says so rather than
// showing as a blank.
std::string storedText(CacheDatabase& database, const std::u16string& reference) {
  std::string text = database.readStoredText(reference);
  // An empty result may also be a text that really is empty, so the error number decides. It is an
  // errno value, as strerror() is given it.
  if (text.empty() && database.textStoreError() != 0) {
    text = std::string("[This text could not be read back from the text store: ") +
           std::strerror(database.textStoreError()) + "]";
  }
  return text;
}

// A description held in the record gets "<br>", one fetched from the text
// store "<BR>"; HTML descriptions are inserted as they are.
std::string descriptionText(CacheDatabase& database, const std::u16string& text, bool stored, bool isHtml) {
  // A reference is only a key into the text store, so it has to be resolved before anything is
  // escaped.
  if (CacheDatabase::isReference(text, stored)) {
    // From here to the end of the block the local text hides the parameter of the same name.
    std::string stored = storedText(database, text);
    return isHtml ? stored : breakLines(escapeHtml(stored), "<BR>");
  }
  return isHtml ? toUtf8(text) : breakLines(escapeHtml(toUtf8(text)), "<br>");
}

// The order of the steps matters: the text is fetched or converted, escaped, given its markup
// tags, and only then its line breaks. Breaks put in before the escaping would show as
// "&lt;BR&gt;".
std::string logEntryText(CacheDatabase& database, const CacheLog& log) {
  std::string bytes =
      CacheDatabase::isReference(log.text, log.textStored) ? storedText(database, log.text) : toUtf8(log.text);
  // Escaped before the markup codes become tags, so only those tags survive.
  return breakLines(renderLogMarkup(escapeHtml(bytes)), "<BR>");
}

// The type as its image is named: the table's own spelling for a type that
// files spell several ways ("Multi-cache" shows "Multi-Cache.gif"), blanks
// as "_".
std::string typeImageName(const Geocache& cache) {
  // A negative row means the table does not know the type; the record's own spelling is then used,
  // still with "_" for blanks.
  const int row = cache_tables::findType(cache.type);
  std::u16string type = row >= 0 ? cache_tables::typeText(row) : cache.type;
  for (char16_t& c : type) {
    if (c == u' ') c = u'_';
  }
  return plainText(type);
}

// One small image per attribute, a tick for an attribute the cache has and
// a barred one for an attribute it lacks, each named by its text
// alternative; nothing for a cache without attributes.
std::string attributeImages(const Geocache& cache) {
  std::string out;
  for (const CacheAttribute& attribute : cache.attributes) {
    // An attribute the cache lacks gets "No " before its name, so the text alternative tells the
    // two apart without the image.
    const std::string name = plainText(attribute.positive ? attribute.name() : u"No " + attribute.name());
    // The blank goes in before each image but the first, which leaves none at either end.
    if (!out.empty()) out += ' ';
    out += attribute.positive ? "<img src=\"./Images/attribute_yes.gif\" alt=\""
                              : "<img src=\"./Images/attribute_no.gif\" alt=\"";
    out += name;
    out += "\" title=\"";
    out += name;
    out += "\">";
  }
  return out;
}

// Metres up to a kilometre, else kilometres: a cache's own waypoints are
// mostly a short walk away.
std::string waypointDistanceText(double metres) {
  // The unit is chosen before rounding: 999.6 still prints as "1000 m", while 1000 prints as "1.00
  // km" and 1234 as "1.23 km".
  return metres < 1000 ? formatString("%.0f m", metres) : formatString("%.2f km", metres / 1000);
}

// A table of the cache's additional waypoints, one row each in file order,
// with distance and bearing from the cache; nothing for a cache without.
std::string additionalWaypointsTable(const CacheDatabase& database, const Geocache& cache) {
  std::span<const AdditionalWaypoint> waypoints = database.additionalWaypointsOf(cache);
  // Returning before the heading row is built keeps an empty table off the page.
  if (waypoints.empty()) return {};
  std::string out =
      "<table class=\"waypoints\">\n<tr><th>Type</th><th>Code</th><th>Name</th><th>Coordinates</th>"
      "<th>Distance</th><th>Bearing</th><th>Comment</th></tr>\n";
  for (const AdditionalWaypoint& waypoint : waypoints) {
    // No distance or bearing from a cache whose position is unknown.
    const InverseResult path = cache.hasCoordinates
                                   ? inverse(cache.latitude, cache.longitude, waypoint.latitude, waypoint.longitude)
                                   : InverseResult{};
    out += "<tr><td>";
    out += plainText(std::u16string(waypoint.typeName()));
    out += "</td><td>";
    out += plainText(waypoint.code);
    out += "</td><td>";
    // Name and comment are byte strings already and go straight to escapeHtml(); the code is
    // UTF-16 and needs plainText() to convert it first.
    out += escapeHtml(waypoint.name);
    out += "</td><td class=\"coords\">";
    out += coordinateText(waypoint.latitude, waypoint.longitude);
    out += "</td><td>";
    // With the cache's position unknown the cell stays in the row but empty, so the columns still
    // line up with the headings. The bearing cell does the same.
    if (cache.hasCoordinates) out += waypointDistanceText(path.metres);
    out += "</td><td>";
    if (cache.hasCoordinates) {
      out += toUtf8(compassPointText(path.initialBearing));
      out += formatString(" %.0f\u00B0", path.initialBearing);
    }
    out += "</td><td>";
    out += breakLines(escapeHtml(waypoint.comment), "<br>");
    out += "</td></tr>\n";
  }
  out += "</table>";
  return out;
}

// Gives the text for one placeholder, ready for the page. Log and travel bug values come from the
// cache's cursors, so the same placeholder yields another text each time a list renderer steps on.
// With no current log, travel bug or field note, their placeholders yield an empty text.
std::string replacement(Placeholder id, CacheDatabase& database, Geocache& cache) {
  CacheLog* log = cache.currentLog();
  const TravelBug* travelBug = cache.currentTravelBug();
  const FieldNote* note = cache.fieldNote;
  // Without a default case a compiler can warn when a new Placeholder is not handled here.
  switch (id) {
    case Placeholder::Waypoint: return plainText(cache.code);
    case Placeholder::CacheType: return typeImageName(cache);
    case Placeholder::CacheName: return plainText(cache.name);
    case Placeholder::Owner: return plainText(cache.owner);
    case Placeholder::Coords:
      return cache.hasCoordinates ? coordinateText(cache.latitude, cache.longitude) : kUnknownCoordinates;
    case Placeholder::Container: return plainText(cache.container);
    case Placeholder::State: return plainText(cache.state);
    case Placeholder::Country: return plainText(cache.country);
    case Placeholder::Hidden: return toUtf8(formatDate(cache.placedDate));
    case Placeholder::Difficulty: return ratingStars(cache.difficulty, 0);
    case Placeholder::Terrain: return ratingStars(cache.terrain, 1);
    case Placeholder::TravelBugName: return travelBug ? plainText(travelBug->name) : std::string();
    // Descriptions pass their own HTML flag along, as the short one may be markup while the long
    // one is plain text.
    case Placeholder::ShortDescription:
      return descriptionText(database, cache.shortDescription, cache.shortDescriptionStored,
                             cache.shortDescriptionIsHtml);
    case Placeholder::LongDescription:
      return descriptionText(database, cache.longDescription, cache.longDescriptionStored,
                             cache.longDescriptionIsHtml);
    case Placeholder::Hints: return hintText(cache.encodedHints);
    case Placeholder::LogIcon: return log ? logIconFile(log->typeIndex()) : std::string();
    case Placeholder::LogDate: return log ? toUtf8(formatDate(log->date)) : std::string();
    case Placeholder::Finder: return log ? plainText(log->finder) : std::string();
    case Placeholder::LogCoords:
      if (log == nullptr || log->latitude == 0 || log->longitude == 0) return {};
      return coordinateText(log->latitude, log->longitude);
    case Placeholder::LogEntry: return log ? logEntryText(database, *log) : std::string();
    case Placeholder::ReportIcon: return note ? fieldNoteIconFile(note->type) : std::string();
    case Placeholder::ReportDate: return note ? toUtf8(formatDateTime(note->time)) : std::string();
    case Placeholder::ReportCoords:
      if (note == nullptr || note->latitude == 0 || note->longitude == 0) return {};
      return coordinateText(note->latitude, note->longitude);
    case Placeholder::ReportEntry: return note ? breakLines(plainText(note->text), "<BR>") : std::string();
    case Placeholder::Attributes: return attributeImages(cache);
    case Placeholder::AdditionalWaypoints: return additionalWaypointsTable(database, cache);
  }
  // Reached only for a value outside the enumeration, since each case above returns.
  return {};
}

// Log and travel bug placeholders outside their own segments have no current
// item; running the cursors past the end makes them insert nothing.
void clearCursors(Geocache& cache) {
  while (!cache.atLogsEnd()) cache.nextLog();
  while (!cache.atTravelBugsEnd()) cache.nextTravelBug();
}

bool hasHints(Geocache& cache) {
  // The trimmed hint is stored back into the cache, so the record itself changes and a hints
  // placeholder expanded afterwards inserts the trimmed text. A hint of blanks alone counts as
  // none.
  cache.encodedHints = trimmed(cache.encodedHints);
  return !cache.encodedHints.empty();
}

bool writeFile(const std::string& path, const std::string& bytes, const char16_t* source) {
  // Truncation happens on opening, so a write that fails later has already lost the file's former
  // content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may reach the disk only on closing, so the stream is closed before its state is
  // tested; a full disk can show up here first.
  if (out) out.close();
  if (out) return true;
  // The failure is logged with the caller's name and then reported as false, not thrown.
  CBaseException failure;
  failure.source = source;
  failure.message = u"Cannot write " + fromUtf8(path);
  failure.Log();
  return false;
}

}  // namespace

// The base renderer leaves its segment out; the classes below override this.
std::string SegmentRenderer::render(CacheDatabase&, Geocache&, const TemplateSegment&) const { return {}; }

std::string TravelBugLabelRenderer::render(CacheDatabase& database, Geocache& cache,
                                           const TemplateSegment& segment) const {
  // Meant for a segment shown once however many travel bugs there are. The cursor is not moved, so
  // a ###TB_NAME### in the same segment inserts nothing when no travel bug is current.
  if (cache.travelBugs.empty()) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

std::string UnavailableRenderer::render(CacheDatabase& database, Geocache& cache,
                                        const TemplateSegment& segment) const {
  // Only a cache that is available and not archived loses this segment; either condition on its
  // own is enough to show it.
  if (!cache.archived && cache.available) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

std::string TravelBugListRenderer::render(CacheDatabase& database, Geocache& cache,
                                          const TemplateSegment& segment) const {
  std::string out;
  // Each pass expands the whole segment for the travel bug under the cursor. The loop ends with
  // the cursor past the last one, the state clearCursors() sets, so later segments have no current
  // travel bug.
  for (cache.firstTravelBug(); !cache.atTravelBugsEnd(); cache.nextTravelBug()) {
    out += CachePageGenerator::expandSegment(segment, database, cache);
  }
  return out;
}

std::string HintsRenderer::render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const {
  // The test also trims the hint, so it comes before the segment is expanded.
  if (!hasHints(cache)) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

std::string HintsLabelRenderer::render(CacheDatabase& database, Geocache& cache,
                                       const TemplateSegment& segment) const {
  // Repeats the test of HintsRenderer, so a heading in one segment and the hint in another appear
  // or vanish together, in whichever order the template has them.
  if (!hasHints(cache)) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

std::string LogListRenderer::render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const {
  std::string out;
  // Rewinding first makes the list complete whatever an earlier segment did to the cursor; a
  // template with two log segments gets all logs in both.
  for (cache.firstLog(); !cache.atLogsEnd(); cache.nextLog()) {
    out += CachePageGenerator::expandSegment(segment, database, cache);
  }
  return out;
}

std::string FieldNoteRenderer::render(CacheDatabase& database, Geocache& cache,
                                      const TemplateSegment& segment) const {
  // The same null test guards the placeholders in replacement(), but here it removes the
  // surrounding markup as well.
  if (cache.fieldNote == nullptr) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

std::string AdditionalWaypointsRenderer::render(CacheDatabase& database, Geocache& cache,
                                                const TemplateSegment& segment) const {
  // The same list feeds additionalWaypointsTable(), so a heading around the table disappears with
  // it.
  if (database.additionalWaypointsOf(cache).empty()) return {};
  return CachePageGenerator::expandSegment(segment, database, cache);
}

CachePageGenerator::CachePageGenerator() = default;
CachePageGenerator::~CachePageGenerator() = default;

void CachePageGenerator::loadTemplate(const std::string& path) {
  // Read whole: a template of any length keeps all its segments.
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is not reported, and the segments loaded so far stay as they are.
  if (!in) return;
  // The extra parentheses round the first argument keep this from being read as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  parseTemplate(bytes);
}

// Cuts the template in one pass and appends to segments_, so a second call adds to the first. A
// segment runs from the last marker of either kind to the next end marker: "x", begin, "a", end,
// "b", end gives the segments "a" and "b". Text before a begin marker, here "x", and text after
// the last end marker are dropped.
void CachePageGenerator::parseTemplate(std::string_view bytes) {
  size_t segmentStart = 0;
  size_t position = 0;
  while (position < bytes.size()) {
    const std::string_view rest = bytes.substr(position);
    if (rest.starts_with(kBeginMarker)) {
      position += kBeginMarker.size();
      segmentStart = position;
    } else if (rest.starts_with(kEndMarker)) {
      auto segment = std::make_unique<TemplateSegment>();
      segment->text.assign(bytes.substr(segmentStart, position - segmentStart));
      // The renderer is chosen once here, from the segment's text, and not again for each page.
      segment->renderer = rendererFor(segment->text);
      segments_.push_back(std::move(segment));
      position += kEndMarker.size();
      // Starting the next segment here is what lets an end marker without a begin marker close the
      // text since the previous one.
      segmentStart = position;
    } else {
      ++position;
    }
  }
}

// The first label found decides, so the order counts: a segment with both ###TB_LABEL### and
// ###TB_NAME### is shown once, not once per travel bug. The closing "###" keeps ###HINTS### from
// matching ###HINTS_LABEL###. The renderers belong to the generator and a segment only points at
// one; null means the segment is always expanded.
const SegmentRenderer* CachePageGenerator::rendererFor(const std::string& text) const {
  const auto holds = [&text](std::string_view label) { return text.find(label) != std::string::npos; };
  if (holds("###TB_LABEL###")) return &travelBugLabelRenderer_;
  if (holds("###UNAVAILABLE_LABEL###")) return &unavailableRenderer_;
  if (holds("###TB_NAME###")) return &travelBugListRenderer_;
  if (holds("###HINTS###")) return &hintsRenderer_;
  if (holds("###HINTS_LABEL###")) return &hintsLabelRenderer_;
  if (holds("###LOG_ENTRY###")) return &logListRenderer_;
  if (holds("###REPORT###")) return &fieldNoteRenderer_;
  if (holds("###ADDITIONAL_WAYPOINTS###")) return &additionalWaypointsRenderer_;
  return nullptr;
}

// Copies the segment and replaces each placeholder. Only the template text is searched, never what
// was inserted, so a cache named "###OWNER###" keeps that name on the page. Labels that are not in
// kPlaceholders, such as ###TB_LABEL###, only choose a renderer and are copied as they stand.
std::string CachePageGenerator::expandSegment(const TemplateSegment& segment, CacheDatabase& database,
                                              Geocache& cache) {
  const std::string_view text = segment.text;
  std::string out;
  // The extra 200 bytes are room for inserted values; a longer result just makes the string grow.
  out.reserve(text.size() + 200);
  size_t position = 0;
  while (position < text.size()) {
    const size_t hash = text.find('#', position);
    if (hash == std::string_view::npos) {
      out.append(text.substr(position));
      break;
    }
    out.append(text.substr(position, hash - position));
    const std::string_view rest = text.substr(hash);
    const PlaceholderName* match = nullptr;
    for (const PlaceholderName& placeholder : kPlaceholders) {
      if (rest.starts_with(placeholder.text)) {
        match = &placeholder;
        break;
      }
    }
    if (match == nullptr) {
      // Only one "#" is passed over, so a placeholder right behind it is still found:
      // "####OWNER###" gives "#" and then the owner.
      out += '#';
      position = hash + 1;
    } else {
      out += replacement(match->id, database, cache);
      position = hash + match->text.size();
    }
  }
  return out;
}

std::string CachePageGenerator::renderSegment(const TemplateSegment& segment, CacheDatabase& database,
                                              Geocache& cache) const {
  if (segment.renderer != nullptr) return segment.renderer->render(database, cache, segment);
  return expandSegment(segment, database, cache);
}

std::string CachePageGenerator::renderCachePage(CacheDatabase& database, Geocache& cache) const {
  // Cursors left from an earlier page would otherwise let a segment without a list renderer, one
  // with ###FINDER### alone for instance, show a stray log.
  clearCursors(cache);
  std::string page;
  for (const auto& segment : segments_) page += renderSegment(*segment, database, cache);
  return page;
}

bool CachePageGenerator::writeCachePage(CacheDatabase& database, Geocache& cache, const std::string& path) const {
  return writeFile(path, renderCachePage(database, cache), u"CachePageGenerator::writeCachePage()");
}

// Builds the report from the first three segments: the head, a block repeated for each note, and
// the tail. Head and tail are copied without replacing placeholders, as no cache belongs to them.
// The notes used are added to `reported` in output order, for the caller to remove.
std::string CachePageGenerator::renderReport(const FieldNotesReportOptions& options, CacheDatabase& database,
                                             std::vector<const FieldNote*>& reported,
                                             const std::unordered_set<const Geocache*>* onlyCaches) const {
  std::string report;
  if (!segments_.empty()) report += segments_[0]->text;
  // A note shared by two caches of the same waypoint code is reported once.
  std::unordered_set<const FieldNote*> seen;
  if (segments_.size() >= 2) {
    const TemplateSegment& block = *segments_[1];
    for (const auto& cache : database.caches) {
      const FieldNote* note = cache->fieldNote;
      if (note == nullptr || seen.contains(note) || !options.IsTypeIncluded(note->type)) continue;
      // A null set means that no cache is excluded.
      if (onlyCaches && !onlyCaches->contains(cache.get())) continue;
      clearCursors(*cache);
      report += renderSegment(block, database, *cache);
      // Marked only once it is reported, so a note skipped for a cache outside onlyCaches can
      // still come in through another cache that shares it.
      seen.insert(note);
      reported.push_back(note);
    }
  }
  if (segments_.size() >= 3) report += segments_[2]->text;
  return report;
}

std::string CachePageGenerator::renderFieldNotesReport(const FieldNotesReportOptions& options,
                                                       CacheDatabase& database) const {
  // The list is needed for the call and then dropped; this way of making the report removes no
  // notes.
  std::vector<const FieldNote*> reported;
  return renderReport(options, database, reported);
}

bool CachePageGenerator::writeFieldNotesReport(const FieldNotesReportOptions& options, FieldNoteStore& notes,
                                               CacheDatabase& database, const std::string& path,
                                               const std::unordered_set<const Geocache*>* onlyCaches) const {
  std::vector<const FieldNote*> reported;
  const std::string report = renderReport(options, database, reported, onlyCaches);
  if (!writeFile(path, report, u"CachePageGenerator::writeFieldNotesReport()")) return false;
  if (!options.deleteSelection) return true;

  // Notes leave the store only once the report holding them is on disk, and
  // every cache pointing at a removed note lets go of it, so no cache keeps a
  // pointer to a deleted note.
  const std::unordered_set<const FieldNote*> removed(reported.begin(), reported.end());
  // All caches are searched, not just those in onlyCaches, since one outside it may share a
  // removed note. A cache without a note is left alone, as the reported list holds no null.
  for (const auto& cache : database.caches) {
    if (removed.contains(cache->fieldNote)) cache->fieldNote = nullptr;
  }
  // renderReport() lists a shared note once, so each is removed a single time.
  for (const FieldNote* note : reported) notes.RemoveNote(note);
  return true;
}
