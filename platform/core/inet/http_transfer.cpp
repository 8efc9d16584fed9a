/*
 * Runs one HTTP request through libsoup on a private GMainContext and presents it as a blocking,
 * WinINet-style transfer. Send sets up the session, Start sends asynchronously, and OnSent hands
 * the result to OnResponse. OnResponse either follows a redirect by calling Start again, or
 * records the status and headers and begins ReadMore. ReadMore fills buffered_ without blocking,
 * and Read hands those bytes out. WaitUntil pumps the context while it enforces receive and
 * connect timeouts, a limit on TLS silence, the global deadline and a minimum rate. Exchange owns
 * every GLib object, and its owner pointer is cleared in Release so that late callbacks leave the
 * transfer alone.
 */
#include "platform/core/inet/http_transfer.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/core/inet/soup_setup.h"
#include "platform/errhandlingapi.h"
#include "platform/wininet.h"

namespace glider::core {
namespace {

// Only these statuses are followed. Any other 3xx, or one without a Location, is handed back as
// the response.
bool IsFollowedRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A TLS server answers the client's hello at once; one that stays silent this long after it
// is no TLS server (a plain HTTP server waits for a request that never comes).
constexpr long kTlsFirstBytesMs = 3000;

// Whether anything at all has come from the other end of the connection, read or not.
bool PeerHasSent(GSocket* socket) {
  // TCP_INFO counts every byte received, read or not. The size check guards against kernels that
  // fill a shorter struct.
  tcp_info info{};
  socklen_t size = sizeof(info);
  int fd = g_socket_get_fd(socket);
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
      size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof(info.tcpi_bytes_received))
    return info.tcpi_bytes_received > 0;
  // The peek fallback treats data, EOF (0) or any error other than would-block as the peer having
  // sent something.
  char byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != -1 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// The rate floor: at least gFloorBytes in each window of gFloorWindowMs. The values are atomics,
// so the test setter can change them from another thread.
constexpr size_t kFloorBytes = 1024;
constexpr long kFloorWindowMs = 60000;
std::atomic<size_t> gFloorBytes{kFloorBytes};
std::atomic<long> gFloorWindowMs{kFloorWindowMs};

// The transfer's context is the thread-default one while the transfer works, so that
// libsoup and GIO attach their sources and callbacks to it.
class ContextScope {
 public:
  explicit ContextScope(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
  }
  ~ContextScope() { g_main_context_pop_thread_default(context_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  GMainContext* context_;
};

// One round of `context`: waits at most `timeoutMs` for a source, then dispatches the
// ready ones.
void Iterate(GMainContext* context, int timeoutMs) {
  // The timer ensures the blocking iteration returns after timeoutMs even when no other source is
  // ready. Its callback keeps it alive, so it is destroyed explicitly after the iteration.
  GSource* limit = g_timeout_source_new(static_cast<guint>(timeoutMs));
  g_source_set_callback(
      limit, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(limit, context);
  g_main_context_iteration(context, TRUE);
  g_source_destroy(limit);
  g_source_unref(limit);
}

}  // namespace

struct HttpTransfer::Exchange {
  Exchange(HttpTransfer* transfer, const TransferSettings& given, GUri* address)
      : owner(transfer), settings(given), uri(address), origin(g_uri_ref(address)), verb(given.verb) {
    // GET and HEAD never carry a body, and POST always does.
    withBody = verb != "GET" && verb != "HEAD" && (given.hasBody || verb == "POST");
  }
  ~Exchange() {
    // The handshake socket is dropped first and the context last, after every object that may have
    // attached sources to it.
    EndHandshakeWatch();
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
    if (session != nullptr) g_object_unref(session);
    g_uri_unref(uri);
    g_uri_unref(origin);
    g_object_unref(cancellable);
    g_main_context_unref(context);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Ends a response's stream without waiting for the rest of its body.
  void Drop(GInputStream*& stream) {
    if (stream == nullptr) return;
    // Closing with an already cancelled cancellable returns at once instead of draining the rest
    // of the body.
    GCancellable* now = g_cancellable_new();
    g_cancellable_cancel(now);
    g_input_stream_close(stream, now, nullptr);
    g_object_unref(now);
    g_object_unref(stream);
    stream = nullptr;
  }

  // Points the exchange at `location`; the WinINet error if the rules refuse it.
  DWORD Redirect(const char* location) {
    // The count covers the whole exchange and is not reset by Start, so a chain of redirects is
    // bounded as well.
    if (++redirects > kMaxRedirects) return ERROR_HTTP_REDIRECT_FAILED;
    // A relative Location is resolved against the current address, not the first one.
    GUri* next = g_uri_parse_relative(uri, location, kTransferUriFlags, nullptr);
    if (next == nullptr) return ERROR_HTTP_REDIRECT_FAILED;
    if (!SchemeAllowed(next, settings.secure)) {
      g_uri_unref(next);
      return ERROR_HTTP_REDIRECT_FAILED;
    }
    g_uri_unref(uri);
    uri = next;
    // As browsers do: 303 asks for the new address with GET, and so do 301 and 302 after a POST.
    long status = soup_message_get_status(message);
    // For example, a POST answered with 302 is repeated as a GET without a body. 307 and 308 keep
    // both verb and body, and a HEAD stays HEAD even after a 303.
    if ((status == 303 && verb != "HEAD") || ((status == 301 || status == 302) && verb == "POST")) {
      verb = "GET";
      withBody = false;
    }
    return 0;
  }

  // The TLS handshake is watched on the plain socket under it.
  void WatchHandshake(GIOStream* tls) {
    EndHandshakeWatch();
    GIOStream* base = nullptr;
    // g_object_get returns a new reference to the base stream, which the unref below releases.
    if (G_IS_TLS_CONNECTION(tls)) g_object_get(tls, "base-io-stream", &base, nullptr);
    if (base != nullptr && G_IS_SOCKET_CONNECTION(base))
      handshakeSocket = G_SOCKET(g_object_ref(g_socket_connection_get_socket(G_SOCKET_CONNECTION(base))));
    if (base != nullptr) g_object_unref(base);
    // The silence limit runs from this moment until the server's first byte or a handshake event
    // ends the watch.
    handshakeStart = std::chrono::steady_clock::now();
  }
  void EndHandshakeWatch() { g_clear_object(&handshakeSocket); }

  static void OnNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
    auto* self = static_cast<Exchange*>(data);
    // connected lets ErrorFromSoup tell a failed connection from a later error. established ends
    // the connect timeout in WaitUntil.
    if (event == G_SOCKET_CLIENT_CONNECTED) self->connected = true;
    if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING) self->WatchHandshake(connection);
    if (event == G_SOCKET_CLIENT_TLS_HANDSHAKED) self->EndHandshakeWatch();
    if (event == G_SOCKET_CLIENT_COMPLETE) {
      self->established = true;
      self->EndHandshakeWatch();
    }
  }
  static void OnWroteHeaders(SoupMessage*, gpointer data) {
    // Headers being written proves a usable connection, including one reused without any network
    // events.
    auto* self = static_cast<Exchange*>(data);
    self->connected = self->established = true;
  }
  static void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Exchange*>(data);
    // pending drops before anything else, so the wait loop in Release ends even when the transfer
    // has already let go.
    --self->pending;
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (self->owner != nullptr) {
      self->owner->OnResponse(stream, error != nullptr ? ErrorFromSoup(error, self->connected) : 0);
    } else {
      // With no owner left, the response stream is closed here so it does not leak.
      self->Drop(stream);
    }
    g_clear_error(&error);
  }
  static gboolean OnReadable(GObject*, gpointer data) {
    auto* self = static_cast<Exchange*>(data);
    // Returning G_SOURCE_REMOVE detaches the source. Clearing the field lets ReadMore attach a new
    // one.
    g_source_unref(self->readable);
    self->readable = nullptr;
    if (self->owner != nullptr) self->owner->ReadMore();
    return G_SOURCE_REMOVE;
  }

