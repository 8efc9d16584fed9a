// Which button presses are double clicks, by the rule of Windows: the second press of one
// button on one window, soon and near enough after the first. The press that makes a double
// click ends its pair, so a third quick press starts a new one.
#pragma once

#include <cstdint>
#include <optional>

namespace glider::core {

struct ButtonPress {
  const void* window = nullptr;  // what the press landed on
  unsigned button = 0;
  uint32_t timeMs = 0;  // the desktop's event time; it wraps
  int x = 0, y = 0;     // screen point
};

class DoubleClicks {
 public:
  // True when press makes a double click with the press before it (at most maxTimeMs later
  // and maxDistance pixels away on each axis).
  bool Pairs(const ButtonPress& press, uint32_t maxTimeMs, int maxDistance);

 private:
  std::optional<ButtonPress> first_;  // the press that opens a pair
};

}  // namespace glider::core
