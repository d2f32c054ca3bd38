/*
 * Checks how a hint is trimmed, broken into lines and shown, with a fake platform that records
 * message boxes instead of opening them. The page callback is a lambda, so a test can tell whether
 * the page was run and what it would show.
 */
#include "pages/cache_details_hints.h"

#include <gtest/gtest.h>

#include "cachedb/geocache.h"
#include "pages/fake_platform_test_support.h"

namespace {

TEST(PrepareHints, TrimsAndMakesEveryLineBreakCrLf) {
  // In the fourth case the outer CR LF and blanks are trimmed, while the lone CR inside is dropped
  // and joins the two halves.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"  \r\n\b\t ", u""},
      {u"", u""},
      {u"Haqre\ngur\r\nebpx", u"Haqre\r\ngur\r\nebpx"},
      {u"\r\n Bar\rgjb \n", u"Bargjb"},
      {u"n<br>b", u"n<br>b"},
  };
  for (const auto& [hint, expected] : cases) EXPECT_EQ(prepareHints(hint), expected);
}

TEST(CacheDetailsHints, ShowsBreakTagsInExactCaseAsLineBreaks) {
  CCacheDetailsHints page;
  // "<Br>" matches neither of the two replaced spellings and stays as text.
  page.text = u"one<br>two<BR>three<Br>four";
  EXPECT_EQ(page.displayText(), u"one\r\ntwo\r\nthree<Br>four");
}

TEST(ShowHints, TellsTheUserWhenTheHiderGaveNoHint) {
  PagesTestPlatform platform;
  Geocache cache;
  cache.encodedHints = u" \r\n  ";
  bool ran = false;
  EXPECT_FALSE(showHints(platform, &cache, [&](CCacheDetailsHints&) { ran = true; }));
  EXPECT_FALSE(ran);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"The hider did not provide any hints.");
  EXPECT_EQ(platform.messages[0].title, u"Hummm...");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  // The hint is prepared on a copy, so the record keeps its blanks.
  EXPECT_EQ(cache.encodedHints, u" \r\n  ");
}

TEST(ShowHints, RunsThePageWithTheEncodedHintAndTheRot13HelperStartsFromTheSameText) {
  PagesTestPlatform platform;
  Geocache cache;
  cache.encodedHints = u"\nHaqre gur\nebpx\n";
  std::u16string shown;
  EXPECT_TRUE(showHints(platform, &cache, [&](CCacheDetailsHints& page) { shown = page.displayText(); }));
  EXPECT_EQ(shown, u"Haqre gur\r\nebpx");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(rot13HelperText(&cache), u"Haqre gur\r\nebpx");
}

TEST(ShowHints, DoesNothingWithoutASelectedCache) {
  PagesTestPlatform platform;
  // FAIL() in the callback makes the test fail if the page is run at all.
  EXPECT_FALSE(showHints(platform, nullptr, [](CCacheDetailsHints&) { FAIL(); }));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(rot13HelperText(nullptr), u"");
}

}  // namespace
