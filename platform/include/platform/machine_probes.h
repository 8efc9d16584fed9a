// What Windows answers through DeviceIoControl on physical drives, the CPUID instruction
// and the network connection keys: here the platform asks the kernel (SG_IO, sysfs).
#pragma once

#include <string>

#include "platform/windef.h"

namespace glider {

// ATA IDENTIFY DEVICE of physical drive `drive` (numbered from 0); false when none answers.
bool IdentifyPhysicalDrive(int drive, BYTE identify[512]);
// ATA IDENTIFY DEVICE of an IDE port's master (0) or slave (1) drive; false when none answers.
bool IdentifyPortDrive(int port, int drive, BYTE identify[512]);
// The serial number the storage stack reports for physical drive `drive`; false when none.
bool PhysicalDriveSerial(int drive, std::string* serial);
// EAX, EBX, ECX, EDX of CPUID with the given leaf; all zero when the processor has no such leaf.
void ReadCpuid(DWORD leaf, DWORD regs[4]);
// A value of a network adapter's local-machine connection key; false for any other key or value.
bool ReadNetworkConnectionValue(const std::wstring& subKey, const std::wstring& valueName, std::wstring* text);

}  // namespace glider
