/*
 * Reads GPX through expat, a piece at a time, and builds Geocache objects with their logs, travel
 * bugs and attributes. Constexpr tables turn a tag name into an Element and, together with the
 * innermost open record, into the Field that its text or attributes fill. GpxReader::State keeps
 * one stack of open elements and one of open records: start pushes, end applies the gathered text
 * and pops. Long texts can go to a text store, leaving only a reference in memory. Parse takes the
 * pieces in order, then finish is called once to complete caches that were still open.
 */
#include "cachedb/gpx_reader.h"

#include <expat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_encodings.h"
#include "cachedb/gpx_text.h"

namespace {

// ---------------------------------------------------------------------------
// The table.

enum class Record : uint8_t { File, Cache, Log, TravelBug };

// Enumerators index the lookup tables below. Other must stay 0, because value-initialised slots in
// ElementIndex mean "no element", and Count must stay last. A new enumerator also needs a row in
// kElementNames.
enum class Element : uint8_t {
  Other,
  Gpx,
  Wpt,
  Time,
  Name,
  Desc,
  Sym,
  Cmt,
  WptType,
  Url,
  UrlName,
  Cache,
  CacheName,
  PlacedBy,
  Owner,
  Type,
  Container,
  Difficulty,
  Terrain,
  Country,
  State,
  ShortDescription,
  LongDescription,
  EncodedHints,
  Attribute,
  Log,
  Date,
  Finder,
  Text,
  LogWpt,
  TravelBug,
  Count
};

constexpr size_t kElementCount = static_cast<size_t>(Element::Count);

struct ElementName {
  std::string_view name;
  Element element;
};

// Names carry their prefix as written in the file, since the parser is created without namespace
// handling. The array is one shorter than the enum because Other has no name.
constexpr std::array<ElementName, kElementCount - 1> kElementNames{{
    {"gpx", Element::Gpx},
    {"wpt", Element::Wpt},
    {"time", Element::Time},
    {"name", Element::Name},
    {"desc", Element::Desc},
    {"sym", Element::Sym},
    {"cmt", Element::Cmt},
    {"type", Element::WptType},
    {"url", Element::Url},
    {"urlname", Element::UrlName},
    {"groundspeak:cache", Element::Cache},
    {"groundspeak:name", Element::CacheName},
    {"groundspeak:placed_by", Element::PlacedBy},
    {"groundspeak:owner", Element::Owner},
    {"groundspeak:type", Element::Type},
    {"groundspeak:container", Element::Container},
    {"groundspeak:difficulty", Element::Difficulty},
    {"groundspeak:terrain", Element::Terrain},
    {"groundspeak:country", Element::Country},
    {"groundspeak:state", Element::State},
    {"groundspeak:short_description", Element::ShortDescription},
    {"groundspeak:long_description", Element::LongDescription},
    {"groundspeak:encoded_hints", Element::EncodedHints},
    {"groundspeak:attribute", Element::Attribute},
    {"groundspeak:log", Element::Log},
    {"groundspeak:date", Element::Date},
    {"groundspeak:finder", Element::Finder},
    {"groundspeak:text", Element::Text},
    {"groundspeak:log_wpt", Element::LogWpt},
    {"groundspeak:travelbug", Element::TravelBug},
}};

// None must stay 0: kTextFieldOf starts value-initialised, so each pair of record and element
// without a row reads as None. A new field needs a table row and a case in applyText or
// applyAttribute.
enum class Field : uint8_t {
  None,
  // Texts, taken at the element's end.
  FileTime,
  Placed,
  Code,
  Symbol,
  Comment,
  WptType,
  Url,
  UrlName,
  Name,
  PlacedBy,
  Owner,
  Type,
  Container,
  Difficulty,
  Terrain,
  Country,
  State,
  ShortDescription,
  LongDescription,
  Hints,
  AttributeName,
  LogDate,
  LogType,
  LogFinder,
  LogText,
  TravelBugName,
  // Attributes, taken at the element's start.
  FileVersion,
  FileCreator,
  Latitude,
  Longitude,
  CacheId,
  OwnerId,
  Available,
  Archived,
  ShortDescriptionHtml,
  LongDescriptionHtml,
  AttributeId,
  AttributeInc,
  LogId,
  LogTextEncoded,
  LogLatitude,
  LogLongitude,
  TravelBugId,
  TravelBugReference,
};

// Descriptions and log texts: stored or skipped as the load asks.
constexpr bool isLongText(Field field) {
  return field == Field::ShortDescription || field == Field::LongDescription || field == Field::LogText;
}

// The innermost record decides the meaning, not the parent tag. A "time" before any waypoint gives
// FileTime, the same tag inside a waypoint gives Placed, and a "name" outside a waypoint has no
// row and is ignored.
struct TextField {
  Record record;
  Element element;
  Field field;
};

// Where both `groundspeak:name` and `desc` stand, the later one names the
// cache: a plain waypoint gets its name from `desc`.
constexpr std::array<TextField, 26> kTextFields{{
    {Record::File, Element::Time, Field::FileTime},
    {Record::Cache, Element::Time, Field::Placed},
    {Record::Cache, Element::Name, Field::Code},
    {Record::Cache, Element::Sym, Field::Symbol},
    {Record::Cache, Element::Cmt, Field::Comment},
    {Record::Cache, Element::WptType, Field::WptType},
    {Record::Cache, Element::Url, Field::Url},
    {Record::Cache, Element::UrlName, Field::UrlName},
    {Record::Cache, Element::CacheName, Field::Name},
    {Record::Cache, Element::Desc, Field::Name},
    {Record::Cache, Element::PlacedBy, Field::PlacedBy},
    {Record::Cache, Element::Owner, Field::Owner},
    {Record::Cache, Element::Type, Field::Type},
    {Record::Cache, Element::Container, Field::Container},
    {Record::Cache, Element::Difficulty, Field::Difficulty},
    {Record::Cache, Element::Terrain, Field::Terrain},
    {Record::Cache, Element::Country, Field::Country},
    {Record::Cache, Element::State, Field::State},
    {Record::Cache, Element::ShortDescription, Field::ShortDescription},
    {Record::Cache, Element::LongDescription, Field::LongDescription},
    {Record::Cache, Element::EncodedHints, Field::Hints},
    {Record::Cache, Element::Attribute, Field::AttributeName},
    {Record::Log, Element::Date, Field::LogDate},
    {Record::Log, Element::Type, Field::LogType},
    {Record::Log, Element::Finder, Field::LogFinder},
    {Record::Log, Element::Text, Field::LogText},
}};

// A travel bug's name is the text before its end tag, normally what follows
// its `groundspeak:name`.
constexpr TextField kTravelBugName{Record::TravelBug, Element::TravelBug, Field::TravelBugName};

// All three of record, element and attribute name must match. "id" on `groundspeak:owner` sets
// OwnerId within a cache, but the same tag within a log matches nothing.
struct AttributeField {
  Record record;
  Element element;
  std::string_view attribute;
  Field field;
};

constexpr std::array<AttributeField, 18> kAttributeFields{{
    {Record::File, Element::Gpx, "version", Field::FileVersion},
    {Record::File, Element::Gpx, "creator", Field::FileCreator},
    {Record::Cache, Element::Wpt, "lat", Field::Latitude},
    {Record::Cache, Element::Wpt, "lon", Field::Longitude},
    {Record::Cache, Element::Cache, "id", Field::CacheId},
    {Record::Cache, Element::Cache, "available", Field::Available},
    {Record::Cache, Element::Cache, "archived", Field::Archived},
    {Record::Cache, Element::Owner, "id", Field::OwnerId},
    {Record::Cache, Element::ShortDescription, "html", Field::ShortDescriptionHtml},
    {Record::Cache, Element::LongDescription, "html", Field::LongDescriptionHtml},
    {Record::Cache, Element::Attribute, "id", Field::AttributeId},
    {Record::Cache, Element::Attribute, "inc", Field::AttributeInc},
    {Record::Log, Element::Log, "id", Field::LogId},
    {Record::Log, Element::Text, "encoded", Field::LogTextEncoded},
    {Record::Log, Element::LogWpt, "lat", Field::LogLatitude},
    {Record::Log, Element::LogWpt, "lon", Field::LogLongitude},
    {Record::TravelBug, Element::TravelBug, "id", Field::TravelBugId},
    {Record::TravelBug, Element::TravelBug, "ref", Field::TravelBugReference},
}};

// Must equal the number of Record enumerators, which index the first dimension of kTextFieldOf.
constexpr size_t kRecordCount = 4;

// The text field of each element in each record, from the table.
constexpr auto kTextFieldOf = [] {
  std::array<std::array<Field, kElementCount>, kRecordCount> fields{};
  for (const TextField& entry : kTextFields) {
    fields[static_cast<size_t>(entry.record)][static_cast<size_t>(entry.element)] = entry.field;
  }
  fields[static_cast<size_t>(kTravelBugName.record)][static_cast<size_t>(kTravelBugName.element)] =
      kTravelBugName.field;
  return fields;
}();

// Says whether an element has attributes of interest in some record, so that start can leave
// before its nested search. The record itself is compared later.
constexpr auto kHasAttributeFields = [] {
  std::array<bool, kElementCount> has{};
  for (const AttributeField& entry : kAttributeFields) has[static_cast<size_t>(entry.element)] = true;
  return has;
}();

// Element names by length and last byte: one or two candidates to compare.
class ElementIndex {
 public:
  constexpr ElementIndex() {
    for (const ElementName& entry : kElementNames) {
      size_t bucket = bucketOf(entry.name.size(), static_cast<unsigned char>(entry.name.back()));
      size_t slot = 0;
      while (buckets_[bucket][slot] != Element::Other) ++slot;  // at most kSlots names share one
      buckets_[bucket][slot] = entry.element;
    }
  }

