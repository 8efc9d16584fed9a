/*
 * Implements the dispatch object a page calls, whose single named method forwards a code and a
 * text to notify. It also turns the text of a social-login result into a ThirdLoginResult.
 * GetIDsOfNames resolves names through the names map filled in the constructor, and Invoke checks
 * both arguments before firing. ReadSuperCall is the listener's side: it bounds, logs, converts
 * and parses the text received.
 */
#include "browser/SuperCall.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "platform/winbase.h"
#include "util/Text.h"

namespace {

constexpr DISPID kDoSuperCall = 0;

}  // namespace

// The only name resolved; its DISPID is 0.
CKXSuperCall::CKXSuperCall() { names[L"DoSuperCall"] = kDoSuperCall; }

HRESULT CKXSuperCall::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Neither method counts anything; both always return 1.
ULONG CKXSuperCall::AddRef() { return 1; }
ULONG CKXSuperCall::Release() { return 1; }
HRESULT CKXSuperCall::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CKXSuperCall::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CKXSuperCall::GetIDsOfNames(REFIID, LPOLESTR* list, UINT count, LCID, DISPID* ids) {
  // Each name is resolved on its own. An unknown or null name gets DISPID_UNKNOWN and makes the
  // whole call DISP_E_UNKNOWNNAME. Matching is case-sensitive, as the map keys are.
  if (count && (!list || !ids)) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    auto it = list[i] ? names.find(list[i]) : names.end();
    if (it != names.end()) {
      ids[i] = it->second;
    } else {
      ids[i] = DISPID_UNKNOWN;
      hr = DISP_E_UNKNOWNNAME;
    }
  }
  return hr;
}

HRESULT CKXSuperCall::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  // Calls to any other DISPID succeed and do nothing.
  if (id != kDoSuperCall) return S_OK;
  if (!params || params->cArgs != 2 || !params->rgvarg) return S_FALSE;
  // rgvarg holds arguments last-first, so [1] is the code and [0] is the text.
  const VARIANT& first = params->rgvarg[1];
  const VARIANT& second = params->rgvarg[0];
  if (first.vt != VT_I4 && first.vt != VT_BSTR) return S_FALSE;
  if (second.vt != VT_BSTR) return S_FALSE;
  // A code given as text names no command.
  int code = first.vt == VT_I4 ? first.lVal : 0;
  std::wstring text = second.bstrVal ? second.bstrVal : L"";
  // text.c_str() lives only until Invoke returns, so the listener must copy the text during the
  // notification.
  Fire(notify, static_cast<unsigned int>(code), reinterpret_cast<WebNotifyWord>(text.c_str()),
       reinterpret_cast<WebNotifyParam>(this));
  return S_OK;
}

bool ParseThirdLoginResult(const std::string& json, ThirdLoginResult& out) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool parsed = false;
  // JsonCpp throws when nesting goes past its stack limit.
  try {
    parsed = reader->parse(json.data(), json.data() + json.size(), &root, &errors);
  } catch (const std::exception&) {
    parsed = false;
  }
  // On any failure out is left untouched; it is assigned only after all three members have been
  // read.
  if (!parsed || !root.isObject()) return false;
  ThirdLoginResult result;
  const std::pair<const char*, std::string*> members[] = {{"thirdlogin", &result.thirdLogin},
                                                          {"loginaccount", &result.loginAccount},
                                                          {"gameurl", &result.gameUrl}};
  for (const auto& [name, field] : members) {
    const Json::Value* v = root.find(name, name + std::char_traits<char>::length(name));
    if (!v) continue;
    // One member present with a non-string value rejects the whole result, even if the others are
    // fine.
    if (!v->isString()) return false;
    *field = v->asString();
  }
  out = std::move(result);
  return true;
}

bool ReadSuperCall(int code, const std::wstring& text, ThirdLoginResult& out) {
  OutputDebugStringW(L"DoSuperCall param==");
  // Over-long text is rejected before it is logged or converted.
  if (text.size() > kMaxSuperCallText) {
    OutputDebugStringW(L"(text too long, ignored)");
    return false;
  }
  OutputDebugStringW(text.c_str());
  std::string narrow;
  if (!ToNarrow(text.c_str(), narrow)) return false;
  // The text is parsed before the code is checked. A well-formed result therefore fills out even
  // when the code is not SUPERCALL_THIRD_LOGIN and false is returned.
  return ParseThirdLoginResult(narrow, out) && code == SUPERCALL_THIRD_LOGIN;
}
