#include "ui/WindowStyles.h"

void ChangeWindowStyle(HWND window, int which, DWORD dropped, DWORD added) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(window, which));
  SetWindowLongW(window, which, static_cast<LONG>((style & ~dropped) | added));
}