  // Returns Other for names not in the table. The length check comes first, so an empty name never
  // reaches the read of its last byte.
  Element find(const char* name) const {
    size_t length = std::strlen(name);
    if (length < 3 || length > 40) return Element::Other;
    const auto& bucket = buckets_[bucketOf(length, static_cast<unsigned char>(name[length - 1]))];
    for (Element element : bucket) {
      // Slots fill from the front, so the first Other ends the bucket.
      if (element == Element::Other) break;
      std::string_view candidate = nameOf(element);
      // The bucket only narrows the choice: "time" and "name" share both length and last byte, and
      // only the comparison tells them apart.
      if (candidate.size() == length && std::memcmp(candidate.data(), name, length) == 0) return element;
    }
    return Element::Other;
  }

 private:
  static constexpr size_t kBuckets = 64;
  static constexpr size_t kSlots = 4;
  // For "time" this is (4 * 7 + 101) % 64 = 1. "name" and "type" give the same sum, and "url"
  // gives 3 * 7 + 108 = 129, also bucket 1, so that bucket holds four names. Count the names per
  // bucket again when changing the formula or the table.
  static constexpr size_t bucketOf(size_t length, unsigned char last) { return (length * 7 + last) % kBuckets; }
  static constexpr std::string_view nameOf(Element element) {
    for (const ElementName& entry : kElementNames) {
      if (entry.element == element) return entry.name;
    }
    return {};
  }
  // One slot more than kSlots, so that a bucket with four names still ends in Other.
  std::array<std::array<Element, kSlots + 1>, kBuckets> buckets_{};
};

constexpr ElementIndex kElementIndex;

// The marker that starts a text-store reference.
constexpr std::string_view kStoredTextMarker = "{@|~|#}";

// Offset 1024 and length 350 give "{@|~|#}&1024&350". The length counts UTF-8 bytes in the store,
// not UTF-16 units. Marker, separators and two 64-bit numbers need at most 49 characters, so the
// array has room to spare.
std::u16string referenceText(int64_t offset, size_t length) {
  // "%s&%ld&%ld" of the marker, the offset and the length, without printf.
  std::array<char, 64> reference{};
  char* out = std::copy(kStoredTextMarker.begin(), kStoredTextMarker.end(), reference.data());
  *out++ = '&';
  out = std::to_chars(out, out + 24, static_cast<long>(offset)).ptr;
  *out++ = '&';
  out = std::to_chars(out, out + 24, static_cast<long>(length)).ptr;
  // The characters are all ASCII, so widening each char to one UTF-16 unit is a correct
  // conversion.
  return std::u16string(reference.data(), out);
}

}  // namespace

