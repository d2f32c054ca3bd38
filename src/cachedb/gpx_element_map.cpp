/*
 * Connects GPX element and attribute names to the record members that receive their text. A start
 * action creates or resets the record for a tag and runs a row plan, which points table rows at
 * that record's members; apply later converts a piece of text by a row's conversion and writes it
 * through the row's target. One set of tables serves the whole process, so a row points at
 * whichever record was registered last, in whatever database. The start rows have to be registered
 * before their actions can be found, and targets must be cleared before the records behind them
 * are destroyed.
 */
#include "cachedb/gpx_element_map.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_text.h"
#include "persist/text_util.h"

namespace {

using ElementEntry = GpxElementEntry;

// Names of elements without rows get an entry too (up to this many).
constexpr size_t kMostElements = 4096;

// Cheap and good enough for a few dozen names: the last eight bytes (where
// names sharing the "groundspeak:" prefix differ) mixed with the length.
uint64_t hashName(const char* name, size_t length) {
  // Zeroed first because a name shorter than eight bytes fills only part of it, and equal names
  // must hash alike in find and insertSlot.
  uint64_t tail = 0;
  if (length >= 8) {
    std::memcpy(&tail, name + length - 8, 8);
  } else {
    std::memcpy(&tail, name, length);
  }
  uint64_t hash = (tail ^ (static_cast<uint64_t>(length) << 56)) * 0x9E3779B97F4A7C15ull;
  // Slots are chosen by masking off all but the low bits, so the high bits of the product are
  // folded down into them.
  return hash ^ (hash >> 29);
}

// Rows and elements refer to each other by index rather than by pointer, because the vectors move
// as they grow. Entries are only appended, so an index stays valid until clear() replaces the
// whole set.
struct Tables {
  std::vector<GpxStartRow> startRows;
  std::vector<GpxAttributeRow> attributeRows;
  std::vector<GpxEndRow> endRows;
  std::vector<ElementEntry> elements;
  std::vector<int> elementsWithEndRows;
  // Open addressing over `elements`: slot holds entry index + 1, 0 is empty.
  std::vector<int> slots = std::vector<int>(64, 0);
  // Context names of end rows; a context's bit is 1 << its index. Past 32
  // of them the bits are not kept and lookups compare names.
  std::vector<std::string> contexts;
  bool manyContexts = false;
  // Bumped whenever rows are removed, so cached row positions are redone.
  uint64_t generation = 1;

  // Zero means the name has no bit. While manyContexts is false that also means no end row uses
  // this context; after that it proves nothing.
  uint32_t contextBit(std::string_view context) const {
    for (size_t i = 0; i < contexts.size(); ++i) {
      if (contexts[i] == context) return 1u << i;
    }
    return 0;
  }

  uint32_t addContext(std::string_view context) {
    uint32_t bit = contextBit(context);
    if (bit != 0 || manyContexts) return bit;
    // The 33rd distinct context finds no free bit in the 32-bit mask. The flag is raised instead,
    // and the first 32 contexts keep the bits they have.
    if (contexts.size() == 32) {
      manyContexts = true;
      return 0;
    }
    contexts.emplace_back(context);
    return 1u << (contexts.size() - 1);
  }

  // Returns the element's index, or -1 for an unknown name. The probe ends because findOrAdd keeps
  // at least half of the slots empty, so a run of taken slots always reaches a 0.
  int find(const char* name, size_t length) const {
    size_t mask = slots.size() - 1;
    for (size_t slot = hashName(name, length) & mask;; slot = (slot + 1) & mask) {
      int index = slots[slot];
      if (index == 0) return -1;
      const std::string& candidate = elements[static_cast<size_t>(index - 1)].name;
      // The hash only decides where probing starts, so the whole name is compared.
      // "groundspeak:short_description" and "groundspeak:long_description", for example, both end
      // in the "cription" that the hash takes as its tail.
      if (candidate.size() == length && std::memcmp(candidate.data(), name, length) == 0) return index - 1;
    }
  }

