// CPU time of the client's process for one hover repaint of a login-window button through the gtk
// driver, until the X server has it. Needs an X display (Xvfb will do).
//   hover_gtk_bench [repaints]
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <vector>

#include "app/GlobalModule.h"
#include "bench/login_skin.h"
#include "platform/gtk/gtk_driver.h"

namespace {

constexpr int kWidth = kLoginWidth;
constexpr int kHeight = kLoginHeight;

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int frames = 0;
void OnAfterPaint(GdkFrameClock*, gpointer) { ++frames; }

// The mapped top-level window of the login window's size.
GtkWidget* LoginToplevel() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) == kWidth &&
        gtk_widget_get_allocated_height(w) == kHeight)
      found = w;
  }
  g_list_free(all);
  return found;
}

// Runs the main loop until the next frame has been painted; false after a second without one.
bool NextFrame() {
  const int seen = frames;
  const double deadline = NowMs() + 1000;
  while (frames == seen) {
    if (NowMs() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE) || g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// Runs the main loop until the X server has what was drawn and nothing is left to run.
bool Drawn() {
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return true;
}

// CPU of the process for each of `repaints` changes until shown() says it is on the screen; empty when it
// did not get there.
std::vector<double> Measure(int repaints, const std::function<void(int)>& change, bool (*shown)()) {
  std::vector<double> cpu;
  for (int i = 0; i < 20; ++i) {  // settle: first full frames, caches
    change(i);
    shown();
  }
  for (int i = 0; i < repaints; ++i) {
    const double before = ProcessCpuMs();
    change(i);
    if (!shown()) {
      std::fprintf(stderr, "no frame after a repaint\n");
      cpu.clear();
      break;
    }
    cpu.push_back(ProcessCpuMs() - before);
  }
  return cpu;
}

// Counts the frames GTK paints in the window while it lives.
struct FrameCount {
  explicit FrameCount(GtkWidget* top)
      : clock(gdk_window_get_frame_clock(gtk_widget_get_window(top))),
        id(g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), nullptr)),
        start(frames) {}
  ~FrameCount() { g_signal_handler_disconnect(clock, id); }
  int Seen() const { return frames - start; }
  GdkFrameClock* clock;
  gulong id;
  int start;
};

void Report(const char* what, const RECT& r, std::vector<double> cpu) {
  std::sort(cpu.begin(), cpu.end());
  double sum = 0;
  for (double c : cpu) sum += c;
  std::printf("%s, %dx%d, %zu repaints: CPU median %.3f ms, mean %.3f ms, 90th percentile %.3f ms\n", what,
              static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top), cpu.size(),
              cpu[cpu.size() / 2], sum / cpu.size(), cpu[cpu.size() * 9 / 10]);
}

gboolean PaintSurface(GtkWidget*, cairo_t* cr, gpointer surface) {
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(surface), 0, 0);
  cairo_paint(cr);
  return FALSE;
}

// An undecorated RGBA window of the login window's size that paints one image surface, shown.
GtkWidget* PlainWindow() {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
  gtk_widget_set_app_paintable(w, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) gtk_widget_set_visual(w, rgba);
  gtk_window_set_default_size(GTK_WINDOW(w), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(w), 0, 0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  g_signal_connect(w, "draw", G_CALLBACK(PaintSurface), surface);
  gtk_widget_show(w);
  while (!gtk_widget_get_mapped(w)) g_main_context_iteration(nullptr, TRUE);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  const int repaints = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
  glider::gtk::Install("glider");
  CGlobalModule* m = &LoginSkinModule();

  GtkWidget* top = nullptr;
  for (double deadline = NowMs() + 10000; !top && NowMs() < deadline;) {
    g_main_context_iteration(nullptr, TRUE);
    top = LoginToplevel();
  }
  if (!top) {
    std::fprintf(stderr, "the login window did not appear\n");
    return 1;
  }
  CKXButton& button = m->formLogin.closeButton;
  RECT r{};
  button.GetRect(&r);
  // A repaint of the client's is drawn on the window at once: shown when the X server has it. GTK's frames
  // are counted beside, as a repaint left to one would cost that too.
  std::vector<double> hover;
  int hoverFrames = 0;
  {
    FrameCount count(top);
    hover = Measure(repaints, [&](int i) { button.SetState(i & 1, true); }, Drawn);
    hoverFrames = count.Seen();
  }
  if (hover.empty()) return 1;
  Report("login button hover repaint, gtk driver", r, hover);
  std::printf("  GTK frames painted meanwhile: %d\n", hoverFrames);

  // The floor: the same area of a plain GTK window of the same size queued for drawing, painted by cairo in
  // GTK's next frame.
  GtkWidget* plain = PlainWindow();
  std::vector<double> floor;
  {
    FrameCount count(plain);
    floor = Measure(repaints,
                    [&](int) { gtk_widget_queue_draw_area(plain, r.left, r.top, r.right - r.left, r.bottom - r.top); },
                    NextFrame);
  }
  if (floor.empty()) return 1;
  Report("plain GTK window, same area redrawn", r, floor);
  return 0;
}
