/*
 * Gathers the facts that the usage reports carry and queues each report through the context's
 * submit callback. PrepareInfo does its work only once: it loads or creates the install GUID and
 * install time in the settings, reads the install type, and checks the command line for /autorun.
 * It then runs the probe either in place or on a worker thread that posts probedMessage to the
 * probe window. OnProbed copies the probe's results into inNetbar and machineId and runs the sends
 * that WhenProbed held back. So the install, uninstall and active reports wait for the probe,
 * while the social login report goes at once.
 */
#include "stats/UsageReporter.h"

#include <ctime>

#include "lib/BuildSwitches.h"
#include "net/DownloadTask.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "stats/MachineIdentity.h"
#include "stats/NetbarDetect.h"
#include "util/Md5.h"
#include "util/Text.h"

UsageReporter::UsageReporter() {
  pixelTag = glider::build::kPixelTag;
  // A DetectNetbar result of zero or more counts as in a netbar. GetMachineId runs here while
  // machineId is still empty, so it always computes the identifier rather than returning a cached
  // one.
  probe = [this] { return UsageProbes{DetectNetbar() >= 0, GetMachineId()}; };
}

UsageReporter::~UsageReporter() {
  // The worker captures this, so it must finish before the members it writes are destroyed.
  if (worker_.joinable()) worker_.join();
}

void UsageReporter::PrepareInfo() {
  // Each Send method reaches here through WhenProbed, so only the first call loads the settings
  // and starts the probe.
  if (prepared) return;
  prepared = true;
  // The three callbacks give LoadInstallGuid read and write access to the Install/GUID setting,
  // and a way to make a new GUID text.
  installGuid = LoadInstallGuid([this] { return context.readSetting(L"Install", L"GUID"); },
                                [this](const std::wstring& guid) { context.writeSetting(L"Install", L"GUID", guid); },
                                [] { return NewGuidText(); });
  installTime = context.readSetting(L"Install", L"InstallTime");
  // On a run with no stored install time, the current local time is written, so later runs and the
  // uninstall report see the same install moment.
  if (installTime.empty()) {
    installTime = FormatLocalTime(L"%Y-%m-%d %H:%M:%S", std::time(nullptr));
    context.writeSetting(L"Install", L"InstallTime", installTime);
  }
  installType = context.readSettingNumber(L"Install", L"InstallType");
  const wchar_t* line = GetCommandLineW();
  // This is a substring search over the whole command line, so any argument containing /autorun
  // sets the flag.
  autorunStart = line && std::wstring(line).find(L"/autorun") != std::wstring::npos;
  // The process list and the disks take tens of milliseconds: a worker probes them so that input is
  // never kept waiting, and posts back when done.
  HWND window = context.probeWindow ? context.probeWindow() : nullptr;
  // With no window, or one already destroyed, nothing could receive the posted message, so the
  // probe runs synchronously and the waiting sends are flushed here.
  if (!window || !IsWindow(window)) {
    found_ = probe();
    OnProbed();
    return;
  }
  // The message id is captured by value when the thread starts. found_ is written before the post,
  // so the UI thread sees finished results when it handles the message.
  worker_ = std::thread([this, window, message = context.probedMessage] {
    found_ = probe();
    PostMessageW(window, message, 0, 0);
  });
}

void UsageReporter::OnProbed() {
  // A repeated post is ignored, and so is a post before PrepareInfo, when no probe has run.
  if (probed || !prepared) return;
  // Joining first guarantees the worker's write to found_ is complete before it is read.
  if (worker_.joinable()) worker_.join();
  probed = true;
  inNetbar = found_.inNetbar;
  machineId = found_.machineId;
  std::vector<std::function<void()>> sends;
  // Swapping empties waiting_ before the sends run. A send that calls WhenProbed again finds
  // probed already true and runs directly instead of being queued.
  sends.swap(waiting_);
  for (const auto& send : sends) send();
}