  int findOrAdd(std::string_view name) {
    int found = find(name.data(), name.size());
    if (found >= 0) return found;
    elements.push_back(ElementEntry{std::string(name), -1, {}, {}});
    // Keeps the table at most half full and its size a power of two, which the masking relies on.
    // The 33rd element gives 66 > 64, so the slots double to 128 and the older entries are placed
    // again under the new mask.
    if (elements.size() * 2 > slots.size()) {
      slots.assign(slots.size() * 2, 0);
      // Stops short of the entry just added, since the insertSlot call below places that one
      // whether or not the table grew.
      for (size_t i = 0; i + 1 < elements.size(); ++i) insertSlot(static_cast<int>(i));
    }
    insertSlot(static_cast<int>(elements.size() - 1));
    return static_cast<int>(elements.size() - 1);
  }

  // Expects an index that has no slot yet and a table with room. It doesn't look for duplicates;
  // findOrAdd has done so before calling.
  void insertSlot(int index) {
    const std::string& name = elements[static_cast<size_t>(index)].name;
    size_t mask = slots.size() - 1;
    size_t slot = hashName(name.data(), name.size()) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = index + 1;
  }
};

// Never destroyed, like the text pools: a database that lives until the
// process ends clears the tables from its destructor, which may run after
// the destructors of function statics.
Tables& tables() {
  static auto* instance = new Tables();
  return *instance;
}

// Finds or adds the row for an element and attribute pair and returns its position in
// attributeRows. An existing row only gets the new target; the conversion and range of its first
// registration stay.
size_t attributeRowIndex(const std::string& element, const std::string& attribute, const std::string& conversion,
                         GpxTarget target, GpxRange range = {}) {
  Tables& t = tables();
  ElementEntry& entry = t.elements[static_cast<size_t>(t.findOrAdd(element))];
  for (int index : entry.attributeRows) {
    GpxAttributeRow& row = t.attributeRows[static_cast<size_t>(index)];
    if (row.attribute == attribute) {
      row.target = target;
      return static_cast<size_t>(index);
    }
  }
  t.attributeRows.push_back(
      GpxAttributeRow{element, attribute, conversion, GpxElementMap::conversionOf(conversion), target, range});
  int index = static_cast<int>(t.attributeRows.size() - 1);
  t.elements[static_cast<size_t>(t.findOrAdd(element))].attributeRows.push_back(index);
  return static_cast<size_t>(index);
}

// Like attributeRowIndex, but keyed by context and element, because one element can mean different
// things in different places: "time" has one row under "gpx" and another under "wpt". A repeated
// registration changes only target and store.
size_t endRowIndex(const std::string& context, const std::string& element, const std::string& conversion,
                   GpxTarget target, bool store, bool longText, GpxRange range = {}) {
  Tables& t = tables();
  ElementEntry& entry = t.elements[static_cast<size_t>(t.findOrAdd(element))];
  for (int index : entry.endRows) {
    GpxEndRow& row = t.endRows[static_cast<size_t>(index)];
    if (row.context == context) {
      row.target = target;
      row.store = store;
      return static_cast<size_t>(index);
    }
  }
  t.endRows.push_back(
      GpxEndRow{context, element, conversion, GpxElementMap::conversionOf(conversion), target, store, longText, range});
  int index = static_cast<int>(t.endRows.size() - 1);
  uint32_t contextBit = t.addContext(context);
  int addedIndex = t.findOrAdd(element);
  ElementEntry& added = t.elements[static_cast<size_t>(addedIndex)];
  // Tested before the row is added, so each element enters this list once, with its first end row.
  if (added.endRows.empty()) t.elementsWithEndRows.push_back(addedIndex);
  added.endRows.push_back(index);
  // Lets a reader rule out an element with one mask test. If "gpx", "wpt" and "log" were added in
  // that order, their bits are 1, 2 and 4, and "groundspeak:type", which has rows under "wpt" and
  // "log", ends up with 6.
  added.endRowContexts |= contextBit;
  // Depends on the kind of row, not on whether its text is being stored at the moment; that is the
  // row's store flag, which can change with each registration.
  if (longText) added.longTextContexts |= contextBit;
  return static_cast<size_t>(index);
}

// ---------------------------------------------------------------------------
// Row plans: the rows each start action registers, as data. A plan remembers
// where its rows sit so that later runs only retarget them.

template <class Record>
using MemberTarget = std::variant<std::u16string Record::*, LogText Record::*, std::string Record::*,
                                  double Record::*, int32_t Record::*, DateRecord Record::*, bool Record::*>;

enum class RowKind { Attribute, End };

// For attribute rows `first` is the element and `second` the attribute; for
// end-tag rows `first` is the context and `second` the element.
template <class Record>
struct RowSpec {
  RowKind kind;
  const char* first;
  const char* second;
  const char* conversion;
  // Names a member without naming a record, so one constant spec serves each record the plan is
  // later run for.
  MemberTarget<Record> member;
  // Marks a long text row. Its store flag becomes true only if the caller of registerFor asks for
  // storing as well.
  bool storeLongText;
  GpxRange range = {};
  // Optional bool in the same record whose address the row carries beside its target; it has to be
  // bound again whenever the target is.
  bool Record::*storedFlag = nullptr;
};

template <class Record, size_t N>
class RowPlan {
 public:
  explicit constexpr RowPlan(std::array<RowSpec<Record>, N> rows) : rows_(rows) {}