// ---------------------------------------------------------------------------
// The state of one reader.

struct GpxReader::OpenElement {
  Field field;        // the text field it fills at its end, or None
  bool opensRecord;   // its start opened a record, which its end closes
};

// Refers to logs and travel bugs by index, because their vectors may move their contents as they
// grow. The cache pointer stays valid since each cache is allocated on its own.
struct GpxReader::OpenRecord {
  Record kind;
  Geocache* cache;  // the cache the record is or belongs to; null for the file
  size_t index;     // the log's or travel bug's place in its cache
};

struct GpxReader::State {
  State(const Options& readerOptions, GpxReadOutput& readerOutput, CacheDatabase* owner, TextStoreRegion* storeRegion)
      : options(readerOptions), output(readerOutput), storeOwner(owner), region(storeRegion) {}

  Options options;
  // Held by reference, so the output must outlive the reader.
  GpxReadOutput& output;
  // When set, long texts go through the database and region is not used.
  CacheDatabase* storeOwner;
  TextStoreRegion* region;
  XML_Parser parser = nullptr;

  // Has an entry for each open tag, unknown ones included, so that each end tag pops exactly its
  // own.
  std::vector<OpenElement> elements;
  // The file record at the bottom is never popped, so records.back() is valid throughout.
  std::vector<OpenRecord> records{OpenRecord{Record::File, nullptr, 0}};
  // While this is above 0, the innermost record has a cache. At 0 only the file record is left,
  // whose cache is null.
  size_t openCaches = 0;
  // Open elements with a text field: while there are none, expat is not
  // asked for character data.
  size_t openWithText = 0;
  // Mirrors whether the character-data handler is set in expat, to avoid setting it again without
  // need.
  bool collecting = false;
  bool frameSeen = false;
  // Cleared by start tags but not by end tags. In <a>one<b>two</b>three</a> the end of b sees
  // "two" and the end of a sees "twothree"; "one" is dropped. Travel bug names depend on this.
  std::string charData;  // since the last start tag

