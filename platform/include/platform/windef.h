// Basic types of our Windows-shaped platform API. Names and values follow the
// Windows headers the application was written against; sizes are those of a
// 64-bit Linux process (wchar_t is 32-bit, pointers and WPARAM are 64-bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;  // 32-bit as on Windows, not the 64-bit Linux long
using ULONG = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int;
using BOOLEAN = uint8_t;
using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using INT_PTR = intptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LCID = DWORD;

// GLib defines TRUE and FALSE as macros with the same values; keep theirs when
// it came first (core files include both).
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

using HANDLE = void*;
// All bits set, which sets it apart from a null handle; inline gives one object shared by every
// translation unit.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Each handle is a pointer to its own incomplete struct, so an HDC cannot be passed where an HWND
// is wanted, yet all of them still convert to void* (HANDLE, HGDIOBJ).
#define GLIDER_DECLARE_HANDLE(name) \
  struct name##__;                  \
  using name = name##__*

GLIDER_DECLARE_HANDLE(HWND);
GLIDER_DECLARE_HANDLE(HINSTANCE);
GLIDER_DECLARE_HANDLE(HDC);
GLIDER_DECLARE_HANDLE(HBITMAP);
GLIDER_DECLARE_HANDLE(HFONT);
GLIDER_DECLARE_HANDLE(HBRUSH);
GLIDER_DECLARE_HANDLE(HPEN);
GLIDER_DECLARE_HANDLE(HRGN);
GLIDER_DECLARE_HANDLE(HICON);
GLIDER_DECLARE_HANDLE(HMENU);
GLIDER_DECLARE_HANDLE(HKEY);
GLIDER_DECLARE_HANDLE(HRSRC);
GLIDER_DECLARE_HANDLE(HGLOBAL);
GLIDER_DECLARE_HANDLE(HMONITOR);
// Any GDI handle converts to HGDIOBJ, as with the Windows headers.
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;

// Four 32-bit LONGs keep the 16-byte Windows layout.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
  LONG cx;
  LONG cy;
};

// 4 + 2 + 2 + 8 bytes, 16 in all, with no padding.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Takes uintptr_t so WPARAM and LPARAM both fit; only bits 0 to 31 matter, so HIWORD(0x12345678)
// is 0x1234 and any higher bits of a 64-bit value are dropped.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The halves are widened to DWORD before the shift, so hi = 0xFFFF cannot overflow int; the DWORD
// then zero-extends, making MAKELPARAM(0, 0xFFFF) the positive 0xFFFF0000.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Converting to the 32-bit LONG makes a high word of 0x8000 or above negative: MAKELONG(0, 0x8000)
// is -2147483648.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Going through SHORT sign-extends the 16-bit coordinate, so a low word of 0xFFFF gives -1 (a
// point left of the window) instead of LOWORD's 65535.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211, and GetRValue and the others
// shift it back out.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Resource ids passed where a name is expected.
inline LPCWSTR MAKEINTRESOURCEW(uintptr_t id) { return reinterpret_cast<LPCWSTR>(id & 0xFFFF); }
// Any pointer value below 0x10000 counts as an id; MAKEINTRESOURCEW keeps only 16 bits, so id
// 0x10001 becomes 1.
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

constexpr DWORD MAX_PATH = 260;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
// The headless WebView reports this for held navigations that are aborted.
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
// Any non-negative value is success, S_FALSE included; the E_ codes have the top bit set, so they
// are negative once cast to int32.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Error codes returned by GetLastError and the registry functions.
constexpr LONG ERROR_SUCCESS = 0;
// These are plain positive error numbers, not HRESULTs, so SUCCEEDED and FAILED do not classify
// them.
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BUFFER_OVERFLOW = 111;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_POPUP_ALREADY_ACTIVE = 1446;
constexpr LONG ERROR_TIMEOUT = 1460;
