/*
 * CGlobalModule is built once per run. Its constructor makes it the object Module() returns, loads
 * the settings and login URL, creates the downloader and wires the usage reporter to its own
 * callbacks. Run chooses a mode from the command line, creates the windows for it and runs the
 * message loop with the module as the message filter. Downloads go through Submit with
 * OnDownloadNotify as their callback on worker threads. Finished tasks drive the chain of version
 * file, confirmation, upgrade download, signature check and hand-off. Workers reach the windows by
 * posting messages to the login window.
 */
#include "app/GlobalModule.h"

#include <ctime>
#include <new>

#include "app/Endpoints.h"
#include "app/LaunchModes.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "app/Upgrade.h"
#include "forms/FormGame.h"
#include "forms/FormThirdLogin.h"
#include "lib/BuildSwitches.h"
#include "net/HTTPDownloader.h"
#include "platform/fileapi.h"
#include "platform/handleapi.h"
#include "platform/processthreadsapi.h"
#include "platform/shellapi.h"
#include "util/Folders.h"
#include "util/Processes.h"
#include "ui/WindowStyles.h"
#include "util/Text.h"

namespace {
// Set by the constructor and cleared by the destructor. Module() dereferences it unchecked, so it
// may be called only while a module exists.
CGlobalModule* gModule = nullptr;
}  // namespace

CGlobalModule& Module() { return *gModule; }

// gModule is set before anything else so that code reached from here can already use Module().
// With nothrow new, a failed allocation leaves downloader null, and each submit path tests for
// that.
CGlobalModule::CGlobalModule() {
  gModule = this;
  LoadSettings();
  downloader = new (std::nothrow) HTTPDownloader();
  ConnectReporter();
}

// The lambdas capture this. The reporter is a member, so they cannot outlive the module.
// probeWindow reads the login handle at call time, and the WM_USAGE_PROBED completion is routed by
// AppWindowProc to reporter.OnProbed.
void CGlobalModule::ConnectReporter() {
  ReportContext& c = reporter.context;
  c.statHost = endpoints::kStatHost;
  c.pixelHost = endpoints::kPixelHost;
  c.refer = [this] { return GetRefer(); };
  c.uid = [this] { return GetUid(); };
  c.submit = [this](const std::wstring& url, int taskId, const std::wstring& fileName) {
    SubmitReportTask(url, taskId, fileName);
  };
  c.readSetting = [](const std::wstring& section, const std::wstring& key) {
    return ReadIniString(section, key, L"");
  };
  c.readSettingNumber = [](const std::wstring& section, const std::wstring& key) {
    return ReadIniInt(section, key, 0);
  };
  c.writeSetting = [](const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    WriteIniString(section, key, value);
  };
  c.probeWindow = [this] { return formLogin.GetHwnd(); };
  c.probedMessage = WM_USAGE_PROBED;
}

CGlobalModule::~CGlobalModule() {
  Shutdown();
  // If another module was constructed after this one, its registration is left in place.
  if (gModule == this) gModule = nullptr;
}

// Workers are stopped before the downloader is deleted, so no callback runs against a freed queue.
// Every pointer is nulled, so the destructor's second call does nothing.
void CGlobalModule::Shutdown() {
  if (downloader) {
    downloader->StopWorkers();
    delete downloader;
    downloader = nullptr;
  }
  delete retiredGame_;
  retiredGame_ = nullptr;
  delete formGame;
  formGame = nullptr;
  delete formThirdLogin;
  formThirdLogin = nullptr;
}

