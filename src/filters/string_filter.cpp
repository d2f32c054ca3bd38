#include "filters/string_filter.h"

#include <algorithm>
#include <utility>

#include "cachedb/geocache.h"
#include "persist/stream.h"

namespace {
constexpr int32_t kRecordVersion = 100;
constexpr int32_t kEntryVersion = 100;
}  // namespace

StringFilter::StringFilter(int32_t id, std::u16string name) : CacheFilter(id, std::move(name)) {}

const std::u16string& StringFilter::testedField(const Geocache& cache) const {
  return id == kStatesFilterId ? cache.state : cache.country;
}

bool StringFilter::Matches(Geocache& cache) {
  const std::u16string& field = testedField(cache);
  return std::none_of(entries_.begin(), entries_.end(),
                      [&field](const auto& entry) { return !entry->shown && entry->value == field; });
}

void StringFilter::MergeValues(const std::vector<std::u16string>& values) {
  for (const auto& value : values) {
    const bool known = std::any_of(entries_.begin(), entries_.end(),
                                   [&value](const auto& entry) { return entry->value == value; });
    if (!known) entries_.push_back(std::make_unique<StringEntry>(StringEntry{value, false}));
  }
}

void StringFilter::RemoveEntry(StringEntry* entry) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [entry](const auto& held) { return held.get() == entry; });
  if (found != entries_.end()) entries_.erase(found);
}

void StringFilter::Serialize(CStream& stream) {
  CacheFilter::Serialize(stream);
  if (stream.IsWriting()) {
    stream.Put(kRecordVersion);
    stream.Put(static_cast<uint32_t>(entries_.size()));
    for (const auto& entry : entries_) {
      stream.Put(kEntryVersion);
      stream.Put(entry->value);
      stream.Put(entry->shown);
    }
    return;
  }
  entries_.clear();
  int32_t version = 0;
  stream.Get(version);
  if (version < kRecordVersion) return;
  int32_t count = 0;
  stream.GetLong(count);
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<StringEntry>();
    int32_t entryVersion = 0;
    stream.Get(entryVersion);
    // The writer never puts a zero version: it is what reading past the end
    // of the data yields, so a damaged count cannot run on without bound.
    if (entryVersion == 0) return;
    if (entryVersion >= kEntryVersion) {
      stream.Get(entry->value);
      stream.Get(entry->shown);
    }
    entries_.push_back(std::move(entry));
  }
}
