// Reading desktop entries the way a desktop does, written from the Desktop Entry rules
// on their own (not from the client's writer), so tests can check what a log-on starts.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace glider::test {

// The keys of the [Desktop Entry] group, values as written (not unescaped).
std::map<std::string, std::string> ReadDesktopEntry(const std::filesystem::path& file);

// The program and arguments an Exec value runs; nullopt when the value breaks the rules
// (unbalanced quotes, a reserved character outside quotes, a field code).
std::optional<std::vector<std::string>> ExecArguments(const std::string& value);

}  // namespace glider::test
