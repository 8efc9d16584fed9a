// What the client does with a social login's result handed over by "DoSuperCall".
#pragma once

#include <string>

#include "browser/SuperCall.h"

// Carries out one call of "DoSuperCall".
void DispatchSuperCall(int code, const std::wstring& text);

// Command 101 in the client: the result stored in the login window, the social-login
// report, the social login window closed and the login window told.
void CompleteThirdLogin(const ThirdLoginResult& result);
