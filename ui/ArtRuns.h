// Window art stored as runs of premultiplied pixels (res/draw_art.py writes them): it decodes several times
// faster than a PNG, for the art a window shows as soon as the program starts.
//
// "RUNS", then the width, the height and the inflated size of the runs (32-bit little-endian), then the
// runs deflated (zlib). A run is a count (LEB128, at least 1) and one pixel as B, G, R, A, premultiplied;
// the runs cover the picture row after row, a run going on into the next row.
#pragma once

#include <cstddef>

#include "platform/atlimage.h"

// A 32-bit picture with alpha; false, and the image empty, when the data is not whole runs of a picture.
bool DecodeArtRuns(const void* data, size_t size, CImage* image);
