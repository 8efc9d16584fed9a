/*
 * Serves tests over loopback with one thread per accepted connection. The constructor binds to a
 * kernel-chosen port and starts AcceptLoop, which hands each connection to Serve. Serve reads one
 * request, records it, asks the handler for a response and sends it in the shape that response
 * asks for: in full, cut short, trickled, stalled, raw or reset. All counters and the request list
 * are shared under mutex_, and changed_ wakes the waiting test and any stalled or trickling
 * connection. The destructor stops and joins every thread.
 */
#include "tests/support/platform/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace glider::test {
namespace {

// Reason phrases for the statuses tests use; any other status gets "Status".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

bool SendAll(int socket, const char* data, size_t length) {
  while (length > 0) {
    // MSG_NOSIGNAL makes a send to a peer that has closed return an error instead of raising
    // SIGPIPE; partial sends continue from where they stopped.
    ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

// Reads the request head and a body of its Content-Length.
bool ReadRequest(int socket, HttpRequest& request) {
  std::string data;
  char chunk[4096];
  size_t headEnd;
  // Reads until the blank line ending the head, failing on an error, a timeout, a closed
  // connection, or more than 64 KiB gathered without that line.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t got = recv(socket, chunk, sizeof(chunk), 0);
    if (got <= 0 || data.size() > 65536) return false;
    data.append(chunk, static_cast<size_t>(got));
  }
  std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  size_t space1 = line.find(' ');
  // Splits at the first and last space: "GET /a?b HTTP/1.1" gives method GET and target /a?b, and
  // a line with one space fails.
  size_t space2 = line.rfind(' ');
  if (space1 == std::string::npos || space2 == space1) return false;
  request.method = line.substr(0, space1);
  request.target = line.substr(space1 + 1, space2 - space1 - 1);
  request.headers = lineEnd == std::string::npos ? "" : head.substr(lineEnd + 2);
  size_t length = 0;
  std::string lower = request.headers;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = lower.find("content-length:");
  // 15 is the length of "content-length:", and strtoul skips the blank after it, so
  // "Content-Length: 12" gives 12; with no such header the length stays 0.
  if (at != std::string::npos) length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
  // Bytes that arrived after the head in the same reads start the body.
  request.body = data.substr(headEnd + 4);
  while (request.body.size() < length) {
    ssize_t got = recv(socket, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    request.body.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

std::string PatternBody(size_t size) {
  std::string body(size, '\0');
  // Offset i holds 'a' + (7i + i/251) mod 26: offsets 0, 1 and 4 hold 'a', 'h' and 'c', and the
  // i/251 term shifts the sequence every 251 bytes.
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // sin_port is zero, so the kernel picks a free port and getsockname reads it back; on any
  // failure listener_ stays -1, ok() is false and no thread starts.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, kMaxConnections) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      pipe2(wakePipe_, O_CLOEXEC) != 0) {
    if (listener >= 0) close(listener);
    return;
  }
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// Sets stopping_, wakes stalled and trickling connections, then writes to the wake pipe so the
// poll in AcceptLoop returns. The acceptor is joined before connections_ because it is the only
// thread that appends to that list.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (wakePipe_[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = write(wakePipe_[1], &byte, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  if (listener_ >= 0) close(listener_);
  for (int fd : wakePipe_) {
    if (fd >= 0) close(fd);
  }
}

std::wstring LoopbackHttpServer::Url(const std::string& pathAndQuery) const {
  std::string url = "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  return std::wstring(url.begin(), url.end());
}

std::vector<HttpRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds deadline) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, deadline, [&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::WaitForStalls(int count, std::chrono::milliseconds deadline) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, deadline, [&] { return stalled_ >= count; });
}

void LoopbackHttpServer::ReleaseStalls() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

void LoopbackHttpServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // A byte on the wake pipe ends the loop even when a connection is waiting too.
    if (fds[1].revents != 0) return;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::unique_lock lock(mutex_);
    // While stopping, or once kMaxConnections are being served, a new connection is closed
    // unanswered; the threads in connections_ are joined only by the destructor.
    if (stopping_ || active_ >= kMaxConnections) {
      close(client);
      continue;
    }
    ++active_;
    connections_.emplace_back([this, client] { Serve(client); });
  }
}

void LoopbackHttpServer::Trickle(int socket, const std::string& rest, std::chrono::milliseconds pace) {
  for (char byte : rest) {
    {
      std::unique_lock lock(mutex_);
      // The predicate is true only when stopping_ is set; otherwise the wait times out after pace
      // and the next byte goes out.
      if (changed_.wait_for(lock, pace, [this] { return stopping_; })) return;
    }
    if (!SendAll(socket, &byte, 1)) return;
  }
}

void LoopbackHttpServer::Serve(int socket) {
  // Makes recv fail after five seconds, so ReadRequest returns false.
  timeval timeout{5, 0};  // a silent client cannot hold a thread for long
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  HttpRequest request;
  if (ReadRequest(socket, request)) {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the handler runs, so WaitForRequests sees a request even when its answer
      // stalls.
      requests_.push_back(request);
    }
    changed_.notify_all();
    HttpResponse response = handler_(request);
    if (response.reset) {
      // A linger of zero makes close reset the connection instead of closing it in order.
      linger abort{1, 0};
      setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
      close(socket);
      std::lock_guard lock(mutex_);
      --active_;
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    if (response.sendLength) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    for (const std::string& header : response.headers) head += header + "\r\n";
    head += "Connection: close\r\n\r\n";
    // sendBytes defaults to npos, so the whole body is sent; a non-empty raw replaces the head and
    // sends none of the body up front.
    size_t bodyBytes = std::min(response.sendBytes, response.body.size());
    if (!response.raw.empty()) {
      head = response.raw;
      bodyBytes = 0;
    }
    // A 10-byte body with sendBytes 4 and a trickle of 50 ms sends 4 bytes at once, then the other
    // 6 one by one at 50 ms intervals.
    if (SendAll(socket, head.data(), head.size()) && SendAll(socket, response.body.data(), bodyBytes) &&
        response.trickle.count() > 0)
      Trickle(socket, response.body.substr(bodyBytes), response.trickle);
    if (response.stall) {
      std::unique_lock lock(mutex_);
      ++stalled_;
      changed_.notify_all();
      // released_ is never cleared, so after ReleaseStalls later stalled connections go straight
      // through.
      changed_.wait(lock, [this] { return stopping_ || released_; });
      --stalled_;
    }
  }
  shutdown(socket, SHUT_RDWR);
  close(socket);
  std::lock_guard lock(mutex_);
  --active_;
}

}  // namespace glider::test
