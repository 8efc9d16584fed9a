/*
 * Implements a driver with no screen, for tests. Every platform request, such as message boxes,
 * popup menus, tray icons, move and size loops, the cursor, the URL cache and windows of other
 * processes, is recorded under one mutex. The test side reads and changes these records from any
 * thread. A message box or popup menu either goes to an answerer the test set, or blocks its
 * thread in the core modal loop until AnswerMessageBox or AnswerPopupMenu marks it and wakes the
 * UI queue. The free functions inject input by running core delivery calls on the UI thread
 * through RunOnUi.
 */
#include "platform/headless/headless_driver.h"

#include <algorithm>
#include <chrono>

#include "platform/core/window/input.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/tray.h"
#include "platform/headless/headless_web.h"

namespace glider::headless {

namespace {
// Driver dereferences this with no check, so Install must run first.
HeadlessDriver* gDriver = nullptr;
}  // namespace

HeadlessDriver& Install() {
  // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
  auto driver = std::make_unique<HeadlessDriver>();
  gDriver = driver.get();
  core::InstallDriver(std::move(driver));
  return *gDriver;
}

HeadlessDriver& Driver() { return *gDriver; }

std::vector<core::MonitorArea> HeadlessDriver::Monitors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return monitors_;
}

void HeadlessDriver::SetWorkArea(const RECT& r) { SetMonitors({core::MonitorArea{r, r, true}}); }

void HeadlessDriver::SetMonitors(std::vector<core::MonitorArea> monitors) {
  std::lock_guard<std::mutex> lock(mutex_);
  monitors_ = std::move(monitors);
}

void HeadlessDriver::SetMessageBoxAnswerer(std::function<int(const core::MessageBoxRequest&)> answerer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerer_ = std::move(answerer);
}

// The box is looked up by index rather than by reference, because a later push_back may reallocate
// boxes_. Indexes stay valid because records are never erased. The answerer is copied and called
// outside the lock, so it can call back into the driver without deadlocking on the non-recursive
// mutex.
int HeadlessDriver::MessageBox(const core::MessageBoxRequest& request) {
  size_t index;
  std::function<int(const core::MessageBoxRequest&)> answerer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back(MessageBoxRecord{request.owner, request.text, request.caption, request.type, 0});
    index = boxes_.size() - 1;
    answerer = answerer_;
    // Only boxes without an answerer are counted as open, so AnswerMessageBox can only pick these.
    if (!answerer) open_.push_back(index);
  }
  if (answerer) {
    int answer = answerer(request);
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_[index].answer = answer;
    return answer;
  }
  // A modal box: the thread keeps handling its messages until the test answers.
  core::RunModalLoop([&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_[index].answer != 0;
  });
  std::lock_guard<std::mutex> lock(mutex_);
  // The box leaves open_ only here, after its loop has returned. This is the window
  // OpenMessageBoxes describes.
  std::erase(open_, index);
  return boxes_[index].answer;
}

void HeadlessDriver::RaiseMessageBox(HWND) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++boxRaises_;
}

int HeadlessDriver::MessageBoxRaises() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxRaises_;
}

std::vector<MessageBoxRecord> HeadlessDriver::MessageBoxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

int HeadlessDriver::OpenMessageBoxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  // An answered box is open until the client's MessageBox call has returned: a message posted before
  // that would still reach the client inside the box's loop.
  return static_cast<int>(open_.size());
}

// open_ keeps the order in which boxes opened, so the first unanswered entry is the oldest.
// Example: open_ {1, 2} with box 1 already answered but its loop not yet returned; box 2 is
// chosen.
bool HeadlessDriver::AnswerMessageBox(int answer) {
  std::shared_ptr<core::ThreadQueue> queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t chosen = boxes_.size();
    for (size_t i : open_)
      if (boxes_[i].answer == 0) {
        chosen = i;
        break;
      }
    if (chosen == boxes_.size()) return false;
    boxes_[chosen].answer = answer;
  }
  // Wakes the UI queue so that a modal loop waiting there checks its condition again.
  if (auto ui = core::UiQueue()) core::Wake(*ui);
  return true;
}

void HeadlessDriver::SetPopupMenuAnswerer(std::function<UINT(const core::PopupMenuRequest&)> answerer) {
  std::lock_guard<std::mutex> lock(mutex_);
  menuAnswerer_ = std::move(answerer);
}

