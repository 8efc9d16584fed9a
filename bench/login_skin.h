// The login window with its skin only (no page), for the painting benchmarks.
#pragma once

class CGlobalModule;

constexpr int kLoginWidth = 1084;
constexpr int kLoginHeight = 685;

// Made once and shown at the screen's origin; the driver must be installed first.
CGlobalModule& LoginSkinModule();
