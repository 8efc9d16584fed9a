// The COM objects of the browser control: the control (one per frame), its connection
// point and host window, and the objects of a document.
#include <cwchar>

#include "platform/core/browser/browser_host.h"
#include "platform/core/browser/com_object.h"
#include "platform/core/browser/script_values.h"

namespace glider::core {

namespace {

std::wstring TextOf(const VARIANT* v) {
  // Null, a type other than VT_BSTR or a null BSTR all give an empty string; the length comes from
  // SysStringLen, so embedded nulls are kept.
  if (!v || v->vt != VT_BSTR || !v->bstrVal) return {};
  return std::wstring(v->bstrVal, SysStringLen(v->bstrVal));
}

// A null pointer counts as empty, so optional arguments a caller leaves out pass the checks.
bool IsEmpty(const VARIANT* v) { return !v || v->vt == VT_EMPTY || v->vt == VT_NULL; }

// Objects of one document stop working when the control is gone or the frame has moved on.
class DocumentPart {
 public:
  DocumentPart(std::shared_ptr<HostLink> link, FrameId frame)
      : link_(std::move(link)), frame_(frame), serial_(link_->host ? link_->host->DocumentSerial() : 0) {}
  BrowserHost* Host() const {
    BrowserHost* h = link_->host;
    // Null once the host is gone, a newer top document has been committed, or there is no engine;
    // every method below that needs the host checks this first.
    if (!h || h->DocumentSerial() != serial_ || !h->Engine()) return nullptr;
    return h;
  }
  std::shared_ptr<HostLink> link_;
  FrameId frame_;
  unsigned serial_;
};

class ScriptObject final : public ComObject<IDispatch>, DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // A count of zero is accepted with null arrays.
    if (count && (!names || !ids)) return E_INVALIDARG;
    BrowserHost* h = Host();
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      std::wstring name = names[i] ? names[i] : L"";
      // A name resolves only when the engine reports a function of that name; each unknown name
      // gets DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME, while known names in the same
      // call still get their ids.
      if (h && !name.empty() && h->Engine()->HasFunction(name))
        ids[i] = h->ScriptId(name);
      else
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    BrowserHost* h = Host();
    if (!h) return E_FAIL;
    const std::wstring* name = h->ScriptName(id);
    // Only method calls are served; property access on a page function fails.
    if (!name || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (result) VariantInit(result);
    // The name is copied so the engine call does not hold a pointer into the host's map.
    std::wstring copy = *name;
    // An engine failure becomes DISP_E_EXCEPTION; no EXCEPINFO is filled in.
    return h->Engine()->CallFunction(copy, ArgumentsOf(params)) ? S_OK : DISP_E_EXCEPTION;
  }

 private:
  void* Find(REFIID riid) override {
    return riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
  }
};

class WindowObject final : public ComObject<IHTMLWindow2>, DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  GLIDER_NO_LATE_BINDING
  HRESULT focus() override {
    BrowserHost* h = Host();
    if (!h) return E_FAIL;
    h->Engine()->Focus();
    return S_OK;
  }

 private:
  void* Find(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLWindow2)
      return static_cast<IHTMLWindow2*>(this);
    return nullptr;
  }
};

class BodyObject final : public ComObject<IHTMLElement, IHTMLBodyElement>, DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  GLIDER_NO_LATE_BINDING
  HRESULT put_scroll(BSTR value) override {
    BrowserHost* h = Host();
    if (!h) return E_FAIL;
    scroll_ = value ? value : L"";
    // Only the exact text "no" turns scrollbars off; "auto", "yes", "No" or anything else turns
    // them on.
    h->Engine()->SetScrollbars(frame_, scroll_ != L"no");
    return S_OK;
  }
  HRESULT get_scroll(BSTR* value) override {
    if (!value) return E_POINTER;
    *value = SysAllocString(scroll_.c_str());
    return S_OK;
  }

 private:
  void* Find(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLElement)
      return static_cast<IHTMLElement*>(this);
    if (riid == IID_IHTMLBodyElement) return static_cast<IHTMLBodyElement*>(this);
    return nullptr;
  }
  std::wstring scroll_ = L"auto";
};

