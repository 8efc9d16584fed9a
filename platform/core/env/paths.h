// Folders of the current user, as the platform's file functions see them.
#pragma once

#include <optional>
#include <string>

namespace glider::core {

// $XDG_CONFIG_HOME, or $HOME/.config, without a final '/'.
std::string ConfigHome();
// $XDG_DATA_HOME, or $HOME/.local/share, without a final '/'.
std::string DataHome();

// The file that holds the mapping containing the address (the executable or a
// shared object); empty when none does.
std::string ObjectFileOf(const void* address);

// Tests set the executable path the process reports (GetModuleFileNameW with no module);
// nullopt returns to the real one.
void SetProgramPathOverride(std::optional<std::string> path);

}  // namespace glider::core
