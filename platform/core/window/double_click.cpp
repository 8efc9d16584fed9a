/*
 * Keeps the press that opens a pair. Pairs tests each new press against it, clears it on a double
 * click and otherwise makes the new press the opener.
 */
#include "platform/core/window/double_click.h"

#include <cstdlib>

namespace glider::core {

bool DoubleClicks::Pairs(const ButtonPress& press, uint32_t maxTimeMs, int maxDistance) {
  // The time gap is taken in unsigned 32 bits, so it survives a wrap: a first press at 0xFFFFFF00
  // and a second at 0x40 are 320 ms apart.
  const bool pairs = first_ && first_->window == press.window && first_->button == press.button &&
                     static_cast<uint32_t>(press.timeMs - first_->timeMs) <= maxTimeMs &&
                     std::abs(press.x - first_->x) <= maxDistance &&
                     std::abs(press.y - first_->y) <= maxDistance;
  if (pairs)
    first_.reset();
  else
    first_ = press;
  return pairs;
}

}  // namespace glider::core
