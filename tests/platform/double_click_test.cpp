// Pairing presses into double clicks as Windows does: a quick second press pairs, a third
// quick press starts a new pair, and another button, window or place does not pair.
#include "platform/core/window/double_click.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using glider::core::ButtonPress;
using glider::core::DoubleClicks;

// Pairing window in the same units as the press times, inclusive: a gap of 400 (1000 to 1400)
// pairs and a gap of 401 (1000 to 1401) does not. Times are unsigned, so the gap from 0xFFFFFFF0
// to 60 wraps to 76 and still pairs.
constexpr uint32_t kTime = 400;
// Largest distance on each axis, inclusive: (15, 5) is 5 away from (10, 10) both ways and pairs,
// while (16, 10) is 6 away and does not.
constexpr int kDistance = 5;
const char windowA = 'a', windowB = 'b';

// Each press is written as window, button, time, x and y; doubles holds, press by press, whether
// Pairs should call it the second press of a pair.
struct Case {
  const char* what;
  std::vector<ButtonPress> presses;
  std::vector<bool> doubles;
};

TEST(DoubleClicks, PairsPressesAsWindowsDoes) {
  const Case cases[] = {
      {"a quick second press", {{&windowA, 1, 1000, 10, 10}, {&windowA, 1, 1080, 10, 10}}, {false, true}},
      {"a third quick press starts a new pair",
       {{&windowA, 1, 1000, 10, 10},
        {&windowA, 1, 1080, 10, 10},
        {&windowA, 1, 1160, 10, 10},
        {&windowA, 1, 1240, 10, 10}},
       {false, true, false, true}},
      {"a triple press",
       {{&windowA, 3, 0, 0, 0}, {&windowA, 3, 80, 0, 0}, {&windowA, 3, 160, 0, 0}},
       {false, true, false}},
      {"too late", {{&windowA, 1, 1000, 10, 10}, {&windowA, 1, 1401, 10, 10}}, {false, false}},
      {"just in time and place", {{&windowA, 1, 1000, 10, 10}, {&windowA, 1, 1400, 15, 5}}, {false, true}},
      {"too far", {{&windowA, 1, 1000, 10, 10}, {&windowA, 1, 1080, 16, 10}}, {false, false}},
      {"another button", {{&windowA, 1, 1000, 10, 10}, {&windowA, 3, 1080, 10, 10}}, {false, false}},
      {"another window", {{&windowA, 1, 1000, 10, 10}, {&windowB, 1, 1080, 10, 10}}, {false, false}},
      {"a late press opens the next pair",
       {{&windowA, 1, 1000, 10, 10}, {&windowA, 1, 2000, 10, 10}, {&windowA, 1, 2080, 10, 10}},
       {false, false, true}},
      {"the event clock wraps",
       {{&windowA, 1, 0xFFFFFFF0u, 10, 10}, {&windowA, 1, 60, 10, 10}},
       {false, true}},
  };
  for (const Case& c : cases) {
    // A fresh tracker for each case, so no press from an earlier case can pair with the first
    // press here.
    DoubleClicks pairs;
    std::vector<bool> got;
    for (const ButtonPress& p : c.presses) got.push_back(pairs.Pairs(p, kTime, kDistance));
    EXPECT_EQ(got, c.doubles) << c.what;
  }
}

}  // namespace
