/*
 * Turns a cache's stored hint into the text of the hints page. prepareHints() trims it and settles
 * its line breaks, showHints() either runs the page with the result or reports that there is none,
 * and displayText() replaces break tags only when the page asks.
 */
#include "pages/cache_details_hints.h"

#include "cachedb/geocache.h"
#include "persist/text_util.h"
#include "platform/platform.h"

namespace {

void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // The search resumes after the inserted text, so a replacement is not scanned again. An empty
  // `from` would match for ever.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::u16string CCacheDetailsHints::displayText() const {
  std::u16string shown = text;
  replaceAll(shown, u"<br>", u"\r\n");
  replaceAll(shown, u"<BR>", u"\r\n");
  return shown;
}

std::u16string prepareHints(const std::u16string& encodedHints) {
  const std::u16string hint = trimmed(encodedHints);
  std::u16string prepared;
  prepared.reserve(hint.size() + 16);
  for (char16_t c : hint) {
    // Dropping CR first keeps CR LF from becoming CR CR LF; a lone CR vanishes.
    if (c == u'\r') continue;
    if (c == u'\n') prepared += u'\r';
    prepared += c;
  }
  return prepared;
}

bool showHints(Platform& platform, const Geocache* selected,
               const std::function<void(CCacheDetailsHints&)>& runPage) {
  if (selected == nullptr) return false;
  CCacheDetailsHints page;
  page.text = prepareHints(selected->encodedHints);
  if (page.text.empty()) {
    platform.messageBox(u"The hider did not provide any hints.", u"Hummm...", MessageIcon::Information,
                        MessageButtons::Ok);
    return false;
  }
  runPage(page);
  return true;
}

std::u16string rot13HelperText(const Geocache* selected) {
  return selected == nullptr ? std::u16string() : prepareHints(selected->encodedHints);
}
