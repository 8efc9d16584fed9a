// Shell_NotifyIconW: the core keeps each icon (owner and id) and the driver shows it.
#include <cstddef>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/window/driver.h"
#include "platform/core/window/input.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/tray.h"
#include "platform/core/window/window_manager.h"
#include "platform/shellapi.h"

namespace glider::core {
namespace {

using Key = std::pair<HWND, UINT>;

// Guards the icon map; every read and write of Icons() below holds it.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::map<Key, TrayIcon>& Icons() {
  // Allocated once and never deleted, so the map stays usable even while statics are being
  // destroyed.
  static auto* icons = new std::map<Key, TrayIcon>();
  return *icons;
}

// Copies the icon out under the lock so that callers work on the copy without holding it; pass
// null to test only for existence.
bool Find(const Key& key, TrayIcon* icon) {
  std::lock_guard guard(Lock());
  auto it = Icons().find(key);
  if (it == Icons().end()) return false;
  if (icon) *icon = it->second;
  return true;
}

// Applies the fields uFlags names; false for a handle that is not an icon.
bool Apply(const NOTIFYICONDATAW& data, TrayIcon& icon) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  // The tip is copied up to its first NUL, and at most up to one character short of the array, so
  // an unterminated szTip still yields a bounded string.
  if (data.uFlags & NIF_TIP) {
    size_t n = 0;
    while (n < std::size(data.szTip) - 1 && data.szTip[n] != L'\0') ++n;
    icon.tip.assign(data.szTip, n);
  }
  if (data.uFlags & NIF_ICON) {
    // A null handle clears the picture; a handle that resolves to no picture fails the whole call,
    // and NotifyIcon then stores nothing.
    if (data.hIcon == nullptr) {
      icon.picture = {};
    } else if (const IconPicture* picture = GetIconPicture(data.hIcon)) {
      icon.picture = *picture;
    } else {
      return false;
    }
  }
  return true;
}

// Works on a copy of the stored icon: the copy is changed and handed to the driver, and it is
// written back to the map only after the driver accepts it. A key is the owner window and id
// together.
BOOL NotifyIcon(DWORD message, const NOTIFYICONDATAW& data) {
  const Key key{data.hWnd, data.uID};
  TrayIcon icon;
  const bool exists = Find(key, &icon);
  switch (message) {
    case NIM_ADD:
      // Adding starts from a fresh record, so no field of an earlier icon is carried over, and it
      // fails if the key is already taken.
      icon = TrayIcon{data.hWnd, data.uID};
      if (exists || !Apply(data, icon) || !GetDriver().AddTrayIcon(icon)) return FALSE;
      break;
    case NIM_MODIFY:
      if (!exists || !Apply(data, icon) || !GetDriver().ModifyTrayIcon(icon)) return FALSE;
      break;
    case NIM_DELETE: {
      // The entry is erased under the lock, and the driver is told only after the lock is
      // released.
      if (!exists) return FALSE;
      {
        std::lock_guard guard(Lock());
        Icons().erase(key);
      }
      GetDriver().RemoveTrayIcon(key.first, key.second);
      return TRUE;
    }
    default:
      return FALSE;
  }
  std::lock_guard guard(Lock());
  Icons()[key] = std::move(icon);
  return TRUE;
}

}  // namespace

bool DeliverTrayClick(HWND owner, UINT id, UINT mouseMessage, POINT screen) {
  TrayIcon icon;
  // A callbackMessage of 0 means the icon asked for no messages, so the click is dropped. The
  // click point is recorded as the manager's cursor before the message is posted.
  if (!Find({owner, id}, &icon) || icon.callbackMessage == 0) return false;
  WindowManager::Get().cursor = screen;
  // The tray host is another process: its calls are let in as other processes' messages.
  return PostFromOutside(owner, icon.callbackMessage, id, static_cast<LPARAM>(mouseMessage), screen);
}

// The ids are gathered and erased under the lock, and the driver is called only after it is
// released, one call for each removed icon.
void DropTrayIconsOf(HWND owner) {
  std::vector<UINT> ids;
  {
    std::lock_guard guard(Lock());
    auto& icons = Icons();
    for (auto it = icons.begin(); it != icons.end();) {
      if (it->first.first == owner) {
        ids.push_back(it->first.second);
        it = icons.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (UINT id : ids) GetDriver().RemoveTrayIcon(owner, id);
}

}  // namespace glider::core

using namespace glider::core;

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  // cbSize must cover every field up to the end of szTip, the last one Apply reads; a larger size
  // is accepted.
  constexpr DWORD kReadSize = offsetof(NOTIFYICONDATAW, szTip) + sizeof(NOTIFYICONDATAW::szTip);
  if (data == nullptr || data->cbSize < kReadSize) return FALSE;
  std::shared_ptr<ThreadQueue> queue;
  {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (Window* w = m.Find(data->hWnd)) queue = w->queue;
  }
  // An icon needs a live owner window, because the work runs on that window's queue.
  if (!queue) return FALSE;
  // The desktop side of an icon lives on its window's thread.
  const NOTIFYICONDATAW copy = *data;
  BOOL result = FALSE;
  CallOn(*queue, [&] { result = NotifyIcon(message, copy); });
  return result;
}
