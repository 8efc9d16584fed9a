#include "platform/gtk/gtk_driver.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/core/files/private_files.h"
#include "platform/core/text/utf.h"
#include "platform/core/window/driver.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/engine_wait.h"
#include "platform/gtk/input_map.h"
#include "platform/gtk/native_window.h"
#include "platform/gtk/other_processes.h"
#include "platform/gtk/popup_menu.h"
#include "platform/gtk/tray_icons.h"
#include "platform/gtk/web_data.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/window_pixels.h"

namespace glider::gtk {

void CreateNative(core::Window& w);
void DestroyNative(core::Window& w);
void ToggleShowingDesktop();

namespace {

const char* CursorName(int id) {
  switch (id) {
    case 32649:
      return "pointer";
    case 32642:
      return "nwse-resize";
    case 32643:
      return "nesw-resize";
    case 32644:
      return "ew-resize";
    case 32645:
      return "ns-resize";
    case 32646:
      return "move";
    case 32513:
      return "text";
    case 32514:
      return "wait";
    default:
      return "default";
  }
}

GdkWindowEdge EdgeOf(int wmsz) {
  switch (wmsz) {
    case 1:
      return GDK_WINDOW_EDGE_WEST;
    case 2:
      return GDK_WINDOW_EDGE_EAST;
    case 3:
      return GDK_WINDOW_EDGE_NORTH;
    case 4:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case 5:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case 7:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case 8:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    default:
      return GDK_WINDOW_EDGE_SOUTH;
  }
}

gboolean OnTimeout(gpointer) { return G_SOURCE_REMOVE; }

RECT RectOf(const GdkRectangle& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

class GtkDriver : public core::Driver {
 public:
  void WindowCreated(core::Window& w) override {
    if (!w.IsChild()) CreateNative(w);
  }
  void WindowDestroyed(core::Window& w) override { DestroyNative(w); }
  void WindowMoved(core::Window& w) override { Sync(w); }
  void WindowShown(core::Window& w) override { Sync(w); }
  void WindowStyleChanged(core::Window& w) override { SyncNative(w); }
  void WindowStacked(core::Window& w) override {
    SyncNative(w);
    if (NativeWindow* n = NativeOf(w); n && n->mapped) {
      gdk_window_raise(gtk_widget_get_window(n->window));
      KeepOwnedAbove(w);
    }
  }
  void WindowActivated(core::Window& w) override {
    if (NativeWindow* n = NativeOf(w); n && n->mapped) {
      gtk_window_present_with_time(GTK_WINDOW(n->window), gtk_get_current_event_time());
      KeepOwnedAbove(w);  // presenting raises the window
    }
  }
  void WindowTextChanged(core::Window& w) override {
    if (NativeWindow* n = NativeOf(w))
      gtk_window_set_title(GTK_WINDOW(n->window), core::WideToUtf8(w.text).c_str());
  }
  void WindowShapeChanged(core::Window& w) override { SyncShape(w); }
  void Present(core::Window& w, const RECT& r) override {
    if (w.layered == core::LayeredMode::ColorKey) SyncShape(w, PixelChange::Rect, &r);
    if (w.layered == core::LayeredMode::PerPixelAlpha) KeepLayeredContent(w);
    if (NativeWindow* n = NativeOf(w); n && n->mapped && !DrawNow(n, w, r))
      gtk_widget_queue_draw_area(n->fixed, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  void SetCursor(int id) override {
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* cursor = gdk_cursor_new_from_name(display, CursorName(id));
    for (core::Window* w : core::WindowManager::Get().All())
      if (NativeWindow* n = NativeOf(*w); n && n->mapped)
        gdk_window_set_cursor(gtk_widget_get_window(n->window), cursor);
    if (cursor) g_object_unref(cursor);
  }

  std::unique_ptr<core::WebEngine> CreateWebEngine(core::Window& w, core::WebEngineHost& host) override {
    return CreateWebView(w, host);
  }
  std::vector<std::wstring> UrlCacheEntries() override {
    std::vector<std::wstring> entries;
    OnUiThread([&] { entries = WebDataEntries(); });
    return entries;
  }
  bool DeleteUrlCacheEntry(const std::wstring& sourceUrl) override {
    bool deleted = false;
    OnUiThread([&] { deleted = DeleteWebDataEntry(sourceUrl); });
    return deleted;
  }

  std::vector<uint32_t> FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title) override {
    std::vector<uint32_t> ids;
    OnUiThread([&] { ids = gtk::FindOtherProcessWindows(cls, title); });
    return ids;
  }
  bool PostToOtherProcess(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam) override {
    bool posted = false;
    OnUiThread([&] { posted = gtk::PostToOtherProcess(id, msg, wParam, lParam); });
    return posted;
  }
  bool AddTrayIcon(const core::TrayIcon& icon) override { return Trays().Add(icon); }
  bool ModifyTrayIcon(const core::TrayIcon& icon) override { return Trays().Modify(icon); }
  void RemoveTrayIcon(HWND owner, UINT id) override { Trays().Remove(owner, id); }

  ~GtkDriver() override {
    if (monitorsKept_) g_source_remove(monitorsKept_);
  }

  std::vector<core::MonitorArea> Monitors() override {
    if (std::this_thread::get_id() != uiThread_) return ReadMonitors();
    // Placing a window asks several times in one handler, and GDK reads each work area from the X server
    // every time. The answer holds until the main loop next runs, when a change could first be seen.
    if (!monitorsKept_) {
      monitors_ = ReadMonitors();
      monitorsKept_ = g_idle_add_full(
          G_PRIORITY_HIGH,
          +[](gpointer self) -> gboolean {
            static_cast<GtkDriver*>(self)->monitorsKept_ = 0;
            return G_SOURCE_REMOVE;
          },
          this, nullptr);
    }
    return monitors_;
  }

  static std::vector<core::MonitorArea> ReadMonitors() {
    GdkDisplay* display = gdk_display_get_default();
    std::vector<core::MonitorArea> monitors;
    const int count = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{}, work{};
      gdk_monitor_get_geometry(monitor, &area);
      gdk_monitor_get_workarea(monitor, &work);
      monitors.push_back(core::MonitorArea{RectOf(area), RectOf(work), gdk_monitor_is_primary(monitor) != FALSE});
    }
    if (monitors.empty()) monitors.push_back(core::MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true});
    return monitors;
  }

  void BeginSystemMove(core::Window& w) override {
    NativeWindow* n = NativeOf(w);
    if (!n || !n->mapped) return;
    n->systemLoop = true;
    LastButton& b = LastButtonEvent();
    gtk_window_begin_move_drag(GTK_WINDOW(n->window), static_cast<gint>(b.button), b.rootX, b.rootY, b.time);
  }

  void BeginSystemSize(core::Window& w, int edge, SIZE smallest) override {
    NativeWindow* n = NativeOf(w);
    if (!n || !n->mapped) return;
    n->systemLoop = true;
    // The desktop's sizing (or GTK's own without a window manager) keeps to the hints.
    GdkGeometry limits{};
    limits.min_width = smallest.cx;
    limits.min_height = smallest.cy;
    gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    LastButton& b = LastButtonEvent();
    gtk_window_begin_resize_drag(GTK_WINDOW(n->window), EdgeOf(edge), static_cast<gint>(b.button), b.rootX,
                                 b.rootY, b.time);
  }

  void ToggleDesktop() override { ToggleShowingDesktop(); }

  int MessageBox(const core::MessageBoxRequest& request) override {
    core::Window* owner = core::WindowManager::Get().Find(request.owner);
    NativeWindow* on = owner ? NativeOf(*owner) : nullptr;
    GtkWindow* parent = on && on->mapped ? GTK_WINDOW(on->window) : nullptr;
    bool yesNo = (request.type & 0xF) == MB_YESNO;
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, yesNo ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                               GTK_BUTTONS_NONE, "%s", core::WideToUtf8(request.text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), core::WideToUtf8(request.caption).c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    if (yesNo) {
      gtk_dialog_add_button(GTK_DIALOG(dialog), "是(_Y)", IDYES);
      gtk_dialog_add_button(GTK_DIALOG(dialog), "否(_N)", IDNO);
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), (request.type & MB_DEFBUTTON2) ? IDNO : IDYES);
    } else {
      gtk_dialog_add_button(GTK_DIALOG(dialog), "确定", IDOK);
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
    }
    int answer = 0;
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) { *static_cast<int*>(data) = id; }),
                     &answer);
    // The dialog ends here and only here: Escape and the window manager's close answer (the
    // dialog's own handler responds first) but do not destroy it.
    g_signal_connect(dialog, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
                     nullptr);
    g_object_ref(dialog);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    openBoxes_.emplace_back(request.owner, dialog);
    bool answered = core::RunModalLoop([&] { return answer != 0; });
    std::erase(openBoxes_, std::pair(request.owner, dialog));
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    // The client is ending: nobody answered.
    if (!answered) return 0;
    if (answer == IDYES || answer == IDNO || answer == IDOK) return answer;
    // Closed without a button: the safe answer.
    return yesNo ? IDNO : IDOK;
  }

  void RaiseMessageBox(HWND owner) override {
    for (auto it = openBoxes_.rbegin(); it != openBoxes_.rend(); ++it)
      if (it->first == owner) {
        gtk_window_present(GTK_WINDOW(it->second));
        return;
      }
  }

  UINT PopupMenu(const core::PopupMenuRequest& request) override { return ShowPopupMenu(request); }
  void MovePopupMenu(POINT screen) override { gtk::MovePopupMenu(screen); }

  void Wait(core::ThreadQueue& queue, int timeoutMs) override {
    if (queue.thread != uiThread_) {
      core::WaitForWork(queue, timeoutMs);
      return;
    }
    guint timer = timeoutMs >= 0 ? g_timeout_add(static_cast<guint>(timeoutMs), OnTimeout, nullptr) : 0;
    g_main_context_iteration(nullptr, TRUE);
    if (timer) {
      if (GSource* s = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(s);
    }
  }

  // The UI thread looks at its queue again after every round of the main loop, so what it posts to
  // itself needs no wake-up (an eventfd write and read on every repaint).
  void Wake(core::ThreadQueue& queue) override {
    if (queue.thread == uiThread_ && std::this_thread::get_id() != uiThread_) g_main_context_wakeup(nullptr);
  }

  std::thread::id uiThread_ = std::this_thread::get_id();

 private:
  std::vector<std::pair<HWND, GtkWidget*>> openBoxes_;  // message boxes waiting, oldest first
  std::vector<core::MonitorArea> monitors_;             // as read in this round of the main loop
  guint monitorsKept_ = 0;                              // the idle source that forgets them
  // Never torn down at exit: the desktop drops the icons with our connections.
  static TrayIcons& Trays() {
    static auto* trays = new TrayIcons();
    return *trays;
  }
  // Children are embedded views; their native side follows the record too.
  static void Sync(core::Window& w) {
    if (w.IsChild()) {
      PlaceWebView(w);
      // A keyed or clear parent must not cut its embedded view out of its shape.
      if (core::Window* parent = core::WindowManager::Get().Find(w.parent);
          parent && parent->layered != core::LayeredMode::Opaque)
        SyncShape(*parent, PixelChange::Unchanged);
      return;
    }
    SyncNative(w);
    // Embedded views sit at offsets from their top-level window.
    for (core::Window* child : core::WindowManager::Get().ChildrenOf(w.handle)) PlaceWebView(*child);
  }
  void OnUiThread(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == uiThread_) {
      fn();
      return;
    }
    auto ui = core::UiQueue();
    if (ui) core::CallOn(*ui, fn);
  }
};

