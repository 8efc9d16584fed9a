/*
 * Deletes URL cache entries by walking the cache enumeration one entry at a time. Entries whose
 * source URL contains "Cookie" or "Visited" are kept when the build switch asks for it. A single
 * heap buffer holds each entry and is replaced with a larger one when the API reports it too
 * small.
 */
#include "browser/UrlCache.h"

#include <cstdlib>
#include <cwchar>

#include "lib/BuildSwitches.h"
#include "platform/urlcache.h"
#include "platform/winbase.h"

namespace {

bool KeepEntry(const wchar_t* url) {
  return glider::build::kCacheKeepsCookiesAndHistory &&
         (std::wcsstr(url, L"Cookie") || std::wcsstr(url, L"Visited"));
}

}  // namespace

void ClearUrlCache() {
  DWORD size = 4096;
  auto* entry = static_cast<INTERNET_CACHE_ENTRY_INFOW*>(std::malloc(size));
  if (!entry) return;
  entry->dwStructSize = size;
  HANDLE enumeration = nullptr;
  // Reads the next entry, with one retry in a buffer of the size the failed read asked for.
  auto read = [&]() -> bool {
    for (int attempt = 0; attempt < 2; ++attempt) {
      DWORD got = size;
      // While enumeration is null the first-entry call is made. A first call that failed for size
      // is therefore retried as a first call too.
      bool ok = enumeration ? FindNextUrlCacheEntryW(enumeration, entry, &got) != FALSE
                            : (enumeration = FindFirstUrlCacheEntryW(nullptr, entry, &got)) != nullptr;
      if (ok) return true;
      // The retry happens only for ERROR_INSUFFICIENT_BUFFER with a larger required size: 6000
      // over 4096 gives a 6000-byte buffer and one more read. Running out of entries, or any other
      // error, ends the loop.
      if (attempt == 1 || GetLastError() != ERROR_INSUFFICIENT_BUFFER || got <= size) return false;
      std::free(entry);
      size = got;
      entry = static_cast<INTERNET_CACHE_ENTRY_INFOW*>(std::malloc(size));
      if (!entry) return false;
      entry->dwStructSize = size;
    }
    return false;
  };
  while (read()) {
    // Entries without a source URL are skipped.
    if (entry->lpszSourceUrlName && !KeepEntry(entry->lpszSourceUrlName))
      DeleteUrlCacheEntryW(entry->lpszSourceUrlName);
  }
  if (enumeration) FindCloseUrlCache(enumeration);
  std::free(entry);
}