  // The `groundspeak:attribute` being read and those of its cache so far:
  // a cache takes its attributes in one piece when it ends.
  int32_t attributeId = 0;
  int32_t attributeInc = 1;
  std::u16string attributeName;
  // Stays true after the attribute's end tag, until the next attribute or the end of the cache
  // moves it into the list.
  bool attributeOpen = false;
  // The cache that the pending attributes belong to; null when none are pending.
  Geocache* attributeCache = nullptr;
  std::vector<CacheAttribute> attributes;

  bool stopped = false;

  // With a database the answer depends on whether its store is open at this moment, so a store
  // that did not open leaves long texts in memory.
  bool storeOpen() const { return storeOwner != nullptr ? storeOwner->textStore != nullptr : region != nullptr; }
  int64_t storeSize() const { return storeOwner != nullptr ? storeOwner->textStoreSize : region->end(); }
  void storeAppend(const std::string& bytes) {
    if (storeOwner != nullptr) {
      storeOwner->appendToTextStore(bytes);
    } else {
      region->append(bytes);
    }
  }

  void updateCollecting();
  void finishAttribute();
  void flushAttributes();
  void finishCache(Geocache& cache);
  void start(const char* name, const char** attributeList);
  void end();
  void applyText(Field field);
  void applyAttribute(Field field, const char* value);
  void storeOrAssign(std::u16string& target, bool& stored);
  void storeOrAssign(LogText& target, bool& stored);
  bool takeNumber(double& target, const char* text, size_t length, double low, double high);
  void outOfMemory();
};

namespace {

// Declared ahead because updateCollecting passes it to expat before its definition.
void XMLCALL onCharacterData(void* data, const XML_Char* text, int length);

}  // namespace

// Expects openWithText to be up to date. A count is used rather than a flag because elements with
// text fields can nest, and the end of the inner one must not stop the outer one's text.
void GpxReader::State::updateCollecting() {
  bool wanted = openWithText > 0;
  if (wanted == collecting) return;
  XML_SetCharacterDataHandler(parser, wanted ? onCharacterData : nullptr);
  collecting = wanted;
}

// Moves the attribute being read into the list. Does nothing when none is open, so it can be
// called at each point where one might be.
void GpxReader::State::finishAttribute() {
  if (!attributeOpen) return;
  attributeOpen = false;
  attributes.push_back(CacheAttribute::make(attributeId, attributeInc != 0, attributeName));
}

// Hands the pending attributes to their cache and resets the state, with or without a cache.
void GpxReader::State::flushAttributes() {
  finishAttribute();
  if (attributeCache != nullptr && !attributes.empty()) {
    std::vector<CacheAttribute>& list = attributeCache->attributes;
    if (list.empty()) {
      list.assign(attributes.begin(), attributes.end());
    } else {
      // Reached when a cache receives attributes a second time, as when another waypoint with
      // attributes stood inside it. The insertion may leave spare capacity, hence the trim.
      list.insert(list.end(), attributes.begin(), attributes.end());
      list.shrink_to_fit();
    }
  }
  attributes.clear();
  attributeCache = nullptr;
}

