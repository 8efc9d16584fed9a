// Tray icons on the desktop: a StatusNotifierItem where a watcher is on the session bus,
// otherwise an XEmbed icon where an X11 tray is. User-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "platform/core/window/driver.h"

namespace glider::gtk {

// One icon as the desktop shows it; gone with the object.
class TrayItem {
 public:
  virtual ~TrayItem() = default;
  virtual void Update(const core::TrayIcon& icon) = 0;
};

// Null when no StatusNotifierWatcher is on the session bus.
std::unique_ptr<TrayItem> NewStatusNotifierItem(const core::TrayIcon& icon);
// Null when the display has no XEmbed tray.
std::unique_ptr<TrayItem> NewXEmbedIcon(const core::TrayIcon& icon);

class TrayIcons {
 public:
  bool Add(const core::TrayIcon& icon);
  bool Modify(const core::TrayIcon& icon);
  void Remove(HWND owner, UINT id);

 private:
  std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayItem>> items_;
};

// Screen point of the pointer, for hosts that report none.
POINT PointerPosition();

}  // namespace glider::gtk
