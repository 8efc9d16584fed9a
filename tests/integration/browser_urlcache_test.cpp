// Clearing the URL cache over the engine's stored data (headless driver's list).
#include <gtest/gtest.h>

#include "browser/UrlCache.h"
#include "lib/BuildSwitches.h"
#include "platform/headless/headless_driver.h"
#include "platform/urlcache.h"
#include "platform/winbase.h"

using glider::headless::Driver;

namespace {

TEST(UrlCache, EveryEntryIsDeletedLongOnesIncludedButTheLibraryKeepsCookiesAndHistory) {
  // 3000 wide characters take over 6000 bytes, so clearing this entry needs a buffer larger than
  // 4096 bytes.
  std::wstring longUrl = L"http://site.test/" + std::wstring(3000, L'x');  // past the first 4096-byte buffer
  // The lowercase "cookie-visited" entry has neither "Cookie" nor "Visited" in matching case, so
  // every build deletes it.
  Driver().SetUrlCache({L"http://site.test/", L"Cookie:glider@site.test/", L"http://site.test/Cookies.js",
                        L"Visited:glider@http://site.test/", longUrl, L"http://site.test/cookie-visited"});
  ClearUrlCache();
  // Any address holding "Cookie" or "Visited" (case counts) is kept by the library.
  EXPECT_EQ(Driver().UrlCache(),
            glider::build::PerBuild(
                std::vector<std::wstring>{},
                std::vector<std::wstring>{L"Cookie:glider@site.test/", L"http://site.test/Cookies.js",
                                          L"Visited:glider@http://site.test/"}));
  Driver().SetUrlCache({});
  ClearUrlCache();  // an empty cache ends at once
  EXPECT_TRUE(Driver().UrlCache().empty());
}

TEST(UrlCache, EnumerationAsksForRoomAndEndsWithNoMoreItems) {
  Driver().SetUrlCache({L"Cookie:glider@site.test/"});
  // An 8-byte buffer is too small. The call returns null with ERROR_INSUFFICIENT_BUFFER and writes
  // the needed size, which then sizes the real buffer.
  DWORD size = 8;
  INTERNET_CACHE_ENTRY_INFOW small{};
  EXPECT_EQ(FindFirstUrlCacheEntryW(nullptr, &small, &size), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<unsigned char> buffer(size);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  HANDLE e = FindFirstUrlCacheEntryW(nullptr, entry, &size);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(entry->lpszSourceUrlName, L"Cookie:glider@site.test/");
  EXPECT_EQ(entry->CacheEntryType, COOKIE_CACHE_ENTRY);
  // The cache holds a single entry, so the next lookup ends with ERROR_NO_MORE_ITEMS.
  EXPECT_FALSE(FindNextUrlCacheEntryW(e, entry, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(FindCloseUrlCache(e));
  EXPECT_TRUE(DeleteUrlCacheEntryW(L"Cookie:glider@site.test/"));
  // The entry is gone after the first delete, so a second delete fails.
  EXPECT_FALSE(DeleteUrlCacheEntryW(L"Cookie:glider@site.test/"));
}

}  // namespace