class DocumentObject final : public ComObject<IHTMLDocument2, ICustomDoc>, DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  GLIDER_NO_LATE_BINDING
  HRESULT get_Script(IDispatch** script) override {
    if (!script) return E_POINTER;
    *script = nullptr;
    BrowserHost* h = Host();
    // Without a document there is no script; a committed one is called while it loads.
    if (!h || !h->Engine()->HasDocument()) return E_FAIL;
    *script = new ScriptObject(link_, frame_);
    return S_OK;
  }
  HRESULT get_parentWindow(IHTMLWindow2** window) override {
    if (!window) return E_POINTER;
    *window = nullptr;
    if (!Host()) return E_FAIL;
    *window = new WindowObject(link_, frame_);
    return S_OK;
  }
  HRESULT get_body(IHTMLElement** body) override {
    if (!body) return E_POINTER;
    *body = nullptr;
    if (!Host()) return E_FAIL;
    *body = new BodyObject(link_, frame_);
    return S_OK;
  }
  HRESULT SetUIHandler(IDocHostUIHandler* handler) override {
    BrowserHost* h = Host();
    if (!h) return E_FAIL;
    // A subframe document's UI handler is accepted but ignored.
    if (frame_ == kTopFrame) h->SetDocumentUIHandler(handler);
    return S_OK;
  }

 private:
  void* Find(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
      return static_cast<IHTMLDocument2*>(this);
    if (riid == IID_ICustomDoc) return static_cast<ICustomDoc*>(this);
    return nullptr;
  }
};

}  // namespace