  HttpTransfer* owner;  // null once the transfer lets go
  TransferSettings settings;
  GUri* uri;     // where the current request goes
  GUri* origin;  // where the first one went
  std::string verb;
  bool withBody = false;
  long redirects = 0;
  GMainContext* context = g_main_context_new();
  GCancellable* cancellable = g_cancellable_new();
  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GInputStream* body = nullptr;
  // Release iterates the context until this reaches 0, because OnSent holds a pointer to the
  // Exchange.
  int pending = 0;              // asynchronous calls whose callbacks have not run
  GSource* readable = nullptr;  // while the body waits for the server
  bool connected = false;       // a connection to the server or proxy exists
  bool established = false;     // and is ready for the request (TLS included)
  std::chrono::steady_clock::time_point connectStart;
  GSocket* handshakeSocket = nullptr;  // while a TLS handshake waits for the server's first bytes
  std::chrono::steady_clock::time_point handshakeStart;
  guint64 headerBytes = 0;
  // The scratch buffer for one nonblocking read; each chunk is appended to buffered_.
  std::vector<char> chunk = std::vector<char>(kBufferLimit);
};

void SetTransferRateFloorForTesting(size_t bytes, long windowMs) {
  // Passing zero for both restores the defaults; any other pair is taken as given, so a window of
  // 0 turns the floor off.
  gFloorBytes = bytes == 0 && windowMs == 0 ? kFloorBytes : bytes;
  gFloorWindowMs = bytes == 0 && windowMs == 0 ? kFloorWindowMs : windowMs;
}

HttpTransfer::HttpTransfer() = default;
HttpTransfer::~HttpTransfer() { Release(); }

void HttpTransfer::StartRateWindow() {
  windowStart_ = std::chrono::steady_clock::now();
  windowBytes_ = 0;
}

// Returns false when a full window has passed with fewer bytes than the floor; otherwise a new
// window starts. waitMs is cut to the window's end so the check runs at the boundary: with a
// window of 60000 and 59500 elapsed, the wait is at most 500.
bool HttpTransfer::AboveRateFloor(long& waitMs) {
  long window = gFloorWindowMs.load();
  if (window <= 0) return true;
  auto now = std::chrono::steady_clock::now();
  long elapsed =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_).count());
  if (elapsed >= window) {
    if (windowBytes_ < gFloorBytes.load()) return false;
    StartRateWindow();
    elapsed = 0;
  }
  waitMs = std::min(waitMs, window - elapsed);
  return true;
}

