/*
 * Test entry point: installs the headless driver and makes every scratch-home change reset the
 * client's folder caches.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_driver.h"
#include "tests/support/platform/scratch_home.h"
#include "util/Folders.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  glider::headless::Install();
  glider::test::SetHomeChangedHook(glider::util::ResetFolderCachesForTesting);
  return RUN_ALL_TESTS();
}
