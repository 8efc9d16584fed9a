// FindResourceW and friends over the compiled resource table. An HRSRC is the
// table entry; a loaded resource is the entry's bytes, which never move.
#include <cwctype>

#include "platform/core/resources/module.h"
#include "platform/winresource.h"

namespace glider::core {
namespace {

// Compares two null-terminated wide strings with towupper applied to each character. They are
// equal only when both end at the same place, so "PNG" does not match "PNG2X".
bool SameName(LPCWSTR a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (std::towupper(*a) != std::towupper(*b)) return false;
  return *a == *b;
}

// A named type is matched without regard to case against the three named kinds. An integer type is
// mapped by the switch. A null or unknown type gives false and leaves kind unset.
bool KindOfType(LPCWSTR type, ResourceKind* kind) {
  if (type == nullptr) return false;
  if (!IS_INTRESOURCE(type)) {
    static const struct {
      const wchar_t* name;
      ResourceKind kind;
    } kNamed[] = {
        {L"PNG", ResourceKind::Png}, {L"PNG2X", ResourceKind::Png2x}, {L"RUNS", ResourceKind::Runs}};
    for (const auto& named : kNamed) {
      if (SameName(type, named.name)) {
        *kind = named.kind;
        return true;
      }
    }
    return false;
  }
  switch (reinterpret_cast<uintptr_t>(type)) {
    case 2:
      *kind = ResourceKind::Bitmap;
      return true;
    case 3:
    case 14:
      *kind = ResourceKind::Icon;
      return true;
    case 4:
      *kind = ResourceKind::Menu;
      return true;
    case 6:
      *kind = ResourceKind::String;
      return true;
    default:
      return false;
  }
}

}  // namespace

// A null instance stands for the deliverable's own linked table. Any other instance is read as the
// address of a ResourceModule, the form ModuleHandle produces.
const ResourceModule& ModuleOf(HINSTANCE instance) {
  return instance == nullptr ? glider_resource_module() : *reinterpret_cast<const ResourceModule*>(instance);
}

HINSTANCE ModuleHandle(const ResourceModule& module) {
  return reinterpret_cast<HINSTANCE>(const_cast<ResourceModule*>(&module));
}

// Takes an integer resource or a "#digits" string, so "#101" gives 101. The test before each digit
// stops the value from growing without bound, and the last test rejects anything over 0xFFFF, so
// "#70000" fails. A bare "#" fails as well.
bool ResourceId(LPCWSTR name, uint32_t* id) {
  if (name == nullptr) return false;
  if (IS_INTRESOURCE(name)) {
    *id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != L'#' || name[1] == 0) return false;
  uint32_t value = 0;
  for (const wchar_t* p = name + 1; *p; ++p) {
    if (*p < L'0' || *p > L'9' || value > 0xFFFF) return false;
    value = value * 10 + static_cast<uint32_t>(*p - L'0');
  }
  *id = value;
  return value <= 0xFFFF;
}

const ResourceEntry* FindEntry(HINSTANCE instance, ResourceKind kind, LPCWSTR name) {
  uint32_t id;
  if (!ResourceId(name, &id)) return nullptr;
  return ModuleOf(instance).Find(kind, id);
}

}  // namespace glider::core

using namespace glider::core;

// The HRSRC is the entry's own address. It is null when the type or name is not recognised, or
// when no entry has that kind and id.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  ResourceKind kind;
  if (!KindOfType(type, &kind)) return nullptr;
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(FindEntry(module, kind, name)));
}

// The language is ignored, so the lookup is the same as FindResourceW's.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) {
  return FindResourceW(module, name, type);
}

// Loading hands back the entry's data pointer without reading the module argument. LockResource
// then returns that same pointer.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) return nullptr;
  return reinterpret_cast<HGLOBAL>(
      const_cast<unsigned char*>(reinterpret_cast<ResourceEntry*>(resource)->data));
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource == nullptr ? 0 : static_cast<DWORD>(reinterpret_cast<ResourceEntry*>(resource)->size);
}

// LoadResource allocated nothing, so nothing is freed.
BOOL FreeResource(HGLOBAL) { return FALSE; }
