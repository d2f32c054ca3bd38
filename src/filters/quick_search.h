// The search box: while it holds a text, the list shows only the caches whose
// code, name, owner or placed-by holds that text, ignoring letter case and
// accents. It is not one of the saved filters: it lives for the session and
// combines with whatever filters are on.
#pragma once

#include <string>
#include <string_view>

class Geocache;

class QuickSearch {
 public:
  // An empty text (or one of blanks only) matches every cache.
  void setText(std::u16string_view text);
  const std::u16string& text() const { return text_; }
  bool active() const { return !needle_.empty(); }

  bool matches(const Geocache& cache);

 private:
  bool fieldMatches(std::u16string_view field);

  std::u16string text_;
  std::u16string needle_;  // text_ trimmed and folded
  std::u16string folded_;  // reused for every field of every cache
};
