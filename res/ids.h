// Resource ids of the build being compiled, as glider::res::ids: the program's or the
// shared library's (chosen in lib/BuildSwitches.h). Both lists come from res/draw_art.py.
#pragma once

#include "lib/BuildSwitches.h"
