// What a host process can see of itself: its threads, descriptors, children and X windows.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace glider::host {

struct ProcessState {
  std::multiset<std::string> threads;          // by name (/proc/self/task/*/comm)
  std::map<int, std::string> descriptors;      // number -> what it refers to
  std::set<int> children;                      // live child processes
};

ProcessState Snapshot();

// Top-level X windows that carry this process's id (_NET_WM_PID), as (id, mapped).
std::vector<std::pair<unsigned long, bool>> WindowsOfThisProcess();

// Whether a file is mapped into this process (/proc/self/maps).
bool IsMapped(const std::string& path);

}  // namespace glider::host
