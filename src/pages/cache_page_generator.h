// Turns an HTML template into a cache's page, and a second template into the
// field notes report. The template is cut into segments at the
// "<!--BEGINSEG-->" and "<!--ENDSEG-->" markers; the label a segment holds
// decides how often it is emitted (never, once, per travel bug, per log), and
// every emission has its "###NAME###" placeholders replaced by the cache's
// values. Record texts are escaped for HTML unless flagged as HTML.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CacheDatabase;
class FieldNoteStore;
class Geocache;
struct FieldNote;
struct FieldNotesReportOptions;
struct TemplateSegment;

// How one segment is emitted for a cache. Renderers keep no state; the base
// emits nothing.
class SegmentRenderer {
 public:
  virtual ~SegmentRenderer() = default;
  virtual std::string render(CacheDatabase& database, Geocache& cache,
                             const TemplateSegment& segment) const;
};

// Once, when the cache carries travel bugs ("###TB_LABEL###").
class TravelBugLabelRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once, when the cache is archived or disabled ("###UNAVAILABLE_LABEL###").
class UnavailableRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once per travel bug, in list order ("###TB_NAME###").
class TravelBugListRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once, when the hint is not empty after trimming; the trimmed hint stays in
// the record ("###HINTS###").
class HintsRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// The same rule as HintsRenderer, for the hint's heading ("###HINTS_LABEL###").
class HintsLabelRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once per log, in file order ("###LOG_ENTRY###").
class LogListRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once, when the cache has a field note ("###REPORT###").
class FieldNoteRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

// Once, when the cache has additional waypoints ("###ADDITIONAL_WAYPOINTS###"),
// so the heading around their table goes with it.
class AdditionalWaypointsRenderer : public SegmentRenderer {
 public:
  std::string render(CacheDatabase& database, Geocache& cache, const TemplateSegment& segment) const override;
};

struct TemplateSegment {
  std::string text;                          // without markers
  const SegmentRenderer* renderer = nullptr;  // null: a plain segment, emitted once
};

class CachePageGenerator {
 public:
  CachePageGenerator();
  ~CachePageGenerator();
  CachePageGenerator(const CachePageGenerator&) = delete;
  CachePageGenerator& operator=(const CachePageGenerator&) = delete;

  // Appends the segments of the template file; a file that cannot be read
  // adds none.
  void loadTemplate(const std::string& path);
  // Appends the segments of template bytes already in memory.
  void parseTemplate(std::string_view bytes);

  // Write the page, or the report, to path; false (after logging) when the
  // file cannot be written.
  bool writeCachePage(CacheDatabase& database, Geocache& cache, const std::string& path) const;
  // Header segment, one note block per reported cache in database order,
  // footer segment. With deleteSelection the reported notes leave the store
  // and their caches. With onlyCaches, only the notes of those caches.
  bool writeFieldNotesReport(const FieldNotesReportOptions& options, FieldNoteStore& notes, CacheDatabase& database,
                             const std::string& path,
                             const std::unordered_set<const Geocache*>* onlyCaches = nullptr) const;

  // The page of the cache as bytes.
  std::string renderCachePage(CacheDatabase& database, Geocache& cache) const;
  // The report as bytes; nothing is deleted, whatever deleteSelection says.
  std::string renderFieldNotesReport(const FieldNotesReportOptions& options, CacheDatabase& database) const;
  // The segment text with every placeholder replaced for the cache.
  static std::string expandSegment(const TemplateSegment& segment, CacheDatabase& database, Geocache& cache);

  const std::vector<std::unique_ptr<TemplateSegment>>& segments() const { return segments_; }

 private:
  std::string renderSegment(const TemplateSegment& segment, CacheDatabase& database, Geocache& cache) const;
  const SegmentRenderer* rendererFor(const std::string& segmentText) const;
  // The report, with the distinct notes it holds in report order.
  std::string renderReport(const FieldNotesReportOptions& options, CacheDatabase& database,
                           std::vector<const FieldNote*>& reported,
                           const std::unordered_set<const Geocache*>* onlyCaches = nullptr) const;

  std::vector<std::unique_ptr<TemplateSegment>> segments_;
  TravelBugLabelRenderer travelBugLabelRenderer_;
  UnavailableRenderer unavailableRenderer_;
  TravelBugListRenderer travelBugListRenderer_;
  HintsRenderer hintsRenderer_;
  HintsLabelRenderer hintsLabelRenderer_;
  LogListRenderer logListRenderer_;
  FieldNoteRenderer fieldNoteRenderer_;
  AdditionalWaypointsRenderer additionalWaypointsRenderer_;
};
