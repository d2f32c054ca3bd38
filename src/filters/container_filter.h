// "Cache Containers": hides caches whose container index (see
// Geocache::containerIndex) has an entry switched off. An index without an
// entry passes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filters/cache_filter.h"

struct ContainerEntry {
  int32_t containerIndex = 0;
  bool shown = false;
};

class ContainerFilter : public CacheFilter {
 public:
  using Entries = std::vector<std::unique_ptr<ContainerEntry>>;

  static constexpr int32_t kContainerCount = 7;

  // Enabled off; one shown entry per container index 0 to 6.
  ContainerFilter();

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;

  // Entries keep their address until the list is re-read.
  const Entries& containers() const { return containers_; }

  // The name the configuration shows for a container index; "?" for any
  // other.
  static const std::u16string& containerName(int32_t containerIndex);

 private:
  Entries containers_;
};