  // The first run after the tables were created or cleared looks up or adds each row and remembers
  // its position. Later runs, one per log for instance, write straight to those positions without
  // hashing or comparing names.
  void registerFor(CacheDatabase& database, Record& record, bool storeLongTexts) {
    Tables& t = tables();
    const char* context = nullptr;
    if (generation_ != t.generation) {
      for (size_t i = 0; i < N; ++i) {
        const RowSpec<Record>& rowSpec = rows_[i];
        GpxTarget target = bind(record, rowSpec.member);
        if (rowSpec.kind == RowKind::Attribute) {
          positions_[i] = attributeRowIndex(rowSpec.first, rowSpec.second, rowSpec.conversion, target, rowSpec.range);
        } else {
          positions_[i] = endRowIndex(rowSpec.first, rowSpec.second, rowSpec.conversion, target,
                                      rowSpec.storeLongText && storeLongTexts, rowSpec.storeLongText, rowSpec.range);
          // Set here because endRowIndex doesn't take the flag's address; without this the first
          // record after a clear would have rows with no flag.
          t.endRows[positions_[i]].storedFlag = flag(record, rowSpec);
        }
      }
      generation_ = t.generation;
    } else {
      for (size_t i = 0; i < N; ++i) {
        const RowSpec<Record>& rowSpec = rows_[i];
        if (rowSpec.kind == RowKind::Attribute) {
          t.attributeRows[positions_[i]].target = bind(record, rowSpec.member);
        } else {
          GpxEndRow& row = t.endRows[positions_[i]];
          row.target = bind(record, rowSpec.member);
          row.storedFlag = flag(record, rowSpec);
          row.store = rowSpec.storeLongText && storeLongTexts;
        }
      }
    }
    // The context comes from the last end row, so all end rows of one plan should name the same
    // one. A plan with attribute rows alone would leave the database's context unchanged.
    for (const RowSpec<Record>& rowSpec : rows_) {
      if (rowSpec.kind == RowKind::End) context = rowSpec.first;
    }
    if (context != nullptr) database.context = context;
  }

  // Points the rows at a record that moved, leaving context and store flags
  // as they are.
  void retarget(Record& record) {
    Tables& t = tables();
    // After a clear the remembered positions refer to rows that no longer exist, and there is
    // nothing left to point elsewhere.
    if (generation_ != t.generation) return;
    for (size_t i = 0; i < N; ++i) {
      const RowSpec<Record>& rowSpec = rows_[i];
      if (rowSpec.kind == RowKind::Attribute) {
        t.attributeRows[positions_[i]].target = bind(record, rowSpec.member);
      } else {
        t.endRows[positions_[i]].target = bind(record, rowSpec.member);
        t.endRows[positions_[i]].storedFlag = flag(record, rowSpec);
      }
    }
  }

 private:
  static bool* flag(Record& record, const RowSpec<Record>& rowSpec) {
    return rowSpec.storedFlag != nullptr ? &(record.*rowSpec.storedFlag) : nullptr;
  }

  // Turns a member pointer into the address of that member in this record: &Geocache::latitude
  // becomes a double* into the given cache. Each member type in MemberTarget therefore needs its
  // pointer type in GpxTarget.
  static GpxTarget bind(Record& record, const MemberTarget<Record>& member) {
    return std::visit([&record](auto pointer) { return GpxTarget(&(record.*pointer)); }, member);
  }

