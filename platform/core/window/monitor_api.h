// The monitors as the core reads them from the driver.
#pragma once

#include "platform/windef.h"

namespace glider::core {

// The primary monitor's work area, with its origin.
RECT PrimaryWorkArea();

}  // namespace glider::core
