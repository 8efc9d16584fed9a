/*
 * Takes stock of the host process from /proc and from the X server. Snapshot gathers thread names
 * and child pids from each task's files and descriptor targets from /proc/self/fd.
 * WindowsOfThisProcess lists the windows whose _NET_WM_PID matches this process, and IsMapped
 * searches /proc/self/maps for a library's resolved path. Each call opens and closes what it
 * reads, including its own X connection, so calls can be repeated in any order, as the host does
 * before the load and after each round.
 */
#include "tools/host/process_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace glider::host {

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Only the first line is read, and a missing file gives empty text, so a thread that ended
// mid-listing still adds an entry with an empty name.
std::string FirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

// The listing itself is open while the folder is read: left out by the caller.
std::map<int, std::string> Descriptors() {
  std::map<int, std::string> found;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return found;
  const int own = dirfd(d);
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd == own) continue;
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    // readlink does not end the text with a zero, so its returned length is used. A failed or
    // empty link is recorded as "?" so the descriptor still counts.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    found[fd] = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
  }
  closedir(d);
  return found;
}

bool OwnedBy(Display* display, Window w, Atom pidAtom, long pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  bool ours = false;
  // Asks for one 32-bit item from offset 0 without deleting the property. When the call fails or
  // the property is absent, data stays null and the window is not counted as ours.
  if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) ==
          Success &&
      data) {
    // Xlib hands back format-32 data as longs, hence the read through long and the pid passed as
    // long. Only a single CARDINAL equal to the pid matches.
    ours = type == XA_CARDINAL && format == 32 && count == 1 && *reinterpret_cast<long*>(data) == pid;
    XFree(data);
  }
  return ours;
}

}  // namespace

ProcessState Snapshot() {
  ProcessState s;
  for (const std::string& task : Entries("/proc/self/task")) {
    // A multiset keeps threads with the same name as separate entries. Each task's children file
    // lists only that thread's children, so the set merges them across tasks.
    s.threads.insert(FirstLine("/proc/self/task/" + task + "/comm"));
    std::istringstream children(FirstLine("/proc/self/task/" + task + "/children"));
    for (int pid; children >> pid;) s.children.insert(pid);
  }
  s.descriptors = Descriptors();
  return s;
}

std::vector<std::pair<unsigned long, bool>> WindowsOfThisProcess() {
  std::vector<std::pair<unsigned long, bool>> found;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return found;
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // A window manager reparents toplevels into its frames: look one level below each frame too.
  std::vector<Window> candidates;
  // Only the root's children and their direct children are checked. A window nested deeper is not
  // found.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      candidates.push_back(children[i]);
      Window r = 0, p = 0, *inner = nullptr;
      unsigned int n = 0;
      if (XQueryTree(display, children[i], &r, &p, &inner, &n)) {
        candidates.insert(candidates.end(), inner, inner + n);
        if (inner) XFree(inner);
      }
    }
    if (children) XFree(children);
  }
  for (Window w : candidates) {
    if (!OwnedBy(display, w, pidAtom, static_cast<long>(getpid()))) continue;
    XWindowAttributes a;
    // A window whose attributes cannot be read counts as unmapped, while an unviewable one counts
    // as mapped.
    const bool mapped = XGetWindowAttributes(display, w, &a) && a.map_state != IsUnmapped;
    found.emplace_back(w, mapped);
  }
  XCloseDisplay(display);
  return found;
}

bool IsMapped(const std::string& path) {
  char real[PATH_MAX];
  // The path is resolved when possible, because the maps file shows resolved paths. If it cannot
  // be resolved, the path is used as given.
  const std::string wanted = realpath(path.c_str(), real) ? real : path;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // The mapped path runs from the first '/' of the line to its end, and it must equal the wanted
    // path exactly.
    const size_t at = line.find('/');
    if (at != std::string::npos && line.compare(at, std::string::npos, wanted) == 0) return true;
  }
  return false;
}

}  // namespace glider::host
