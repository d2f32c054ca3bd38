// The GPX loader's element map: three process-wide tables that tie element
// and attribute names to record fields. Start-tag rows create records, and
// their actions (re)register the attribute and end-tag rows that point into
// the record just made. Rows keep their registration order; registering an
// existing key only retargets the row; lookups take the first match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "persist/date_record.h"

class CacheDatabase;
class LogText;

// How a row turns a text into its target; decided once from the conversion
// name ("%s", "%lf", "%ld", "%i", "TIME", "BOOL").
enum class GpxConversion { None, String, Double, Integer, Time, Bool };

// A row's target field; monostate while the row is cleared.
// A std::string target keeps the UTF-8 bytes as read.
using GpxTarget = std::variant<std::monostate, std::u16string*, LogText*, std::string*, double*, int32_t*,
                               DateRecord*, bool*>;

using GpxStartAction = void (*)(CacheDatabase& database);

// The numbers a "%lf" row takes; any other number, and every one that is not
// finite, is read as a text that is no number (the target keeps its value),
// so that every number field orders strictly.
struct GpxRange {
  double low = -std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::max();
};
inline constexpr GpxRange kLatitudeRange{-90, 90};
inline constexpr GpxRange kLongitudeRange{-180, 180};

struct GpxStartRow {
  std::string element;
  GpxStartAction action = nullptr;
};

struct GpxAttributeRow {
  std::string element;
  std::string attribute;
  std::string conversion;
  GpxConversion kind = GpxConversion::None;
  GpxTarget target;
  GpxRange range;
};

struct GpxEndRow {
  std::string context;
  std::string element;
  std::string conversion;
  GpxConversion kind = GpxConversion::None;
  GpxTarget target;
  bool store = false;
  // A description or log text: goes to the text store when texts are
  // stored, and is not read at all when the database skips long texts.
  bool longText = false;
  GpxRange range;
  // For a long text: the record's flag that tells a text-store reference
  // from a text; set when the text goes to the store, cleared when a text
  // is taken in memory.
  bool* storedFlag = nullptr;
};

// Every element name that appears in a row, with its rows in registration
// order, so that a callback finds them with one hash probe.
struct GpxElementEntry {
  std::string name;
  int startRow = -1;
  std::vector<int> attributeRows;
  std::vector<int> endRows;
  uint32_t endRowContexts = 0;    // bits of the contexts of its end rows
  uint32_t longTextContexts = 0;  // those of them that take a long text
};

class GpxElementMap {
 public:
  // Only the first character picks the family: "%..." is one of the scan
  // formats, "T..." the date, "B..." the boolean; anything else is None.
  static GpxConversion conversionOf(std::string_view name);

  static void registerStartRow(const std::string& element, GpxStartAction action);
  static void registerAttributeRow(const std::string& element, const std::string& attribute,
                                   const std::string& conversion, GpxTarget target);
  // Also makes `context` the database's current context.
  static void registerEndRow(CacheDatabase& database, const std::string& context, const std::string& element,
                             const std::string& conversion, GpxTarget target, bool store);

  // The start-tag rows: "gpx", "wpt", "groundspeak:log",
  // "groundspeak:travelbug", "groundspeak:attribute".
  static void registerStartRows();
  // Detaches every attribute and end-tag row from its record.
  static void clearTargets();
  // Removes every row.
  static void clear();

  static const std::vector<GpxStartRow>& startRows();
  static const std::vector<GpxAttributeRow>& attributeRows();
  static const std::vector<GpxEndRow>& endRows();
  static const GpxStartRow* findStartRow(std::string_view element);
  static const GpxAttributeRow* findAttributeRow(std::string_view element, std::string_view attribute);
  static const GpxEndRow* findEndRow(std::string_view context, std::string_view element);

  // Applies a conversion to a text of `length` UTF-8 bytes. A "%s" target is
  // left alone when `collected` is false (no character data so far).
  // `wellFormed` promises valid UTF-8, as the parser delivers it. Returns
  // true when the text held a number outside `range` or not finite, which
  // was refused.
  static bool apply(GpxConversion kind, const GpxTarget& target, const char* text, size_t length,
                    bool collected = true, bool wellFormed = false, GpxRange range = {});

  // The element index the loader's callbacks work on. An entry's number
  // stays valid until clear().
  static int findElement(const char* name, size_t length);
  // Adds an entry for a name without rows, so that an open element whose
  // rows appear later is still recognised; -1 once the index is full.
  static int addElement(std::string_view name);
  static const GpxElementEntry& element(int index);
  // The entries that have end-tag rows, in the order they got their first.
  static const std::vector<int>& elementsWithEndRows();
  // The bit of a context name (0 when it has none); past 32 contexts
  // manyContexts() is true and contexts are told apart by name.
  static uint32_t contextBit(std::string_view context);
  static bool manyContexts();

  // A cache is complete when the next wpt starts or the file ends: drops
  // the slack its lists grew and keeps the rows on their last entries.
  static void finishCurrentCache(CacheDatabase& database);
};