// Must run once per cache. A second run on a cache without coordinates would find 0 and 0 instead
// of NaN and set hasCoordinates to true.
void GpxReader::State::finishCache(Geocache& cache) {
  cache.hasCoordinates = !std::isnan(cache.latitude) && !std::isnan(cache.longitude);
  // One missing coordinate drops both: with latitude 95 refused and longitude 10 accepted, the
  // cache ends at 0, 0 with hasCoordinates false. The flag tells this apart from a real position
  // at 0, 0.
  if (!cache.hasCoordinates) {
    cache.latitude = 0;
    cache.longitude = 0;
  }
  if (attributeCache == &cache) flushAttributes();
  // Three logs in the five reserved places leave two unused. Trimming waits until here because the
  // logs are complete only now.
  if (cache.logs.capacity() > cache.logs.size()) cache.logs.shrink_to_fit();
  if (cache.travelBugs.capacity() > cache.travelBugs.size()) cache.travelBugs.shrink_to_fit();
}

// Ends the parse for good: XML_FALSE makes the stop final, and XML_Parse then reports an error.
// The outOfMemory flag lets the caller tell this from malformed XML.
void GpxReader::State::outOfMemory() {
  output.outOfMemory = true;
  stopped = true;
  XML_StopParser(parser, XML_FALSE);
}

// Leaves target as it was unless the number is accepted. Text that does not parse just returns
// false; a number that parses but is not finite or lies outside low to high, such as latitude
// 90.5, is also counted in numbersRefused. Both limits are allowed values.
bool GpxReader::State::takeNumber(double& target, const char* text, size_t length, double low, double high) {
  double value = 0;
  if (!gpx::parseDouble(text, length, value)) return false;
  // NaN compares false with both limits, so it needs the isfinite test.
  if (!std::isfinite(value) || value < low || value > high) {
    ++output.numbersRefused;
    return false;
  }
  target = value;
  return true;
}

// Reached only when long texts are not skipped, since start gives skipped ones no field. Without
// an open store the text is kept in memory.
void GpxReader::State::storeOrAssign(std::u16string& target, bool& stored) {
  if (options.storeLongTexts && storeOpen()) {
    // The size is read before the append, because the old end of the store is where this text
    // begins.
    target = referenceText(storeSize(), charData.size());
    stored = true;
    storeAppend(charData);
  } else {
    stored = false;
    gpx::assignUtf8(target, charData.data(), charData.size(), true);
  }
}

// As above, but a log text keeps offset and length as numbers instead of a formatted reference.
void GpxReader::State::storeOrAssign(LogText& target, bool& stored) {
  if (options.storeLongTexts && storeOpen()) {
    target.assignStored(storeSize(), static_cast<int64_t>(charData.size()));
    stored = true;
    storeAppend(charData);
  } else {
    stored = false;
    gpx::assignUtf8(target, charData.data(), charData.size(), true);
  }
}

