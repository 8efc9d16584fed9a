/*
 * Implements the browser control behind a window: it maps window handles to hosts, owns the web
 * engine and turns the engine's callbacks into DWebBrowserEvents2 calls on the connected sinks.
 * Each event builds an EventCall, which holds the arguments in declaration order together with the
 * strings, arrays and out-slots they point at, and Fire invokes every sink with them. Answers come
 * back through by-reference slots such as the cancel flag. The host also keeps the document's and
 * the external UI handlers and uses them for window.external calls, context menus and host info.
 * It hands out per-frame BrowserObjects that reach it only through a shared HostLink, which is
 * cleared on destruction.
 */
#include "platform/core/browser/browser_host.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/core/browser/script_values.h"
#include "platform/core/window/driver.h"
#include "platform/core/window/window_manager.h"

namespace glider::core {

namespace {

// Filled by the constructor and erased by the destructor; HostOf looks hosts up here by window
// handle.
std::unordered_map<HWND, BrowserHost*>& Hosts() {
  static std::unordered_map<HWND, BrowserHost*> hosts;
  return hosts;
}

// The arguments of one event, in declaration order, with the storage they refer to.
class EventCall {
 public:
  EventCall() = default;
  EventCall(const EventCall&) = delete;
  EventCall& operator=(const EventCall&) = delete;
  // The strings and arrays the arguments refer to die with the EventCall, so a sink must copy
  // anything it keeps past its Invoke.
  ~EventCall() {
    for (BSTR s : strings_) SysFreeString(s);
    for (SAFEARRAY* a : arrays_) SafeArrayDestroy(a);
  }

  void Dispatch(IDispatch* d) {
    VARIANT v = Empty();
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    // The pointer is stored without AddRef; the EventCall does not own it.
    args_.push_back(v);
  }
  void Bstr(const std::wstring& s) { args_.push_back(BstrValue(s)); }
  void UI4(DWORD n) {
    VARIANT v = Empty();
    v.vt = VT_UI4;
    v.ulVal = n;
    args_.push_back(v);
  }
  // A VARIANT* parameter: the argument refers to a VARIANT holding value.
  void ByRef(const VARIANT& value) { args_.push_back(RefTo(Keep(value))); }
  VARIANT BstrValue(const std::wstring& s) {
    VARIANT v = Empty();
    v.vt = VT_BSTR;
    // SysAllocStringLen copies exactly s.size() characters, so embedded nulls survive; the string
    // is freed by the destructor.
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    strings_.push_back(v.bstrVal);
    return v;
  }
  static VARIANT I4(LONG n) {
    VARIANT v = Empty();
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }
  // The POST data parameter: a VARIANT* to a VT_BYREF | VT_VARIANT VARIANT referring to the
  // body (VT_ARRAY | VT_UI1), or to an empty VARIANT when there is none.
  void PostData(const std::string* body) {
    VARIANT inner = Empty();
    if (body && !body->empty()) {
      // A one-dimensional, zero-based byte array sized to the body: a body "a=1" gives three
      // elements. If creation fails, inner stays empty and sinks see no post data.
      SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(body->size()));
      if (a) {
        std::copy(body->begin(), body->end(), static_cast<char*>(a->pvData));
        arrays_.push_back(a);
        inner.vt = VT_ARRAY | VT_UI1;
        inner.parray = a;
      }
    }
    // The argument refers to a kept VARIANT which itself refers to the kept inner VARIANT, giving
    // the two levels of reference described above.
    ByRef(RefTo(Keep(inner)));
  }
  VARIANT_BOOL* Cancel() {
    VARIANT v = Empty();
    v.vt = VT_BYREF | VT_BOOL;
    // Kept in a deque so the address stays valid as more flags are added; it starts as
    // VARIANT_FALSE, so a sink that leaves it alone does not cancel.
    v.pboolVal = &flags_.emplace_back(VARIANT_FALSE);
    args_.push_back(v);
    return v.pboolVal;
  }
  IDispatch** DispatchOut() {
    VARIANT v = Empty();
    v.vt = VT_BYREF | VT_DISPATCH;
    // The out slot starts null and is read by the caller after Fire.
    v.ppdispVal = &outs_.emplace_back(nullptr);
    args_.push_back(v);
    return v.ppdispVal;
  }
  DISPPARAMS* Params() {
    // DISPPARAMS lists arguments last to first, so a reversed copy is passed: in BeforeNavigate's
    // seven arguments the cancel flag ends up at index 0. Call it only after every argument has
    // been added, because it takes a snapshot.
    reversed_.assign(args_.rbegin(), args_.rend());
    params_ = DISPPARAMS{reversed_.data(), nullptr, static_cast<UINT>(reversed_.size()), 0};
    return &params_;
  }

