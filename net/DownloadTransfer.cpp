// Per-task processing and one HTTP attempt over WinINet.

#include "net/HTTPDownloader.h"
#include "platform/fileapi.h"
#include "platform/handleapi.h"
#include "platform/inet_stop.h"
#include "platform/processthreadsapi.h"
#include "platform/wininet.h"
#include "util/Text.h"

namespace {

// The size of each read; it also stands in as the length when the server sends no Content-Length.
constexpr DWORD kBlockSize = 10240;

// Tasks without a callback get no notifications.
void Notify(const DownloadTask& task, int32_t code, int32_t result, uintptr_t extra) {
  if (task.callback != nullptr) task.callback(task.userData, task.taskId, code, result, extra);
}

std::wstring LastSegment(const std::wstring& url) {
  size_t slash = url.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : url.substr(slash + 1);
}

// Appends the file name to the folder. False for a name that would leave
// the folder: a backslash is a separator for the file system.
bool SettlePath(DownloadTask& task) {
  std::wstring segment = LastSegment(task.url);
  if (segment.find(L'\\') != std::wstring::npos || segment == L"." || segment == L"..") return false;
  std::wstring& path = task.destPath;
  // Adds a backslash unless the folder already ends in either separator: "C:\dl" becomes "C:\dl\".
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  if (task.nameFromUrl != 0) {
    path += segment;
  } else {
    // With only uniqueName set, a fresh GUID text and '_' go before the URL's name, so repeated
    // downloads of one file get different names.
    path += NewGuidText() + L"_" + segment;
  }
  return true;
}

bool QueryNumber(HINTERNET request, DWORD query, DWORD* value) {
  DWORD size = sizeof(*value);
  // The flag asks for the header as a number; false when the query fails, as for a missing header.
  return HttpQueryInfoW(request, query | HTTP_QUERY_FLAG_NUMBER, value, &size, nullptr) != FALSE;
}

// Closes the handles of one attempt in order: request, connection, root.
struct AttemptHandles {
  HINTERNET root = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  // Lets every early return of an attempt release whatever it had opened so far.
  ~AttemptHandles() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (request != nullptr) InternetCloseHandle(request);
    if (connection != nullptr) InternetCloseHandle(connection);
    if (root != nullptr) InternetCloseHandle(root);
  }
};

// Copies the body to the file block by block, checking the stop flag before each read and
// notifying the percent after each block; a body past maxLength fails before that block is
// written.
int ReadBody(DownloadTask& task, HINTERNET request, HANDLE file, DWORD length, bool lengthKnown,
             const volatile LONG* stopFlag) {
  const uint64_t limit = task.maxLength;
  BYTE block[kBlockSize];
  uint64_t received = 0;
  bool readToEnd = false;  // a length-less body is read until the server has no more
  for (;;) {
    // A known length of 0 ends at once with an empty file.
    if (!readToEnd && received >= length) break;
    if (ReadStopFlag(stopFlag)) return DownloadCancelled;
    DWORD read = 0;
    if (!InternetReadFile(request, block, kBlockSize, &read)) return DownloadReadFailed;
    if (read == 0) {
      // A body cut short before its announced length is a failed read, not a success.
      return lengthKnown && received < length ? DownloadReadFailed : DownloadOk;
    }
    received += read;
    if (limit != 0 && received > limit) return DownloadTooLarge;
    // With no known length, length is one block: a full block that reaches it switches to reading
    // until the server sends nothing more.
    if (!lengthKnown && received >= length && read == kBlockSize) readToEnd = true;
    // Worked: 10240 of 40960 bytes gives 25; a length of 0, or reading past an assumed length,
    // reports 100.
    uint64_t percent = length == 0 ? 100 : received * 100 / length;
    Notify(task, DownloadProgress, 0, static_cast<uintptr_t>(percent > 100 ? 100 : percent));
    DWORD written = 0;
    if (!WriteFile(file, block, read, &written, nullptr) || written != read) return DownloadWriteFailed;
  }
  return DownloadOk;
}

}  // namespace

// Points each part at its buffer in out with the room it may take (1024 for host and path, 256 for
// user and password); a longer part makes InternetCrackUrlW fail.
bool SplitDownloadAddress(const std::wstring& url, DownloadAddress& out) {
  out.parts = URL_COMPONENTSW{};
  out.parts.dwStructSize = sizeof(out.parts);
  out.parts.lpszHostName = out.host;
  out.parts.dwHostNameLength = 1024;
  out.parts.lpszUserName = out.user;
  out.parts.dwUserNameLength = 256;
  out.parts.lpszPassword = out.password;
  out.parts.dwPasswordLength = 256;
  out.parts.lpszUrlPath = out.path;
  out.parts.dwUrlPathLength = 1024;
  return InternetCrackUrlW(url.c_str(), 0, 0, &out.parts) != FALSE;
}