void GpxReader::State::start(const char* name, const char** attributeList) {
  charData.clear();
  // In a framed document the first start tag is only a wrapper. It is pushed without a lookup, so
  // that its end tag still has an entry to pop.
  if (!frameSeen && options.framed) {
    frameSeen = true;
    elements.push_back(OpenElement{Field::None, false});
    return;
  }
  const Element element = kElementIndex.find(name);
  bool opensRecord = false;
  const OpenRecord& around = records.back();
  switch (element) {
    case Element::Wpt: {
      // Asked for at a waypoint, so a file without waypoints does not touch the store.
      if (storeOwner != nullptr) storeOwner->openTextStore();
      output.caches.push_back(std::make_unique<Geocache>());
      // Unknown until the lat and lon attributes give numbers in range.
      output.caches.back()->latitude = std::numeric_limits<double>::quiet_NaN();
      output.caches.back()->longitude = std::numeric_limits<double>::quiet_NaN();
      records.push_back(OpenRecord{Record::Cache, output.caches.back().get(), 0});
      ++openCaches;
      opensRecord = true;
      break;
    }
    case Element::Log:
      if (openCaches > 0) {
        // Copied before the push below, which may move the records and leave around dangling. A
        // log inside a log or travel bug joins the same cache.
        Geocache* cache = around.cache;
        // Most listings carry five logs; the list is trimmed when the cache ends.
        if (cache->logs.capacity() == 0) cache->logs.reserve(5);
        cache->addLog();
        records.push_back(OpenRecord{Record::Log, cache, cache->logs.size() - 1});
        opensRecord = true;
      }
      break;
    case Element::TravelBug:
      if (openCaches > 0) {
        Geocache* cache = around.cache;
        cache->addTravelBug();
        records.push_back(OpenRecord{Record::TravelBug, cache, cache->travelBugs.size() - 1});
        opensRecord = true;
      }
      break;
    case Element::Attribute:
      // Attributes stand among the cache's own elements; one inside a log
      // or a travel bug is skipped.
      if (around.kind == Record::Cache) {
        // Attributes of another cache are handed over first, or they would end up in this one.
        if (attributeCache != around.cache) flushAttributes();
        finishAttribute();
        attributeCache = around.cache;
        // The values for missing attributes: without "inc" the attribute counts as applying, since
        // finishAttribute passes attributeInc != 0.
        attributeId = 0;
        attributeInc = 1;
        attributeName.clear();
        attributeOpen = true;
      }
      break;
    default:
      break;
  }
  // Read after the switch, so that a tag opening a record is looked up within that record. This is
  // how "lat" on a waypoint reaches the new cache.
  const Record record = records.back().kind;
  Field field = kTextFieldOf[static_cast<size_t>(record)][static_cast<size_t>(element)];
  if (field == Field::AttributeName && !attributeOpen) field = Field::None;
  // Without a field no text is gathered for the element, but its "html" or "encoded" attribute is
  // still applied below.
  if (isLongText(field) && options.skipLongTexts) field = Field::None;
  elements.push_back(OpenElement{field, opensRecord});
  if (field != Field::None) {
    ++openWithText;
    updateCollecting();
  }
  if (!kHasAttributeFields[static_cast<size_t>(element)]) return;
  // Expat passes names and values in turn, ended by a null pointer.
  for (const char** attribute = attributeList; attribute[0] != nullptr; attribute += 2) {
    for (const AttributeField& entry : kAttributeFields) {
      if (entry.element == element && entry.record == record && entry.attribute == attribute[0]) {
        applyAttribute(entry.field, attribute[1]);
        break;
      }
    }
  }
}

// Called only for pairs found in kAttributeFields. Their record matches the innermost one, so
// cache is not null in the cases that use it, and index fits the list they use.
void GpxReader::State::applyAttribute(Field field, const char* value) {
  const size_t length = std::strlen(value);
  OpenRecord& record = records.back();
  Geocache* cache = record.cache;
  switch (field) {
    case Field::FileVersion:
      // The limits admit every finite number. The flag is set only for an accepted one.
      if (takeNumber(output.gpxVersion, value, length, -std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max())) {
        output.gpxVersionRead = true;
      }
      break;
    case Field::FileCreator:
      gpx::assignUtf8(output.gpxCreator, value, length, true);
      output.gpxCreatorRead = true;
      break;
    // A refused value leaves the NaN from start in place, so finishCache sees the coordinate as
    // missing.
    case Field::Latitude:
      takeNumber(cache->latitude, value, length, -90, 90);
      break;
    case Field::Longitude:
      takeNumber(cache->longitude, value, length, -180, 180);
      break;
    case Field::CacheId:
      gpx::parseInteger(value, value + length, cache->cacheId);
      break;
    case Field::OwnerId:
      gpx::parseInteger(value, value + length, cache->ownerId);
      break;
    case Field::Available:
      cache->available = gpx::equalsTrueIgnoringCase(value, length);
      break;
    case Field::Archived:
      cache->archived = gpx::equalsTrueIgnoringCase(value, length);
      break;
    case Field::ShortDescriptionHtml:
      cache->shortDescriptionIsHtml = gpx::equalsTrueIgnoringCase(value, length);
      break;
    case Field::LongDescriptionHtml:
      cache->longDescriptionIsHtml = gpx::equalsTrueIgnoringCase(value, length);
      break;
    case Field::AttributeId:
      if (attributeOpen) gpx::parseInteger(value, value + length, attributeId);
      break;
    case Field::AttributeInc:
      if (attributeOpen) gpx::parseInteger(value, value + length, attributeInc);
      break;
    case Field::LogId:
      gpx::parseInteger(value, value + length, cache->logs[record.index].logId);
      break;
    case Field::LogTextEncoded:
      cache->logs[record.index].textEncoded = gpx::equalsTrueIgnoringCase(value, length);
      break;
    case Field::LogLatitude:
      takeNumber(cache->logs[record.index].latitude, value, length, -90, 90);
      break;
    case Field::LogLongitude:
      takeNumber(cache->logs[record.index].longitude, value, length, -180, 180);
      break;
    case Field::TravelBugId:
      gpx::parseInteger(value, value + length, cache->travelBugs[record.index].id);
      break;
    case Field::TravelBugReference:
      gpx::assignUtf8(cache->travelBugs[record.index].reference, value, length, true);
      break;
    default:
      break;
  }
}

