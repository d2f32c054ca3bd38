// The hints page of a cache: the hint exactly as the record holds it (still
// ROT13-encoded), with its line breaks made CR LF for a multi-line box. The
// Qt dialog shows displayText(); the preparation is shared with the ROT13
// helper, which starts from the same text.
#pragma once

#include <functional>
#include <string>

class Geocache;
class Platform;

class CCacheDetailsHints {
 public:
  static constexpr int kDialogId = 137;
  static constexpr int kTextBoxId = 1020;
  static constexpr const char16_t* kTitle = u"Hints";

  std::u16string text;

  // text with "<br>" and then "<BR>" replaced by CR LF; other spellings of
  // the tag stay visible.
  std::u16string displayText() const;
};

// The hint trimmed of tab, CR, LF, backspace and blank at both ends, with
// every line break as CR LF; empty when the hider gave none. The record is
// not changed.
std::u16string prepareHints(const std::u16string& encodedHints);

// "Show Hints": with no cache, nothing; with an empty hint, the message
// "The hider did not provide any hints."; otherwise runPage is given the
// page with its text set. True when the page was run.
bool showHints(Platform& platform, const Geocache* selected,
               const std::function<void(CCacheDetailsHints&)>& runPage);

// The text the "ROT13 Helper" starts with: the prepared hint of the selected
// cache, or empty.
std::u16string rot13HelperText(const Geocache* selected);
