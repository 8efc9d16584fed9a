// What GTK and the web engine keep in a process for its life once they are initialised:
// a host that unloaded the client still has these, and nothing else of it.
#pragma once

#include <string>

namespace glider::host {

// The kind of thing kept that this thread or descriptor is, with at most how many of it
// stay; an empty kind: nothing the toolkit keeps.
struct KeptKind {
  std::string kind;
  int most = 0;
};

KeptKind KeptThread(const std::string& name, const std::string& processName);
KeptKind KeptDescriptor(const std::string& target);

}  // namespace glider::host
