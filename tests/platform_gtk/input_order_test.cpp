// Input that arrives while the user-interface thread waits on WebKit for a page call is
// offered to the message filters after the call has returned, in the order it happened.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/atlapp.h"
#include "platform/atlhost.h"
#include "platform/core/browser/browser_host.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "tests/platform_gtk/desktop_probe.h"

namespace {

using namespace glider;

// A page function that keeps the page busy, so that input arrives while its call waits.
constexpr const wchar_t* kPage =
    L"data:text/html,<script>function busy(){var t=Date.now();while(Date.now()-t<300){}}</script>";

class Recorder : public CMessageFilter {
 public:
  HWND view = nullptr;
  std::vector<std::string> seen;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->hwnd == view && (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
      seen.push_back(msg->message == WM_LBUTTONDOWN ? "press" : "release");
    return FALSE;
  }
};

GdkEvent* Button(GdkWindow* window, GdkEventType type) {
  GdkEvent* e = gdk_event_new(type);
  e->button.window = GDK_WINDOW(g_object_ref(window));
  e->button.send_event = TRUE;
  e->button.time = GDK_CURRENT_TIME;
  e->button.x = e->button.x_root = 50;
  e->button.y = e->button.y_root = 40;
  e->button.button = 1;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  return e;
}

// The press and release of a click, put in GDK's queue as if they came from the X server.
gboolean Click(gpointer window) {
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = Button(static_cast<GdkWindow*>(window), type);
    gdk_display_put_event(gdk_window_get_display(static_cast<GdkWindow*>(window)), e);
    gdk_event_free(e);
  }
  return G_SOURCE_REMOVE;
}

TEST(InputDuringPageCall, ReachesTheFiltersAfterTheCallInOrder) {
  ASSERT_TRUE(AtlAxWinInit());
  HWND top = CreateTestWindow(L"InputOrderTop", DefWindowProcW, 0, 0, 0, 400, 300);
  HWND view = CreateWindowExW(0, CAxWindowClassName, kPage, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, top,
                              nullptr, nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  Recorder recorder;
  recorder.view = view;
  CAppModule app;
  app.Init(nullptr, nullptr);
  CMessageLoop loop;
  loop.AddMessageFilter(&recorder);
  app.AddMessageLoop(&loop);

  core::WebEngine* engine = core::HostOf(view)->Engine();
  ASSERT_TRUE(PumpUntil([&] { return engine->HasDocument() && engine->HasFunction(L"busy"); }));
  GtkWidget* fixed = gtk::NativeOf(*core::WindowManager::Get().Find(top))->fixed;
  GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
  ASSERT_NE(children, nullptr);
  GtkWidget* web = GTK_WIDGET(children->data);
  g_list_free(children);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(web) != FALSE; }));
  GdkWindow* window = gtk_widget_get_window(web);
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  ASSERT_EQ(owner, web) << "the view has a window of its own for its input";

  g_timeout_add(50, Click, window);
  EXPECT_TRUE(engine->CallFunction(L"busy", {}));
  recorder.seen.push_back("call returned");
  EXPECT_TRUE(PumpUntil([&] { return recorder.seen.size() >= 3; }));
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"call returned", "press", "release"}));

  app.RemoveMessageLoop();
  DestroyWindow(top);
}

}  // namespace
