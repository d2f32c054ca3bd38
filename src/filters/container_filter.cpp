#include "filters/container_filter.h"

#include <algorithm>
#include <array>

#include "cachedb/geocache.h"
#include "persist/stream.h"

namespace {
constexpr int32_t kRecordVersion = 100;
constexpr int32_t kEntryVersion = 100;
}  // namespace

ContainerFilter::ContainerFilter() : CacheFilter(kContainersFilterId, u"Cache Containers") {
  for (int32_t index = 0; index < kContainerCount; ++index) {
    containers_.push_back(std::make_unique<ContainerEntry>(ContainerEntry{index, true}));
  }
}

bool ContainerFilter::Matches(Geocache& cache) {
  const int32_t index = cache.containerIndex();
  return std::none_of(containers_.begin(), containers_.end(),
                      [index](const auto& entry) { return entry->containerIndex == index && !entry->shown; });
}

void ContainerFilter::Serialize(CStream& stream) {
  CacheFilter::Serialize(stream);
  if (stream.IsWriting()) {
    stream.Put(kRecordVersion);
    stream.Put(static_cast<uint32_t>(containers_.size()));
    for (const auto& entry : containers_) {
      stream.Put(kEntryVersion);
      stream.Put(entry->containerIndex);
      stream.Put(entry->shown);
    }
    return;
  }
  containers_.clear();
  int32_t version = 0;
  stream.Get(version);
  if (version < kRecordVersion) return;
  int32_t count = 0;
  stream.GetLong(count);
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<ContainerEntry>();
    int32_t entryVersion = 0;
    stream.Get(entryVersion);
    // The writer never puts a zero version: it is what reading past the end
    // of the data yields, so a damaged count cannot run on without bound.
    if (entryVersion == 0) return;
    if (entryVersion >= kEntryVersion) {
      stream.Get(entry->containerIndex);
      stream.Get(entry->shown);
    }
    containers_.push_back(std::move(entry));
  }
}

const std::u16string& ContainerFilter::containerName(int32_t containerIndex) {
  static const std::array<std::u16string, kContainerCount> kNames = {
      u"Unknown", u"Micro", u"Other", u"Regular", u"Large", u"Virtual", u"Not Listed"};
  static const std::u16string kUnknown = u"?";
  if (containerIndex < 0 || containerIndex >= kContainerCount) return kUnknown;
  return kNames[static_cast<size_t>(containerIndex)];
}
