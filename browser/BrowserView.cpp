/*
 * Hosts a web browser control in a child window of class "TabBrowser", which is registered over
 * the control-hosting class with ViewWindowProc as its procedure. ViewWindowProc ties each window
 * to its CBrowserView through the create parameter and GWLP_USERDATA, hands messages to
 * ProcessWindowMessage and passes the rest to the host class's own procedure. Control events
 * arrive in OnSinkEvent, which unpacks the arguments and calls one handler per event. The handlers
 * keep lastUrl, lastPostData and the pending flags, and report to the owner through notify with
 * WN_ codes. The view also serves as the document's UI handler, and through GetExternal it asks
 * the owner for window.external.
 */
#include "browser/BrowserView.h"

#include <cstring>
#include <cwchar>

#include "lib/BuildSwitches.h"
#include "platform/mshtml.h"
#include "platform/oleauto.h"

namespace {

constexpr const wchar_t* kViewClassName = L"TabBrowser";
// The host class's original window procedure, saved at registration. Every message the view does
// not handle, and every CallSuper, goes to it.
WNDPROC gHostProc = nullptr;

// Registers "TabBrowser" over the control-hosting class once per process.
bool RegisterViewClass(WNDPROC viewProc) {
  // The lambda runs once per process, so only the first caller's viewProc is used. A failed
  // registration is remembered too, and later calls return false without retrying.
  static bool registered = [viewProc] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // The host class must already be registered; the constructor calls AtlAxWinInit for that.
    // Copying its WNDCLASSEXW keeps the host's styles and extra bytes, and only the procedure and
    // the name are replaced.
    if (!GetClassInfoExW(nullptr, CAxWindowClassName, &wc)) return false;
    gHostProc = wc.lpfnWndProc;
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = kViewClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

// Empty for a null VARIANT, one that is not a BSTR, or a null BSTR.
std::wstring UrlText(const VARIANT* url) {
  if (!url || url->vt != VT_BSTR || !url->bstrVal) return {};
  return url->bstrVal;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  // compare clamps the length to the text, so a text shorter than the prefix never matches:
  // "about:" against "about:blank" compares unequal.
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The document of a control, as IHTMLDocument2; null when any step fails.
IHTMLDocument2* DocumentOf(IWebBrowser2* browser) {
  if (!browser) return nullptr;
  CComPtr<IDispatch> disp;
  if (FAILED(browser->get_Document(&disp)) || !disp) return nullptr;
  IHTMLDocument2* doc = nullptr;
  // The pointer carries the reference that QueryInterface added. Callers take it over by assigning
  // to doc.p, which adds no second reference.
  if (FAILED(disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc)))) return nullptr;
  return doc;
}

BSTR ArgBstr(DISPPARAMS* params, UINT index) {
  // The BSTR is not copied and stays valid only while the event call lasts; null when the argument
  // is missing or is another type.
  VARIANT* v = DispEventArg(params, index);
  return v && v->vt == VT_BSTR ? v->bstrVal : nullptr;
}

}  // namespace

// AtlAxWinInit registers the host class that RegisterViewClass copies, so it must run before
// CreateBrowser.
CBrowserView::CBrowserView() { AtlAxWinInit(); }

CBrowserView::~CBrowserView() {
  // A window that outlives its view would call into freed memory.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

WNDPROC CBrowserView::GetWindowProc() { return ViewWindowProc; }

// Does nothing: the end of the window neither deletes nor releases the view.
void CBrowserView::OnFinalMessage(HWND) {}

LRESULT CBrowserView::ViewWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The view pointer comes from CreateWindowExW's last argument, which CreateBrowser sets to this.
  // Messages that arrive before WM_NCCREATE find no view and go straight to the host procedure.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* view = static_cast<CBrowserView*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    if (view) view->m_hWnd = hwnd;
  }
  auto* view = reinterpret_cast<CBrowserView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  LRESULT result = 0;
  if (view && view->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return result;
  // WM_NCDESTROY also reaches the host procedure first. Only afterwards does the view forget its
  // window, so the destructor's IsWindow check then sees a null m_hWnd.
  result = CallWindowProcW(gHostProc, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY && view) {
    view->m_hWnd = nullptr;
    view->OnFinalMessage(hwnd);
  }
  return result;
}

