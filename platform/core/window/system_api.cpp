// System parameters, message boxes and popup menus.
#include <functional>

#include "platform/core/resources/menu.h"
#include "platform/errhandlingapi.h"
#include "platform/core/window/driver.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/monitor_api.h"
#include "platform/core/window/window_manager.h"
#include "platform/winresource.h"

using namespace glider::core;

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) {
  WindowManager& m = WindowManager::Get();
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = PrimaryWorkArea();
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = m.dragFullWindows ? TRUE : FALSE;
      return TRUE;
    case SPI_SETDRAGFULLWINDOWS:
      m.dragFullWindows = param != 0;
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

// Runs fn on the thread that owns the owner window (the user-interface thread when there is
// none) and blocks only the calling thread meanwhile.
void OnOwnerThread(HWND owner, const std::function<void()>& fn) {
  std::shared_ptr<ThreadQueue> queue;
  {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (Window* w = m.Find(owner)) queue = w->queue;
  }
  if (!queue) queue = UiQueue();
  if (!queue || queue->thread == std::this_thread::get_id()) {
    fn();
    return;
  }
  CallOn(*queue, fn);
}

std::vector<PopupMenuEntry> EntriesOf(const Menu& menu) {
  std::vector<PopupMenuEntry> entries;
  for (const MenuItem& item : menu.items) {
    PopupMenuEntry e;
    e.id = item.popup ? 0 : item.id;
    e.text = item.text;
    e.checked = item.flags & MF_CHECKED;
    e.grayed = item.flags & (MF_GRAYED | MF_DISABLED);
    e.separator = item.flags & MF_SEPARATOR;
    if (item.popup) e.submenu = EntriesOf(*item.popup);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  MessageBoxRequest request{owner, text ? text : L"", caption ? caption : L"", type};
  int result = 0;
  OnOwnerThread(owner, [&] {
    // Counted on the owner, so that activating it can bring the box forward instead.
    auto count = [owner](int step) {
      if (Window* w = WindowManager::Get().Find(owner)) w->openMessageBoxes += step;
    };
    count(1);
    result = GetDriver().MessageBox(request);
    count(-1);
  });
  return result;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  const Menu* data = GetMenuData(menu);
  if (!data || !IsWindow(owner)) return FALSE;
  PopupMenuRequest request{owner, POINT{x, y}, flags, EntriesOf(*data)};
  UINT chosen = 0;
  bool refused = false;
  OnOwnerThread(owner, [&] {
    // One menu at a time: a second request moves the open one, as a tray host asking
    // again would expect, and fails like Windows does.
    static thread_local bool tracking = false;
    if (tracking) {
      GetDriver().MovePopupMenu(request.screen);
      refused = true;
      return;
    }
    tracking = true;
    chosen = GetDriver().PopupMenu(request);
    tracking = false;
  });
  if (refused) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return chosen ? TRUE : FALSE;
}
