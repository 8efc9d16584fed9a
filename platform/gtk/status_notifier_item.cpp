// A tray icon as a StatusNotifierItem over GDBus. Each item has its own bus connection,
// so it can own the usual name and path, and closing the connection is all a watcher
// needs to see it go. There is no "Menu" property: hosts call ContextMenu and the owner
// shows its own menu.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/text/utf.h"
#include "platform/core/window/tray.h"
#include "platform/gtk/tray_icons.h"

namespace glider::gtk {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";

// The interface GDBus checks calls against: every property is read-only, there are four methods,
// and the change signals carry no data except NewStatus.
constexpr char kIntrospection[] =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* ItemInterface() {
  // Parsed once and kept for the process; if the XML failed to parse, every call returns null and
  // Export fails.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? node->interfaces[0] : nullptr;
}

// ARGB32 in network byte order, one picture.
GVariant* Pixmaps(const core::IconPicture& picture) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // An empty picture yields an empty array rather than a zero-sized entry.
  if (picture.width > 0 && picture.height > 0) {
    std::vector<uint8_t> argb(picture.rgba.size());
    // Each RGBA pixel is rotated to ARGB: the bytes (10, 20, 30, 255) become (255, 10, 20, 30);
    // bytes short of a whole pixel stay zero.
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
      argb[i] = picture.rgba[i + 3];
      argb[i + 1] = picture.rgba[i];
      argb[i + 2] = picture.rgba[i + 1];
      argb[i + 3] = picture.rgba[i + 2];
    }
    // The bytes are copied into the variant, so argb may go when this function returns.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", picture.width, picture.height, bytes);
  }
  return g_variant_builder_end(&builder);
}

// A session without a bus has no watcher either: never let GIO start a bus of its own.
bool SessionBusKnown() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  // Without the variable, the bus counts as known only if the per-user socket exists in the
  // runtime directory.
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return present;
}

GDBusConnection* OpenSessionBus() {
  if (!SessionBusKnown()) return nullptr;
  GError* error = nullptr;
  // The address is resolved here so a connection of the item's own can be opened below, not GIO's
  // shared one.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) {
    g_clear_error(&error);
    return nullptr;
  }
  // MESSAGE_BUS_CONNECTION makes GDBus register with the bus daemon, giving the connection a
  // unique name so it can own names; on failure bus is null and the error is dropped.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  g_clear_error(&error);
  return bus;
}

bool WatcherPresent(GDBusConnection* bus) {
  GError* error = nullptr;
  // Blocks up to 5000 ms; any error, a timeout included, counts as no watcher.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kWatcher),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_clear_error(&error);
  if (!reply) return false;
  gboolean present = FALSE;
  g_variant_get(reply, "(b)", &present);
  g_variant_unref(reply);
  return present;
}

class StatusNotifierItem : public TrayItem {
 public:
  StatusNotifierItem(const core::TrayIcon& icon, GDBusConnection* bus) : icon_(icon), bus_(bus) {
    static unsigned counter = 0;
    char name[96];
    // The pid keeps names apart across processes and the counter within one: the third item of
    // process 4242 asks for org.kde.StatusNotifierItem-4242-3.
    std::snprintf(name, sizeof name, "org.kde.StatusNotifierItem-%d-%u", static_cast<int>(getpid()), ++counter);
    busName_ = name;
  }

  ~StatusNotifierItem() override {
    // Each id is 0 where Export did not get that far, so a partly exported item is undone the same
    // way.
    if (watch_) g_bus_unwatch_name(watch_);
    if (object_) g_dbus_connection_unregister_object(bus_, object_);
    if (name_) g_bus_unown_name(name_);
    g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
    g_object_unref(bus_);
  }

  bool Export() {
    // Static because GDBus keeps the pointer while the object is registered; set-property is null
    // since every property is read-only.
    static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
    GDBusInterfaceInfo* info = ItemInterface();
    if (!info) return false;
    // this is the user data of both callbacks, so the item must not move while registered; it
    // lives behind a unique_ptr from creation.
    object_ = g_dbus_connection_register_object(bus_, kItemPath, info, &vtable, this, nullptr, nullptr);
    if (!object_) return false;
    // Ownership is requested without callbacks, so this returns before the name is actually held.
    name_ = g_bus_own_name_on_connection(bus_, busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                         nullptr, nullptr);
    // Registers now if the watcher is there, and again each time it comes back (a panel restart).
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                            nullptr, this, nullptr);
    return true;
  }

  void Update(const core::TrayIcon& icon) override {
    icon_ = icon;
    // Broadcast signals telling hosts to re-read icon, tooltip and title; Title and ToolTip both
    // come from the tip.
    for (const char* signal : {"NewIcon", "NewToolTip", "NewTitle"})
      g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
  }

 private:
  static void OnWatcherAppeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    // Sent without a reply callback; the answer is not read.
    g_dbus_connection_call(bus, kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self->busName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
  }

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    UINT mouse = 0;
    // Only Activate and ContextMenu become clicks, left and right button up; SecondaryActivate and
    // Scroll are answered and otherwise ignored.
    if (g_strcmp0(method, "Activate") == 0) mouse = WM_LBUTTONUP;
    if (g_strcmp0(method, "ContextMenu") == 0) mouse = WM_RBUTTONUP;
    POINT at{};
    if (mouse) g_variant_get(parameters, "(ii)", &at.x, &at.y);
    // Answer first: the owner may open a menu or a message box, and the host must not wait.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (!mouse) return;
    // A host that knows no point sends (0, 0); the pointer is then the best guess.
    if (at.x == 0 && at.y == 0) at = PointerPosition();
    // The core receives the owner window and icon id taken from the latest icon copy, with the
    // button message and the screen point.
    core::DeliverTrayClick(self->icon_.owner, self->icon_.id, mouse, at);
  }

  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError**, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    // Built on each property read: the tip serves both as Title and as the ToolTip's title text.
    const std::string tip = core::WideToUtf8(self->icon_.tip);
    const std::string p = property;
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "glider");
    if (p == "Title") return g_variant_new_string(tip.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    // 0 ties the item to no window.
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (p == "IconPixmap") return Pixmaps(self->icon_.picture);
    if (p == "AttentionIconPixmap" || p == "OverlayIconPixmap") return Pixmaps({});
    // The tuple is icon name, icon pixmaps, title and body: no icon, the tip as title, an empty
    // body.
    if (p == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", Pixmaps({}), tip.c_str(), "");
    return g_variant_new_string("");  // the icon names: we send pixels
  }

  // The latest icon, replaced by Update; every property read and click uses it.
  core::TrayIcon icon_;
  GDBusConnection* bus_;
  std::string busName_;
  // Registration ids; 0 means not done, which the destructor checks.
  guint object_ = 0;
  guint name_ = 0;
  guint watch_ = 0;
};

}  // namespace

std::unique_ptr<TrayItem> NewStatusNotifierItem(const core::TrayIcon& icon) {
  GDBusConnection* bus = OpenSessionBus();
  if (!bus) return nullptr;
  // Without a watcher the private connection is closed and null returned, so TrayIcons tries the
  // XEmbed icon next.
  if (!WatcherPresent(bus)) {
    g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
    g_object_unref(bus);
    return nullptr;
  }
  auto item = std::make_unique<StatusNotifierItem>(icon, bus);
  // A failed Export destroys the item here, and its destructor closes the connection.
  if (!item->Export()) return nullptr;
  return item;
}

}  // namespace glider::gtk