// Unlike boxes, menus record answered separately from chosen, so choosing 0 (dismiss) still ends
// the loop.
UINT HeadlessDriver::PopupMenu(const core::PopupMenuRequest& request) {
  size_t index;
  std::function<UINT(const core::PopupMenuRequest&)> answerer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answerer = menuAnswerer_;
    // A menu the answerer takes is never open for AnswerPopupMenu.
    menus_.push_back(PopupMenuRecord{request.owner, request.screen, request.flags, request.entries,
                                     static_cast<bool>(answerer), 0});
    index = menus_.size() - 1;
  }
  if (answerer) {
    UINT chosen = answerer(request);
    std::lock_guard<std::mutex> lock(mutex_);
    menus_[index].chosen = chosen;
    return chosen;
  }
  core::RunModalLoop([&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return menus_[index].answered;
  });
  std::lock_guard<std::mutex> lock(mutex_);
  return menus_[index].chosen;
}

// Moves the newest menu that has not been answered. Does nothing when none is open.
void HeadlessDriver::MovePopupMenu(POINT screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = menus_.rbegin(); it != menus_.rend(); ++it)
    if (!it->answered) {
      it->screen = screen;
      return;
    }
}

std::vector<PopupMenuRecord> HeadlessDriver::PopupMenus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return menus_;
}

int HeadlessDriver::OpenPopupMenus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(menus_.begin(), menus_.end(), [](auto& m) { return !m.answered; }));
}

// Picks the oldest menu that has not been answered, in the order records were pushed.
bool HeadlessDriver::AnswerPopupMenu(UINT id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto open = std::find_if(menus_.begin(), menus_.end(), [](auto& m) { return !m.answered; });
    if (open == menus_.end()) return false;
    open->answered = true;
    open->chosen = id;
  }
  if (auto ui = core::UiQueue()) core::Wake(*ui);
  return true;
}

// core::WaitForWork does the blocking, while this driver's Wake override does nothing.
void HeadlessDriver::Wait(core::ThreadQueue& queue, int timeoutMs) { core::WaitForWork(queue, timeoutMs); }

void HeadlessDriver::BeginSystemMove(core::Window& w) {
  std::lock_guard<std::mutex> lock(mutex_);
  loops_.push_back(SystemLoopRecord{w.handle, false, 0});
}

// The loop is only recorded; no window is moved or resized.
void HeadlessDriver::BeginSystemSize(core::Window& w, int edge, SIZE smallest) {
  std::lock_guard<std::mutex> lock(mutex_);
  loops_.push_back(SystemLoopRecord{w.handle, true, edge, smallest});
}

std::vector<SystemLoopRecord> HeadlessDriver::SystemLoops() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loops_;
}

void HeadlessDriver::ToggleDesktop() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++desktopToggles_;
}

int HeadlessDriver::DesktopToggles() {
  std::lock_guard<std::mutex> lock(mutex_);
  return desktopToggles_;
}

void HeadlessDriver::SetCursor(int systemCursorId) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_ = systemCursorId;
}

int HeadlessDriver::CurrentCursor() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_;
}

void HeadlessDriver::WindowActivated(core::Window&) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++activations_;
}

std::unique_ptr<core::WebEngine> HeadlessDriver::CreateWebEngine(core::Window& w, core::WebEngineHost& host) {
  return std::make_unique<WebView>(w.handle, host);
}

std::vector<std::wstring> HeadlessDriver::UrlCacheEntries() { return UrlCache(); }

// The hook is copied and run outside the lock, so a test can hold the deletion there while other
// threads keep using the driver. It runs even for an entry that is not cached. Only the first
// match is removed.
bool HeadlessDriver::DeleteUrlCacheEntry(const std::wstring& sourceUrl) {
  std::function<void(const std::wstring&)> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = urlCacheDeleteHook_;
  }
  if (hook) hook(sourceUrl);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(urlCache_.begin(), urlCache_.end(), sourceUrl);
  if (it == urlCache_.end()) return false;
  urlCache_.erase(it);
  return true;
}

void HeadlessDriver::SetUrlCacheDeleteHook(std::function<void(const std::wstring&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  urlCacheDeleteHook_ = std::move(hook);
}

void HeadlessDriver::SetUrlCache(std::vector<std::wstring> entries) {
  std::lock_guard<std::mutex> lock(mutex_);
  urlCache_ = std::move(entries);
}

std::vector<std::wstring> HeadlessDriver::UrlCache() {
  std::lock_guard<std::mutex> lock(mutex_);
  return urlCache_;
}

// A second icon with the same owner and id is accepted. ModifyTrayIcon updates only the first
// match, while RemoveTrayIcon removes every match.
bool HeadlessDriver::AddTrayIcon(const core::TrayIcon& icon) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!trayAvailable_) return false;
  trayIcons_.push_back(icon);
  return true;
}

