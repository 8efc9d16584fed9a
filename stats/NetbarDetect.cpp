/*
 * Runs a fixed table of presence tests against a NetbarProbe and returns the code of the first
 * test that passes, or -1 when none does. Each test either opens a machine key or looks for an
 * executable name among the running processes. DetectNetbar walks the table in order. Key rows go
 * through HasMachineKey, and process rows share one list of running names that is collected when
 * the first process row is reached. IsProcessRunning answers a single name on its own walk. Each
 * public function has an overload that uses SystemNetbarProbe.
 */
#include "stats/NetbarDetect.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

enum class Test { Key, Process };

// One table row: the test, its target (a key path or an executable name) and the code returned
// when it passes; rows may share a code, as the two rows yielding 0x14 do.
struct Trace {
  Test test;
  const wchar_t* target;
  int32_t code;
};

// Tried in this order, cheap key tests first. The keys with a leading backslash are written so by the
// software that creates them.
constexpr Trace kTraces[] = {
    {Test::Key, L"SOFTWARE\\Hintsoft\\PubwinClient", 0x00},
    {Test::Key, L"SOFTWARE\\Hintsoft\\pubwin", 0x00},
    {Test::Key, L"SOFTWARE\\Sicent\\wx2004Clt", 0x01},
    {Test::Key, L"SOFTWARE\\MpSoft\\smenu", 0x02},
    {Test::Key, L"SOFTWARE\\Microsoft\\jingzu", 0x04},
    {Test::Key, L"SOFTWARE\\iCafe8", 0x06},
    {Test::Key, L"SOFTWARE\\Goyoo\\i8desk", 0x07},
    {Test::Key, L"SOFTWARE\\Hintsoft1\\XunShanPro", 0x08},
    {Test::Key, L"SOFTWARE\\SyncExpertNetBar", 0x09},
    {Test::Key, L"SOFTWARE\\EYOOCLIENTSTATUS", 0x0B},
    {Test::Key, L"SOFTWARE\\Richtech", 0x0C},
    {Test::Key, L"SOFTWARE\\杭州顺网信息技术有限公司\\网维大师蝌蚪娱乐平台", 0x0E},
    {Test::Key, L"SOFTWARE\\Sicent\\WxAdv", 0x0F},
    {Test::Key, L"SOFTWARE\\Grabsun\\Netsense", 0x10},
    {Test::Process, L"娱乐中心.exe", 0x11},
    {Test::Process, L"网吧游戏外挂总管管理器.exe", 0x13},
    {Test::Process, L"QQmenu.exe", 0x14},
    {Test::Process, L"Txwu.exe", 0x14},
    {Test::Process, L"网吧游戏管理专家2006.exe", 0x15},
    {Test::Process, L"connetbar.exe", 0x16},
    {Test::Key, L"SOFTWARE\\MpSoft\\scon", 0x18},
    {Test::Process, L"wbc.exe", 0x1A},
    {Test::Process, L"sunflowerTools.exe", 0x1B},
    {Test::Key, L"SOFTWARE\\MpSoft\\VOD", 0x1E},
    {Test::Process, L"LBSserver.exe", 0x1F},
    {Test::Key, L"\\QvodNetBar\\install", 0x20},
    {Test::Process, L"TLnbLdr.exe", 0x21},
    {Test::Process, L"DeepinStatus.exe", 0x23},
    {Test::Key, L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\网升游戏更新客户端", 0x24},
    {Test::Key, L"\\SOFTWARE\\www.hintsoft.com.cn", 0x25},
};

}  // namespace

bool HasMachineKey(NetbarProbe& probe, const std::wstring& subKey) { return probe.OpenMachineKey(subKey); }

bool HasMachineKey(const std::wstring& subKey) { return HasMachineKey(SystemNetbarProbe(), subKey); }

// wcscmp compares exactly and case-sensitively, so a name that differs only in case does not
// count; found keeps the result of the last comparison and is handed back to the walk.
bool IsProcessRunning(NetbarProbe& probe, const std::wstring& exeName) {
  bool found = false;
  probe.WalkProcesses([&](const wchar_t* name) {
    found = std::wcscmp(name, exeName.c_str()) == 0;
    return found;
  });
  return found;
}

bool IsProcessRunning(const std::wstring& exeName) { return IsProcessRunning(SystemNetbarProbe(), exeName); }

// Table order decides between several matches: the earliest passing row wins.
int32_t DetectNetbar(NetbarProbe& probe) {
  // One process snapshot, taken at the first process row, serves every process row of the call.
  std::vector<std::wstring> running;
  // Set before walking, so a walk that reports no names still counts as taken and is not repeated
  // for later process rows.
  bool snapshotTaken = false;
  for (const Trace& trace : kTraces) {
    bool found = false;
    if (trace.test == Test::Key) {
      found = HasMachineKey(probe, trace.target);
    } else {
      if (!snapshotTaken) {
        snapshotTaken = true;
        // The callback returns false for every name and only records it, so no match ends this
        // walk.
        probe.WalkProcesses([&](const wchar_t* name) {
          running.emplace_back(name);
          return false;
        });
      }
      // Whole-name, case-sensitive match; when one of the fourteen leading key rows passes, the
      // loop returns before any process list is taken.
      found = std::find(running.begin(), running.end(), trace.target) != running.end();
    }
    // For example, with none of the fourteen leading keys present and no earlier process row
    // matching, a running QQmenu.exe makes the call return 0x14.
    if (found) return trace.code;
  }
  return -1;
}

int32_t DetectNetbar() { return DetectNetbar(SystemNetbarProbe()); }
