// Compiled as util/ code: the module is above util, so this must not compile.
#include "app/GlobalModule.h"
