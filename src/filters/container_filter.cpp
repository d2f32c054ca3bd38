#include "filters/container_filter.h"

#include <algorithm>
#include <array>

#include "cachedb/geocache.h"
#include "persist/entry_list.h"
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
    writeEntryList(stream, kRecordVersion, containers_, [](CStream& out, const ContainerEntry& entry) {
      out.Put(kEntryVersion);
      out.Put(entry.containerIndex);
      out.Put(entry.shown);
    });
    return;
  }
  readEntryList(stream, kRecordVersion, containers_, [](CStream& in, ContainerEntry& entry) {
    int32_t version = 0;
    in.Get(version);
    if (version >= kEntryVersion) {
      in.Get(entry.containerIndex);
      in.Get(entry.shown);
    }
    return version;
  });
}

const std::u16string& ContainerFilter::containerName(int32_t containerIndex) {
  static const std::array<std::u16string, kContainerCount> kNames = {
      u"Unknown", u"Micro", u"Other", u"Regular", u"Large", u"Virtual", u"Not Listed"};
  static const std::u16string kUnknown = u"?";
  if (containerIndex < 0 || containerIndex >= kContainerCount) return kUnknown;
  return kNames[static_cast<size_t>(containerIndex)];
}
