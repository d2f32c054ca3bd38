// Where a GPX file may be cut into parts that readers parse side by side:
// before `wpt` start tags in the root's content, found by a scan of the raw
// bytes that skips comments, CDATA sections and processing instructions.
// Only a plain document is cut: read as UTF-8, no document type
// declaration (its entities and default attributes would reach every part),
// and a root element `gpx`. A file is scanned from each share of it on, not
// from its start, so the scan cannot see how deep a `wpt` stands or whether
// markup that began before the share holds it; the parts' parsers prove
// both (see CacheDatabase::readInParts): a cut that is not in the root's
// content makes a part fail, and the file is read in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The same scan over a document that arrives in pieces (an archive's entry as
// it is inflated), its bytes so far in memory.
//
// The head: where the root's content starts (rootEnd, after the root's start
// tag) and the frame; rootEnd 0 with a reason when the document cannot be
// cut, and `more` when the bytes end before that is known.
struct GpxHead {
  uint64_t rootEnd = 0;
  std::string frame;
  std::string reason;
  bool more = false;
};
GpxHead readGpxHead(std::string_view bytes);
// The first cut at or after `share` in `bytes`, which stand in the root's
// content at `at`; kNoGpxCut when the bytes end first (`at` has moved past
// the markup skipped, so a call over more bytes goes on from there) or a
// document type declaration stands in the content (`documentType`: no cut
// may be made).
inline constexpr uint64_t kNoGpxCut = UINT64_MAX;
uint64_t findGpxCut(std::string_view bytes, uint64_t& at, uint64_t share, bool& documentType);
