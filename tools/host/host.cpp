// Loads the client library, runs the client on this thread, unloads the library and checks
// that the process is as it was before the load: no window of it mapped, no child process,
// its threads and descriptors back, apart from what GTK and the web engine keep for the
// life of the process once initialised (kept.h).
//
//   glider-host [--rounds N] [--hold] LIBRARY [client switches]
//
// --rounds N loads, runs and unloads the client N times in a row; --hold waits, after the
// report, until standard input closes, so that a test can look at the process as it is.
// The report (standard output) lists, tab-separated, what the process had before the load
// and what each round kept. Exit status: 0 clean, 1 the library or its export could not
// be loaded, 2 bad usage, 3 something of the client was left.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "tools/host/kept.h"
#include "tools/host/process_state.h"

namespace {

using glider::host::KeptKind;
using glider::host::ProcessState;

// Threads and engine processes end a moment after they are told to.
constexpr auto kSettleTime = std::chrono::seconds(15);

template <class Set>
Set Added(const Set& now, const Set& before) {
  Set added = now;
  for (const auto& item : before)
    if (auto at = added.find(item); at != added.end()) added.erase(at);
  return added;
}

std::multiset<std::string> Targets(const ProcessState& s) {
  std::multiset<std::string> targets;
  for (const auto& [fd, target] : s.descriptors) targets.insert(target);
  return targets;
}

void Print(const std::string& what, const std::multiset<std::string>& items) {
  std::printf("glider-host: %s:", what.c_str());
  for (const std::string& i : items) std::printf("\t%s", i.c_str());
  std::printf("\n");
}

struct Left {
  std::multiset<std::string> threads, descriptors;
  std::set<int> children;
  int windows = 0, mapped = 0;
};

Left LeftSince(const ProcessState& before) {
  ProcessState now = glider::host::Snapshot();
  Left left{Added(now.threads, before.threads), Added(Targets(now), Targets(before)),
            Added(now.children, before.children)};
  for (auto [id, mapped] : glider::host::WindowsOfThisProcess()) {
    ++left.windows;
    if (mapped) ++left.mapped;
  }
  return left;
}

// What is left that the toolkit does not keep, one line each; empty when nothing.
std::string Faults(const Left& left, const std::string& processName) {
  std::string faults;
  auto check = [&](const std::multiset<std::string>& items, auto kindOf, const char* what) {
    std::map<std::string, int> counts;
    for (const std::string& item : items) {
      KeptKind k = kindOf(item);
      if (k.kind.empty() || ++counts[k.kind] > k.most) faults += std::string(what) + " left: " + item + "\n";
    }
  };
  check(left.threads, [&](const std::string& n) { return glider::host::KeptThread(n, processName); }, "thread");
  check(left.descriptors, glider::host::KeptDescriptor, "descriptor");
  if (!left.children.empty()) faults += std::to_string(left.children.size()) + " child processes left\n";
  if (left.mapped > 0) faults += std::to_string(left.mapped) + " windows left mapped\n";
  // GDK's client leader: an unmapped window of the display GTK keeps.
  if (left.windows - left.mapped > 1) faults += std::to_string(left.windows - left.mapped) + " windows left\n";
  return faults;
}

std::string ProcessName() {
  char name[32] = {};
  if (FILE* f = std::fopen("/proc/self/comm", "r")) {
    if (std::fgets(name, sizeof name, f)) name[std::strcspn(name, "\n")] = '\0';
    std::fclose(f);
  }
  return name;
}

int Usage() {
  std::fputs("usage: glider-host [--rounds N] [--hold] LIBRARY [client switches]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1;
  bool hold = false;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--hold") == 0)
      hold = true;
    else if (std::strcmp(argv[arg], "--rounds") == 0 && arg + 1 < argc)
      rounds = std::atoi(argv[++arg]);
    else
      return Usage();
  }
  if (arg >= argc || rounds < 1) return Usage();
  const char* path = argv[arg];
  const std::string processName = ProcessName();

  const ProcessState before = glider::host::Snapshot();
  Print("threads before", before.threads);
  Print("descriptors before", Targets(before));
  std::fflush(stdout);
  // Each kind kept has its most (kept.cpp): a later run that piled up more would exceed it.
  std::string faults;
  for (int round = 1; round <= rounds && faults.empty(); ++round) {
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "glider-host: %s\n", dlerror());
      return 1;
    }
    auto start = reinterpret_cast<void (*)()>(dlsym(lib, "StartGlider"));
    if (!start) {
      std::fprintf(stderr, "glider-host: no StartGlider in %s\n", path);
      dlclose(lib);
      return 1;
    }
    start();
    if (dlclose(lib) != 0) {
      std::fprintf(stderr, "glider-host: %s\n", dlerror());
      return 1;
    }
    const std::string r = "round " + std::to_string(round);
    std::printf("glider-host: %s: library %s\n", r.c_str(),
                glider::host::IsMapped(path) ? "still mapped" : "unloaded");
    Left left = LeftSince(before);
    const auto deadline = std::chrono::steady_clock::now() + kSettleTime;
    while (!(faults = Faults(left, processName)).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      left = LeftSince(before);
    }
    Print(r + ": threads kept", left.threads);
    Print(r + ": descriptors kept", left.descriptors);
    std::printf("glider-host: %s: children %zu, windows %d, mapped %d\n", r.c_str(), left.children.size(),
                left.windows, left.mapped);
    std::fflush(stdout);
  }
  if (!faults.empty()) std::fprintf(stderr, "glider-host: the client left:\n%s", faults.c_str());
  if (hold) {
    std::printf("glider-host: holding\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
  }
  return faults.empty() ? 0 : 3;
}