// Only valid between WM_NCCREATE and WM_NCDESTROY, while m_hWnd is set.
LRESULT CBrowserView::CallSuper(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(gHostProc, m_hWnd, msg, wParam, lParam);
}

BOOL CBrowserView::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                        DWORD mapId) {
  // Only the default message map is handled; any other mapId falls through to the host procedure.
  if (mapId != 0) return FALSE;
  switch (msg) {
    case WM_CREATE: {
      // The host procedure handles WM_CREATE first. It creates the control from the window text,
      // the URL that CreateBrowser passed, so the control exists for the queries below.
      result = CallSuper(msg, wParam, lParam);
      DWORD style = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
      // The host window does not paint over the control's child window.
      if (!(style & WS_CLIPCHILDREN))
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style | WS_CLIPCHILDREN));
      CComPtr<IUnknown> control;
      // Connects OnSinkEvent to the control's events; WM_DESTROY disconnects them.
      if (SUCCEEDED(QueryControl(IID_IUnknown, reinterpret_cast<void**>(&control)))) DispEventAdvise(control);
      CComPtr<IAxWinHostWindow> host;
      if (SUCCEEDED(QueryHost(IID_IAxWinHostWindow, reinterpret_cast<void**>(&host))))
        host->SetExternalUIHandler(static_cast<IDocHostUIHandlerDispatch*>(this));
      // TRUE with the host's result keeps ViewWindowProc from calling the host procedure a second
      // time.
      return TRUE;
    }
    case WM_DESTROY: {
      CComPtr<IUnknown> control;
      if (SUCCEEDED(QueryControl(IID_IUnknown, reinterpret_cast<void**>(&control))))
        DispEventUnadvise(control);
      // FALSE, so the host procedure still receives WM_DESTROY after the events are disconnected.
      return FALSE;
    }
    case WM_SETFOCUS:
      // Focus is moved into the page's window only after the host has handled WM_SETFOCUS.
      result = CallSuper(msg, wParam, lParam);
      FocusPage();
      return TRUE;
    default:
      return FALSE;
  }
}

HWND CBrowserView::CreateBrowser(const std::wstring& url, HWND parent, const RECT& rect) {
  // Returns null when the class cannot be registered or the window is not created.
  if (!RegisterViewClass(ViewWindowProc)) return nullptr;
  // The size comes from the rect: {10, 20, 110, 70} gives a 100 by 50 window at (10, 20).
  HWND hwnd = CreateWindowExW(0, kViewClassName, url.c_str(), WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
  if (!hwnd) return nullptr;
  CComPtr<IWebBrowser2> browser;
  if (SUCCEEDED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))))
    browser->put_RegisterAsDropTarget(VARIANT_FALSE);
  return hwnd;
}