 private:
  static VARIANT Empty() {
    VARIANT v;
    VariantInit(&v);
    return v;
  }
  // deque::emplace_back leaves existing elements where they are, so pointers made by RefTo stay
  // valid while more values are kept.
  VARIANT* Keep(const VARIANT& v) { return &values_.emplace_back(v); }
  static VARIANT RefTo(VARIANT* target) {
    VARIANT v = Empty();
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
  }

  std::deque<VARIANT> values_;
  std::deque<VARIANT_BOOL> flags_;
  std::deque<IDispatch*> outs_;
  std::vector<BSTR> strings_;
  std::vector<SAFEARRAY*> arrays_;
  std::vector<VARIANT> args_;
  std::vector<VARIANT> reversed_;
  DISPPARAMS params_{};
};

HRESULT MethodId(IDispatch* external, const std::wstring& method, DISPID& id) {
  // GetIDsOfNames takes a non-const LPOLESTR, so a copy supplies a writable buffer.
  std::wstring name = method;
  LPOLESTR names[] = {name.data()};
  id = DISPID_UNKNOWN;
  return external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
}

}  // namespace

BrowserHost* HostOf(HWND hwnd) {
  auto it = Hosts().find(hwnd);
  return it == Hosts().end() ? nullptr : it->second;
}

BrowserHost::BrowserHost(HWND hwnd) : hwnd_(hwnd) {
  link->host = this;
  // Registered before the engine is created, so the host can already be found by its handle while
  // that happens.
  Hosts()[hwnd] = this;
  control_ = NewBrowserObject(link, kTopFrame);
  // Without a known Window no engine is created; engine_ stays null and the methods that need it
  // return early or fail.
  if (Window* w = WindowManager::Get().Find(hwnd)) {
    engine_ = GetDriver().CreateWebEngine(*w, *this);
    w->pixels.drawnElsewhere = true;
    w->pixels.Resize(w->Width(), w->Height());
  }
}

BrowserHost::~BrowserHost() {
  // The engine goes first: it reports nothing more.
  engine_.reset();
  // Clearing the link makes every BrowserObject and document object handed out stop working, even
  // if a client still holds it.
  link->host = nullptr;
  Hosts().erase(hwnd_);
  SetDocumentUIHandler(nullptr);
  SetExternalUIHandler(nullptr);
  for (auto& [cookie, sink] : sinks_) sink->Release();
  sinks_.clear();
  for (auto& [id, frame] : frames_) ReleaseObject(frame);
  ReleaseObject(control_);
}

IDispatch* BrowserHost::FrameDispatch(FrameId frame) {
  if (frame == kTopFrame) return AsDispatch(control_);
  auto it = frames_.find(frame);
  // Frame objects are made on first request and kept until the host dies; the top frame always
  // uses control_.
  if (it == frames_.end()) it = frames_.emplace(frame, NewBrowserObject(link, frame)).first;
  return AsDispatch(it->second);
}

bool BrowserHost::FrameHasDocument(FrameId frame) {
  if (frame == kTopFrame) return engine_ && engine_->HasDocument();
  // A subframe counts as having a document only once NavigateComplete recorded it; the list is
  // emptied for each new top document.
  return std::find(committedFrames_.begin(), committedFrames_.end(), frame) != committedFrames_.end();
}

DWORD BrowserHost::AddSink(IDispatch* sink) {
  sink->AddRef();
  sinks_.emplace_back(nextCookie_, sink);
  // Cookies start at 1 and go up, so 0, which Advise reports on failure, never names a sink.
  return nextCookie_++;
}