// Uses charData as it stands at the end tag, and must run while the element's record is still the
// innermost. A field that occurs twice keeps the later text.
void GpxReader::State::applyText(Field field) {
  OpenRecord& record = records.back();
  Geocache* cache = record.cache;
  const char* text = charData.data();
  const size_t length = charData.size();
  auto assign = [text, length](std::u16string& target) { gpx::assignUtf8(target, text, length, true); };
  switch (field) {
    case Field::FileTime:
      output.gpxTime = gpx::parseDate(text, length);
      // Set whatever parseDate makes of the text, unlike gpxVersionRead, which needs an accepted
      // number.
      output.gpxTimeRead = true;
      break;
    case Field::Placed:
      cache->placedDate = gpx::parseDate(text, length);
      break;
    case Field::Code:
      assign(cache->code);
      break;
    case Field::Symbol:
      assign(cache->symbol);
      break;
    case Field::Comment:
      gpx::assignUtf8(cache->comment, text, length, true);
      break;
    case Field::WptType:
      gpx::assignUtf8(cache->gpxType, text, length, true);
      break;
    case Field::Url:
      // The address and its name take the gathered bytes directly, without going through
      // assignUtf8.
      cache->url.assign(text, length);
      break;
    case Field::UrlName:
      cache->urlName.assign(text, length);
      break;
    case Field::Name:
      assign(cache->name);
      break;
    case Field::PlacedBy:
      assign(cache->placedBy);
      break;
    case Field::Owner:
      assign(cache->owner);
      break;
    case Field::Type:
      assign(cache->type);
      break;
    case Field::Container:
      assign(cache->container);
      break;
    case Field::Difficulty:
      takeNumber(cache->difficulty, text, length, -std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::max());
      break;
    case Field::Terrain:
      takeNumber(cache->terrain, text, length, -std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::max());
      break;
    case Field::Country:
      assign(cache->country);
      break;
    case Field::State:
      assign(cache->state);
      break;
    case Field::ShortDescription:
      storeOrAssign(cache->shortDescription, cache->shortDescriptionStored);
      break;
    case Field::LongDescription:
      storeOrAssign(cache->longDescription, cache->longDescriptionStored);
      break;
    case Field::Hints:
      assign(cache->encodedHints);
      break;
    case Field::AttributeName:
      if (attributeOpen) assign(attributeName);
      break;
    case Field::LogDate:
      cache->logs[record.index].date = gpx::parseDate(text, length);
      break;
    case Field::LogType:
      gpx::assignUtf8(cache->logs[record.index].type, text, length, true);
      break;
    case Field::LogFinder:
      gpx::assignUtf8(cache->logs[record.index].finder, text, length, true);
      break;
    case Field::LogText: {
      CacheLog& log = cache->logs[record.index];
      storeOrAssign(log.text, log.textStored);
      break;
    }
    case Field::TravelBugName:
      assign(cache->travelBugs[record.index].name);
      break;
    default:
      break;
  }
}

void GpxReader::State::end() {
  // Expat reports well-nested tags: the innermost open element is this one.
  const OpenElement element = elements.back();
  elements.pop_back();
  if (element.field != Field::None) {
    // Comes before the record is popped: a travel bug's name is applied at the same end tag that
    // closes its record.
    applyText(element.field);
    --openWithText;
    updateCollecting();
  }
  // Elements that opened no record, such as a log outside a waypoint, must leave the record stack
  // alone.
  if (!element.opensRecord) return;
  const OpenRecord record = records.back();
  records.pop_back();
  if (record.kind == Record::Cache) {
    --openCaches;
    finishCache(*record.cache);
  }
}

