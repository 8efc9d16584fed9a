// One HTTP exchange over libsoup: a session in a main context of its own, driven
// on the calling thread. The body is buffered only up to a block: beyond that
// nothing more is read from the connection until the caller reads.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windef.h"

namespace glider::core {

struct TransferSettings {
  std::string url;
  std::string verb;
  std::string agent;
  std::vector<std::string> headers;
  std::string body;
  bool hasBody = false;
  DWORD accessType = 0;
  std::string proxy;
  std::string proxyBypass;
  std::string user;
  std::string password;
  long connectTimeoutMs = 60000;
  long receiveTimeoutMs = 60000;
  bool secure = false;  // HTTPS, and redirects only to HTTPS
};

// A transfer whose data (headers and body) arrives at less than `bytes` in each `windowMs`
// fails as a time-out: the idle time-out alone lets a trickling server hold a thread for
// ever. Tests shorten it; (0, 0) restores 1 KB per minute.
void SetTransferRateFloorForTesting(size_t bytes, long windowMs);

class HttpTransfer {
 public:
  static constexpr size_t kBufferLimit = 16384;
  static constexpr long kMaxRedirects = 10;

  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sends the request and waits for the final response's headers. On failure
  // returns false with the last error set.
  bool Send(const TransferSettings& settings);
  bool Sent() const { return headersDone_; }
  long status() const { return status_; }
  // The final response's header named `name` (case-insensitive).
  std::optional<std::string> Header(const std::string& name) const;
  // Fills `buffer` unless the body ends; false with the last error set on failure.
  bool Read(char* buffer, DWORD size, DWORD* bytesRead);
  // The most the body buffer has held (for tests of the memory bound).
  size_t PeakBuffered() const { return peakBuffered_; }

 private:
  struct Exchange;  // the session, message and streams of one Send

  template <typename Ready>
  bool WaitUntil(Ready ready);
  void StartRateWindow();
  // False (a time-out) when a whole window passed with too little data; `waitMs` is cut
  // to the window's end.
  bool AboveRateFloor(long& waitMs);
  void Release();
  // Sends the current request of the exchange; false with the last error set if it cannot.
  bool Start();
  void OnResponse(void* stream, DWORD error);
  void ReadMore();
  void NoteData(size_t length);
  void Finish(DWORD error);

  std::unique_ptr<Exchange> exchange_;
  long connectTimeoutMs_ = 60000;
  long receiveTimeoutMs_ = 60000;
  std::chrono::steady_clock::time_point lastData_;
  // The current window of the rate floor and the bytes that arrived in it.
  std::chrono::steady_clock::time_point windowStart_;
  size_t windowBytes_ = 0;
  bool headersDone_ = false;
  bool done_ = false;
  DWORD error_ = 0;  // why the transfer ended early; 0 when it ended well
  bool paused_ = false;
  long status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string buffered_;
  size_t readAt_ = 0;
  size_t peakBuffered_ = 0;
};

// The stop flag bound to the calling thread, and whether it is set.
bool InternetStopRequested();
// What is left of the calling thread's deadline (SetInternetDeadline), in ms; -1 without one.
long InternetDeadlineLeftMs();

// Registers a wait on the main context `context` for WakeInternetCalls while it lives.
class InternetWaitScope {
 public:
  explicit InternetWaitScope(void* context);
  ~InternetWaitScope();
  InternetWaitScope(const InternetWaitScope&) = delete;
  InternetWaitScope& operator=(const InternetWaitScope&) = delete;

 private:
  const volatile LONG* flag_;
  void* context_;
};

}  // namespace glider::core
