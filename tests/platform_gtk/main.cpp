#include <gtest/gtest.h>

#include "platform/gtk/gtk_driver.h"

// Needs an X display (ctest runs it under xvfb-run).
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  glider::gtk::Install();
  return RUN_ALL_TESTS();
}
