#include "persist/data_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "test_support.h"

// One holder at a time, whichever object of whichever process asks; the lock
// is the folder's, beside the settings file, and never reached through a link.
TEST(DataLock, OneHolderAtATimeAndNeverThroughALink) {
  const TempDir temp;
  CDataLock first(temp.file("Config/Kestrava.dat"));
  EXPECT_EQ(first.path(), temp.file("Config/Kestrava.lock"));
  ASSERT_EQ(first.tryLock(), CDataLock::Result::Taken);
  CDataLock second(temp.file("Config/Other.dat"));
  EXPECT_EQ(second.tryLock(), CDataLock::Result::Held);
  first.unlock();
  EXPECT_EQ(second.tryLock(), CDataLock::Result::Taken);
  EXPECT_EQ(std::filesystem::status(second.path()).permissions(), std::filesystem::perms(0600));

  const std::string target = temp.file("victim");
  writeFileBytes(target, "mine");
  std::filesystem::create_directories(temp.file("planted"));
  std::filesystem::create_symlink(target, temp.file("planted/Kestrava.lock"));
  CDataLock planted(temp.file("planted/Kestrava.dat"));
  EXPECT_EQ(planted.tryLock(), CDataLock::Result::Failed);
  EXPECT_EQ(planted.error(), ELOOP);
  EXPECT_EQ(readFileBytes(target), "mine");
}