class BrowserObject final
    : public ComObject<IWebBrowser2, IConnectionPointContainer, IConnectionPoint, IAxWinHostWindow> {
 public:
  BrowserObject(std::shared_ptr<HostLink> link, FrameId frame) : link_(std::move(link)), frame_(frame) {}
  GLIDER_NO_LATE_BINDING

  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* postData,
                    VARIANT* headers) override {
    WebEngine* e = TopEngine();
    if (!e) return E_FAIL;
    // Only a BSTR URL with no flags and no target frame is accepted.
    if (!url || url->vt != VT_BSTR || !IsEmpty(flags) || !IsEmpty(target)) return E_INVALIDARG;
    std::string body;
    if (postData && postData->vt == (VT_ARRAY | VT_UI1) && postData->parray) {
      SAFEARRAY* a = postData->parray;
      // With lo 0 and hi -1, failed bound queries leave the body empty; bounds 0 to 4 give five
      // bytes.
      LONG lo = 0, hi = -1;
      SafeArrayGetLBound(a, 1, &lo);
      SafeArrayGetUBound(a, 1, &hi);
      void* data = nullptr;
      if (hi >= lo && SUCCEEDED(SafeArrayAccessData(a, &data))) {
        body.assign(static_cast<const char*>(data), static_cast<size_t>(hi - lo + 1));
        SafeArrayUnaccessData(a);
      }
    } else if (!IsEmpty(postData)) {
      return E_INVALIDARG;
    }
    std::wstring address = TextOf(url);
    // Asked for while a new window is reported: decided at once, so that no load races the
    // page's own next navigation.
    BrowserHost* h = link_->host;
    // During a new-window report the navigation is put to the sinks at once; if one cancels, the
    // call still returns S_OK but nothing is loaded.
    if (h->ReportingNewWindow() && !h->BeforeNavigate(kTopFrame, address, body.empty() ? nullptr : &body))
      return S_OK;
    // An engine that refuses the navigation turns into E_INVALIDARG.
    return e->Navigate(address, body, TextOf(headers)) ? S_OK : E_INVALIDARG;
  }
  HRESULT Refresh() override {
    WebEngine* e = TopEngine();
    if (!e) return E_FAIL;
    e->Reload();
    return S_OK;
  }
  HRESULT Stop() override {
    WebEngine* e = TopEngine();
    if (!e) return E_FAIL;
    e->Stop();
    return S_OK;
  }
  HRESULT get_LocationURL(BSTR* url) override {
    if (!url) return E_POINTER;
    WebEngine* e = TopEngine();
    *url = SysAllocString(e ? e->Url().c_str() : L"");
    return S_OK;
  }
  HRESULT get_Busy(VARIANT_BOOL* busy) override {
    if (!busy) return E_POINTER;
    WebEngine* e = TopEngine();
    *busy = e && e->Loading() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    BrowserHost* h = link_->host;
    // A frame without a document gives S_OK with a null document, not a failure.
    if (!h || !h->FrameHasDocument(frame_)) return S_OK;
    return NewDocument(link_, frame_, document);
  }
  // Our engines never show script-error dialogs, so being silent is all there is.
  HRESULT put_Silent(VARIANT_BOOL) override { return TopEngine() ? S_OK : E_FAIL; }
  HRESULT put_RegisterAsDropTarget(VARIANT_BOOL accept) override {
    WebEngine* e = TopEngine();
    if (!e) return E_FAIL;
    e->SetDropTarget(accept != VARIANT_FALSE);
    return S_OK;
  }

  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Only the top frame's object offers a connection point, and only for DWebBrowserEvents2.
    if (frame_ != kTopFrame || !(riid == DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    // The connection point is this same object, so the caller gets its own reference to it.
    AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    BrowserHost* h = link_->host;
    IDispatch* d = nullptr;
    // The sink must answer a query for DWebBrowserEvents2; any other sink is refused.
    if (!h || FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&d))) || !d)
      return CONNECT_E_CANNOTCONNECT;
    *cookie = h->AddSink(d);
    // AddSink took its own reference, so the one from QueryInterface is dropped here.
    d->Release();
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    BrowserHost* h = link_->host;
    return h && h->RemoveSink(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
  }
  HRESULT SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) override {
    BrowserHost* h = link_->host;
    if (!h) return E_FAIL;
    h->SetExternalUIHandler(handler);
    return S_OK;
  }

 private:
  WebEngine* TopEngine() {
    BrowserHost* h = link_->host;
    // Subframe objects get no engine, so their navigation calls fail with E_FAIL.
    return h && frame_ == kTopFrame ? h->Engine() : nullptr;
  }
  void* Find(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2)
      return static_cast<IWebBrowser2*>(this);
    // Subframe objects expose only IWebBrowser2 and its bases.
    if (frame_ != kTopFrame) return nullptr;
    if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
    if (riid == IID_IConnectionPoint) return static_cast<IConnectionPoint*>(this);
    if (riid == IID_IAxWinHostWindow) return static_cast<IAxWinHostWindow*>(this);
    return nullptr;
  }
  std::shared_ptr<HostLink> link_;
  FrameId frame_;
};

BrowserObject* NewBrowserObject(std::shared_ptr<HostLink> link, FrameId frame) {
  return new BrowserObject(std::move(link), frame);
}

// Casting through IWebBrowser2 selects the same IDispatch base that Find returns for
// IID_IDispatch.
IDispatch* AsDispatch(BrowserObject* object) { return static_cast<IWebBrowser2*>(object); }

void ReleaseObject(BrowserObject* object) {
  if (object) static_cast<IWebBrowser2*>(object)->Release();
}

HRESULT NewDocument(std::shared_ptr<HostLink> link, FrameId frame, IDispatch** out) {
  *out = static_cast<IHTMLDocument2*>(new DocumentObject(std::move(link), frame));
  return S_OK;
}

}  // namespace glider::core