void UsageReporter::WhenProbed(std::function<void()> send) {
  PrepareInfo();
  // PrepareInfo may have finished the probe synchronously, in which case the send goes at once.
  if (probed)
    send();
  else
    waiting_.push_back(std::move(send));
}

std::wstring UsageReporter::GetMachineId() const {
  // Once OnProbed has stored the identifier it is reused. Before that, each call hashes the
  // machine text again.
  if (!machineId.empty()) return machineId;
  std::string raw;
  ToNarrow(BuildRawMachineText().c_str(), raw);
  // The narrowed machine text is hashed with MD5 into the 16-byte digest that MachineIdOf turns
  // into the identifier.
  return MachineIdOf(raw, [](const void* data, size_t size, BYTE digest[16]) {
    Md5 md5;
    md5.Update(data, size);
    md5.Final(digest);
  });
}

std::wstring UsageReporter::StatisticsQuery(int ext1) const {
  // ext_6 is 1 for a netbar and 2 otherwise. refer and uid are read at the moment the query is
  // built, not when the reporter was prepared.
  return L"/controller/istat.controller.php?item=5207kqm3x1&platform=Ostra&game_id=518&ext_1=" +
         std::to_wstring(ext1) + L"&ext_2=" + context.refer() + L"&ext_3=" + context.uid() + L"&ext_4=" +
         installGuid + L"&ext_5=" + machineId + L"&ext_6=" + std::to_wstring(inNetbar ? 1 : 2) +
         L"&browser_type=3000";
}

void UsageReporter::SendInstallReport() {
  WhenProbed([this] {
    // An installType of 1 sends ext_1=3; any other value, including 0 from a missing setting,
    // sends 2.
    context.submit(context.statHost + StatisticsQuery(installType == 1 ? 3 : 2),
                              TaskInstallReport, L"InstallStat.tmp");
  });
}

void UsageReporter::SendUninstallReport() {
  WhenProbed([this] {
    std::wstring today = FormatLocalTime(L"%Y-%m-%d", std::time(nullptr));
    // position is 1 when installTime contains today's date, meaning the install happened today,
    // and 2 otherwise. An empty date text gives 2.
    int position = !today.empty() && installTime.find(today) != std::wstring::npos ? 1 : 2;
    // The first ten characters of a "%Y-%m-%d ..." install time with the dashes removed leave
    // eight digits. A shorter installTime is used whole.
    std::wstring ext7 = RemoveAll(installTime.substr(0, 10), L"-");
    context.submit(context.statHost + StatisticsQuery(6) + L"&position=" +
                                  std::to_wstring(position) + L"&ext_7=" + ext7,
                              TaskUninstallReport, L"UninstallStat.tmp");
  });
}

void UsageReporter::SendActiveReport() {
  // The active report goes at most once per reporter, even if it is requested again before the
  // probe ends.
  if (activeSent) return;
  activeSent = true;
  WhenProbed([this] {
    // A start from autorun sends ext_1=4; any other start sends 5.
    context.submit(context.statHost + StatisticsQuery(autorunStart ? 4 : 5),
                              TaskActiveReport, L"ActiveStat.tmp");
  });
}

void UsageReporter::SendSocialLoginReport(const std::string& account, const std::wstring& serverId,
                                          const std::wstring& loginType, int loginTypeCode) {
  // The account text is widened to build the query.
  std::wstring la;
  ToWide(account.c_str(), la);
  std::wstring query = L"/ps.gif?id=38&la=" + la + L"&gid=518&sid=" + serverId + L"&e1=" + context.refer() +
                       L"&e2=" + context.uid() + L"&e3=3000&e4=" + pixelTag + L"&e5=" + pixelTag + L"&e6=" +
                       pixelTag + L"&e7=" + loginType + L"&e8=" + std::to_wstring(loginTypeCode);
  // This report does not wait for the probe. pixelTag fills e4 to e6 and is empty when the build's
  // tag is empty.
  context.submit(context.pixelHost + query, TaskThirdInstallReport,
                     L"ThirdInstallStat.tmp");
}
