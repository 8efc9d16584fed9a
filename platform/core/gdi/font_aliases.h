// Our fontconfig aliases for Windows face names (res/fonts/glider-fonts.conf), compiled in
// so that an installed program reads nothing from the source tree.
#pragma once

namespace glider::core::gdi {

extern const char kFontAliases[];

}  // namespace glider::core::gdi