  std::array<RowSpec<Record>, N> rows_;
  std::array<size_t, N> positions_{};
  // Starts at 0 while the tables start at 1, so a plan's first run always takes the registering
  // path.
  uint64_t generation_ = 0;
};

using A = RowKind;

RowPlan<CacheDatabase, 3> gpxPlan({{
    {A::Attribute, "gpx", "version", "%lf", &CacheDatabase::gpxVersion, false},
    {A::Attribute, "gpx", "creator", "%s", &CacheDatabase::gpxCreator, false},
    {A::End, "gpx", "time", "TIME", &CacheDatabase::gpxTime, false},
}});

// Rows of one cache. "groundspeak:name" and "desc" share the name member, so text applied for
// either one lands there. "groundspeak:owner" has both an end row for its text and an attribute
// row for its id.
RowPlan<Geocache, 28> wptPlan({{
    {A::Attribute, "wpt", "lat", "%lf", &Geocache::latitude, false, kLatitudeRange},
    {A::Attribute, "wpt", "lon", "%lf", &Geocache::longitude, false, kLongitudeRange},
    {A::End, "wpt", "time", "TIME", &Geocache::placedDate, false},
    {A::End, "wpt", "name", "%s", &Geocache::code, false},
    {A::End, "wpt", "sym", "%s", &Geocache::symbol, false},
    {A::End, "wpt", "cmt", "%s", &Geocache::comment, false},
    {A::End, "wpt", "type", "%s", &Geocache::gpxType, false},
    {A::End, "wpt", "url", "%s", &Geocache::url, false},
    {A::End, "wpt", "urlname", "%s", &Geocache::urlName, false},
    {A::Attribute, "groundspeak:cache", "id", "%ld", &Geocache::cacheId, false},
    {A::Attribute, "groundspeak:cache", "available", "BOOL", &Geocache::available, false},
    {A::Attribute, "groundspeak:cache", "archived", "BOOL", &Geocache::archived, false},
    {A::End, "wpt", "groundspeak:name", "%s", &Geocache::name, false},
    {A::End, "wpt", "desc", "%s", &Geocache::name, false},
    {A::End, "wpt", "groundspeak:placed_by", "%s", &Geocache::placedBy, false},
    {A::End, "wpt", "groundspeak:owner", "%s", &Geocache::owner, false},
    {A::Attribute, "groundspeak:owner", "id", "%ld", &Geocache::ownerId, false},
    {A::End, "wpt", "groundspeak:type", "%s", &Geocache::type, false},
    {A::End, "wpt", "groundspeak:container", "%s", &Geocache::container, false},
    {A::End, "wpt", "groundspeak:difficulty", "%lf", &Geocache::difficulty, false},
    {A::End, "wpt", "groundspeak:terrain", "%lf", &Geocache::terrain, false},
    {A::End, "wpt", "groundspeak:country", "%s", &Geocache::country, false},
    {A::End, "wpt", "groundspeak:state", "%s", &Geocache::state, false},
    {A::Attribute, "groundspeak:short_description", "html", "BOOL", &Geocache::shortDescriptionIsHtml, false},
    {A::End, "wpt", "groundspeak:short_description", "%s", &Geocache::shortDescription, true, {},
     &Geocache::shortDescriptionStored},
    {A::Attribute, "groundspeak:long_description", "html", "BOOL", &Geocache::longDescriptionIsHtml, false},
    {A::End, "wpt", "groundspeak:long_description", "%s", &Geocache::longDescription, true, {},
     &Geocache::longDescriptionStored},
    {A::End, "wpt", "groundspeak:encoded_hints", "%s", &Geocache::encodedHints, false},
}});

// The end rows here use the context "log", which keeps a log's "groundspeak:type" apart from the
// cache's own.
RowPlan<CacheLog, 8> logPlan({{
    {A::Attribute, "groundspeak:log", "id", "%ld", &CacheLog::logId, false},
    {A::End, "log", "groundspeak:date", "TIME", &CacheLog::date, false},
    {A::End, "log", "groundspeak:type", "%s", &CacheLog::type, false},
    {A::End, "log", "groundspeak:finder", "%s", &CacheLog::finder, false},
    {A::Attribute, "groundspeak:text", "encoded", "BOOL", &CacheLog::textEncoded, false},
    {A::End, "log", "groundspeak:text", "%s", &CacheLog::text, true, {}, &CacheLog::textStored},
    {A::Attribute, "groundspeak:log_wpt", "lat", "%lf", &CacheLog::latitude, false, kLatitudeRange},
    {A::Attribute, "groundspeak:log_wpt", "lon", "%lf", &CacheLog::longitude, false, kLongitudeRange},
}});

using AttributeFields = CacheDatabase::AttributeFields;

// The end row stays under "wpt", so starting an attribute leaves the context as it was and the
// cache's remaining elements still match their rows.
RowPlan<AttributeFields, 3> attributePlan({{
    {A::Attribute, "groundspeak:attribute", "id", "%ld", &AttributeFields::id, false},
    {A::Attribute, "groundspeak:attribute", "inc", "%ld", &AttributeFields::inc, false},
    {A::End, "wpt", "groundspeak:attribute", "%s", &AttributeFields::name, false},
}});

RowPlan<TravelBug, 3> travelBugPlan({{
    {A::Attribute, "groundspeak:travelbug", "id", "%ld", &TravelBug::id, false},
    {A::Attribute, "groundspeak:travelbug", "ref", "%s", &TravelBug::reference, false},
    {A::End, "tb", "groundspeak:travelbug", "%s", &TravelBug::name, false},
}});

// ---------------------------------------------------------------------------
// Start actions.

void startGpx(CacheDatabase& database) { gpxPlan.registerFor(database, database, false); }

void startWpt(CacheDatabase& database) {
  database.openTextStore();
  // Has to come before currentCache changes, since it completes the cache that pointer still
  // refers to.
  GpxElementMap::finishCurrentCache(database);
  // Each cache is allocated on its own, so the row targets inside it stay valid when the list of
  // caches grows.
  database.caches.push_back(std::make_unique<Geocache>());
  database.currentCache = database.caches.back().get();
  wptPlan.registerFor(database, *database.currentCache, database.storeLongTexts());
}

// Logs and travel bugs outside any wpt have no cache to go to and are skipped.
void startLog(CacheDatabase& database) {
  if (database.currentCache == nullptr) return;
  // Most listings carry five logs; the list is trimmed when the cache ends.
  if (database.currentCache->logs.capacity() == 0) database.currentCache->logs.reserve(5);
  // Adding a log can move the earlier ones, for example when a sixth outgrows the reserved five.
  // The registration right after it points the log rows at the new entry, so none is left on the
  // old storage.
  CacheLog& log = database.currentCache->addLog();
  logPlan.registerFor(database, log, database.storeLongTexts());
}

// The attribute read so far joins its cache's list.
void finishAttribute(CacheDatabase& database) {
  // An attribute is completed late, by the next attribute or by the end of its cache, because its
  // name arrives only after its start action has run. The open flag keeps it from being added
  // twice.
  if (!database.attributeOpen) return;
  database.attributeOpen = false;
  const AttributeFields& fields = database.attributeFields;
  database.currentAttributes.push_back(CacheAttribute::make(fields.id, fields.inc != 0, fields.name));
}

// Attributes stand among the cache's own elements; one anywhere else (inside
// a log, say) is skipped rather than pulling the context away from it.
void startAttribute(CacheDatabase& database) {
  // Comes before the checks below, so the previous attribute is delivered even if this one is
  // skipped, and before the shared fields are overwritten.
  finishAttribute(database);
  if (database.currentCache == nullptr || database.context != "wpt") return;
  // These values stand when the tag lacks them: an attribute without "inc" keeps 1 and so counts
  // as set.
  database.attributeFields = AttributeFields{0, 1, std::u16string()};
  database.attributeOpen = true;
  attributePlan.registerFor(database, database.attributeFields, false);
}

void startTravelBug(CacheDatabase& database) {
  if (database.currentCache == nullptr) return;
  // As with logs, the new entry may move the others, and the plan then points its rows at the new
  // one.
  TravelBug& travelBug = database.currentCache->addTravelBug();
  travelBugPlan.registerFor(database, travelBug, false);
}

}  // namespace

