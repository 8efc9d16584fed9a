// Icon groups. An icon resource is a PNG picture; the entries of one id are the group's sizes.
#include "platform/core/resources/icon.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/core/gdi/handle_registry.h"
#include "platform/core/gdi/png_picture.h"
#include "platform/core/resources/module.h"
#include "platform/winresource.h"

namespace glider::core {
namespace {

// An HICON is the address of one of these. shared marks a resource icon, which DestroyIcon leaves
// in place.
struct Icon {
  IconPicture picture;
  bool shared = false;
  std::vector<IconPicture> otherSizes;  // the rest of a resource icon's group
};

// Source pixels are 4 bytes apart when the PNG has alpha and 3 apart when it does not, in which
// case alpha becomes 255. Each output pixel takes the first and third source bytes in swapped
// places.
bool DecodeIconPicture(const ResourceEntry& entry, IconPicture* picture) {
  PngPicture png;
  if (!DecodePng(entry.data, entry.size, &png)) return false;
  *picture = IconPicture{png.width, png.height, {}};
  // The pixel count is computed in size_t, so the buffer size never overflows int.
  const size_t n = static_cast<size_t>(png.width) * png.height;
  picture->rgba.resize(n * 4);
  const int step = png.alpha ? 4 : 3;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &png.pixels[i * step];
    uint8_t* d = &picture->rgba[i * 4];
    d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = png.alpha ? s[3] : 255;
  }
  return true;
}

// Icon creation, loading and destruction take this one lock around the registry and the loaded
// map.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// The registry is allocated once and never destroyed, so calls made during program shutdown still
// find it.
HandleRegistry& Live() {
  static auto* live = new HandleRegistry();
  return *live;
}

// Resource icons load once and stay for the whole run, as shared icons do.
std::map<const ResourceEntry*, Icon*>& Loaded() {
  static auto* loaded = new std::map<const ResourceEntry*, Icon*>();
  return *loaded;
}

// Registers the address so GetIconPicture, GetIconPictures and DestroyIcon accept it as a handle.
// Callers hold the lock.
HICON Publish(Icon* icon) {
  Live().Add(icon);
  return reinterpret_cast<HICON>(icon);
}

}  // namespace

// The handle is checked against the registry before the cast, so a foreign handle gives null.
const IconPicture* GetIconPicture(HICON handle) {
  return Live().Contains(handle) ? &reinterpret_cast<Icon*>(handle)->picture : nullptr;
}

std::vector<const IconPicture*> GetIconPictures(HICON handle) {
  if (!Live().Contains(handle)) return {};
  const Icon* icon = reinterpret_cast<Icon*>(handle);
  std::vector<const IconPicture*> all{&icon->picture};
  for (const IconPicture& other : icon->otherSizes) all.push_back(&other);
  return all;
}

// The rgba length must equal width times height times 4; a 16×16 picture needs 1024 bytes. The
// icon is not shared, so DestroyIcon deletes it.
HICON CreateIconFromPicture(IconPicture picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
    return nullptr;
  std::lock_guard guard(Lock());
  return Publish(new Icon{std::move(picture), false});
}

}  // namespace glider::core

using namespace glider::core;

// The first load of an entry decodes it. Later loads of the same entry return the same handle. If
// the first entry fails to decode, loading fails.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  const ResourceEntry* entry = FindEntry(instance, ResourceKind::Icon, name);
  if (entry == nullptr) return nullptr;
  std::lock_guard guard(Lock());
  auto found = Loaded().find(entry);
  if (found != Loaded().end()) return reinterpret_cast<HICON>(found->second);
  auto* icon = new Icon{{}, true, {}};
  if (!DecodeIconPicture(*entry, &icon->picture)) {
    delete icon;
    return nullptr;
  }
  const ResourceModule& module = ModuleOf(instance);
  // Every other Icon entry with the same id becomes another size of the group. An entry that fails
  // to decode is skipped.
  for (size_t i = 0; i < module.count; ++i) {
    const ResourceEntry& other = module.entries[i];
    IconPicture picture;
    if (&other != entry && other.kind == ResourceKind::Icon && other.id == entry->id &&
        DecodeIconPicture(other, &picture))
      icon->otherSizes.push_back(std::move(picture));
  }
  Loaded()[entry] = icon;
  return Publish(icon);
}

BOOL DestroyIcon(HICON handle) {
  std::lock_guard guard(Lock());
  if (!Live().Contains(handle)) return FALSE;
  auto* icon = reinterpret_cast<Icon*>(handle);
  // A shared icon stays registered, and the call still reports success.
  if (icon->shared) return TRUE;
  Live().Remove(handle);
  delete icon;
  return TRUE;
}