bool HeadlessDriver::ModifyTrayIcon(const core::TrayIcon& icon) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& shown : trayIcons_)
    if (shown.owner == icon.owner && shown.id == icon.id) {
      shown = icon;
      return true;
    }
  return false;
}

void HeadlessDriver::RemoveTrayIcon(HWND owner, UINT id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(trayIcons_, [&](const core::TrayIcon& i) { return i.owner == owner && i.id == id; });
}

void HeadlessDriver::SetTrayAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  trayAvailable_ = available;
}

std::vector<core::TrayIcon> HeadlessDriver::TrayIcons() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trayIcons_;
}

int HeadlessDriver::NativeActivations() {
  std::lock_guard<std::mutex> lock(mutex_);
  return activations_;
}

// Results come in the order windows were added, which tests treat as front first. A null class or
// title matches any; matches are exact otherwise.
std::vector<uint32_t> HeadlessDriver::FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint32_t> ids;
  for (const OtherProcessWindow& w : others_)
    if ((!cls || w.cls == cls) && (!title || w.title == title)) ids.push_back(w.id);
  return ids;
}

// Only the message is recorded; wParam and lParam are dropped.
bool HeadlessDriver::PostToOtherProcess(uint32_t id, UINT msg, WPARAM, LPARAM) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (OtherProcessWindow& w : others_)
    if (w.id == id) {
      w.posted.push_back(msg);
      return true;
    }
  return false;
}

void HeadlessDriver::AddOtherProcessWindow(uint32_t id, std::wstring cls, std::wstring title) {
  std::lock_guard<std::mutex> lock(mutex_);
  others_.push_back(OtherProcessWindow{id, std::move(cls), std::move(title), {}});
}

void HeadlessDriver::RemoveOtherProcessWindow(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(others_, [&](const OtherProcessWindow& w) { return w.id == id; });
}

std::vector<UINT> HeadlessDriver::PostedToOtherProcess(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const OtherProcessWindow& w : others_)
    if (w.id == id) return w.posted;
  return {};
}

void PostFromOtherProcess(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  core::DeliverPostFromOtherProcess(target, message, wParam, lParam);
}

// Falls back to the calling thread's queue when no UI queue exists. The callers' lambdas capture
// locals by reference, which relies on CallOn running fn before RunOnUi returns.
void RunOnUi(const std::function<void()>& fn) {
  auto ui = core::UiQueue();
  if (!ui) ui = core::CurrentQueue();
  core::CallOn(*ui, fn);
}

void MouseMove(POINT screen, WPARAM keys) {
  RunOnUi([&] { core::DeliverMouse(nullptr, WM_MOUSEMOVE, screen, keys); });
}

void MouseDown(POINT screen, UINT message) {
  // Any message other than WM_RBUTTONDOWN gets MK_LBUTTON. A move to the same point is delivered
  // first, so pointer tracking sees the pointer there before the press.
  WPARAM keys = message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON;
  RunOnUi([&] {
    core::DeliverMouse(nullptr, WM_MOUSEMOVE, screen, 0);
    core::DeliverMouse(nullptr, message, screen, keys);
  });
}

void MouseUp(POINT screen, UINT message) {
  RunOnUi([&] { core::DeliverMouse(nullptr, message, screen, 0); });
}

void Click(POINT screen) {
  MouseDown(screen);
  MouseUp(screen);
}

// Delivers down, up, double-click, up: the same sequence a double click produces on Windows.
void DoubleClick(POINT screen) {
  Click(screen);
  RunOnUi([&] {
    core::DeliverMouse(nullptr, WM_LBUTTONDBLCLK, screen, MK_LBUTTON);
    core::DeliverMouse(nullptr, WM_LBUTTONUP, screen, 0);
  });
}

void PointerLeave() {
  RunOnUi([] { core::DeliverPointerLeft(); });
}

bool ClickTrayIcon(HWND owner, UINT id, UINT mouseMessage, POINT screen) {
  bool delivered = false;
  RunOnUi([&] { delivered = core::DeliverTrayClick(owner, id, mouseMessage, screen); });
  return delivered;
}

void Key(HWND target, int virtualKey, bool down) {
  RunOnUi([&] { core::DeliverKey(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, down ? 1 : 0xC0000001); });
}

// cond is checked at least once, even with a timeout of 0. Between checks the thread sleeps 2 ms,
// so 5000 ms allows at most about 2500 checks. The caller must not be on the UI thread, because
// each check waits for that thread to run it.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    bool ok = false;
    RunOnUi([&] { ok = cond(); });
    if (ok) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // poll interval, not a wait for an event
  }
}

}  // namespace glider::headless
