// Everything that sets the shared library `config` apart from the program `glider`:
// one compile-time switch and the values each build uses. Code reads them with
// `if constexpr` or picks from the tables below, so both builds' code compiles in
// every build and each difference is found here.
#pragma once

#include "platform/windef.h"
#include "res/config/ids.h"
#include "res/glider/ids.h"

namespace glider::build {

#if defined(GLIDER_LIBRARY)
inline constexpr bool kLibraryBuild = true;
#else
inline constexpr bool kLibraryBuild = false;
#endif

// Picks the library's value in the library build and the program's otherwise.
template <typename T>
constexpr T PerBuild(T program, T library) {
  return kLibraryBuild ? library : program;
}

// Data folder: the application-data folder, this level (none in the library), then "velk/".
inline constexpr const wchar_t* kDataFolderLevel = PerBuild(L"Vemo游戏/", L"");
// Settings file: in the data folder (program) or beside the host program's executable (library).
inline constexpr bool kSettingsBesideProgram = kLibraryBuild;
inline constexpr const wchar_t* kSettingsFileName = PerBuild(L"Glider.ini", L"config.ini");

// Before an upgrade the program hides the login and background windows; the library
// hides only the login window.
inline constexpr bool kUpgradeHidesBackground = !kLibraryBuild;

// The upgrade program's whole download, however slowly the server sends it, ends by this
// deadline as a failed download.
inline constexpr DWORD kUpgradeDeadlineMs = 10 * 60 * 1000;

// The library keeps cookies and history when it clears the cache, and clears it on a
// worker thread of the game window that ends with WM_CACHE_CLEARED.
inline constexpr bool kCacheKeepsCookiesAndHistory = kLibraryBuild;
inline constexpr bool kCacheClearedOnWorker = kLibraryBuild;
// How long the game window waits for the cache-clearing thread before ending it.
inline constexpr DWORD kCacheThreadWaitMs = 5000;

// The library's views refuse new windows on addresses holding this text, silently.
inline constexpr bool kRefuseLoopbackNewWindows = kLibraryBuild;
inline constexpr const wchar_t* kLoopbackText = L"127.0.0.1";

// The program turns the game window's right button and first left press into page
// function calls; the library passes all mouse input to the page.
inline constexpr bool kGameMouseCallsPage = !kLibraryBuild;

// Refused navigations open outside: the program asks "iexplore" first, the library
// tries the address itself first and "iexplore" second.
inline constexpr bool kOutsideAddressFirst = kLibraryBuild;

// The library's background window draws its own children (a picture and an animated
// picture) off-screen; the program's shows the shadow picture.
inline constexpr bool kBackgroundHasChildren = kLibraryBuild;

// Report downloads accept answers without a Content-Length in the library.
inline constexpr bool kReportLengthOptional = kLibraryBuild;

// The tag sent as e4, e5 and e6 of the social-login report.
inline constexpr const wchar_t* kPixelTag = PerBuild(L"wd", L"");

// Entries of the page menu and the notification-area menu, and the icon's id.
struct GameMenuIds {
  UINT refresh, clearCache, startAtLogon;
  UINT open, exit;
  UINT trayIconId;
};
inline constexpr GameMenuIds kGameMenu = PerBuild(GameMenuIds{32774, 32778, 32776, 32781, 32782, 156},
                                                  GameMenuIds{40007, 40006, 40005, 40010, 40011, 138});

}  // namespace glider::build

// Resource ids of the build being compiled. A namespace alias has no constexpr form.
namespace glider::res {
#if defined(GLIDER_LIBRARY)
namespace ids = library;
#else
namespace ids = program;
#endif
}  // namespace glider::res
