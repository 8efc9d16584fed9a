// Compiled as forms/ code: what lies below forms compiles, so the refusals above are about layers.
#include "browser/BrowserView.h"
#include "platform/windows.h"
#include "ui/KXForm.h"
#include "util/Text.h"