bool BrowserHost::RemoveSink(DWORD cookie) {
  auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
  if (it == sinks_.end()) return false;
  IDispatch* sink = it->second;
  sinks_.erase(it);
  sink->Release();
  return true;
}

template <typename T>
static void Replace(T*& slot, T* value) {
  // AddRef comes before the old pointer's Release, so setting the same handler again cannot free
  // it in between.
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  if (old) old->Release();
}

void BrowserHost::SetDocumentUIHandler(IDocHostUIHandler* handler) { Replace(docHandler_, handler); }
void BrowserHost::SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) { Replace(hostHandler_, handler); }

DISPID BrowserHost::ScriptId(const std::wstring& name) {
  auto it = scriptIds_.find(name);
  if (it != scriptIds_.end()) return it->second;
  // Ids are handed out from 1000 in the order names are first asked for, so the first name gets
  // 1000 and the second 1001; asking again returns the same id.
  DISPID id = static_cast<DISPID>(1000 + scriptIds_.size());
  scriptIds_.emplace(name, id);
  return id;
}

const std::wstring* BrowserHost::ScriptName(DISPID id) const {
  // A linear search over the map's values; an id never handed out gives null.
  for (auto& [name, value] : scriptIds_)
    if (value == id) return &name;
  return nullptr;
}

