#include "filters/cache_type_filter.h"

#include <algorithm>
#include <array>

#include "cachedb/geocache.h"
#include "persist/stream.h"

namespace {
// A version-100 record is read to its end, so the records after it stay in
// step, and then discarded for the defaults.
constexpr int32_t kDiscardedVersion = 100;
constexpr int32_t kRecordVersion = 101;
constexpr int32_t kEntryVersion = 100;
}  // namespace

CacheTypeFilter::CacheTypeFilter() : CacheFilter(kCacheTypesFilterId, u"Cache Types") { resetToDefaults(); }

void CacheTypeFilter::resetToDefaults() {
  types_.clear();
  for (int32_t index = 0; index < kTypeCount; ++index) {
    types_.push_back(std::make_unique<TypeEntry>(TypeEntry{index, true}));
  }
}

bool CacheTypeFilter::Matches(Geocache& cache) {
  const int32_t index = cache.typeIndex();
  return std::none_of(types_.begin(), types_.end(),
                      [index](const auto& entry) { return entry->typeIndex == index && !entry->shown; });
}

void CacheTypeFilter::Serialize(CStream& stream) {
  CacheFilter::Serialize(stream);
  if (stream.IsWriting()) {
    stream.Put(kRecordVersion);
    stream.Put(static_cast<uint32_t>(types_.size()));
    for (const auto& entry : types_) {
      stream.Put(kEntryVersion);
      stream.Put(entry->typeIndex);
      stream.Put(entry->shown);
    }
    return;
  }
  types_.clear();
  int32_t version = 0;
  stream.Get(version);
  if (version < kDiscardedVersion) return;
  int32_t count = 0;
  stream.GetLong(count);
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<TypeEntry>();
    int32_t entryVersion = 0;
    stream.Get(entryVersion);
    // The writer never puts a zero version: it is what reading past the end
    // of the data yields, so a damaged count cannot run on without bound.
    if (entryVersion == 0) break;
    if (entryVersion >= kEntryVersion) {
      stream.Get(entry->typeIndex);
      stream.Get(entry->shown);
    }
    types_.push_back(std::move(entry));
  }
  if (version == kDiscardedVersion) resetToDefaults();
}

const std::u16string& CacheTypeFilter::typeName(int32_t typeIndex) {
  static const std::array<std::u16string, kTypeCount> kNames = {
      u"Traditional Cache",    u"Multi-Stage Cache",      u"Virtual Cache",
      u"Webcam Cache",         u"Mystery/Puzzle Cache",   u"Letterbox (Hybrid)",
      u"Geocaching Event Cache", u"Project APE Cache",    u"Locationless (Reverse) Cache",
      u"Cache In Trash Out Event"};
  static const std::u16string kUnknown = u"?";
  if (typeIndex < 0 || typeIndex >= kTypeCount) return kUnknown;
  return kNames[static_cast<size_t>(typeIndex)];
}
