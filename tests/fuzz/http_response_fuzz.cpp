// HTTP response handling: a loopback server answers every request with the input's bytes
// (and then closes); the client's request, queries and reads cope with whatever comes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/inet/http_transfer.h"
#include "platform/wininet.h"

namespace {

int Listener(int& port) {
  // The listener and its port are statics, so one loopback socket serves every input of the
  // process.
  static int listener = -1;
  static int bound = 0;
  if (listener < 0) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Binding port 0 on loopback lets the system choose a port, which getsockname then reads back.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return -1;
    bound = ntohs(address.sin_port);
    // The client gives up quickly on a server that sends too little.
    glider::core::SetTransferRateFloorForTesting(1, 2000);
  }
  port = bound;
  return listener;
}

// Answers one connection with `response`, whatever the request.
void ServeOnce(int listener, const std::string& response) {
  pollfd ready{listener, POLLIN, 0};
  // Waiting at most five seconds returns early if the client never connects, so the join in the
  // fuzz entry cannot hang forever.
  if (poll(&ready, 1, 5000) <= 0) return;
  int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  // A one-second receive timeout keeps a stalled request from blocking the server.
  timeval timeout{1, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  std::string request;
  char chunk[2048];
  // Reading stops at the end of the headers or on error. The request's content is discarded, since
  // every request gets the same answer.
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t got = recv(client, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    request.append(chunk, static_cast<size_t>(got));
  }
  size_t sent = 0;
  while (sent < response.size()) {
    // MSG_NOSIGNAL turns a client that closed early into a send error instead of SIGPIPE.
    ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // Shutting down before closing lets the client see the end of the response.
  shutdown(client, SHUT_RDWR);
  close(client);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int port = 0;
  int listener = Listener(port);
  if (listener < 0) return 0;
  std::string response(reinterpret_cast<const char*>(data), size);
  // The server thread captures response by reference, which holds because the thread is joined
  // before the function returns.
  std::thread server([&] { ServeOnce(listener, response); });
  HINTERNET root = InternetOpenW(L"fuzz", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  // A 500 ms receive timeout bounds how long a slow or short response can stall each input.
  DWORD timeout = 500;
  InternetSetOptionW(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
  HINTERNET connection = InternetConnectW(root, L"127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/f", nullptr, nullptr, nullptr, 0, 0);
  // The query results are ignored: the point is only that status, length, location and body
  // parsing cope with the bytes.
  if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
    DWORD value = 0;
    DWORD length = sizeof(value);
    HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr);
    // The length is reset before each query because a query may overwrite it.
    length = sizeof(value);
    HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr);
    wchar_t text[256];
    length = sizeof(text);
    HttpQueryInfoW(request, HTTP_QUERY_LOCATION, text, &length, nullptr);
    char buffer[4096];
    DWORD read = 0;
    // Reading drains the body until an error or a zero-byte read.
    while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
    }
  }
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(root);
  // The client handles are closed before the join, so the server is not left waiting on an open
  // connection.
  server.join();
  return 0;
}