void BrowserHost::Fire(DISPID id, DISPPARAMS* params) {
  // A sink may disconnect while it is told.
  auto sinks = sinks_;
  for (auto& [cookie, sink] : sinks) {
    // The snapshot above lets a sink that unadvises during its Invoke leave the loop intact; this
    // reference keeps that sink alive until its call returns. The Invoke result is ignored.
    sink->AddRef();
    sink->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

bool BrowserHost::BeforeNavigate(FrameId frame, const std::wstring& url, const std::string* postData) {
  EventCall call;
  call.Dispatch(FrameDispatch(frame));
  // Arguments follow BeforeNavigate2's order: frame, URL, flags (0), target frame name (empty),
  // post data, headers (empty), cancel.
  call.ByRef(call.BstrValue(url));
  call.ByRef(EventCall::I4(0));
  call.ByRef(call.BstrValue(L""));
  call.PostData(postData);
  call.ByRef(call.BstrValue(L""));
  VARIANT_BOOL* cancel = call.Cancel();
  Fire(DISPID_BEFORENAVIGATE2, call.Params());
  // True when no sink set the cancel flag, meaning the navigation may go on.
  return *cancel == VARIANT_FALSE;
}

void BrowserHost::NewWindow(const std::wstring& url, const std::wstring& referrer) {
  // Set while both new-window events fire; BrowserObject::Navigate2 checks it to decide a
  // navigation a sink starts during them.
  reportingNewWindow_ = true;
  {
    EventCall call;
    IDispatch** out = call.DispatchOut();
    call.Cancel();
    // NewWindow3 takes the out pointer, cancel, flags, URL context and URL; the referrer is passed
    // as the URL context. The cancel answer is not read.
    call.UI4(NWMF_USERINITED);
    call.Bstr(referrer);
    call.Bstr(url);
    Fire(DISPID_NEWWINDOW3, call.Params());
    // A browser object a sink returns through the out slot is released unused.
    if (*out) (*out)->Release();
  }
  EventCall call;
  IDispatch** out = call.DispatchOut();
  call.Cancel();
  Fire(DISPID_NEWWINDOW2, call.Params());
  // Our engines open no second window, whatever the sinks answered.
  if (*out) (*out)->Release();
  reportingNewWindow_ = false;
}

void BrowserHost::NavigateComplete(FrameId frame, const std::wstring& url) {
  if (frame == kTopFrame) {
    // A new document: its UI handler is installed anew by whoever wants one.
    ++documentSerial_;
    // The bumped serial makes Host() of every object from the previous document return null.
    committedFrames_.clear();
    SetDocumentUIHandler(nullptr);
  } else if (!FrameHasDocument(frame)) {
    committedFrames_.push_back(frame);
  }
  EventCall call;
  call.Dispatch(FrameDispatch(frame));
  call.ByRef(call.BstrValue(url));
  Fire(DISPID_NAVIGATECOMPLETE2, call.Params());
  // Host info is read after the sinks have seen the event, so a UI handler they install in
  // response to it is the one consulted, the old one having been cleared above.
  if (frame == kTopFrame) ApplyHostInfo();
}

void BrowserHost::DocumentComplete(FrameId frame, const std::wstring& url) {
  EventCall call;
  call.Dispatch(FrameDispatch(frame));
  call.ByRef(call.BstrValue(url));
  Fire(DISPID_DOCUMENTCOMPLETE, call.Params());
}

bool BrowserHost::NavigateError(FrameId frame, const std::wstring& url, HRESULT status) {
  EventCall call;
  call.Dispatch(FrameDispatch(frame));
  call.ByRef(call.BstrValue(url));
  call.ByRef(call.BstrValue(L""));
  // The navigation status HRESULT is passed as a four-byte signed integer.
  call.ByRef(EventCall::I4(status));
  VARIANT_BOOL* cancel = call.Cancel();
  Fire(DISPID_NAVIGATEERROR, call.Params());
  // Unlike BeforeNavigate, true here means a sink cancelled.
  return *cancel != VARIANT_FALSE;
}

void BrowserHost::TitleChange(const std::wstring& title) {
  EventCall call;
  call.Bstr(title);
  Fire(DISPID_TITLECHANGE, call.Params());
}

IDispatch* BrowserHost::External() {
  IDispatch* external = nullptr;
  // The document's handler takes precedence over the external one; a non-null result carries a
  // reference the caller must release.
  if (docHandler_)
    docHandler_->GetExternal(&external);
  else if (hostHandler_)
    hostHandler_->GetExternal(&external);
  return external;
}

bool BrowserHost::WantsExternal() {
  IDispatch* external = External();
  if (!external) return false;
  external->Release();
  return true;
}

bool BrowserHost::HasExternalMethod(const std::wstring& method) {
  IDispatch* external = External();
  if (!external) return false;
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = MethodId(external, method, id);
  external->Release();
  // True when the name resolved to an id; nothing is invoked.
  return SUCCEEDED(hr);
}

bool BrowserHost::CallExternal(const std::wstring& method, const std::vector<ScriptValue>& args) {
  IDispatch* external = External();
  if (!external) return false;
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = MethodId(external, method, id);
  if (SUCCEEDED(hr)) {
    VariantArgs callArgs(args);
    VARIANT result;
    VariantInit(&result);
    hr = external->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, callArgs.Params(), &result,
                          nullptr, nullptr);
    // The call's return value is discarded; only whether Invoke succeeded is reported.
    VariantClear(&result);
  }
  external->Release();
  return SUCCEEDED(hr);
}

bool BrowserHost::ShowContextMenu(POINT screen) {
  // A handler returns S_OK when it handled the menu itself, so true means the engine should show
  // its own menu.
  if (docHandler_) return docHandler_->ShowContextMenu(0, &screen, nullptr, nullptr) != S_OK;
  if (hostHandler_) {
    HRESULT result = S_FALSE;
    if (SUCCEEDED(hostHandler_->ShowContextMenu(0, static_cast<DWORD>(screen.x), static_cast<DWORD>(screen.y),
                                                nullptr, nullptr, &result)))
      return result != S_OK;
  }
  // With no handler, or when the dispatch handler's call fails, the engine's own menu is wanted.
  return true;
}

void BrowserHost::ApplyHostInfo() {
  if (!engine_) return;
  DWORD flags = 0;
  if (docHandler_) {
    DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, 0, nullptr, nullptr};
    if (FAILED(docHandler_->GetHostInfo(&info))) return;
    flags = info.dwFlags;
  } else if (hostHandler_) {
    // The second value the dispatch handler reports is not used.
    DWORD dbl = 0;
    if (FAILED(hostHandler_->GetHostInfo(&flags, &dbl))) return;
  }
  // Only the no-scroll flag is applied; scrollbars are never switched on from here.
  if (flags & DOCHOSTUIFLAG_SCROLL_NO) engine_->SetScrollbars(kTopFrame, false);
}

}  // namespace glider::core