// The log and travel bug rows still point at the cache's last entries, so
// they follow them to their new place. The cache takes its attributes in one
// piece, so its list holds no slack.
void GpxElementMap::finishCurrentCache(CacheDatabase& database) {
  Geocache* cache = database.currentCache;
  if (cache == nullptr) return;
  finishAttribute(database);
  // Without this test a second call for the same cache would replace the list already delivered
  // with an empty one.
  if (!database.currentAttributes.empty()) {
    cache->attributes.assign(database.currentAttributes.begin(), database.currentAttributes.end());
    database.currentAttributes.clear();
  }
  // Shrinking may move the logs to new storage, which would leave the log rows pointing into freed
  // memory. They belong to the last log, so that is where they are pointed again; an empty list
  // has nothing to point at.
  if (cache->logs.capacity() > cache->logs.size()) {
    cache->logs.shrink_to_fit();
    if (!cache->logs.empty()) logPlan.retarget(cache->logs.back());
  }
  if (cache->travelBugs.capacity() > cache->travelBugs.size()) {
    cache->travelBugs.shrink_to_fit();
    if (!cache->travelBugs.empty()) travelBugPlan.retarget(cache->travelBugs.back());
  }
}

// ---------------------------------------------------------------------------
GpxConversion GpxElementMap::conversionOf(std::string_view name) {
  // Needed before name[0] is read, since an empty view has no first character.
  if (name.empty()) return GpxConversion::None;
  switch (name[0]) {
    case '%':
      if (name == "%s") return GpxConversion::String;
      if (name == "%lf") return GpxConversion::Double;
      // Both spellings give the same conversion, which writes to an int32_t whatever width "%ld"
      // suggests. Other "%" names, such as "%d", give None, and apply then writes nothing.
      if (name == "%ld" || name == "%i") return GpxConversion::Integer;
      return GpxConversion::None;
    // The first letter alone decides here and for 'B', so any name beginning with T is taken as a
    // time.
    case 'T':
      return GpxConversion::Time;
    case 'B':
      return GpxConversion::Bool;
    default:
      return GpxConversion::None;
  }
}

