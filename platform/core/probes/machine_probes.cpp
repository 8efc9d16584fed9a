// The machine probes of the API over the kernel's interfaces.
#include "platform/machine_probes.h"

#include "platform/core/probes/adapters.h"
#include "platform/core/probes/cpuid.h"
#include "platform/core/probes/disks.h"

namespace glider {

namespace {

std::string DriveName(int drive) {
  std::vector<std::string> drives = core::probes::PhysicalDrives();
  return drive >= 0 && static_cast<size_t>(drive) < drives.size() ? drives[drive] : std::string();
}

}  // namespace

bool IdentifyPhysicalDrive(int drive, BYTE identify[512]) {
  std::string name = DriveName(drive);
  return !name.empty() && core::probes::AtaIdentify(name, identify);
}

bool IdentifyPortDrive(int port, int drive, BYTE identify[512]) {
  std::string name = core::probes::DiskOnPort(port, drive);
  return !name.empty() && core::probes::AtaIdentify(name, identify);
}

bool PhysicalDriveSerial(int drive, std::string* serial) {
  std::string name = DriveName(drive);
  return !name.empty() && core::probes::KernelDiskSerial("/sys/block/" + name, serial);
}

void ReadCpuid(DWORD leaf, DWORD regs[4]) { core::probes::ReadCpuid(leaf, regs); }

bool ReadNetworkConnectionValue(const std::wstring& subKey, const std::wstring& valueName, std::wstring* text) {
  return core::probes::ReadNetworkConnectionValue(subKey, valueName, text);
}

}  // namespace glider
