// HTTPS: a server whose certificate no trusted authority signed is refused before any
// request reaches it.
#include <arpa/inet.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/errhandlingapi.h"
#include "platform/wininet.h"

namespace {

// A certificate for 127.0.0.1 signed by itself, with its key.
constexpr char kSelfSigned[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUTKTogkBlm+YKan+WvZMQQxuke3gwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzA1MjM1N1oYDzIxMjYxMTE5
MDUyMzU3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAStcP/hlwtiCFdW6gEzfpiMlbArk/7iWwVg3eDBKBPv+dVfOXrvMkvN
IbIA+OBf40RW5hK4oV6aP+uuyJHosV8Io2QwYjAdBgNVHQ4EFgQUXKajxjgPHAYh
qqkwGJu8abikCXcwHwYDVR0jBBgwFoAUXKajxjgPHAYhqqkwGJu8abikCXcwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQCXeMvK2crsm6zPHG3eB/C0T9dUc21vRcfexR/J6F9wfgIgJpDIzwlgq53OlHR8
rwtEB0JK+nDXyfKbEeqTEqkzGcI=
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgq/uhSVytRW66n/dX
jZaCAmzM/ngPiVCpIiN+SiMZahyhRANCAAStcP/hlwtiCFdW6gEzfpiMlbArk/7i
WwVg3eDBKBPv+dVfOXrvMkvNIbIA+OBf40RW5hK4oV6aP+uuyJHosV8I
-----END PRIVATE KEY-----
)";

// A listening socket on a free loopback port (port 0 when none could be had).
int ListenOnLoopback(int* port) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  *port = 0;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    *port = ntohs(address.sin_port);
  return listener;
}

// The first connection, or -1 when none comes.
int AcceptOne(int listener, int port) {
  pollfd ready{listener, POLLIN, 0};
  if (port == 0 || poll(&ready, 1, 30000) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Accepts one connection and offers TLS on it; counts what arrives once the handshake is done.
class TlsServer {
 public:
  TlsServer() {
    listener_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TlsServer() {
    thread_.join();
    close(listener_);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  int port() const { return port_; }
  bool offered() const { return offered_; }
  size_t received() const { return received_; }

 private:
  void Serve() {
    int client = AcceptOne(listener_, port_);
    if (client < 0) return;
    GSocket* socket = g_socket_new_from_fd(client, nullptr);
    if (socket == nullptr) {
      close(client);
      return;
    }
    g_socket_set_timeout(socket, 10);
    GSocketConnection* connection = g_socket_connection_factory_create_connection(socket);
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(kSelfSigned, -1, nullptr);
    GIOStream* tls = certificate != nullptr
                         ? g_tls_server_connection_new(G_IO_STREAM(connection), certificate, nullptr)
                         : nullptr;
    if (tls != nullptr) {
      offered_ = true;
      if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr)) {
        char buffer[1024];
        gssize got = g_input_stream_read(g_io_stream_get_input_stream(tls), buffer, sizeof(buffer), nullptr, nullptr);
        if (got > 0) received_ = static_cast<size_t>(got);
      }
      g_io_stream_close(tls, nullptr, nullptr);
      g_object_unref(tls);
    }
    if (certificate != nullptr) g_object_unref(certificate);
    g_object_unref(connection);
    g_object_unref(socket);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> offered_{false};
  std::atomic<size_t> received_{0};
  std::thread thread_;
};

TEST(WinInetTls, ACertificateNoAuthoritySignedIsRefused) {
  TlsServer server;
  ASSERT_NE(server.port(), 0);
  HINTERNET root = InternetOpenW(L"t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  DWORD timeout = 20000;
  InternetSetOptionW(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
  HINTERNET connection = InternetConnectW(root, L"127.0.0.1", static_cast<INTERNET_PORT>(server.port()), nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      HttpOpenRequestW(connection, L"GET", L"/secret", nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
  EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(root);
  EXPECT_EQ(server.received(), 0u);
}

// A plain HTTP server on a port the client takes for https: it answers what arrives with an
// HTTP error (or, waiting for the end of a request that never comes, says nothing) and keeps
// the connection open until the client hangs up.
class PlainServer {
 public:
  explicit PlainServer(bool answers) : answers_(answers) {
    listener_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PlainServer() {
    thread_.join();
    close(listener_);
  }
  PlainServer(const PlainServer&) = delete;
  PlainServer& operator=(const PlainServer&) = delete;
  int port() const { return port_; }

 private:
  void Serve() {
    int client = AcceptOne(listener_, port_);
    if (client < 0) return;
    char buffer[4096];
    if (recv(client, buffer, sizeof(buffer), 0) > 0) {
      static constexpr char kAnswer[] =
          "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nBad request";
      if (answers_) send(client, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
      // Until the client hangs up (or long after any time-out of the test).
      pollfd gone{client, POLLIN, 0};
      while (poll(&gone, 1, 120000) > 0 && recv(client, buffer, sizeof(buffer), 0) > 0) {
      }
    }
    close(client);
  }

  bool answers_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(WinInetTls, APlainHttpServerFailsTheHandshakeLongBeforeTheTimeOut) {
  const struct {
    bool answers;
    DWORD error;
  } cases[] = {{true, ERROR_INTERNET_CONNECTION_ABORTED}, {false, ERROR_INTERNET_SECURITY_CHANNEL_ERROR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers ? "answers" : "silent");
    PlainServer server(c.answers);
    ASSERT_NE(server.port(), 0);
    HINTERNET root = InternetOpenW(L"t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    // The time-outs would end it as ERROR_INTERNET_TIMEOUT after a minute.
    DWORD timeout = 60000;
    InternetSetOptionW(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(root, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    HINTERNET connection = InternetConnectW(root, L"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request =
        HttpOpenRequestW(connection, L"GET", L"/", nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
    EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), c.error);
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(root);
  }
}

}  // namespace