bool CBrowserView::Navigate(const std::wstring& url, const std::string& postData) {
  // lastUrl is set even when no control is found and false is returned.
  lastUrl = url;
  CComPtr<IWebBrowser2> browser;
  if (FAILED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) || !browser) return false;
  VARIANT address, flags, target, body, headers;
  // Each VARIANT starts as VT_EMPTY, which Navigate2 treats as an omitted argument.
  for (VARIANT* v : {&address, &flags, &target, &body, &headers}) VariantInit(v);
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocString(url.c_str());
  if (postData.empty()) {
    HRESULT hr = browser->Navigate2(&address, &flags, &target, &body, &headers);
    // Frees the address BSTR on both the success and the failure path.
    VariantClear(&address);
    if (FAILED(hr)) return false;
  } else {
    headers.vt = VT_BSTR;
    headers.bstrVal = SysAllocString(L"Content-Type: application/x-www-form-urlencoded\r\n");
    // The body is sent as a zero-based byte array of the exact length: "a=1&b=2" gives 7 bytes. If
    // the array cannot be made or filled, body stays VT_EMPTY and the request goes without a body
    // but with the header.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(postData.size()));
    void* data = nullptr;
    if (bytes && SUCCEEDED(SafeArrayAccessData(bytes, &data))) {
      std::memcpy(data, postData.data(), postData.size());
      SafeArrayUnaccessData(bytes);
      body.vt = VT_ARRAY | VT_UI1;
      body.parray = bytes;
    } else if (bytes) {
      SafeArrayDestroy(bytes);
    }
    browser->Navigate2(&address, &flags, &target, &body, &headers);
    // VariantClear frees the BSTRs and destroys the byte array; flags and target were never
    // filled.
    for (VARIANT* v : {&address, &body, &headers}) VariantClear(v);
  }
  // The control shows no dialog boxes for this page.
  browser->put_Silent(VARIANT_TRUE);
  // NavigateComplete2 then takes the next completed frame that is not about:blank as the top
  // frame. Until then, DocumentComplete reports no frame.
  navigatePending = true;
  topFrame = nullptr;
  return true;
}

void CBrowserView::Refresh() {
  CComPtr<IWebBrowser2> browser;
  if (SUCCEEDED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) && browser)
    browser->Refresh();
}

