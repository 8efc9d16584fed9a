#include "platform/gtk/popup_menu.h"

#include <gtk/gtk.h>

#include "platform/core/text/utf.h"
#include "platform/core/window/message_queue.h"

namespace glider::gtk {

namespace {

struct Tracking {
  UINT chosen = 0;
  bool done = false;
  guint pendingIdle = 0;
};

// "&x" marks a mnemonic in a menu text, "&&" a literal "&"; GTK uses "_".
std::string MnemonicLabel(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'&' && i + 1 < text.size()) {
      c = text[++i];
      out += c == L'&' ? std::wstring(L"&") : std::wstring(L"_") + (c == L'_' ? L"__" : std::wstring(1, c));
      continue;
    }
    out += c == L'_' ? std::wstring(L"__") : std::wstring(1, c);
  }
  return core::WideToUtf8(out);
}

void OnItemActivated(GtkMenuItem* item, gpointer data) {
  static_cast<Tracking*>(data)->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "glider-id"));
}

GtkWidget* BuildMenu(const std::vector<core::PopupMenuEntry>& entries, Tracking* tracking) {
  GtkWidget* menu = gtk_menu_new();
  for (const core::PopupMenuEntry& e : entries) {
    GtkWidget* item;
    if (e.separator) {
      item = gtk_separator_menu_item_new();
    } else if (e.checked) {
      item = gtk_check_menu_item_new_with_mnemonic(MnemonicLabel(e.text).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    } else {
      item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(e.text).c_str());
    }
    if (!e.separator) {
      gtk_widget_set_sensitive(item, !e.grayed);
      if (!e.submenu.empty()) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildMenu(e.submenu, tracking));
      } else {
        g_object_set_data(G_OBJECT(item), "glider-id", GUINT_TO_POINTER(e.id));
        g_signal_connect(item, "activate", G_CALLBACK(OnItemActivated), tracking);
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  return menu;
}

gboolean FinishAfterDeactivate(gpointer data) {
  auto* tracking = static_cast<Tracking*>(data);
  tracking->pendingIdle = 0;
  tracking->done = true;
  return G_SOURCE_REMOVE;
}

// An entry's "activate" follows the menu's "deactivate" within the same call, so the
// answer is complete once the main loop is idle again. "selection-done" is not emitted
// when the popup could not take the pointer.
void OnDeactivate(GtkMenuShell*, gpointer data) {
  auto* tracking = static_cast<Tracking*>(data);
  if (!tracking->pendingIdle) tracking->pendingIdle = g_idle_add(FinishAfterDeactivate, tracking);
}

void OnSelectionDone(GtkMenuShell*, gpointer data) { static_cast<Tracking*>(data)->done = true; }

// The menu being tracked; the core lets one be open at a time.
GtkWidget* openMenu = nullptr;

}  // namespace

void MovePopupMenu(POINT screen) {
  if (!openMenu) return;
  GtkWidget* top = gtk_widget_get_toplevel(openMenu);
  if (GTK_IS_WINDOW(top)) gtk_window_move(GTK_WINDOW(top), screen.x, screen.y);
}

UINT ShowPopupMenu(const core::PopupMenuRequest& request) {
  Tracking tracking;
  GtkWidget* menu = BuildMenu(request.entries, &tracking);
  g_signal_connect(menu, "deactivate", G_CALLBACK(OnDeactivate), &tracking);
  g_signal_connect(menu, "selection-done", G_CALLBACK(OnSelectionDone), &tracking);
  gtk_widget_show_all(menu);

  // Our messages are not GDK events, so the popup gets a trigger of its own: the pointer
  // device to grab and the point the menu opens at.
  GdkWindow* root = gdk_get_default_root_window();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_RELEASE);
  trigger->button.window = GDK_WINDOW(g_object_ref(root));
  trigger->button.send_event = TRUE;
  trigger->button.time = gtk_get_current_event_time();
  trigger->button.x = trigger->button.x_root = request.screen.x;
  trigger->button.y = trigger->button.y_root = request.screen.y;
  gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
  const GdkRectangle at{request.screen.x, request.screen.y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);

  openMenu = menu;
  if (gtk_widget_get_visible(menu)) core::RunModalLoop([&] { return tracking.done; });
  openMenu = nullptr;
  if (tracking.pendingIdle) g_source_remove(tracking.pendingIdle);
  g_signal_handlers_disconnect_by_data(menu, &tracking);
  gtk_widget_destroy(menu);
  return tracking.done ? tracking.chosen : 0;
}

}  // namespace glider::gtk
