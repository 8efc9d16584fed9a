/*
 * Owns the one WebKit context web views share, with its data and cache in private per-user
 * folders, and lists and deletes stored site data through that context's data manager. WebKit
 * fetches and removes asynchronously; each is made blocking with WaitOnEngine and a five-second
 * deadline. The state each callback touches lives on the heap, so a callback arriving after the
 * deadline still finds it and frees it. ReleaseSharedContext drops the context and waits for
 * WebKit's child processes to end.
 */
#include "platform/gtk/web_data.h"

#include <string>
#include <vector>

#include "platform/core/files/private_files.h"
#include "platform/core/text/utf.h"
#include "platform/gtk/engine_wait.h"
#include "platform/gtk/web_view.h"

namespace glider::gtk {

namespace {

constexpr int kDataDeadlineMs = 5000;
constexpr const wchar_t* kCookiePrefix = L"Cookie:glider@";
constexpr WebKitWebsiteDataTypes kAllData = WEBKIT_WEBSITE_DATA_ALL;

std::string Folder(const char* variable, const char* fallback) {
  const char* base = g_getenv(variable);
  // XDG_DATA_HOME=/data gives /data/glider; unset or empty, the home folder plus the fallback,
  // such as $HOME/.cache/glider.
  std::string folder = base && *base ? base : std::string(g_get_home_dir()) + fallback;
  return folder + "/glider";
}

WebKitWebsiteDataManager* Manager() { return webkit_web_context_get_website_data_manager(SharedContext()); }

struct Fetch {
  bool done = false;
  GList* records = nullptr;
};

// The stored records; the caller frees them with FreeRecords. A fetch that misses the
// deadline is abandoned to its callback.
GList* FetchRecords() {
  // On the heap: if the wait times out, the callback still runs later and needs the object.
  auto* fetch = new Fetch();
  webkit_website_data_manager_fetch(
      Manager(), kAllData, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* f = static_cast<Fetch*>(data);
        GList* records =
            webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        // done can already be set only by FetchRecords giving up, since the callback runs once;
        // nobody takes the records then, so they and the Fetch are freed here.
        if (f->done) {  // abandoned
          g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
          delete f;
          return;
        }
        f->records = records;
        f->done = true;
      },
      fetch);
  WaitOnEngine(fetch->done, kDataDeadlineMs);
  if (!fetch->done) {
    fetch->done = true;  // the callback frees it
    return nullptr;
  }
  GList* records = fetch->records;
  delete fetch;
  return records;
}

void FreeRecords(GList* records) {
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

std::wstring SiteOf(WebKitWebsiteData* record) {
  const char* name = webkit_website_data_get_name(record);
  return core::Utf8ToWide(name ? name : "");
}

WebKitWebContext* gContext = nullptr;

// The engine's processes (network and web) that this process started and that still run.
int EngineProcesses() {
  // Counts children of every thread of this process whose command name starts with WebKit, read
  // from /proc; a child gone meanwhile fails its read and is not counted.
  int count = 0;
  GDir* tasks = g_dir_open("/proc/self/task", 0, nullptr);
  if (!tasks) return 0;
  while (const char* task = g_dir_read_name(tasks)) {
    gchar* list = nullptr;
    std::string path = std::string("/proc/self/task/") + task + "/children";
    if (!g_file_get_contents(path.c_str(), &list, nullptr, nullptr)) continue;
    // The file is a space-separated pid list; stripping drops the trailing whitespace, and the
    // loop stops at the empty string an empty list splits into.
    gchar** pids = g_strsplit(g_strstrip(list), " ", -1);
    for (gchar** pid = pids; *pid && **pid; ++pid) {
      gchar* comm = nullptr;
      std::string commPath = std::string("/proc/") + *pid + "/comm";
      if (g_file_get_contents(commPath.c_str(), &comm, nullptr, nullptr) && g_str_has_prefix(comm, "WebKit"))
        ++count;
      g_free(comm);
    }
    g_strfreev(pids);
    g_free(list);
  }
  g_dir_close(tasks);
  return count;
}

}  // namespace

void ReleaseSharedContext(int deadlineMs) {
  if (!gContext) return;
  g_object_unref(gContext);
  gContext = nullptr;
  // The processes end once they see their connections close; GLib reaps them on its own thread.
  bool ended = false;
  // Checked every 20 ms from the loop WaitOnEngine runs; ended is a local, so the source must be
  // removed before returning, finished or not.
  guint poll = g_timeout_add(
      20,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = EngineProcesses() == 0;
        return G_SOURCE_CONTINUE;
      },
      &ended);
  WaitOnEngine(ended, deadlineMs);
  g_source_remove(poll);
}