void HttpTransfer::Release() {
  if (!exchange_) return;
  Exchange& x = *exchange_;
  {
    ContextScope scope(x.context);
    // The owner is cleared before any callback can run, so callbacks dispatched during the drain
    // never call into this object.
    x.owner = nullptr;
    g_cancellable_cancel(x.cancellable);
    while (x.pending > 0) g_main_context_iteration(x.context, TRUE);
    if (x.readable != nullptr) {
      g_source_destroy(x.readable);
      g_source_unref(x.readable);
      x.readable = nullptr;
    }
    if (x.session != nullptr) soup_session_abort(x.session);
    x.Drop(x.body);
    g_clear_object(&x.message);
    g_clear_object(&x.session);
    // A final nonblocking drain dispatches whatever the abort and the unrefs queued, while the
    // context is still alive.
    while (g_main_context_iteration(x.context, FALSE)) {
    }
  }
  exchange_.reset();
}

bool HttpTransfer::Send(const TransferSettings& settings) {
  Release();
  // Every result of the previous request is reset before the new one starts.
  headersDone_ = done_ = paused_ = false;
  status_ = 0;
  error_ = 0;
  headers_.clear();
  buffered_.clear();
  readAt_ = 0;

  GUri* uri = g_uri_parse(settings.url.c_str(), kTransferUriFlags, nullptr);
  if (uri == nullptr || !SchemeAllowed(uri, settings.secure)) {
    if (uri != nullptr) g_uri_unref(uri);
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return false;
  }
  exchange_ = std::make_unique<Exchange>(this, settings, uri);
  Exchange& x = *exchange_;
  ContextScope scope(x.context);
  GProxyResolver* resolver = NewProxyResolver(settings);
  // Timeouts of 0 turn off libsoup's own limits; WaitUntil enforces the transfer's limits instead.
  x.session =
      soup_session_new_with_options("proxy-resolver", resolver, "timeout", 0u, "idle-timeout", 0u, nullptr);
  if (resolver != nullptr) g_object_unref(resolver);
  // The body comes as the server sends it, never decoded.
  soup_session_remove_feature_by_type(x.session, SOUP_TYPE_CONTENT_DECODER);
  connectTimeoutMs_ = settings.connectTimeoutMs;
  receiveTimeoutMs_ = settings.receiveTimeoutMs;
  StartRateWindow();
  if (!Start()) return false;
  // A false WaitUntil has already set the last error. Headers still missing here mean the transfer
  // ended before any response.
  if (!WaitUntil([this] { return headersDone_; })) return false;
  if (!headersDone_) {
    SetLastError(error_ != 0 ? error_ : ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return false;
  }
  return true;
}

bool HttpTransfer::Start() {
  Exchange& x = *exchange_;
  // Each attempt, redirects included, gets a fresh message built from the exchange's current verb
  // and address.
  SoupMessage* message = NewTransferMessage(x.settings, x.verb, x.uri, x.origin, x.withBody);
  if (message == nullptr) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return false;
  }
  if (x.message != nullptr) g_object_unref(x.message);
  x.message = message;
  g_signal_connect(message, "network-event", G_CALLBACK(&Exchange::OnNetworkEvent), &x);
  g_signal_connect(message, "wrote-headers", G_CALLBACK(&Exchange::OnWroteHeaders), &x);
  // The connection state and the connect timer restart for each attempt, so every redirect hop
  // gets a full connect timeout.
  x.connected = x.established = false;
  x.connectStart = std::chrono::steady_clock::now();
  x.headerBytes = 0;
  // Counted before sending, so Release waits for this callback even when it is dispatched later.
  ++x.pending;
  soup_session_send_async(x.session, message, G_PRIORITY_DEFAULT, x.cancellable, &Exchange::OnSent, &x);
  return true;
}