void CBrowserView::FocusPage() {
  CComPtr<IWebBrowser2> browser;
  if (FAILED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return;
  CComPtr<IHTMLDocument2> doc = nullptr;
  // doc.p takes over the reference that DocumentOf added, and the CComPtr releases it. Every
  // failing step returns quietly.
  doc.p = DocumentOf(browser);
  if (!doc) return;
  CComPtr<IHTMLWindow2> window;
  if (FAILED(doc->get_parentWindow(&window)) || !window) return;
  window->focus();
}

IDispatch* CBrowserView::GetScript() {
  CComPtr<IWebBrowser2> browser;
  if (FAILED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return nullptr;
  CComPtr<IHTMLDocument2> doc;
  doc.p = DocumentOf(browser);
  if (!doc) return nullptr;
  // The returned object holds the reference that get_Script added; the caller must release it.
  // Null on any failure.
  IDispatch* script = nullptr;
  if (FAILED(doc->get_Script(&script))) return nullptr;
  return script;
}

BOOL CBrowserView::PreTranslateMessage(MSG* msg) {
  if (!msg || !m_hWnd) return FALSE;
  // Only keyboard and mouse messages aimed at the view or one of its descendants are offered to
  // the control. A nonzero answer to WM_FORWARDMSG means the control translated the message, and
  // the caller should not dispatch it.
  bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return SendMessageW(m_hWnd, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}

void CBrowserView::FireView(unsigned int code) {
  // Every view notification passes this view as its parameter, so the listener can read lastUrl
  // and the other members.
  Fire(notify, code, 0, reinterpret_cast<WebNotifyParam>(this));
}

void CBrowserView::OnSinkEvent(UINT, DISPID dispid, DISPPARAMS* p) {
  // Each helper returns null when the argument is missing or of another type, so handlers receive
  // nulls rather than misread values. A cancel flag is accepted only as VT_BYREF | VT_BOOL.
  auto disp = [p](UINT i) -> IDispatch* {
    VARIANT* v = DispEventArg(p, i);
    return v && v->vt == VT_DISPATCH ? v->pdispVal : nullptr;
  };
  auto cancel = [p](UINT i) -> VARIANT_BOOL* {
    VARIANT* v = DispEventArg(p, i);
    return v && v->vt == (VT_BYREF | VT_BOOL) ? v->pboolVal : nullptr;
  };
  auto dispOut = [p](UINT i) -> IDispatch** {
    VARIANT* v = DispEventArg(p, i);
    return v && v->vt == (VT_BYREF | VT_DISPATCH) ? v->ppdispVal : nullptr;
  };
  switch (dispid) {
    case DISPID_DOCUMENTCOMPLETE:
      DocumentComplete(disp(0), DispEventArg(p, 1));
      break;
    case DISPID_TITLECHANGE:
      TitleChange(ArgBstr(p, 0));
      break;
    case DISPID_BEFORENAVIGATE2:
      // Argument 4 is taken straight from rgvarg, which holds arguments last-first. With 7
      // arguments it is rgvarg[2], and with 4 or fewer it is null.
      BeforeNavigate2(disp(0), DispEventArg(p, 1), DispEventArg(p, 2), DispEventArg(p, 3),
                      p && p->cArgs > 4 ? &p->rgvarg[p->cArgs - 5] : nullptr, DispEventArg(p, 5), cancel(6));
      break;
    case DISPID_NEWWINDOW2:
      NewWindow2(dispOut(0), cancel(1));
      break;
    case DISPID_NEWWINDOW3: {
      VARIANT* flags = DispEventArg(p, 2);
      // Flags that are not VT_UI4 are passed as 0.
      NewWindow3(dispOut(0), cancel(1), flags && flags->vt == VT_UI4 ? flags->ulVal : 0, ArgBstr(p, 3),
                 ArgBstr(p, 4));
      break;
    }
    case DISPID_NAVIGATEERROR:
      NavigateError(disp(0), DispEventArg(p, 1), DispEventArg(p, 2), DispEventArg(p, 3), cancel(4));
      break;
    case DISPID_NAVIGATECOMPLETE2:
      NavigateComplete2(disp(0), DispEventArg(p, 1));
      break;
    default:
      break;
  }
}

void CBrowserView::DocumentComplete(IDispatch* pDisp, VARIANT*) {
  // DocumentComplete fires for each frame, but only the frame marked in NavigateComplete2 is
  // reported.
  if (pDisp && pDisp == topFrame) FireView(WN_DOCUMENT_COMPLETE);
  // With noScroll, scrolling is also turned off on every frame whose document has a body element,
  // not only the top one.
  if (!noScroll || !pDisp) return;
  CComPtr<IWebBrowser2> browser;
  if (FAILED(pDisp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return;
  CComPtr<IHTMLDocument2> doc;
  doc.p = DocumentOf(browser);
  if (!doc) return;
  CComPtr<IHTMLElement> body;
  if (FAILED(doc->get_body(&body)) || !body) return;
  CComPtr<IHTMLBodyElement> bodyElement;
  if (FAILED(body->QueryInterface(IID_IHTMLBodyElement, reinterpret_cast<void**>(&bodyElement)))) return;
  BSTR no = SysAllocString(L"no");
  bodyElement->put_scroll(no);
  SysFreeString(no);
}

void CBrowserView::TitleChange(BSTR text) {
  // A null title is sent as an empty text. The pointer is valid only during the notification, so
  // the listener must copy it.
  Fire(notify, WN_TITLE_CHANGE, 0, reinterpret_cast<WebNotifyParam>(text ? text : L""));
}

void CBrowserView::BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT* postData, VARIANT*,
                                   VARIANT_BOOL* cancel) {
  // Addresses beginning with "javascript" or "about:blank" leave lastUrl, lastPostData and the
  // notifications alone, and are never cancelled.
  cancelNavigation = false;
  std::wstring address = UrlText(url);
  if (!StartsWith(address, L"javascript") && !StartsWith(address, L"about:blank")) {
    lastUrl = address;
    lastPostData.clear();
    // postData is the argument itself: a reference to the VARIANT that refers to the body.
    VARIANT* data = postData && postData->vt == (VT_BYREF | VT_VARIANT) ? postData->pvarVal : nullptr;
    // The body lies two references deep, and only a byte array is copied. Bounds 0 and 6 give 7
    // bytes, while an empty array (upper bound below lower) leaves lastPostData empty.
    if (data && data->vt == (VT_BYREF | VT_VARIANT) && data->pvarVal && data->pvarVal->vt != VT_EMPTY) {
      SAFEARRAY* bytes = data->pvarVal->vt == (VT_ARRAY | VT_UI1) ? data->pvarVal->parray : nullptr;
      LONG lo = 0, hi = -1;
      void* raw = nullptr;
      if (bytes && SUCCEEDED(SafeArrayGetLBound(bytes, 1, &lo)) &&
          SUCCEEDED(SafeArrayGetUBound(bytes, 1, &hi)) && hi >= lo &&
          SUCCEEDED(SafeArrayAccessData(bytes, &raw))) {
        lastPostData.assign(static_cast<const char*>(raw), static_cast<size_t>(hi - lo + 1));
        SafeArrayUnaccessData(bytes);
      }
    }
    if (newWindowPending || address.find(L".exe") != std::wstring::npos) {
      cancelNavigation = true;
      newWindowPending = false;
      FireView(WN_NAVIGATE_BLOCKED);
    } else {
      FireView(WN_BEFORE_NAVIGATE);
    }
  }
  // cancelNavigation is read after FireView returns, so a change made while handling the
  // notification takes effect.
  if (cancelNavigation && cancel) *cancel = VARIANT_TRUE;
}

void CBrowserView::NewWindow2(IDispatch**, VARIANT_BOOL* cancel) {
  // The new window is refused or allowed by blockNewWindows alone; nothing else is recorded.
  if (cancel) *cancel = blockNewWindows ? VARIANT_TRUE : VARIANT_FALSE;
}

void CBrowserView::NewWindow3(IDispatch**, VARIANT_BOOL* cancel, DWORD, BSTR, BSTR url) {
  std::wstring address = url ? url : L"";
  // Under the build switch, a URL containing the loopback text is refused outright and not loaded
  // here.
  if (glider::build::kRefuseLoopbackNewWindows &&
      address.find(glider::build::kLoopbackText) != std::wstring::npos) {
    if (cancel) *cancel = VARIANT_TRUE;
    return;
  }
  if (cancel) *cancel = blockNewWindows ? VARIANT_TRUE : VARIANT_FALSE;
  // The new window's URL is loaded in this view instead. The flag makes the next BeforeNavigate2
  // for a real address cancel it and send WN_NAVIGATE_BLOCKED, with lastUrl naming it.
  newWindowPending = true;
  Navigate(address, std::string());
}

void CBrowserView::NavigateError(IDispatch*, VARIANT*, VARIANT*, VARIANT* statusCode, VARIANT_BOOL* cancel) {
  LONG status = statusCode && statusCode->vt == VT_I4 ? statusCode->lVal : 0;
  // An aborted navigation is neither reported nor cancelled. A status that is not VT_I4 counts as
  // 0, so it is reported.
  if (status == E_ABORT) return;
  FireView(WN_NAVIGATE_ERROR);
  if (cancel) *cancel = VARIANT_TRUE;
}

void CBrowserView::NavigateComplete2(IDispatch* pDisp, VARIANT* url) {
  // Only the first completion after Navigate that is not about:blank marks the top frame.
  // Navigations the page starts itself leave topFrame as it was.
  if (navigatePending && UrlText(url) != L"about:blank") {
    navigatePending = false;
    topFrame = pDisp;
    FireView(WN_NAVIGATE_COMPLETE);
  }
  CComPtr<IWebBrowser2> browser;
  if (FAILED(QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return;
  CComPtr<IDispatch> doc;
  if (FAILED(browser->get_Document(&doc)) || !doc) return;
  CComPtr<ICustomDoc> custom;
  if (FAILED(doc->QueryInterface(IID_ICustomDoc, reinterpret_cast<void**>(&custom)))) return;
  // The handler is set again on every completed navigation, since each navigation can bring a new
  // document.
  custom->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
}

// UI handlers.

HRESULT CBrowserView::QueryInterface(REFIID riid, void** out) {
  // Only IUnknown and IDocHostUIHandler are answered, both as the IDocHostUIHandler base.
  if (!out) return E_INVALIDARG;
  if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler) {
    *out = static_cast<IDocHostUIHandler*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// refCount is kept, but reaching zero deletes nothing; the view lives as long as its owner keeps
// it.
ULONG CBrowserView::AddRef() { return static_cast<ULONG>(++refCount); }
ULONG CBrowserView::Release() { return static_cast<ULONG>(--refCount); }

HRESULT CBrowserView::GetTypeInfoCount(UINT* count) {
  // No type information is offered; the dispatch side of the handler is not implemented.
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT CBrowserView::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT CBrowserView::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CBrowserView::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

HRESULT CBrowserView::ShowContextMenu(DWORD, DWORD, DWORD, IUnknown*, IDispatch*, HRESULT* result) {
  // A result of S_OK tells the host that the menu was handled, so no menu appears through this
  // handler.
  if (result) *result = S_OK;
  return S_OK;
}
HRESULT CBrowserView::GetHostInfo(DWORD*, DWORD*) { return S_OK; }
HRESULT CBrowserView::ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*, HRESULT*) { return S_OK; }
HRESULT CBrowserView::HideUI() { return S_OK; }
HRESULT CBrowserView::UpdateUI() { return S_OK; }
HRESULT CBrowserView::EnableModeless(VARIANT_BOOL) { return S_OK; }
HRESULT CBrowserView::OnDocWindowActivate(VARIANT_BOOL) { return S_OK; }
HRESULT CBrowserView::OnFrameWindowActivate(VARIANT_BOOL) { return S_OK; }
HRESULT CBrowserView::ResizeBorder(LONG, LONG, LONG, LONG, IUnknown*, VARIANT_BOOL) { return S_OK; }
HRESULT CBrowserView::TranslateAccelerator(DWORD_PTR, DWORD, DWORD_PTR, DWORD_PTR, BSTR, DWORD, HRESULT*) {
  return S_OK;
}
HRESULT CBrowserView::GetOptionKeyPath(LPOLESTR*, DWORD) { return S_OK; }
HRESULT CBrowserView::GetDropTarget(IUnknown*, IUnknown**) { return S_OK; }
HRESULT CBrowserView::GetExternal(IDispatch** external) {
  // The owner receives the out pointer as the word and this view as the parameter, and is expected
  // to fill it. S_OK is returned whether or not it did.
  Fire(notify, WN_GET_EXTERNAL, reinterpret_cast<WebNotifyWord>(external),
       reinterpret_cast<WebNotifyParam>(this));
  return S_OK;
}
HRESULT CBrowserView::TranslateUrl(DWORD, LPWSTR, LPWSTR*) { return E_NOTIMPL; }
HRESULT CBrowserView::FilterDataObject(IUnknown*, IUnknown**) { return E_NOTIMPL; }

// S_FALSE lets the control show its own menu, unlike the dispatch handler above.
HRESULT CBrowserView::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }
HRESULT CBrowserView::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  info->cbSize = 20;
  // The flags are ORed in, so any the caller set remain. DOCHOSTUIFLAG_SCROLL_NO matches the body
  // change that DocumentComplete makes under noScroll.
  info->dwFlags |= DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER;
  if (noScroll) info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  info->pchHostCss = nullptr;
  info->pchHostNS = nullptr;
  return S_OK;
}
HRESULT CBrowserView::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                             IOleInPlaceUIWindow*) {
  return E_NOTIMPL;
}
// E_NOTIMPL in these methods leaves the control to its own default behaviour.
HRESULT CBrowserView::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserView::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserView::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserView::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
HRESULT CBrowserView::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return E_NOTIMPL; }
HRESULT CBrowserView::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
HRESULT CBrowserView::FilterDataObject(IDataObject*, IDataObject**) { return E_NOTIMPL; }
