// Our own addition to GDI: a picture's art at a higher scale, drawn in its place on windows shown at that
// scale (GDK_SCALE=2); the picture itself is what every other drawing uses.
#pragma once

#include "platform/windef.h"

// Gives bitmap a copy of fine, which is scale times its size and of its depth, as its fine picture.
BOOL SetBitmapFinePicture(HBITMAP bitmap, HBITMAP fine, int scale);
