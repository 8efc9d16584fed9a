/*
 * Keeps one message queue per thread and moves work between threads through it. Other threads post
 * messages or queue calls under the queue's mutex, then Wake sets the woken flag and signals both
 * the condition variable and, when there is one, the driver. The owning thread drains calls with
 * RunPendingCalls, sleeps in WaitForWork or the driver, and runs its timers. CallOn blocks its
 * caller until the call has run or been dismissed, and RefuseCalls turns dismissal on so that
 * blocked callers are released. A separate shared pointer, guarded by its own mutex, names the
 * user-interface thread's queue.
 */
#include "platform/core/window/message_queue.h"

#include <algorithm>

#include "platform/core/kernel/thread_slot.h"
#include "platform/core/window/driver.h"
#include "platform/thread_calls.h"

namespace glider::core {

namespace {

// Guards gUiQueue only; UiQueue hands out a shared_ptr copy, so a queue already read stays alive
// after a later SetUiQueue replaces it.
std::mutex gUiMutex;
std::shared_ptr<ThreadQueue> gUiQueue;

}  // namespace

namespace {

// Never destroyed, so it may still be read while the thread's (or the process's) end
// destroys everything else.
thread_local ThreadQueue* tLiveQueue = nullptr;

// Per-thread owner held in a ThreadSlot: its constructor publishes the raw pointer in tLiveQueue
// and its destructor clears it, so ExistingQueue returns null once the owner is gone.
struct OwnQueue {
  OwnQueue() : queue(std::make_shared<ThreadQueue>()) {
    queue->thread = std::this_thread::get_id();
    tLiveQueue = queue.get();
  }
  ~OwnQueue() { tLiveQueue = nullptr; }
  std::shared_ptr<ThreadQueue> queue;
};

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
  static ThreadSlot<OwnQueue> own;
  // With no slot, each call makes a new queue that neither ExistingQueue nor later calls can see.
  OwnQueue* mine = own.Get();
  if (mine) return mine->queue;
  // The library is being unloaded: a queue of the moment.
  auto queue = std::make_shared<ThreadQueue>();
  queue->thread = std::this_thread::get_id();
  return queue;
}

ThreadQueue* ExistingQueue() { return tLiveQueue; }

bool RefuseCallsToThisThread(bool refuse) {
  ThreadQueue* queue = ExistingQueue();
  // A thread with no live queue answers false, the same as "was not refusing before".
  return queue != nullptr && RefuseCalls(*queue, refuse);
}

std::shared_ptr<ThreadQueue> UiQueue() {
  std::lock_guard<std::mutex> lock(gUiMutex);
  return gUiQueue;
}

void SetUiQueue(std::shared_ptr<ThreadQueue> queue) {
  std::lock_guard<std::mutex> lock(gUiMutex);
  gUiQueue = std::move(queue);
}

void Wake(ThreadQueue& queue) {
  {
    // The flag is set under the lock before notifying, so a waiter between its check and its sleep
    // still finds work in HasWorkLocked.
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.woken = true;
  }
  queue.cv.notify_all();
  if (HasDriver()) GetDriver().Wake(queue);
}

void Post(ThreadQueue& queue, const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.posted.push_back(msg);
  }
  Wake(queue);
}

bool PostUnlessWaiting(ThreadQueue& queue, const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Window, message, wParam and lParam are compared, but time and cursor are not, so the same
    // message posted twice before the first is taken is queued once.
    for (const MSG& waiting : queue.posted)
      if (waiting.hwnd == msg.hwnd && waiting.message == msg.message && waiting.wParam == msg.wParam &&
          waiting.lParam == msg.lParam)
        return false;
    queue.posted.push_back(msg);
  }
  Wake(queue);
  return true;
}

void WaitForWork(ThreadQueue& queue, int timeoutMs) {
  std::unique_lock<std::mutex> lock(queue.mutex);
  auto ready = [&] { return queue.HasWorkLocked(); };
  if (timeoutMs < 0)
    queue.cv.wait(lock, ready);
  else
    queue.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  // Clearing woken consumes the wake, whether the wait ended through work, a wake or the timeout.
  queue.woken = false;
}

