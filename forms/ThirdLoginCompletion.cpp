// Command 101 reaches the login window, the reporter and the social login window.
#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormThirdLogin.h"
#include "forms/ThirdLoginCompletion.h"

namespace {

// The report code for the login type; any type other than these three gives 0.
int LoginTypeCode(const std::wstring& type) {
  if (type == L"qq") return 11;
  if (type == L"weibo") return 12;
  if (type == L"wechat") return 13;
  return 0;  // another service: no code of its own
}

}  // namespace

void CompleteThirdLogin(const ThirdLoginResult& result) {
  CGlobalModule& m = Module();
  CFormLogin& login = m.formLogin;
  // The type and server id are read from the login window before the result is stored into it.
  std::wstring loginType = login.GetLoginType();
  std::wstring serverId = login.GetServerId();
  login.SetThirdLogin(result.thirdLogin);
  login.SetLoginAccount(result.loginAccount);
  login.SetSocialGameUrl(result.gameUrl);
  m.reporter.SendSocialLoginReport(result.loginAccount, serverId, loginType, LoginTypeCode(loginType));
  // Both windows are told by posted messages, so they act later on their own message loops; the
  // social login window is skipped when there is none.
  if (m.formThirdLogin) PostMessageW(m.formThirdLogin->GetHwnd(), WM_CLOSE_THIRD_LOGIN, 0, 0);
  PostMessageW(login.GetHwnd(), WM_THIRD_LOGIN_DONE, 0, 0);
}

void DispatchSuperCall(int code, const std::wstring& text) {
  ThirdLoginResult result;
  // When ReadSuperCall returns false, nothing is stored, reported or closed.
  if (ReadSuperCall(code, text, result)) CompleteThirdLogin(result);
}