// Keeps the library that holds fn loaded for the life of the process.
void KeepLoaded(const void* fn) {
  Dl_info info{};
  if (dladdr(fn, &info) && info.dli_fname) dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Up to this long for the web engine's processes to end when the client ends.
constexpr int kEngineEndMs = 10000;

}  // namespace

void Install(const char* programName) {
  // GTK and the web engine cannot leave a process once initialised: GObject keeps their
  // types, the engine keeps threads running. A host that unloads this library keeps them.
  KeepLoaded(reinterpret_cast<const void*>(&gtk_init_check));
  KeepLoaded(reinterpret_cast<const void*>(&webkit_web_view_new));
  // GDK derives WM_CLASS from the program name when it opens the display; set it first so it
  // does not follow the name the program was started under.
  if (programName != nullptr) g_set_prgname(programName);
  // Window-sized pictures come and go at start-up. glibc's adaptive threshold would move later
  // ones of that size into the heap, which keeps what it once held; a fixed one keeps them mapped,
  // so freeing them gives the memory back. Only the program's own: a host process keeps its malloc.
  if (programName != nullptr) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Fixing that threshold fixes the heap's trim threshold at 128 KB too: the web engine's start then kept
  // giving the top of the heap back and taking it again, 1,700 page faults more than with glibc's own
  // thresholds. What start-up leaves free goes back once the windows are still (TrimHeapWhenStill).
  if (programName != nullptr) mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
  TrimHeapWhenStill(programName != nullptr);
  // The web engine's cookie store, stored data and cache are created by its own processes,
  // which take our file-mode mask: the program keeps them the user's alone. A host keeps its own.
  if (programName != nullptr) core::KeepNewFilesPrivate();
  // Absolute window positions need X11; a Wayland session runs us through XWayland.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "glider: cannot open the X display\n");
    std::exit(1);
  }
  InstallInputHold();
  core::InstallDriver(std::make_unique<GtkDriver>());
  ListenToOtherProcesses();
}

void Uninstall() {
  ReleaseSharedContext(kEngineEndMs);
  StopListeningToOtherProcesses();
  RemoveInputHold();
  core::InstallDriver(nullptr);
  // Destroyed windows leave the screen only when the requests reach the X server.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  g_thread_pool_stop_unused_threads();
}

}  // namespace glider::gtk
