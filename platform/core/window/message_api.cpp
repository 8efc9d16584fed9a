// Posting, sending, retrieving and dispatching messages; the default window procedure.
#include <algorithm>

#include "platform/core/window/driver.h"
#include "platform/core/window/input.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/window/window_ops.h"

using namespace glider::core;

namespace {

// Milliseconds of the steady clock cut to 32 bits, so the value wraps like a tick count; it stamps
// every message made in this file.
DWORD NowMs() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Stamps the message with the current time and the window manager's cursor point.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, NowMs(), WindowManager::Get().cursor};
  return m;
}

// A window of this thread waiting for WM_PAINT.
HWND PaintCandidate() {
  // Returns the first window, in the order All() gives, that belongs to the calling thread, still
  // needs paint, is not being destroyed and is effectively visible. WM_PAINT is made from this
  // flag, never queued, so a window that keeps needsPaint set is offered again on every search.
  auto self = std::this_thread::get_id();
  for (Window* w : WindowManager::Get().All())
    if (w->thread == self && w->needsPaint && !w->destroying && EffectivelyVisible(*w)) return w->handle;
  return nullptr;
}

// Keep lets a peek look without consuming: posted messages stay queued, quit stays pending and
// timers keep their due time.
enum class Take { Remove, Keep };

// Finds the next message for this thread in Windows' order: calls from other threads,
// posted messages, quit, paint, timers. Returns false when there is none now.
bool NextMessage(MSG* out, Take take, int* waitMs) {
  auto q = CurrentQueue();
  RunPendingCalls(*q);
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // The queue is being scanned now, so the wake is consumed; left set, HasWorkLocked would stay
    // true and GetMessageW would loop without ever waiting.
    q->woken = false;
    if (!q->posted.empty()) {
      *out = q->posted.front();
      if (take == Take::Remove) {
        q->posted.pop_front();
        // Key state moves only when a message is really removed, so a peek without PM_REMOVE does
        // not change what GetKeyState answers.
        NoteKeyTaken(*out);
      }
      return true;
    }
    if (q->quitPosted) {
      *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0);
      // WM_QUIT is built from the flag, not queued: it comes after every posted message and before
      // paint and timers.
      if (take == Take::Remove) q->quitPosted = false;
      return true;
    }
  }
  // Paint is looked at only when nothing is posted and no quit is pending, so a steady stream of
  // posts delays WM_PAINT.
  if (HWND h = PaintCandidate()) {
    *out = MakeMsg(h, WM_PAINT, 0, 0);
    return true;
  }
  auto now = ThreadQueue::Clock::now();
  std::function<void()> internal;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    int next = -1;
    // The first due timer in the list wins. With timers due 5 ms ago and in 30 ms, the first is
    // taken; if none is due, waitMs becomes the shortest time left plus 1, here 31, so the wait
    // ends just after a deadline rather than just before it.
    for (auto& t : q->timers) {
      if (t.due <= now) {
        // A due internal timer is removed, so it fires once; its function is saved and run after
        // the lock is released.
        if (t.internal) {
          internal = t.internal;
          UINT_PTR id = t.id;
          HWND hwnd = t.hwnd;
          std::erase_if(q->timers, [&](const ThreadQueue::Timer& x) { return x.hwnd == hwnd && x.id == id; });
        } else {
          *out = MakeMsg(t.hwnd, WM_TIMER, t.id, 0);
          // Re-armed from now, not from the old due time, so a loop that ran late skips the missed
          // ticks instead of firing them in a burst.
          if (take == Take::Remove) t.due = now + std::chrono::milliseconds(t.elapse);
          return true;
        }
        break;
      }
      int left =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count()) + 1;
      next = next < 0 ? left : std::min(next, left);
    }
    // -1 when no timer is pending tells the caller to wait without limit.
    if (waitMs) *waitMs = next;
  }
  if (internal) {
    internal();
    // The search starts over after the internal work, since that work may have posted messages or
    // started timers.
    return NextMessage(out, take, waitMs);
  }
  return false;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  // A null window posts to the calling thread's own queue; a handle this process does not know is
  // tried as another process's window.
  if (!hwnd) {
    queue = CurrentQueue();
  } else {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Window* w = m.Find(hwnd);
    if (!w) return PostToOtherProcessWindow(hwnd, msg, wParam, lParam);
    // The queue is copied as a shared_ptr under the window lock, so it stays alive for the post
    // after the lock is released.
    queue = w->queue;
  }
  Post(*queue, MakeMsg(hwnd, msg, wParam, lParam));
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w) return 0;
  // On the window's own thread the procedure is called directly. Otherwise the call runs on the
  // owner's thread through CallOn, which blocks until it ran or was dismissed; the window is
  // looked up again there because it may have gone while the call waited, and 0 is returned then.
  if (w->thread == std::this_thread::get_id()) return CallWindowProcW(w->proc, hwnd, msg, wParam, lParam);
  auto queue = w->queue;
  LRESULT result = 0;
  CallOn(*queue, [&] {
    if (Window* again = WindowManager::Get().Find(hwnd))
      result = CallWindowProcW(again->proc, hwnd, msg, wParam, lParam);
  });
  return result;
}

