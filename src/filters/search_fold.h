// Folding of texts for the search box: letter case and accents are ignored,
// so "krakow" finds "Kraków" and "strasse" finds "Straße". Each UTF-16 code
// unit folds to at most two units through a table that ICU fills once (the
// unit decomposed, its marks dropped, case-folded); the search then runs over
// the folded units without calling ICU per cache.
#pragma once

#include <string>
#include <string_view>

namespace search_fold {

// Appends the folded form of `text` to `out`. Surrogates and units without a
// letter's folding are kept as they are; combining marks vanish.
void appendFolded(std::u16string_view text, std::u16string& out);

inline std::u16string folded(std::u16string_view text) {
  std::u16string out;
  appendFolded(text, out);
  return out;
}

// The same folding done by ICU for a whole text (decompose, drop marks, fold
// case, compose), without the table: the reference the table is tested
// against.
std::u16string foldedByIcu(std::u16string_view text);

}  // namespace search_fold
