// Reading what a window has drawn into its pixels, for tests on the headless driver.
#pragma once

#include <cstdint>

#include "platform/windef.h"

namespace glider::test {

// The colour of a pixel of the window as drawn, 0x00RRGGBB; 0xFFFFFFFF outside its pixels.
uint32_t WindowPixel(HWND h, int x, int y);

// How near the window's pixels in r come to colour (COLORREF): over those pixels, the smallest
// largest difference of one channel; 255 when r holds none of its pixels.
int NearestTo(HWND h, const RECT& r, COLORREF colour);

}  // namespace glider::test
