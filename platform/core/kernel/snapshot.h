// Reading the files of /proc for process snapshots.
#pragma once

#include <string>

namespace glider::core {

// The whole file, or empty when it cannot be read: a process may end while it is read,
// and that must never end the client (a stream would throw from inside its read).
std::string ReadProcessFile(const std::string& path);

}  // namespace glider::core