bool RunPendingCalls(ThreadQueue& queue) {
  bool ran = false;
  for (;;) {
    ThreadQueue::Call call;
    {
      // One call is taken per lock hold and run with the mutex released, so a call that posts to
      // this queue or queues another call does not deadlock; calls queued meanwhile run in this
      // same pass.
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.calls.empty()) return ran;
      call = std::move(queue.calls.front());
      queue.calls.pop_front();
    }
    call.run();
    ran = true;
  }
}

bool CallOn(ThreadQueue& queue, const std::function<void()>& fn) {
  // On the queue's own thread fn runs inline: queueing it would block forever, since only this
  // thread drains its calls.
  if (queue.thread == std::this_thread::get_id()) {
    fn();
    return true;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
  };
  // The completion state is shared by both callbacks and the waiter, so it lives until the last of
  // them lets go. run marks ran true after fn; dismiss marks done with ran false.
  auto done = std::make_shared<Done>();
  auto finish = [done](bool ran) {
    std::lock_guard<std::mutex> l(done->mutex);
    done->done = true;
    done->ran = ran;
    done->cv.notify_all();
  };
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Checked under the same lock as the push, so no call is queued after RefuseCalls has swapped
    // the list out.
    if (queue.refusesCalls) return false;
    queue.calls.push_back(ThreadQueue::Call{[fn, finish] {
                                              fn();
                                              finish(true);
                                            },
                                            [finish] { finish(false); }});
  }
  Wake(queue);
  std::unique_lock<std::mutex> lock(done->mutex);
  done->cv.wait(lock, [&] { return done->done; });
  return done->ran;
}

void QueueCall(ThreadQueue& queue, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.refusesCalls) return;
    // No dismiss callback: nobody waits on this call, and RefuseCalls puts such calls back instead
    // of dropping them.
    queue.calls.push_back(ThreadQueue::Call{std::move(fn), nullptr});
  }
  Wake(queue);
}

bool RefuseCalls(ThreadQueue& queue, bool refuse) {
  std::deque<ThreadQueue::Call> waiting;
  bool before;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    before = queue.refusesCalls;
    queue.refusesCalls = refuse;
    // Pending calls are moved out under the lock and handled outside it, because dismissing takes
    // each waiter's own mutex.
    if (refuse) waiting.swap(queue.calls);
  }
  for (ThreadQueue::Call& call : waiting) {
    if (call.dismiss) {
      call.dismiss();
      continue;
    }
    // The thread's own deferred work stays.
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.calls.push_back(std::move(call));
  }
  return before;
}

void StartInternalTimer(HWND hwnd, UINT_PTR id, UINT elapse, std::function<void()> fn) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  // Unlike SetTimer, a timer with the same window and id is replaced whether it is internal or
  // not, and the elapse is kept as given, with no 10 ms floor.
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const ThreadQueue::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  ThreadQueue::Timer timer{hwnd, id, elapse, ThreadQueue::Clock::now() + std::chrono::milliseconds(elapse),
                           std::move(fn)};
  if (it != q->timers.end())
    *it = std::move(timer);
  else
    q->timers.push_back(std::move(timer));
}

void StopInternalTimer(HWND hwnd, UINT_PTR id) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  std::erase_if(q->timers, [&](const ThreadQueue::Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

void DropTimersOf(HWND hwnd) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  // Both the timers and any WM_TIMER messages already posted for the window go, but only from the
  // calling thread's queue.
  std::erase_if(q->timers, [&](const ThreadQueue::Timer& t) { return t.hwnd == hwnd; });
  std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER; });
}

bool RunModalLoop(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is posted again so the thread's outer loop also ends.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    auto q = CurrentQueue();
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      // Work that arrived after the empty peek resets woken and retries at once instead of
      // sleeping.
      if (q->HasWorkLocked()) {
        q->woken = false;
        continue;
      }
    }
    if (done()) return true;
    // done is checked once more before sleeping, and the sleep lasts at most 50 ms, so a done()
    // that becomes true without a wake is noticed within about 50 ms.
    GetDriver().Wait(*q, 50);
  }
  return true;
}

}  // namespace glider::core