// Builds the login URL from fixed parameters plus refer, uid, version, the install date, the run
// count and the current time, adding regtimes=1 only on the first counted run.
void CGlobalModule::LoadSettings() {
  runCount = 0;
  loginUrl = std::wstring(endpoints::kLoginHost) + L"/controller/client.php?game_id=518&tpl_type=game";
  versionCheckUrl = ReadIniString(L"Common", L"VersionCheck",
                                  std::wstring(endpoints::kDownloadHost) + L"/Vemo/velk/official/app.ini");
  versionDownloadUrl =
      ReadIniString(L"Common", L"VersionDownLoad",
                    std::wstring(endpoints::kDownloadHost) + L"/Vemo/velk/official/Vemovelk.exe");
  refer = ReadIniString(L"Common", L"Refer", L"ostracom");
  uid = ReadIniString(L"Common", L"UID", L"velk");
  topMost = ReadIniInt(L"Common", L"TopMost", 0);

  std::wstring installTime = ReadIniString(L"Install", L"InstallTime", L"");
  // The first run records its own start time as the install time, so later runs report the same
  // date.
  if (installTime.empty()) {
    installTime = FormatLocalTime(L"%Y-%m-%d %H:%M:%S", std::time(nullptr));
    WriteIniString(L"Install", L"InstallTime", installTime);
  }
  // The yyyy-mm-dd prefix loses its dashes, giving yyyymmdd.
  std::wstring installDate = RemoveAll(installTime.substr(0, 10), L"-");
  std::wstring curTime = FormatLocalTime(L"%Y%m%d%H%M%S", std::time(nullptr));
  int runs = GetRunCount();

  std::wstring query = L"refer=" + refer + L"&uid=" + uid + L"&version=" + std::to_wstring(ClientVersion) +
                       L"&installtime=" + installDate + L"&runcount=" + std::to_wstring(runs) + L"&curtime=" +
                       curTime + L"&showlogintype=3";
  // This second call returns the cached count, so the run is counted once.
  if (GetRunCount() == 1) query += L"&regtimes=1";
  query += L"&pagetype=1";
  query += L"&thirdlogin=1";
  // The base URL already holds a '?', so the query is joined with '&'.
  loginUrl += (loginUrl.find(L'?') != std::wstring::npos ? L"&" : L"?") + query;
}

// Counts the run once and caches it: with RunCount 4 stored, it writes and returns 5. Setup and
// show-desktop launches return 0 without reading, writing or caching anything.
int CGlobalModule::GetRunCount() {
  if (runCount != 0) return runCount;
  if (IsSetupSuccess() || IsShowDesktop()) return 0;
  runCount = ReadIniInt(L"Common", L"RunCount", 0) + 1;
  WriteIniString(L"Common", L"RunCount", std::to_wstring(runCount));
  return runCount;
}

// userName and gameServer are inserted as they are, with no escaping.
std::wstring CGlobalModule::GetPayUrl() const {
  return std::wstring(endpoints::kPayHost) + L"/select.php?gamename=velk&gameserver=" + gameServer +
         L"&username=" + userName;
}

// Creates the form's window with the module's class, title and instance, then adjusts its style
// and extended style with ChangeWindowStyle. It returns true whatever happens.
bool CGlobalModule::CreateBareWindow(CKXForm* form) {
  form->Create(windowClass, title, hInstance, nullptr);
  HWND w = form->GetHwnd();
  ChangeWindowStyle(w, GWL_STYLE, kFramelessDropped, kTaskbarStyles);
  ChangeWindowStyle(w, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW);
  return true;
}

void CGlobalModule::ShowOffscreen(CKXForm* form) {
  HWND w = form->GetHwnd();
  DWORD ex = static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE));
  SetWindowLongW(w, GWL_EXSTYLE, static_cast<LONG>((ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW));
  // The window keeps its size and appears at -2000,-2000; a TopMost setting of 1 selects
  // HWND_TOPMOST and any other value selects HWND_TOP.
  SetWindowPos(w, topMost == 1 ? HWND_TOPMOST : HWND_TOP, -2000, -2000, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE);
  ShowWindow(w, SW_SHOWNORMAL);
  UpdateWindow(w);
}

