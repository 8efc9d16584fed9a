/*
 * Keeps one message loop per thread in a mutex-guarded map keyed by thread id, and runs the loop
 * that pumps a thread's messages. Run offers each message to the registered filters, newest first,
 * before translating and dispatching it. Around the pump it lets the thread's call queue accept
 * calls from other threads, then refuses them once the loop quits. OfferToMessageFilters lets code
 * outside Run reach the same filters for the calling thread.
 */
#include "platform/core/atl/message_loop.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "platform/atlapp.h"
#include "platform/core/window/input.h"
#include "platform/core/window/message_queue.h"

namespace {

std::mutex gLoopsMutex;
// A function-local static, so the map exists on first use; gLoopsMutex guards every access to it,
// OfferToMessageFilters included.
std::map<std::thread::id, CMessageLoop*>& Loops() {
  static std::map<std::thread::id, CMessageLoop*> loops;
  return loops;
}

}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) {
  if (!filter) return FALSE;
  // Duplicates are not checked: a filter added twice is offered each message twice, and
  // RemoveMessageFilter takes out only the first match.
  filters_.push_back(filter);
  return TRUE;
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
  auto it = std::find(filters_.begin(), filters_.end(), filter);
  if (it == filters_.end()) return FALSE;
  filters_.erase(it);
  return TRUE;
}

BOOL CMessageLoop::PreTranslateMessage(MSG* msg) {
  // Walks from the most recently added filter; the first one that returns nonzero stops the rest,
  // and the message is then neither translated nor dispatched.
  for (auto it = filters_.rbegin(); it != filters_.rend(); ++it)
    if ((*it)->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

int CMessageLoop::Run() {
  auto queue = glider::core::CurrentQueue();
  glider::core::RefuseCalls(*queue, false);
  MSG msg{};
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns -1 on an error; the loop keeps pumping rather than ending.
    if (got == -1) continue;
    // Zero means WM_QUIT, whose wParam is the exit code returned below.
    if (!got) break;
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Nothing answers other threads' requests after this: a worker waiting on a message box
  // gets it back as dismissed instead of waiting on a thread that has moved on.
  glider::core::RefuseCalls(*queue, true);
  return static_cast<int>(msg.wParam);
}

HRESULT CAppModule::Init(void*, HINSTANCE instance) {
  instance_ = instance;
  return S_OK;
}

void CAppModule::Term() {
  std::lock_guard<std::mutex> lock(gLoopsMutex);
  Loops().clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
  std::lock_guard<std::mutex> lock(gLoopsMutex);
  // emplace does not overwrite: a second loop registered on the same thread gets FALSE and the
  // first one stays.
  auto [it, inserted] = Loops().emplace(std::this_thread::get_id(), loop);
  return inserted ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
  std::lock_guard<std::mutex> lock(gLoopsMutex);
  return Loops().erase(std::this_thread::get_id()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop() const {
  std::lock_guard<std::mutex> lock(gLoopsMutex);
  // Only the calling thread's loop is found; another thread's loop is never returned.
  auto it = Loops().find(std::this_thread::get_id());
  return it == Loops().end() ? nullptr : it->second;
}

namespace glider::core {

BOOL OfferToMessageFilters(MSG* msg) {
  if (msg) NoteKeyTaken(*msg);
  CMessageLoop* loop = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLoopsMutex);
    auto it = Loops().find(std::this_thread::get_id());
    if (it != Loops().end()) loop = it->second;
  }
  return loop ? loop->PreTranslateMessage(msg) : FALSE;
}

}  // namespace glider::core
