// Gathers the facts of the usage reports once per run and queues the reports.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windef.h"

// What the system probes found: slow enough (process list, disks) to keep off the user-interface thread.
struct UsageProbes {
  bool inNetbar = false;
  std::wstring machineId;
};

// What the reports take from the client that owns the reporter.
struct ReportContext {
  // The statistics and pixel endpoints' scheme and host.
  std::wstring statHost;
  std::wstring pixelHost;
  // The channel and the user id, as they are when a report goes.
  std::function<std::wstring()> refer;
  std::function<std::wstring()> uid;
  // Queues one report download: its address, its task id and the file it is saved to.
  std::function<void(const std::wstring& url, int taskId, const std::wstring& fileName)> submit;
  // The settings file's texts and numbers.
  std::function<std::wstring(const std::wstring& section, const std::wstring& key)> readSetting;
  std::function<int(const std::wstring& section, const std::wstring& key)> readSettingNumber;
  std::function<void(const std::wstring& section, const std::wstring& key, const std::wstring& value)> writeSetting;
  // Told with probedMessage, from the probes' worker, when the probes are done; without a
  // window they run in place.
  std::function<HWND()> probeWindow;
  UINT probedMessage = 0;
};

class UsageReporter {
 public:
  UsageReporter();
  ~UsageReporter();
  UsageReporter(const UsageReporter&) = delete;
  UsageReporter& operator=(const UsageReporter&) = delete;

  // Starts the probes; the reports that need them wait until OnProbed.
  void PrepareInfo();
  // The machine identifier: computed once per run from the processor, disk and adapter.
  std::wstring GetMachineId() const;
  void SendInstallReport();
  void SendUninstallReport();
  void SendActiveReport();
  void SendSocialLoginReport(const std::string& account, const std::wstring& serverId,
                             const std::wstring& loginType, int loginTypeCode);
  // On the user-interface thread, when the worker has posted the probed message: takes the probes' facts and
  // sends the reports that waited for them.
  void OnProbed();

  // The query of the statistics endpoint, without scheme and host.
  std::wstring StatisticsQuery(int ext1) const;

  // Runs on the worker; tests stand in for the system's probes.
  std::function<UsageProbes()> probe;
  ReportContext context;

  bool prepared = false;
  std::wstring installGuid;
  bool inNetbar = false;
  bool autorunStart = false;
  std::wstring machineId;
  std::wstring installTime;
  std::wstring pixelTag;
  int installType = 0;
  bool activeSent = false;
  bool probed = false;

 private:
  void WhenProbed(std::function<void()> send);

  std::thread worker_;
  UsageProbes found_;  // written by the worker before it posts, read on the UI thread after
  std::vector<std::function<void()>> waiting_;
};