// An element has at most one start row; registering it again replaces the action in place.
void GpxElementMap::registerStartRow(const std::string& element, GpxStartAction action) {
  Tables& t = tables();
  ElementEntry& entry = t.elements[static_cast<size_t>(t.findOrAdd(element))];
  // The entry reference stays usable through the push_back below, because that grows startRows and
  // not elements.
  if (entry.startRow >= 0) {
    t.startRows[static_cast<size_t>(entry.startRow)].action = action;
    return;
  }
  t.startRows.push_back(GpxStartRow{element, action});
  entry.startRow = static_cast<int>(t.startRows.size() - 1);
}

void GpxElementMap::registerAttributeRow(const std::string& element, const std::string& attribute,
                                         const std::string& conversion, GpxTarget target) {
  attributeRowIndex(element, attribute, conversion, target);
}

// Also switches the database to the row's context, as running a plan does, so the order of calls
// matters: the last one decides.
void GpxElementMap::registerEndRow(CacheDatabase& database, const std::string& context, const std::string& element,
                                   const std::string& conversion, GpxTarget target, bool store) {
  endRowIndex(context, element, conversion, target, store, false);
  database.context = context;
}

// Can be repeated without adding rows. After clear() it has to run again, as the start rows are
// dropped with the rest.
void GpxElementMap::registerStartRows() {
  registerStartRow("gpx", startGpx);
  registerStartRow("wpt", startWpt);
  registerStartRow("groundspeak:log", startLog);
  registerStartRow("groundspeak:travelbug", startTravelBug);
  registerStartRow("groundspeak:attribute", startAttribute);
}

// Keeps the rows and the generation, so plans still know their positions and the next registerFor
// simply binds them again. Until then apply finds no pointer in these rows and writes nothing.
void GpxElementMap::clearTargets() {
  Tables& t = tables();
  for (GpxAttributeRow& row : t.attributeRows) row.target = std::monostate{};
  for (GpxEndRow& row : t.endRows) {
    row.target = std::monostate{};
    row.storedFlag = nullptr;
  }
}

void GpxElementMap::clear() {
  Tables& t = tables();
  // Carried over because a fresh Tables starts at 1 again. A plan that remembered generation 1
  // would then take its old positions as valid and index into empty vectors.
  uint64_t generation = t.generation + 1;
  t = Tables{};
  t.generation = generation;
}

const std::vector<GpxStartRow>& GpxElementMap::startRows() { return tables().startRows; }
const std::vector<GpxAttributeRow>& GpxElementMap::attributeRows() { return tables().attributeRows; }
const std::vector<GpxEndRow>& GpxElementMap::endRows() { return tables().endRows; }

// Scans the rows and returns null if there is none. The pointer holds only until a start row is
// added or the tables are cleared, and the same goes for the two lookups below with their own
// rows.
const GpxStartRow* GpxElementMap::findStartRow(std::string_view element) {
  for (const GpxStartRow& row : tables().startRows) {
    if (row.element == element) return &row;
  }
  return nullptr;
}

