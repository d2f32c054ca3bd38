// Ignore and its undo on a fake context: every selected cache goes, the
// owner's caches go, and Undo takes back exactly the caches the last Ignore
// put on the ignore list.
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/filters/filter_config_commands.h"
#include "cachedb/geocache.h"
#include "filters/cache_lists_filter.h"

namespace {

class IgnoreCommandTest : public RoomTest {
 protected:
  IgnoreCommandTest() { installFilterConfigCommands(registry, context); }
  Geocache* cache(const std::u16string& code) {
    for (const auto& entry : context.session().database().caches)
      if (entry->code == code) return entry.get();
    return nullptr;
  }
  std::vector<std::u16string> listed() {
    std::vector<std::u16string> codes;
    for (const ListRow& row : context.session().rows()) codes.push_back(row.cache->code);
    return codes;
  }
  CacheListsFilter& filter() { return *context.session().cacheListsFilter(); }
};

}  // namespace

TEST_F(IgnoreCommandTest, UndoTakesBackOnlyWhatTheLastIgnoreAdded) {
  openThree();
  EXPECT_FALSE(registry.isEnabled(kCmdUndoIgnore));
  // GCB ignored on its own first: the next Ignore's undo leaves it ignored.
  context.selected = cache(u"GCB");
  run(kCmdIgnoreCache);
  context.selectCaches({cache(u"GCA"), cache(u"GCB"), cache(u"GCC")});
  run(kCmdIgnoreCache);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(context.refilters, 1);
  ASSERT_TRUE(registry.isEnabled(kCmdUndoIgnore));
  run(kCmdUndoIgnore);
  EXPECT_EQ(listed(), std::vector<std::u16string>({u"GCA", u"GCC"}));
  EXPECT_EQ(filter().ignoredIds(), std::vector<int32_t>({cache(u"GCB")->cacheId}));
  EXPECT_EQ(context.selectedCaches(), std::vector<Geocache*>({cache(u"GCA"), cache(u"GCC")}));
  EXPECT_FALSE(registry.isEnabled(kCmdUndoIgnore));
}

TEST_F(IgnoreCommandTest, IgnoringAnOwnerCanBeUndoneToo) {
  openThree();
  // "Zed" owns GCB and GCC ("zed" of GCA is another owner).
  context.selected = cache(u"GCB");
  platform.messageAnswers = {DialogResult::Ok};
  run(kCmdIgnoreOwner);
  EXPECT_EQ(listed(), std::vector<std::u16string>({u"GCA"}));
  run(kCmdUndoIgnore);
  EXPECT_EQ(listed(), std::vector<std::u16string>({u"GCA", u"GCC", u"GCB"}));
  EXPECT_TRUE(filter().ignoredIds().empty());
}