int CGlobalModule::Run() {
  // The window comes first: the report's completion is posted to it, and a fast answer
  // would otherwise be posted before the window exists and be lost.
  if (IsSetupSuccess()) {
    // In the install and uninstall modes, a bare login window exists only to receive the reports'
    // completion, which posts WM_EXIT_APP.
    CreateBareWindow(&formLogin);
    reporter.SendInstallReport();
  } else if (IsUninstallSuccess()) {
    CreateBareWindow(&formLogin);
    reporter.SendUninstallReport();
  } else if (IsShowDesktop()) {
    CreateBareWindow(&formLogin);
    ToggleDesktop();
    // The exit is posted rather than acted on, so it is handled once the loop below starts.
    PostMessageW(formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
  } else {
    // The login page starts loading first; the background's layered content and the skin are made
    // while it loads.
    RECT bounds{0, 0, 1084, 685};
    formBack.SetRect(&bounds);
    formBack.CreateBackWindow();
    formLogin.SetRect(&bounds);
    formLogin.Init();
    formBack.Init();
    ShowOffscreen(&formBack);
    ShowOffscreen(&formLogin);
    StartDeskGlow();
  }

  CMessageLoop loop;
  _AppModule.AddMessageLoop(&loop);
  // Each message passes through PreTranslateMessage before dispatch.
  loop.AddMessageFilter(this);
  int result = loop.Run();
  _AppModule.RemoveMessageLoop();
  return result;
}

// Any form retired earlier and not yet freed is deleted first, so at most one is held.
void CGlobalModule::RetireGameForm(CFormGame* game) {
  delete retiredGame_;
  retiredGame_ = game;
}

// Deleting at the start of each loop step frees a form retired during the previous dispatch. Then
// only the foreground form is offered the message, in this order: social login, visible login,
// game. A TRUE answer keeps the message from being dispatched.
BOOL CGlobalModule::PreTranslateMessage(MSG* msg) {
  // No form handler is running between two messages of the loop.
  delete retiredGame_;
  retiredGame_ = nullptr;
  HWND foreground = GetForegroundWindow();
  if (formThirdLogin && formThirdLogin->GetHwnd() == foreground && formThirdLogin->PreTranslateMessage(msg))
    return TRUE;
  HWND login = formLogin.GetHwnd();
  if (IsWindowVisible(login) && login == foreground && formLogin.PreTranslateMessage(msg)) return TRUE;
  if (formGame && formGame->GetHwnd() == foreground && formGame->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

void CGlobalModule::SubmitVersionFileTask() {
  // Once per run; the module lives for the whole process.
  if (versionTaskSubmitted_ || !downloader) return;
  versionTaskSubmitted_ = true;
  DownloadTask task;
  task.url = versionCheckUrl;
  // With nameFromUrl set, destPath names a folder and the file takes its name from the URL.
  task.destPath = GetUpgradeFolder();
  task.nameFromUrl = 1;
  task.maxLength = kMaxVersionFileBytes;
  Submit(task, TaskVersionFile);
}

// Has no once-per-run guard; the posted 0 shows the progress at zero before any worker
// notification arrives.
void CGlobalModule::SubmitUpgradeProgramTask() {
  if (!downloader) return;
  DownloadTask task;
  task.url = versionDownloadUrl;
  task.destPath = GetUpgradeProgramPath();
  task.maxLength = kMaxUpgradeProgramBytes;
  task.deadlineMs = upgradeDeadlineMs;
  // The login window is hidden meanwhile: the player sees the download's progress instead.
  PostMessageW(formLogin.GetHwnd(), WM_UPGRADE_PROGRESS, 0, 0);
  Submit(task, TaskUpgradeProgram);
}

void CGlobalModule::SubmitReportTask(const std::wstring& url, int taskId, const std::wstring& fileName) {
  if (!downloader) return;
  DownloadTask task;
  task.url = url;
  task.destPath = GetTempFolder() + fileName;
  // An empty file name puts the download in the temp folder under the URL's name.
  task.nameFromUrl = fileName.empty() ? 1 : 0;
  task.lengthOptional = glider::build::kReportLengthOptional ? 1 : 0;
  Submit(task, taskId);
}

// Workers start lazily on the first submission. The fields set here are shared by every task.
// userData carries this module so that the static callback can find it. Callers must have checked
// downloader.
void CGlobalModule::Submit(DownloadTask& task, int taskId) {
  if (!downloader->started) downloader->StartWorkers();
  task.retries = 0;
  task.uniqueName = 0;
  task.deleteOnFailure = 1;
  task.callback = &CGlobalModule::OnDownloadNotify;
  task.userData = reinterpret_cast<uintptr_t>(this);
  task.taskId = static_cast<uint32_t>(taskId);
  downloader->AddTask(task);
}

// Runs on a worker thread. For the upgrade program, progress posts extra as a percentage, and
// completion posts kUpgradeEnded (1000), outside 0 to 100. On completion, extra carries the
// finished task's pointer.
void CGlobalModule::OnDownloadNotify(uintptr_t userData, uint32_t taskId, int32_t code, int32_t result,
                                     uintptr_t extra) {
  auto* self = reinterpret_cast<CGlobalModule*>(userData);
  if (taskId == TaskUpgradeProgram && (code == DownloadProgress || code == DownloadDone))
    PostMessageW(self->formLogin.GetHwnd(), WM_UPGRADE_PROGRESS, code == DownloadDone ? kUpgradeEnded : extra, 0);
  if (code != DownloadDone) return;
  self->OnTaskFinished(result, static_cast<int>(taskId),
                                                             reinterpret_cast<DownloadTask*>(extra));
}

// A failed version check is dropped silently, and a failed upgrade download brings the windows
// back. Install and uninstall reports end the client whatever their result.
void CGlobalModule::OnTaskFinished(int result, int taskId, DownloadTask* task) {
  HWND login = formLogin.GetHwnd();
  switch (taskId) {
    case TaskVersionFile:
      if (result == DownloadOk) OnVersionFile(task->destPath);
      return;
    case TaskUpgradeProgram:
      if (result == DownloadOk)
        StartUpgradeProgram(task->destPath);
      else
        ShowAfterFailedUpgrade();
      return;
    case TaskInstallReport:
    case TaskUninstallReport:
      PostMessageW(login, WM_EXIT_APP, 0, 0);
      return;
    default:
      return;
  }
}

// Runs on the worker that fetched the file, so the message box blocks that worker, not the
// user-interface thread. The last handed-over version is read from its own file, so a version
// already handed over is not offered again.
void CGlobalModule::OnVersionFile(const std::wstring& file) {
  std::wstring remote = ReadIniString(L"version", L"currentversion", L"", file);
  std::wstring range = ReadIniString(L"version", L"upgraderange", L"", file);
  std::wstring last = ReadIniString(L"version", L"lastUpgradeVer", L"", GetLastUpgradePath());
  upgradeSignature = ReadIniString(L"version", L"signature", L"", file);
  latestVersion = remote;
  if (!ShouldOfferUpgrade(remote, range, last)) return;
  std::wstring text = L"检测到最新版本[" + latestVersion + L"]，确认更新！";
  // No answer (0) means the client is ending under the notice.
  if (MessageBoxW(formLogin.GetHwnd(), text.c_str(), L"升级提醒", MB_OK) == 0) return;
  ShowWindow(formLogin.GetHwnd(), SW_HIDE);
  if constexpr (glider::build::kUpgradeHidesBackground) ShowWindow(formBack.GetHwnd(), SW_HIDE);
  SubmitUpgradeProgramTask();
}

// In an elevated client, the program is started hidden with CreateProcessW. Otherwise the runas
// verb asks the system to elevate it. Both pass the same switches.
void CGlobalModule::StartUpgradeProgram(const std::wstring& path) {
  // An unsigned or tampered program is never started: anyone on the network path could
  // otherwise run code here, possibly as root.
  if (!VerifyUpgradeSignature(path, latestVersion, upgradeSignature)) {
    // The rejected program file is removed before the windows come back.
    DeleteFileW(path.c_str());
    ShowAfterFailedUpgrade();
    return;
  }
  bool started = false;
  if (IsProcessElevated()) {
    // CreateProcessW may write to its command-line buffer, so a writable array is passed rather
    // than a literal.
    wchar_t commandLine[64] = L" /S /KXUPGRADE";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    started = CreateProcessW(path.c_str(), commandLine, nullptr, nullptr, FALSE,
                             CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                             &si, &pi) != FALSE;
    if (started) {
      // The client does not wait for the program, so both handles are closed at once.
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  } else {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpParameters = L"/S /KXUPGRADE";
    info.nShow = SW_SHOWNORMAL;
    started = ShellExecuteExW(&info) != FALSE;
  }
  if (!started) {
    ShowAfterFailedUpgrade();
    return;
  }
  // Recorded only after a successful start, so a failed launch leaves the version on offer next
  // run.
  WriteIniString(L"version", L"lastUpgradeVer", latestVersion, GetLastUpgradePath());
  PostMessageW(formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
}

// Runs on the user-interface thread. kUpgradeEnded hides the progress window if it exists, and any
// other value is shown as a percentage.
void CGlobalModule::OnUpgradeProgress(WPARAM percentOrEnd) {
  if (percentOrEnd == kUpgradeEnded) {
    if (IsWindow(formUpgrade.GetHwnd())) ShowWindow(formUpgrade.GetHwnd(), SW_HIDE);
    return;
  }
  formUpgrade.ShowProgress(static_cast<int>(percentOrEnd));
}

void CGlobalModule::ShowAfterFailedUpgrade() {
  // The windows were hidden for the hand-off; without it the client must not run on
  // invisibly.
  if (!IsWindow(formLogin.GetHwnd()) || IsWindowVisible(formLogin.GetHwnd())) return;
  ShowWindow(formBack.GetHwnd(), SW_SHOWNA);
  ShowWindow(formLogin.GetHwnd(), SW_SHOWNORMAL);
}