// One attempt: open, connect, send, check the status, then write the body to destPath; the stop
// flag is checked between the blocking steps so a stop returns DownloadCancelled rather than the
// step's own failure.
int RunDownloadTransfer(DownloadTask& task, const volatile LONG* stopFlag, bool& pathSettled,
                        bool lengthOptional) {
  DownloadAddress address;
  // A URL that cannot be split (or whose parts do not fit) opens nothing.
  if (!SplitDownloadAddress(task.url, address)) return DownloadOpenFailed;
  const URL_COMPONENTSW& parts = address.parts;

  AttemptHandles handles;
  handles.root = InternetOpenW(L"HTTPDownloader", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (handles.root == nullptr) return DownloadOpenFailed;
  if (ReadStopFlag(stopFlag)) return DownloadCancelled;
  handles.connection =
      InternetConnectW(handles.root, address.host, parts.nPort, address.user, address.password, INTERNET_SERVICE_HTTP, 0, 0);
  if (handles.connection == nullptr) return DownloadOpenFailed;
  if (ReadStopFlag(stopFlag)) return DownloadCancelled;
  bool post = task.postData != nullptr;
  // https addresses get INTERNET_FLAG_SECURE; any other scheme goes plain.
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
  handles.request =
      HttpOpenRequestW(handles.connection, post ? L"POST" : L"GET", address.path, nullptr, nullptr, nullptr, flags, 0);
  if (handles.request == nullptr) return DownloadRequestFailed;
  if (post && !HttpAddRequestHeadersW(
                  handles.request, L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8;\r\n",
                  static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
    return DownloadRequestFailed;
  }
  if (ReadStopFlag(stopFlag)) return DownloadCancelled;
  if (!HttpSendRequestW(handles.request, nullptr, 0, task.postData, task.postLength)) {
    // A send that fails while the stop flag is set counts as cancelled.
    return ReadStopFlag(stopFlag) ? DownloadCancelled : DownloadRequestFailed;
  }
  if (ReadStopFlag(stopFlag)) return DownloadCancelled;
  DWORD status = 0;
  // A failed status query, or any status of 400 and up, is DownloadBadStatus.
  if (!QueryNumber(handles.request, HTTP_QUERY_STATUS_CODE, &status) || status >= 400)
    return DownloadBadStatus;
  // With no destPath the request alone is the task: nothing is read or written.
  if (task.destPath.empty()) return DownloadOk;

  bool nameFromUrl = task.nameFromUrl != 0 || task.uniqueName != 0;
  // pathSettled keeps the name from being appended again on later attempts, and keeps one GUID
  // across them.
  if (nameFromUrl && !pathSettled && !SettlePath(task)) return DownloadCreateFailed;
  pathSettled = true;
  DWORD length = 0;
  bool lengthKnown = QueryNumber(handles.request, HTTP_QUERY_CONTENT_LENGTH, &length);
  if (!lengthKnown) {
    if (!lengthOptional) return DownloadBadStatus;
    length = kBlockSize;
  }
  // A body that is too large is refused before CreateFileW, so an existing file at destPath is not
  // truncated.
  if (task.maxLength != 0 && lengthKnown && length > task.maxLength) return DownloadTooLarge;
  if (ReadStopFlag(stopFlag)) return DownloadCancelled;
  // CREATE_ALWAYS truncates whatever an earlier attempt wrote, so each attempt writes the body
  // from the start.
  handles.file = CreateFileW(task.destPath.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handles.file == INVALID_HANDLE_VALUE) return DownloadCreateFailed;
  int result = ReadBody(task, handles.request, handles.file, length, lengthKnown, stopFlag);
  if (result == DownloadReadFailed && ReadStopFlag(stopFlag)) result = DownloadCancelled;
  return result;
}

// Runs one taken task to its end and owns it: up to retries + 1 attempts, DownloadDone unless
// stopped, the file removed on failure or stop when deleteOnFailure is set, and the task deleted
// last, so the address passed with DownloadDone is valid only during the callback.
void ProcessDownloadTask(DownloadTask* task, const volatile LONG* stopFlag, HANDLE wakeEvent) {
  // A server slow enough to stay above the transfer-rate floor must still end some time.
  glider::core::SetInternetDeadline(task->deadlineMs);
  Notify(*task, DownloadStarted, 0, 0);
  int result = DownloadOk;
  bool pathSettled = false;
  // Worked: retries 2 allows attempts 0, 1 and 2, stopping at the first DownloadOk.
  for (int attempt = 0; attempt <= task->retries && !ReadStopFlag(stopFlag); ++attempt) {
    if (attempt > 0) {
      // About a second between attempts; a stop request ends the pause at once.
      DWORD start = GetTickCount();
      while (!ReadStopFlag(stopFlag) && GetTickCount() - start < 1000) {
        // AddTask also sets this event; such a wake ends only one 100 ms slice, since the loop
        // measures from start.
        WaitForSingleObject(wakeEvent, 100);
      }
      if (ReadStopFlag(stopFlag)) break;
    }
    result = RunDownloadTransfer(*task, stopFlag, pathSettled, task->lengthOptional != 0);
    if (result == DownloadOk) break;
  }
  glider::core::SetInternetDeadline(0);
  bool stopped = ReadStopFlag(stopFlag);
  if (!stopped) Notify(*task, DownloadDone, result, reinterpret_cast<uintptr_t>(task));
  if ((stopped || result != DownloadOk) && !task->destPath.empty() && task->deleteOnFailure != 0) {
    DeleteFileW(task->destPath.c_str());
  }
  delete task;
}
