// "States" and "Countries": one class, two instances. Each keeps text values
// collected from the loaded data with a shown flag and hides caches whose
// state (id 4) or country (any other id) equals a value switched off.
// Values compare exactly, case included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filters/cache_filter.h"

struct StringEntry {
  std::u16string value;
  bool shown = false;
};

class StringFilter : public CacheFilter {
 public:
  using Entries = std::vector<std::unique_ptr<StringEntry>>;

  // Enabled off, no values.
  StringFilter(int32_t id, std::u16string name);

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;

  // Appends each text no entry holds yet, switched off, so values first seen
  // in a newly loaded file hide their caches until the user allows them.
  void MergeValues(const std::vector<std::u16string>& values);
  // Deletes the entry; an entry not in the list is ignored.
  void RemoveEntry(StringEntry* entry);

  // Entries keep their address until removed or the list is re-read.
  const Entries& entries() const { return entries_; }

 private:
  const std::u16string& testedField(const Geocache& cache) const;

  Entries entries_;
};
