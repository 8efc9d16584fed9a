// The shared library's only export.
#include "lib/start_glider.h"

#include <cstdio>

#include "app/GlobalModule.h"
#include "platform/core/kernel/thread_slot.h"
#include "platform/core/resource_module.h"
#include "platform/gtk/gtk_driver.h"

namespace {

// Destroyed after the module, at the library's unload: the per-thread state goes with it.
struct ThreadSlotsEnd {
  ~ThreadSlotsEnd() { glider::core::EndThreadSlots(); }
} gThreadSlotsEnd;

}  // namespace

// Constructed when the library is loaded: loads the settings and counts the run.
static CGlobalModule gModuleInstance;

extern "C" __attribute__((visibility("default"))) void StartGlider() {
  // The module serves one run per load of the library.
  static bool started = false;
  if (started) {
    std::fputs("StartGlider: the client runs once per load of the library; unload and load it again\n", stderr);
    return;
  }
  started = true;
  glider::gtk::Install();
  auto instance =
      reinterpret_cast<HINSTANCE>(const_cast<glider::core::ResourceModule*>(&glider_resource_module()));
  RunClient(instance);
  // The host goes on without the client: its threads end, its windows go (the special
  // launch modes leave the login window, a normal start the background), the web engine
  // and its processes end, and this thread keeps nothing of it.
  gModuleInstance.Shutdown();
  for (HWND w : {gModuleInstance.formLogin.GetHwnd(), gModuleInstance.formBack.GetHwnd()})
    if (IsWindow(w)) DestroyWindow(w);
  glider::gtk::Uninstall();
  glider::core::ReleaseThreadSlotsHere();
}
