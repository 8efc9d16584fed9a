/*
 * Fakes a browser engine for headless tests. It keeps a process-wide table of pages served by
 * address and a registry mapping window handles to WebViews. Navigations from the client or from
 * the page go into a queue. Settle drains that queue through Decide, which handles the host's
 * veto, the shell hand-off, aborting and holding, and then through Load, which handles lookup,
 * error reporting, commit, sub-frames and completion. Client navigations wait for a posted
 * main-loop call, while page actions settle before they return.
 */
#include "platform/headless/headless_web.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

#include "platform/core/browser/form_body.h"
#include "platform/core/window/message_queue.h"
#include "platform/exdisp.h"
#include "platform/shellapi.h"

namespace glider::headless {

namespace {

// Guards only the page table; the view registry and gHoldNewViews are not covered by it.
std::mutex gWebMutex;
// A function-local static, so the table exists on first use whatever the order of static
// initialisation.
std::map<std::wstring, WebPage>& Web() {
  static std::map<std::wstring, WebPage> web;
  return web;
}

std::map<HWND, WebView*>& Views() {
  static std::map<HWND, WebView*> views;
  return views;
}

// The schemes the engine shows itself.
bool Shows(const std::wstring& url) {
  // With no colon, substr(0, npos) keeps the whole url, and the final return then accepts it:
  // "page.html" is shown, while "MAILTO:x" lowers to "mailto" and is not.
  std::wstring scheme = url.substr(0, url.find(L':'));
  for (wchar_t& c : scheme) c = static_cast<wchar_t>(std::towlower(c));
  for (const wchar_t* shown : {L"http", L"https", L"about", L"data", L"file", L"javascript"})
    if (scheme == shown) return true;
  return url.find(L':') == std::wstring::npos;
}

WebPage Lookup(const std::wstring& url) {
  std::lock_guard<std::mutex> lock(gWebMutex);
  auto it = Web().find(url);
  if (it == Web().end()) it = Web().find(url.substr(0, url.find(L'?')));
  return it == Web().end() ? WebPage{} : it->second;
}

}  // namespace

void Serve(const std::wstring& url, const WebPage& page) {
  std::lock_guard<std::mutex> lock(gWebMutex);
  // Serving an address again replaces its page.
  Web()[url] = page;
}

void ClearWeb() {
  std::lock_guard<std::mutex> lock(gWebMutex);
  Web().clear();
}

WebView* FindWebView(HWND hwnd) {
  auto it = Views().find(hwnd);
  return it == Views().end() ? nullptr : it->second;
}

namespace {
// Read only in the WebView constructor, so changing it affects only views made afterwards.
bool gHoldNewViews = false;
}  // namespace

void HoldNewViews(bool hold) { gHoldNewViews = hold; }

WebView::WebView(HWND hwnd, core::WebEngineHost& host) : hwnd_(hwnd), host_(host), hold_(gHoldNewViews) {
  // A second view on the same handle replaces the first in the registry.
  Views()[hwnd] = this;
}

WebView::~WebView() { Views().erase(hwnd_); }

bool WebView::Navigate(const std::wstring& url, const std::string& postBody, const std::wstring& headers) {
  // Posted through a form, as WebKit's engine does.
  if (!postBody.empty() && !core::FormPostsUnchanged(postBody)) return false;
  // Recorded before any decision, so vetoed or unreachable requests still appear in Requests().
  requests_.push_back(LoadRequest{url, postBody, headers});
  Queue(Nav{core::kTopFrame, url, postBody});
  return true;
}

void WebView::Reload() {
  if (hasDocument_) Queue(Nav{core::kTopFrame, url_, {}});
}

void WebView::Stop() { AbortHeld(); }

void WebView::Queue(Nav nav) {
  queue_.push_back(std::move(nav));
  // A drain that is running or already posted will reach this entry in its loop, so no second call
  // is posted.
  if (settling_ || settlePosted_) return;
  // Like WebKit, the engine answers from the main loop, never inside the call.
  settlePosted_ = true;
  // Captures the handle, not this, so a view destroyed before the call runs is simply not found.
  HWND hwnd = hwnd_;
  core::QueueCall(*core::CurrentQueue(), [hwnd] {
    if (WebView* view = FindWebView(hwnd)) view->Settle();
  });
}

void WebView::Settle() {
  settlePosted_ = false;
  // Re-entrant calls from host callbacks (ClickLink inside BeforeNavigate) return here; the outer
  // loop picks up what they pushed.
  if (settling_) return;
  settling_ = true;
  while (!queue_.empty()) {
    Nav nav = std::move(queue_.front());
    // Removed before Decide because Decide and its callbacks may push more entries.
    queue_.erase(queue_.begin());
    Decide(nav);
  }
  settling_ = false;
}

void WebView::Decide(const Nav& nav) {
  // A null body tells the host there is no post data; a veto drops the navigation with no error
  // event.
  if (!host_.BeforeNavigate(nav.frame, nav.url, nav.body.empty() ? nullptr : &nav.body)) return;
  // Sub-frames skip the shell hand-off, the abort and the hold.
  if (nav.frame != core::kTopFrame) {
    Load(nav);
    return;
  }
  if (!Shows(nav.url)) {
    // The view's state is left untouched and the host gets no further events.
    ShellExecuteW(nullptr, L"open", nav.url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  // A new top-level load stops the one still waiting.
  AbortHeld();
  // Drops a slow document still pending, so FinishLoading cannot complete the previous page.
  unfinished_.clear();
  external_ = host_.WantsExternal();
  loading_ = true;
  if (hold_) {
    held_.push_back(nav);
    return;
  }
  Load(nav);
}

void WebView::AbortHeld() {
  // Moves the list out first, so host callbacks that hold new navigations do not change what is
  // iterated.
  auto held = std::move(held_);
  held_.clear();
  for (const Nav& nav : held) {
    loading_ = false;
    host_.NavigateError(nav.frame, nav.url, E_ABORT);
  }
}

void WebView::Resume() {
  auto held = std::move(held_);
  held_.clear();
  for (const Nav& nav : held) Load(nav);
}

void WebView::Load(const Nav& nav) {
  bool top = nav.frame == core::kTopFrame;
  WebPage page = Lookup(nav.url);
  if (page.unreachable) {
    if (top) loading_ = false;
    host_.NavigateError(nav.frame, nav.url, INET_E_CANNOT_CONNECT);
    return;
  }
  // An error status is decided on before its document commits: refused, the page stays.
  if (page.status >= 400 && host_.NavigateError(nav.frame, nav.url, page.status)) {
    if (top) loading_ = false;
    return;
  }
  if (top) {
    url_ = nav.url;
    hasDocument_ = true;
    title_.clear();
    // Commit resets per-document state: the page's functions, no throwing functions, and every
    // frame's scrollbars shown.
    functions_ = std::set<std::wstring>(page.functions.begin(), page.functions.end());
    throwing_.clear();
    scrollbars_.clear();
  }
  host_.NavigateComplete(nav.frame, nav.url);
  if (top && !page.title.empty()) SetTitle(page.title);
  if (top) {
    for (size_t i = 0; i < page.frames.size(); ++i)
      Decide(Nav{static_cast<core::FrameId>(i + 1), page.frames[i], {}});
    if (page.slowResources) {
      unfinished_ = nav.url;
      // loading_ stays true and DocumentComplete waits for FinishLoading.
      return;
    }
    loading_ = false;
  }
  host_.DocumentComplete(nav.frame, nav.url);
}

void WebView::FinishLoading() {
  if (unfinished_.empty()) return;
  std::wstring url = std::move(unfinished_);
  unfinished_.clear();
  loading_ = false;
  host_.DocumentComplete(core::kTopFrame, url);
}

bool WebView::HasFunction(const std::wstring& name) { return hasDocument_ && functions_.count(name) > 0; }

bool WebView::CallFunction(const std::wstring& name, const std::vector<core::ScriptValue>& args) {
  if (!hasDocument_ || !functions_.count(name)) return false;
  calls_.push_back(PageCall{name, args});
  // The call is recorded even when the function throws; unknown functions are not recorded.
  return !throwing_.count(name);
}

bool WebView::Scrollbars(core::FrameId frame) const {
  auto it = scrollbars_.find(frame);
  // Frames never set report scrollbars as shown.
  return it == scrollbars_.end() || it->second;
}

void WebView::ClickLink(const std::wstring& url) {
  queue_.push_back(Nav{core::kTopFrame, url, {}});
  // Settling inline makes every resulting host event happen before this returns.
  Settle();
}

void WebView::SubmitForm(const std::wstring& url, const std::string& body) {
  queue_.push_back(Nav{core::kTopFrame, url, body});
  Settle();
}

void WebView::ScriptNavigate(const std::wstring& url) { ClickLink(url); }

void WebView::OpenWindow(const std::wstring& url) {
  // Passes the current document's address along with the target, then drains anything the host
  // queued meanwhile.
  host_.NewWindow(url, url_);
  Settle();
}

void WebView::NavigateFrame(core::FrameId frame, const std::wstring& url) {
  queue_.push_back(Nav{frame, url, {}});
  Settle();
}

void WebView::SetTitle(const std::wstring& title) {
  title_ = title;
  host_.TitleChange(title);
}

void WebView::DefineFunction(const std::wstring& name) { functions_.insert(name); }
void WebView::RemoveFunction(const std::wstring& name) { functions_.erase(name); }
void WebView::MakeThrow(const std::wstring& name) { throwing_.insert(name); }

bool WebView::HasExternalMember(const std::wstring& name) {
  // external_ is the host's WantsExternal answer taken at the last top-level decision.
  return hasDocument_ && external_ && host_.HasExternalMethod(name);
}

bool WebView::CallExternal(const std::wstring& method, const std::vector<core::ScriptValue>& args) {
  if (!hasDocument_ || !external_) return false;
  return host_.CallExternal(method, args);
}

bool WebView::ContextMenu(POINT screen) { return host_.ShowContextMenu(screen); }

}  // namespace glider::headless
