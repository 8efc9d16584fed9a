// Per-thread message queues. Posted messages are thread-safe; sent messages and calls
// from other threads run on the queue's own thread while it waits for messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/winuser.h"

namespace glider::core {

struct ThreadQueue {
  using Clock = std::chrono::steady_clock;
  struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    Clock::time_point due;
    std::function<void()> internal;  // core timers run this instead of posting WM_TIMER
  };

  std::thread::id thread;
  std::mutex mutex;
  std::condition_variable cv;
  // A call from another thread; `dismiss` answers its caller without running it.
  struct Call {
    std::function<void()> run;
    std::function<void()> dismiss;
  };

  std::deque<MSG> posted;
  std::deque<Call> calls;
  // Set while the thread cannot answer calls (its loop has ended): CallOn returns at once.
  bool refusesCalls = false;
  std::vector<Timer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  bool woken = false;
  void* driverData = nullptr;

  // Caller holds mutex.
  bool HasWorkLocked() const { return !posted.empty() || !calls.empty() || quitPosted || woken; }
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The calling thread's queue if it has one that still lives, else null; safe also from
// static destructors, after the thread's own objects are gone.
ThreadQueue* ExistingQueue();
// The queue of the user-interface thread: the first thread that created a window.
std::shared_ptr<ThreadQueue> UiQueue();
void SetUiQueue(std::shared_ptr<ThreadQueue> queue);

void Post(ThreadQueue& queue, const MSG& msg);
// Posts unless the same message (window, message, parameters) still waits; false then.
bool PostUnlessWaiting(ThreadQueue& queue, const MSG& msg);
// Blocks until the queue has work or timeoutMs passes (-1: no limit): the wait of a
// thread without a native event loop.
void WaitForWork(ThreadQueue& queue, int timeoutMs);
void Wake(ThreadQueue& queue);
// Runs fn on the queue's thread and waits for it; inline when already there. False when
// fn did not run because the thread refuses calls (then or while the call waited).
bool CallOn(ThreadQueue& queue, const std::function<void()>& fn);
// Queues fn to run on the queue's thread without waiting; dropped if the thread refuses calls.
void QueueCall(ThreadQueue& queue, std::function<void()> fn);
// Sets whether the queue refuses calls and returns the previous setting. Refusing answers
// every waiting caller as dismissed: a thread whose loop has ended, or that is joining
// the threads that call it, must never leave them waiting.
bool RefuseCalls(ThreadQueue& queue, bool refuse);
// Runs calls queued by other threads. Returns whether any ran.
bool RunPendingCalls(ThreadQueue& queue);

// Core timers (hover tracking) on the calling thread's queue.
void StartInternalTimer(HWND hwnd, UINT_PTR id, UINT elapse, std::function<void()> fn);
void StopInternalTimer(HWND hwnd, UINT_PTR id);
void DropTimersOf(HWND hwnd);

// Pumps the calling thread's messages until done() holds (true) or WM_QUIT, which is
// reposted (false).
bool RunModalLoop(const std::function<bool()>& done);

}  // namespace glider::core
