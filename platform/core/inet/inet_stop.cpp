/*
 * Lets a thread stop or time-limit its blocking internet calls. The stop flag and the deadline are
 * thread-locals, so InternetStopRequested and InternetDeadlineLeftMs report on the calling thread
 * only. While an InternetWaitScope lives, it records its thread's flag together with a main
 * context in a process-wide list under a mutex. WakeInternetCalls can then be called from any
 * thread with that flag and wakes every context waiting on it. A scope made on a thread with no
 * bound flag records nothing.
 */
#include "platform/inet_stop.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <mutex>
#include <vector>

#include "platform/core/inet/http_transfer.h"
#include "platform/core/kernel/kernel_object.h"

namespace glider::core {
namespace {

thread_local const volatile LONG* boundFlag = nullptr;
thread_local std::optional<std::chrono::steady_clock::time_point> deadline;

struct Waits {
  std::mutex mutex;
  std::vector<std::pair<const volatile LONG*, void*>> active;
};

Waits& ActiveWaits() {
  // The list is never deleted, so it stays usable during static destruction.
  static Waits* waits = new Waits;
  return *waits;
}

}  // namespace

void BindInternetStopFlag(const volatile LONG* stopFlag) { boundFlag = stopFlag; }

void SetInternetDeadline(DWORD msFromNow) {
  if (msFromNow == 0)
    deadline.reset();
  else
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msFromNow);
}

long InternetDeadlineLeftMs() {
  if (!deadline) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  // A deadline that has already passed gives 0, never a negative value, so -1 keeps meaning that
  // there is no deadline.
  return std::max<long>(0, static_cast<long>(left.count()));
}

bool InternetStopRequested() {
  return CurrentThreadAbandoned() ||
         (boundFlag != nullptr && __atomic_load_n(boundFlag, __ATOMIC_ACQUIRE) != 0);
}

void WakeInternetCalls(const volatile LONG* stopFlag) {
  Waits& waits = ActiveWaits();
  std::lock_guard lock(waits.mutex);
  for (auto& [flag, context] : waits.active) {
    if (flag == stopFlag) g_main_context_wakeup(static_cast<GMainContext*>(context));
  }
}

InternetWaitScope::InternetWaitScope(void* context) : flag_(boundFlag), context_(context) {
  if (flag_ == nullptr) return;
  Waits& waits = ActiveWaits();
  std::lock_guard lock(waits.mutex);
  waits.active.emplace_back(flag_, context_);
}

InternetWaitScope::~InternetWaitScope() {
  if (flag_ == nullptr) return;
  Waits& waits = ActiveWaits();
  std::lock_guard lock(waits.mutex);
  auto it = std::find(waits.active.begin(), waits.active.end(), std::make_pair(flag_, context_));
  if (it != waits.active.end()) waits.active.erase(it);
}

}  // namespace glider::core