BOOL PeekMessageW(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
  if (!msg) return FALSE;
  return NextMessage(msg, (removeFlags & PM_REMOVE) ? Take::Remove : Take::Keep, nullptr) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) {
  if (!msg) return -1;
  for (;;) {
    int waitMs = -1;
    // WM_QUIT is answered as FALSE so the usual `while (GetMessageW(...))` loop ends.
    if (NextMessage(msg, Take::Remove, &waitMs)) return msg->message == WM_QUIT ? FALSE : TRUE;
    auto q = CurrentQueue();
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      // Work that arrived between the search and this check restarts the search instead of
      // sleeping; the driver's wait lasts until the nearest timer or without limit.
      if (q->HasWorkLocked()) continue;
    }
    GetDriver().Wait(*q, waitMs);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  // Character messages come with the key messages from the driver already.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A WM_TIMER with a non-zero lParam is called as a timer procedure with the message time; timers
  // made by this file carry lParam 0 and go to the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  Window* w = WindowManager::Get().Find(msg->hwnd);
  if (!w) return 0;
  return CallWindowProcW(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // Only a flag and a code are kept, so a second call before the quit is retrieved replaces the
    // code; Wake lets a blocked GetMessageW see it.
    q->quitPosted = true;
    q->quitCode = exitCode;
  }
  Wake(*q);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
      SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits are masked off to find the command; for SC_SIZE they are kept and passed
      // to the driver.
      switch (wParam & 0xFFF0) {
        case SC_MOVE:
          GetDriver().BeginSystemMove(*w);
          return 0;
        case SC_SIZE: {
          // The window says how small the user may make it.
          MINMAXINFO limits{};
          limits.ptMinTrackSize = POINT{1, 1};
          // The window's WM_GETMINMAXINFO answer starts from a preset 1×1 minimum; it is looked up
          // again because its procedure may have destroyed it, and a minimum below 1, such as 0 or
          // -5, is raised to 1.
          SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
          w = WindowManager::Get().Find(hwnd);
          if (!w) return 0;
          const SIZE smallest{std::max<LONG>(1, limits.ptMinTrackSize.x),
                              std::max<LONG>(1, limits.ptMinTrackSize.y)};
          GetDriver().BeginSystemSize(*w, static_cast<int>(wParam & 0xF), smallest);
          return 0;
        }
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_CLOSE:
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // A window this process does not know fails with 0. Setting the same window and id again
  // replaces the old application timer and restarts its countdown; internal timers with that pair
  // are left alone.
  if (hwnd && !WindowManager::Get().Find(hwnd)) return 0;
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  if (!hwnd && id == 0) id = 0x7F00 + q->timers.size();
  std::erase_if(q->timers,
                [&](const ThreadQueue::Timer& t) { return t.hwnd == hwnd && t.id == id && !t.internal; });
  // The stored elapse is at least 10 ms, but the first due time uses the given value, so
  // SetTimer(h, 1, 0, nullptr) is due at once and then every 10 ms.
  ThreadQueue::Timer t{hwnd, id, std::max(elapse, 10u),
                       ThreadQueue::Clock::now() + std::chrono::milliseconds(elapse), nullptr};
  (void)proc;  // the client passes no timer procedures
  q->timers.push_back(std::move(t));
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  auto before = q->timers.size();
  std::erase_if(q->timers,
                [&](const ThreadQueue::Timer& t) { return t.hwnd == hwnd && t.id == id && !t.internal; });
  // Internal timers are never removed here, so asking to kill one returns FALSE.
  return q->timers.size() != before ? TRUE : FALSE;
}
