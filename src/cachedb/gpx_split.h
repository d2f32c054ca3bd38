// Where a GPX file may be cut into parts that readers parse side by side:
// before `wpt` start tags in the root's content, found by a scan of the raw
// bytes that skips comments, CDATA sections and processing instructions.
// Only a plain document is cut: read as UTF-8, no document type
// declaration (its entities and default attributes would reach every part),
// and a root element `gpx`. The scan cannot see how deep a `wpt` stands;
// the parts' parsers prove that (see CacheDatabase::load): a cut that is not
// in the root's content makes a part fail, and the file is read in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GpxSplit {
  // The offset of the `<` that starts each part after the first; empty when
  // the file is read in one piece.
  std::vector<uint64_t> cuts;
  // The start tag each later part is framed by: `gpx` with the root's
  // namespace declarations.
  std::string frame;
  // Why the file is read in one piece (for tests).
  std::string reason;
};

// Looks for up to parts - 1 cuts near equal shares of the file's `size`
// bytes, read from `descriptor` with positioned reads.
GpxSplit splitGpxFile(int descriptor, uint64_t size, size_t parts);
