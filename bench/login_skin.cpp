/*
 * Builds the login window with its skin on the first call, using string resources 103 and 109 as
 * its title and window class. Every later call returns that same module, which is never deleted.
 */
#include "bench/login_skin.h"

#include "app/GlobalModule.h"
#include "platform/winresource.h"

CGlobalModule& LoginSkinModule() {
  static CGlobalModule* module = [] {
    auto* m = new CGlobalModule();
    LoadStringW(nullptr, 103, m->title, 100);
    LoadStringW(nullptr, 109, m->windowClass, 100);
    RegisterWindowClass(nullptr);
    // The window is kLoginWidth by kLoginHeight at the screen's origin, set before Create.
    const RECT bounds{0, 0, kLoginWidth, kLoginHeight};
    m->formLogin.SetRect(&bounds);
    m->formLogin.Create(m->windowClass, m->title, nullptr, nullptr);
    m->formLogin.InitSkin();
    ShowWindow(m->formLogin.GetHwnd(), SW_SHOWNA);
    UpdateWindow(m->formLogin.GetHwnd());
    return m;
  }();
  return *module;
}