namespace {

// The callbacks catch bad_alloc because an exception must not pass through expat, which is C code.
void XMLCALL onStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<GpxReader::State*>(data);
  // Expat may still deliver a callback after XML_StopParser, so each callback checks the flag
  // itself.
  if (state.stopped) return;
  try {
    state.start(name, attributes);
  } catch (const std::bad_alloc&) {
    state.outOfMemory();
  }
}

void XMLCALL onEndElement(void* data, const XML_Char*) {
  auto& state = *static_cast<GpxReader::State*>(data);
  if (state.stopped) return;
  try {
    state.end();
  } catch (const std::bad_alloc&) {
    state.outOfMemory();
  }
}

void XMLCALL onCharacterData(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<GpxReader::State*>(data);
  if (length <= 0 || state.stopped) return;
  try {
    // Appended, not assigned: expat may split one text at line breaks, entities or the borders of
    // the pieces given to parse.
    state.charData.append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    state.outOfMemory();
  }
}

}  // namespace

GpxReader::GpxReader(const Options& options, GpxReadOutput& output, CacheDatabase* storeOwner, TextStoreRegion* region)
    : state_(std::make_unique<State>(options, output, storeOwner, region)) {
  // A null encoding lets expat take it from the document. If the parser cannot be created, the
  // reader is left without one.
  parser_ = XML_ParserCreate(nullptr);
  if (parser_ == nullptr) return;
  state_->parser = parser_;
  XML_SetUserData(parser_, state_.get());
  // No character-data handler until an element with a text field opens:
  // blanks between elements are never gathered, however many there are.
  XML_SetElementHandler(parser_, onStartElement, onEndElement);
  // Called for encodings that expat does not support itself.
  XML_SetUnknownEncodingHandler(parser_, singleByteEncodingHandler, nullptr);
}

GpxReader::~GpxReader() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
}

// Pieces may end anywhere, even inside a tag or a character. Expat takes the size as an int, so a
// piece must fit in one. The last piece is marked by final, which makes expat report elements left
// open as an error.
bool GpxReader::parse(const char* data, size_t size, bool final) {
  return XML_Parse(parser_, data, static_cast<int>(size), final ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR;
}

int GpxReader::errorCode() const { return static_cast<int>(XML_GetErrorCode(parser_)); }

const char* GpxReader::errorString() const { return XML_ErrorString(XML_GetErrorCode(parser_)); }

long GpxReader::errorLine() const { return static_cast<long>(XML_GetCurrentLineNumber(parser_)); }

long GpxReader::errorColumn() const { return static_cast<long>(XML_GetCurrentColumnNumber(parser_)); }

// True means the bytes were buffered or written, not that they are on disk: below 256 KiB they
// wait for a later flush, so a last flush is needed after the last text.
bool TextStoreRegion::append(const std::string& bytes) {
  if (error_ != 0) return false;
  buffer_.append(bytes);
  // Texts arrive a few hundred bytes at a time; write them in large blocks.
  return buffer_.size() < (size_t{1} << 18) || flush();
}

// An error is kept in error_ and blocks further writes. The buffer still holds bytes that were
// already written by then, so trying again would write them twice.
bool TextStoreRegion::flush() {
  if (error_ != 0) return false;
  size_t done = 0;
  while (done < buffer_.size()) {
    // Both done and written_ advance after a partial write. With base_ 1000, written_ 200 and 50
    // bytes buffered, a first write of 30 goes to 1200 and the remaining 20 go to 1230.
    const ssize_t wrote = pwrite(descriptor_, buffer_.data() + done, buffer_.size() - done, base_ + written_);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands in for it. Without this case the loop
      // could run forever.
      error_ = wrote < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(wrote);
    written_ += wrote;
  }
  buffer_.clear();
  return true;
}

// For input that broke off inside a waypoint; after a complete document only the file record is
// left and no cache is touched. The records are not popped, so a second call would finish the same
// caches again.
void GpxReader::finish() {
  State& state = *state_;
  for (auto record = state.records.rbegin(); record != state.records.rend(); ++record) {
    if (record->kind == Record::Cache) state.finishCache(*record->cache);
  }
  // With nothing pending this only resets the attribute state.
  state.flushAttributes();
}
