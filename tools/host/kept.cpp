#include "tools/host/kept.h"

namespace glider::host {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

KeptKind KeptThread(const std::string& name, const std::string& processName) {
  // GLib's worker context: started by GIO on first use, never stopped.
  if (name == "gmain") return {"GLib's worker context", 1};
  // The engine's memory-pressure monitor: one per process, never stopped.
  if (name == "PressureMonitor") return {"the engine's memory-pressure monitor", 1};
  // Mesa behind the engine's EGL display, which the engine never terminates: a rasterizer
  // thread per core, the shader-cache queue, and two queues without a name of their own
  // (an unnamed thread carries the process's name), as has one JavaScriptCore helper.
  if (StartsWith(name, "llvmpipe-")) return {"Mesa's rasterizer", 64};
  if (name.find(":disk$") != std::string::npos) return {"Mesa's shader cache", 1};
  if (name == processName) return {"unnamed threads of Mesa and JavaScriptCore", 3};
  return {};
}

KeptKind KeptDescriptor(const std::string& target) {
  // GDK's default display: GTK 3 opens it once per process and cannot close it.
  if (StartsWith(target, "socket:")) return {"the X connection", 1};
  // The wake-ups of GLib's default main context and of its worker context.
  if (target == "anon_inode:[eventfd]") return {"GLib's main contexts", 2};
  // Read by the engine's memory-pressure monitor for as long as it runs.
  if (target == "/proc/meminfo" || target == "/proc/zoneinfo" ||
      (StartsWith(target, "/proc/") && target.ends_with("/cgroup")) || StartsWith(target, "/sys/fs/cgroup/"))
    return {"the memory-pressure monitor's files", 8};
  // The engine's cryptographic random source (WTF), opened on first use, never closed.
  if (target == "/dev/urandom") return {"the engine's random source", 1};
  return {};
}

}  // namespace glider::host
