// Plays another program on the same desktop (end-to-end tests): finds the top-level
// windows of a class with FindWindowExW and posts each message number to each of them
// with PostMessageW. Prints "FOUND N"; exits 0 when it found a window, 1 when none.
//   post-probe CLASS MESSAGE...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/text/utf.h"
#include "platform/gtk/gtk_driver.h"
#include "platform/winuser.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: post-probe CLASS MESSAGE...\n", stderr);
    return 2;
  }
  glider::gtk::Install();
  const std::wstring cls = glider::core::Utf8ToWide(argv[1]);
  std::vector<HWND> found;
  for (HWND w = FindWindowW(cls.c_str(), nullptr); w; w = FindWindowExW(nullptr, w, cls.c_str(), nullptr))
    found.push_back(w);
  for (int i = 2; i < argc; ++i)
    for (HWND w : found)
      if (!PostMessageW(w, static_cast<UINT>(std::strtoul(argv[i], nullptr, 0)), 0, 0))
        std::fprintf(stderr, "post-probe: window %p is gone\n", static_cast<void*>(w));
  std::printf("FOUND %zu\n", found.size());
  return found.empty() ? 1 : 0;
}