const GpxAttributeRow* GpxElementMap::findAttributeRow(std::string_view element, std::string_view attribute) {
  for (const GpxAttributeRow& row : tables().attributeRows) {
    if (row.element == element && row.attribute == attribute) return &row;
  }
  return nullptr;
}

// At most one row can match, since registration never adds a second one for the same context and
// element.
const GpxEndRow* GpxElementMap::findEndRow(std::string_view context, std::string_view element) {
  for (const GpxEndRow& row : tables().endRows) {
    if (row.context == context && row.element == element) return &row;
  }
  return nullptr;
}

// Returns true only for a number that was parsed but refused as out of range or not finite. Text
// that isn't a number, an unset target and a target of another type than the conversion needs all
// return false without such a report.
bool GpxElementMap::apply(GpxConversion kind, const GpxTarget& target, const char* text, size_t length,
                          bool collected, bool wellFormed, GpxRange range) {
  switch (kind) {
    case GpxConversion::String:
      // Text that was not collected leaves the field's earlier content in place instead of
      // emptying it.
      if (!collected) return false;
      if (auto* field = std::get_if<std::u16string*>(&target); field != nullptr && *field != nullptr) {
        gpx::assignUtf8(**field, text, length, wellFormed);
      } else if (auto* logText = std::get_if<LogText*>(&target); logText != nullptr && *logText != nullptr) {
        gpx::assignUtf8(**logText, text, length, wellFormed);
      } else if (auto* bytes = std::get_if<std::string*>(&target); bytes != nullptr && *bytes != nullptr) {
        // Well-formed bytes are copied directly. Others are decoded and encoded again, so the
        // field holds what toUtf8 produces and not the raw input.
        if (wellFormed) {
          (*bytes)->assign(text, length);
        } else {
          (*bytes)->assign(toUtf8(fromUtf8(std::string_view(text, length))));
        }
      }
      return false;
    case GpxConversion::Double:
      if (auto* field = std::get_if<double*>(&target); field != nullptr && *field != nullptr) {
        double value = 0;
        if (!gpx::parseDouble(text, length, value)) return false;
        // NaN passes both range comparisons, so the isfinite test is what stops it. With a range
        // of 0 to 5, a text of "7" returns true and the field keeps its old value.
        if (!std::isfinite(value) || value < range.low || value > range.high) return true;
        **field = value;
      }
      return false;
    case GpxConversion::Integer:
      if (auto* field = std::get_if<int32_t*>(&target); field != nullptr && *field != nullptr) {
        // A local copy for the parser to work with; where it ends up is not looked at, so text
        // left after the number is not reported.
        const char* cursor = text;
        gpx::parseInteger(cursor, text + length, **field);
      }
      return false;
    case GpxConversion::Time:
      if (auto* field = std::get_if<DateRecord*>(&target); field != nullptr && *field != nullptr) {
        **field = gpx::parseDate(text, length);
      }
      return false;
    case GpxConversion::Bool:
      if (auto* field = std::get_if<bool*>(&target); field != nullptr && *field != nullptr) {
        **field = gpx::equalsTrueIgnoringCase(text, length);
      }
      return false;
    case GpxConversion::None:
      return false;
  }
  return false;
}

int GpxElementMap::findElement(const char* name, size_t length) { return tables().find(name, length); }

// Returns the index of a known name even when the table is full. A new name is refused with -1
// once 4096 entries exist, while row registration goes through findOrAdd and is not held to that
// limit.
int GpxElementMap::addElement(std::string_view name) {
  Tables& t = tables();
  int found = t.find(name.data(), name.size());
  if (found >= 0 || t.elements.size() >= kMostElements) return found;
  return t.findOrAdd(name);
}

// Expects an index from findElement or addElement that isn't -1 and was obtained since the last
// clear. The reference can be invalidated by adding an element, whereas the index cannot.
const GpxElementEntry& GpxElementMap::element(int index) { return tables().elements[static_cast<size_t>(index)]; }

const std::vector<int>& GpxElementMap::elementsWithEndRows() { return tables().elementsWithEndRows; }

uint32_t GpxElementMap::contextBit(std::string_view context) { return tables().contextBit(context); }

// Once true it stays so until clear(). Callers then have to compare context names, because a
// missing bit no longer means a missing row.
bool GpxElementMap::manyContexts() { return tables().manyContexts; }
