// The machine probe over this computer's processor, disks and network adapters.
#include <thread>

#include "platform/machine_probes.h"
#include "stats/MachineProbe.h"

namespace {

// Answers each MachineProbe query from the current process and system: affinity masks, processor
// identification, OS version, drive identify data and serials, the adapter list and network
// connection values.
class SystemProbe final : public MachineProbe {
 public:
  // Both masks describe the current process; a failed system call yields false.
  bool GetAffinityMasks(DWORD_PTR* processMask, DWORD_PTR* systemMask) override {
    return GetProcessAffinityMask(GetCurrentProcess(), processMask, systemMask) != FALSE;
  }
  bool SetAffinityMask(DWORD_PTR processMask) override {
    return SetProcessAffinityMask(GetCurrentProcess(), processMask) != FALSE;
  }
  void YieldTimeSlice() override { std::this_thread::yield(); }
  void Cpuid(DWORD leaf, DWORD regs[4]) override { glider::ReadCpuid(leaf, regs); }

  bool GetVersion(OSVERSIONINFOW* info) override { return GetVersionExW(info) != FALSE; }

  // The 512-byte buffer receives the drive's identify data; drive and port are passed through
  // unchanged.
  bool SmartIdentify(int drive, BYTE identify[512]) override { return glider::IdentifyPhysicalDrive(drive, identify); }
  bool MiniportIdentify(int port, int drive, BYTE identify[512]) override {
    return glider::IdentifyPortDrive(port, drive, identify);
  }
  bool StorageSerial(int drive, std::string* text) override { return glider::PhysicalDriveSerial(drive, text); }
  // Linux keeps no media serial numbers.
  bool MediaSerial(int, std::string*) override { return false; }

  ULONG GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size) override { return ::GetAdaptersInfo(info, size); }

  // The only local-machine keys the identity reads are the adapters' connection keys, which sysfs answers.
  bool ReadMachineString(const std::wstring& subKey, const std::wstring& valueName,
                         std::wstring* text) override {
    return glider::ReadNetworkConnectionValue(subKey, valueName, text);
  }
  // No DWORD values are readable here, so every such read fails.
  bool ReadMachineDword(const std::wstring&, const std::wstring&, DWORD*) override { return false; }
};

}  // namespace

// One function-local static, created on the first call and shared by every caller afterwards.
MachineProbe& SystemMachineProbe() {
  static SystemProbe probe;
  return probe;
}