void HttpTransfer::OnResponse(void* raw, DWORD error) {
  Exchange& x = *exchange_;
  auto* stream = static_cast<GInputStream*>(raw);
  if (stream == nullptr) {
    // A missing stream without an error code still ends the transfer as a failure.
    Finish(error != 0 ? error : ERROR_INTERNET_CONNECTION_ABORTED);
    return;
  }
  long status = soup_message_get_status(x.message);
  SoupMessageHeaders* headers = soup_message_get_response_headers(x.message);
  const char* location = soup_message_headers_get_one(headers, "Location");
  // A redirect status with an empty or missing Location is not followed; it becomes the final
  // response.
  if (IsFollowedRedirect(status) && location != nullptr && *location != '\0') {
    x.Drop(stream);
    DWORD refused = x.Redirect(location);
    if (refused != 0) {
      Finish(refused);
    } else if (!Start()) {
      // Start has already set the last error.
      Finish(GetLastError());
    }
    return;
  }
  status_ = status;
  // Headers are copied in the order the server sent them, duplicates included.
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer list) {
        static_cast<decltype(headers_)*>(list)->emplace_back(name, value);
      },
      &headers_);
  headersDone_ = true;
  x.body = stream;
  // Body bytes start filling the buffer right away, before the caller's first Read.
  ReadMore();
}

// Reads what the connection holds, up to the buffer's bound, without waiting; then waits
// for more in the context unless the buffer is full.
void HttpTransfer::ReadMore() {
  Exchange& x = *exchange_;
  // A source already waiting for the stream means a read is pending; starting another would double
  // the data flow.
  if (x.body == nullptr || x.readable != nullptr) return;
  auto* stream = G_POLLABLE_INPUT_STREAM(x.body);
  while (!done_) {
    // When unread bytes reach kBufferLimit, reading pauses; Read resumes it once the caller has
    // taken some.
    if (buffered_.size() - readAt_ >= kBufferLimit) {
      paused_ = true;
      return;
    }
    GError* error = nullptr;
    gssize length = g_pollable_input_stream_read_nonblocking(stream, x.chunk.data(), x.chunk.size(),
                                                             x.cancellable, &error);
    // Nothing is ready: a pollable source calls OnReadable, and so ReadMore, when the stream has
    // data.
    if (length < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_error_free(error);
      x.readable = g_pollable_input_stream_create_source(stream, x.cancellable);
      g_source_set_callback(x.readable, G_SOURCE_FUNC(&Exchange::OnReadable), &x, nullptr);
      g_source_attach(x.readable, x.context);
      return;
    }
    if (error != nullptr) {
      // A body cut short ends like a complete one, as in WinINet.
      Finish(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) ? 0 : ErrorFromSoup(error, true));
      g_error_free(error);
      return;
    }
    if (length == 0) {
      Finish(0);
      return;
    }
    // The consumed prefix is dropped before appending, so the buffer holds only unread bytes.
    if (readAt_ > 0) {
      buffered_.erase(0, readAt_);
      readAt_ = 0;
    }
    buffered_.append(x.chunk.data(), static_cast<size_t>(length));
    peakBuffered_ = std::max(peakBuffered_, buffered_.size());
    // Each chunk resets the idle timer and counts toward the rate floor.
    NoteData(static_cast<size_t>(length));
  }
}

void HttpTransfer::NoteData(size_t length) {
  lastData_ = std::chrono::steady_clock::now();
  windowBytes_ += length;
}

void HttpTransfer::Finish(DWORD error) {
  // done_ with error_ 0 means the body ended normally.
  done_ = true;
  error_ = error;
}

