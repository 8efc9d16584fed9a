// A tray icon on an XEmbed tray (older panels on X11), through GtkStatusIcon.
#include <gtk/gtk.h>

#include <cstring>

#include "platform/core/text/utf.h"
#include "platform/core/window/tray.h"
#include "platform/gtk/tray_icons.h"
#include "platform/gtk/window_icon.h"

// GtkStatusIcon is deprecated in GTK3 and still the one XEmbed tray client GTK has.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace glider::gtk {

bool HasXEmbedTray();

namespace {

class XEmbedIcon : public TrayItem {
 public:
  // Update runs before the signals connect and before the icon is shown, so the tray first gets
  // the icon with its picture and tip already set.
  explicit XEmbedIcon(const core::TrayIcon& icon) : icon_(icon), status_(gtk_status_icon_new()) {
    gtk_status_icon_set_name(status_, g_get_prgname() ? g_get_prgname() : "glider");
    Update(icon);
    g_signal_connect(status_, "button-press-event", G_CALLBACK(OnPress), this);
    g_signal_connect(status_, "button-release-event", G_CALLBACK(OnRelease), this);
    gtk_status_icon_set_visible(status_, TRUE);
  }

  // The handlers are disconnected first, so no click can reach this object while it is being
  // destroyed.
  ~XEmbedIcon() override {
    g_signal_handlers_disconnect_by_data(status_, this);
    gtk_status_icon_set_visible(status_, FALSE);
    g_object_unref(status_);
  }

  void Update(const core::TrayIcon& icon) override {
    icon_ = icon;
    GdkPixbuf* pixbuf = PixbufOf(icon.picture);
    gtk_status_icon_set_from_pixbuf(status_, pixbuf);
    // The status icon holds its own reference to the pixbuf, so the one returned by PixbufOf is
    // released here.
    g_object_unref(pixbuf);
    const std::string tip = core::WideToUtf8(icon.tip);
    gtk_status_icon_set_tooltip_text(status_, tip.c_str());
    gtk_status_icon_set_title(status_, tip.c_str());
  }

 private:
  void Deliver(UINT mouse, const GdkEventButton* event) {
    POINT at{static_cast<LONG>(event->x_root), static_cast<LONG>(event->y_root)};
    core::DeliverTrayClick(icon_.owner, icon_.id, mouse, at);
  }

  // Only a left double click is delivered on press; single clicks go through the release handler.
  // Returning TRUE stops GTK's default handling of every press.
  static gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    if (event->type == GDK_2BUTTON_PRESS && event->button == 1)
      static_cast<XEmbedIcon*>(data)->Deliver(WM_LBUTTONDBLCLK, event);
    return TRUE;
  }

  static gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    // Left and right releases are forwarded. Releases of other buttons are swallowed.
    if (event->button == 1) static_cast<XEmbedIcon*>(data)->Deliver(WM_LBUTTONUP, event);
    if (event->button == 3) static_cast<XEmbedIcon*>(data)->Deliver(WM_RBUTTONUP, event);
    return TRUE;
  }

  core::TrayIcon icon_;
  GtkStatusIcon* status_;
};

}  // namespace

// Returns null when no XEmbed tray owns the selection, so no invisible status icon is created.
std::unique_ptr<TrayItem> NewXEmbedIcon(const core::TrayIcon& icon) {
  if (!HasXEmbedTray()) return nullptr;
  return std::make_unique<XEmbedIcon>(icon);
}

}  // namespace glider::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