WebKitWebContext* SharedContext() {
  // Built on first use; ReleaseSharedContext resets it to null, so the next call builds a new
  // context over the same folders.
  if (!gContext) gContext = [] {
    std::string data = Folder("XDG_DATA_HOME", "/.local/share");
    std::string cache = Folder("XDG_CACHE_HOME", "/.cache");
    // Cookies and stored pages hold the player's login.
    core::MakePrivateFolder(data);
    core::MakePrivateFolder(cache);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // Cookies go to an SQLite file in the data folder, so they outlive the process.
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 (data + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    return ctx;
  }();
  return gContext;
}

std::vector<std::wstring> WebDataEntries() {
  std::vector<std::wstring> entries;
  GList* records = FetchRecords();
  for (GList* l = records; l; l = l->next) {
    auto* record = static_cast<WebKitWebsiteData*>(l->data);
    WebKitWebsiteDataTypes types = webkit_website_data_get_types(record);
    std::wstring site = SiteOf(record);
    if (types & WEBKIT_WEBSITE_DATA_COOKIES) entries.push_back(kCookiePrefix + site + L"/");
    if (types & ~WEBKIT_WEBSITE_DATA_COOKIES) entries.push_back(L"http://" + site + L"/");
  }
  FreeRecords(records);
  return entries;
}

bool DeleteWebDataEntry(const std::wstring& sourceUrl) {
  // Only the two forms WebDataEntries makes are accepted; anything else, or no trailing slash, is
  // refused before back() could see an empty string.
  bool cookie = sourceUrl.rfind(kCookiePrefix, 0) == 0;
  std::wstring prefix = cookie ? kCookiePrefix : L"http://";
  if (sourceUrl.rfind(prefix, 0) != 0 || sourceUrl.back() != L'/') return false;
  std::wstring site = sourceUrl.substr(prefix.size(), sourceUrl.size() - prefix.size() - 1);
  // A cookie entry removes only cookies and an http entry every other type, matching how
  // WebDataEntries split them.
  auto types = static_cast<WebKitWebsiteDataTypes>(cookie ? WEBKIT_WEBSITE_DATA_COOKIES
                                                          : (kAllData & ~WEBKIT_WEBSITE_DATA_COOKIES));
  GList* records = FetchRecords();
  GList* match = nullptr;
  for (GList* l = records; l; l = l->next) {
    auto* record = static_cast<WebKitWebsiteData*>(l->data);
    if (SiteOf(record) == site && (webkit_website_data_get_types(record) & types))
      match = g_list_append(match, record);
  }
  bool found = match != nullptr;
  if (found) {
    struct Remove {
      bool done = false;
      bool abandoned = false;
    };
    // Whichever of the waiter and the callback finishes second frees it: done after the wait means
    // the callback ran, otherwise abandoned tells the late callback to delete it.
    auto* remove = new Remove();
    webkit_website_data_manager_remove(
        Manager(), types, match, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Remove*>(data);
          webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
          r->done = true;
          if (r->abandoned) delete r;
        },
        remove);
    WaitOnEngine(remove->done, kDataDeadlineMs);
    if (remove->done)
      delete remove;
    else
      remove->abandoned = true;
  }
  g_list_free(match);
  FreeRecords(records);
  // true means matching records were found and removal requested, not that it finished within the
  // deadline.
  return found;
}

}  // namespace glider::gtk