// Drives the transfer until `ready()` or the end of the transfer. False on a
// stop request or a time-out without data, with the last error set.
template <typename Ready>
bool HttpTransfer::WaitUntil(Ready ready) {
  Exchange& x = *exchange_;
  InternetWaitScope scope(x.context);
  // The idle time is measured from the start of this wait, not from earlier data.
  lastData_ = std::chrono::steady_clock::now();
  while (true) {
    // The headers' lines count as data as they arrive.
    SoupMessageMetrics* metrics = x.message != nullptr ? soup_message_get_metrics(x.message) : nullptr;
    guint64 headerBytes =
        metrics != nullptr ? soup_message_metrics_get_response_header_bytes_received(metrics) : 0;
    if (headerBytes > x.headerBytes) {
      NoteData(static_cast<size_t>(headerBytes - x.headerBytes));
      x.headerBytes = headerBytes;
    }
    // The end of the transfer also returns true; callers check headersDone_ or error_ themselves.
    if (ready() || done_) return true;
    if (InternetStopRequested()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return false;
    }
    auto now = std::chrono::steady_clock::now();
    long idle =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastData_).count());
    long connecting = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - x.connectStart).count());
    // The connect limit applies only until the connection is established.
    if (idle >= receiveTimeoutMs_ || (!x.established && connecting >= connectTimeoutMs_)) {
      SetLastError(ERROR_INTERNET_TIMEOUT);
      return false;
    }
    const long left = InternetDeadlineLeftMs();
    // A deadline of 0 has run out. A negative value puts no cap on the wait.
    if (left == 0) {
      SetLastError(ERROR_INTERNET_TIMEOUT);
      return false;
    }
    // At most one second per round, so a stop request is noticed within a second.
    long wait = std::min<long>(receiveTimeoutMs_ - idle, 1000);
    if (left > 0) wait = std::min(wait, left);
    if (!x.established) wait = std::min(wait, connectTimeoutMs_ - connecting);
    // While the handshake waits for the server's first bytes, it is checked at least every 100 ms.
    if (x.handshakeSocket != nullptr) {
      if (PeerHasSent(x.handshakeSocket)) {
        x.EndHandshakeWatch();
      } else {
        long silent = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - x.handshakeStart).count());
        if (silent >= kTlsFirstBytesMs) {
          SetLastError(ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
          return false;
        }
        wait = std::min(wait, std::min<long>(kTlsFirstBytesMs - silent, 100));
      }
    }
    if (!AboveRateFloor(wait)) {
      SetLastError(ERROR_INTERNET_TIMEOUT);
      return false;
    }
    // A zero wait would spin, so each round waits at least 1 ms.
    Iterate(x.context, static_cast<int>(std::max<long>(wait, 1)));
  }
}

std::optional<std::string> HttpTransfer::Header(const std::string& name) const {
  for (const auto& [key, value] : headers_) {
    // The match ignores case, and the first header of the name wins.
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

bool HttpTransfer::Read(char* buffer, DWORD size, DWORD* bytesRead) {
  DWORD copied = 0;
  *bytesRead = 0;
  while (copied < size) {
    size_t available = buffered_.size() - readAt_;
    // Unread buffered bytes are taken first; the network is touched only when the buffer is empty.
    if (available > 0) {
      size_t take = std::min<size_t>(available, size - copied);
      std::memcpy(buffer + copied, buffered_.data() + readAt_, take);
      readAt_ += take;
      copied += static_cast<DWORD>(take);
      // A fully consumed buffer is emptied, so the next append starts at offset 0.
      if (readAt_ == buffered_.size()) {
        buffered_.clear();
        readAt_ = 0;
      }
      continue;
    }
    // After the end, or after Release, whatever has been copied is returned.
    if (done_ || !exchange_) break;
    ContextScope scope(exchange_->context);
    // Reading was paused on a full buffer; it restarts now that there is room.
    if (paused_) {
      paused_ = false;
      StartRateWindow();  // the time it waited for this reader is not the server's
      ReadMore();
    }
    // An interrupted wait still reports success when some bytes were copied; the error stays set
    // for the caller.
    if (!WaitUntil([this] { return buffered_.size() > readAt_; })) {
      *bytesRead = copied;
      return copied > 0;
    }
  }
  *bytesRead = copied;
  // An error is reported only when this call copied nothing. The data before a failure is
  // delivered first, and the next Read returns the error because done_ stays set.
  if (done_ && error_ != 0 && copied == 0) {
    SetLastError(error_);
    return false;
  }
  return true;
}

}  // namespace glider::core
