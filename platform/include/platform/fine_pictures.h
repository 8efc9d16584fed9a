// Our own addition to GDI: a picture's art at a higher scale, drawn in its place on windows shown at that
// scale (GDK_SCALE=2); the picture itself is what every other drawing uses.
#pragma once

#include <functional>

#include "platform/windef.h"

// Gives bitmap a copy of fine, which is scale times its size and of its depth, as its fine picture.
BOOL SetBitmapFinePicture(HBITMAP bitmap, HBITMAP fine, int scale);
// Gives bitmap a maker of its fine picture instead, called the first time the bitmap is drawn onto pixels
// shown at that scale, so that art no window shows is never decoded. What make returns is taken as
// SetBitmapFinePicture takes fine, then deleted; null leaves the bitmap without a fine picture.
BOOL SetBitmapFineArt(HBITMAP bitmap, std::function<HBITMAP()> make, int scale);
