/*
 * Tests the WinInet layer: URL cracking into the caller's buffers, then whole requests against a
 * loopback HTTP server. Each request goes through Exchange, which opens a root, a connection and a
 * request handle and closes them in reverse. Each server's handler picks the status, headers,
 * body, truncation, stall, trickle, reset or raw bytes from the request target. The checks cover
 * header queries, read sizes and buffering, redirects, path encoding, the error each kind of
 * failure sets, time-outs, cancelling through a bound stop flag, the http_proxy setting and handle
 * checks.
 */
#include "platform/wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/inet/http_transfer.h"
#include "platform/core/inet/inet_objects.h"
#include "platform/inet_stop.h"
#include "platform/errhandlingapi.h"
#include "tests/support/platform/LoopbackHttpServer.h"

namespace {

using glider::test::HttpRequest;
using glider::test::HttpResponse;
using glider::test::LoopbackHttpServer;

// The buffers are lent to InternetCrackUrlW through parts. Each length field goes in as a capacity
// in characters and comes out as the length written; SplitsWithoutDecoding compares
// dwUrlPathLength with wcslen. The host and path capacities can be set so the tests can make a
// part too long on purpose.
struct CrackBuffers {
  wchar_t host[1024], user[256], password[256], path[1024];
  URL_COMPONENTSW parts{};
  CrackBuffers(DWORD hostSize = 1024, DWORD pathSize = 1024) {
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = hostSize;
    parts.lpszUserName = user;
    parts.dwUserNameLength = 256;
    parts.lpszPassword = password;
    parts.dwPasswordLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = pathSize;
  }
};

// Parts come back as they appear in the URL. %20 stays escaped and the query stays in the path.
// The port defaults by scheme (80 for http, 443 for https). An IPv6 host keeps its brackets, and a
// URL with no path gives an empty path.
TEST(InternetCrackUrl, SplitsWithoutDecoding) {
  struct Case {
    const wchar_t* url;
    const wchar_t* host;
    INTERNET_PORT port;
    const wchar_t* user;
    const wchar_t* password;
    const wchar_t* path;
  } cases[] = {
      {L"http://example.com/dir/app.ini", L"example.com", 80, L"", L"", L"/dir/app.ini"},
      {L"http://127.0.0.1:8730/ps.gif?id=38&a=%20b", L"127.0.0.1", 8730, L"", L"", L"/ps.gif?id=38&a=%20b"},
      {L"https://u:p@host.test/x", L"host.test", 443, L"u", L"p", L"/x"},
      {L"http://host", L"host", 80, L"", L"", L""},
      {L"http://[::1]:81/a", L"[::1]", 81, L"", L"", L"/a"},
  };
  for (const Case& c : cases) {
    CrackBuffers b;
    ASSERT_TRUE(InternetCrackUrlW(c.url, 0, 0, &b.parts)) << c.url;
    EXPECT_STREQ(b.host, c.host);
    EXPECT_EQ(b.parts.nPort, c.port);
    EXPECT_STREQ(b.user, c.user);
    EXPECT_STREQ(b.password, c.password);
    EXPECT_STREQ(b.path, c.path);
    EXPECT_EQ(b.parts.dwUrlPathLength, wcslen(c.path));
  }
}

TEST(InternetCrackUrl, RefusesBadUrlsAndPartsTooLong) {
  // The URLs are refused for: no scheme, an empty host before the port, a port above 65535, and a
  // port with a non-digit in it.
  for (const wchar_t* url : {L"no scheme", L"http://:80/x", L"http://h:99999/", L"http://h:8a/"}) {
    CrackBuffers b;
    EXPECT_FALSE(InternetCrackUrlW(url, 0, 0, &b.parts)) << url;
  }
  // A part that fills its buffer exactly with its terminator fits; one more character is refused.
  std::wstring host(9, L'h');
  // A host of 9 characters plus its terminator needs 10 slots, which is exactly what this buffer
  // holds. The 10-character host in tooLong needs 11 slots and fails with
  // ERROR_INSUFFICIENT_BUFFER.
  CrackBuffers fits(10);
  EXPECT_TRUE(InternetCrackUrlW((L"http://" + host + L"/p").c_str(), 0, 0, &fits.parts));
  CrackBuffers tooLong(10);
  // The path itself would fit its buffer, so finding this sentinel unchanged shows that the
  // failure is decided before any part is written.
  tooLong.path[0] = L'#';
  EXPECT_FALSE(InternetCrackUrlW((L"http://" + host + L"h/p").c_str(), 0, 0, &tooLong.parts));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(tooLong.path[0], L'#');  // nothing copied
  // The path buffer holds 4 characters. "/abcd" needs 5 plus a terminator, so the call fails.
  CrackBuffers longPath(1024, 4);
  EXPECT_FALSE(InternetCrackUrlW(L"http://h/abcd", 0, 0, &longPath.parts));
}

// A request through the whole API; closes everything it opened.
struct Exchange {
  // The constructor checks none of the handles. A test finds a failed open only when a later call
  // on the request fails.
  HINTERNET root = nullptr, connection = nullptr, request = nullptr;
  Exchange(const LoopbackHttpServer& server, const wchar_t* path, const wchar_t* verb = L"GET") {
    root = InternetOpenW(L"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection = InternetConnectW(root, L"127.0.0.1", static_cast<INTERNET_PORT>(server.port()), nullptr,
                                  nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestW(connection, verb, path, nullptr, nullptr, nullptr, 0, 0);
  }
  ~Exchange() {
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(root);
  }
  bool Query(DWORD what, DWORD* value) {
    DWORD size = sizeof(*value);
    // HTTP_QUERY_FLAG_NUMBER asks for the header as a DWORD, so size is given in bytes and is the
    // size of one value.
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, value, &size, nullptr) != FALSE;
  }
  // Reads blocks until a zero-length read (the end of the body) or a failed read. A failure is
  // recorded as static_cast<DWORD>(-1) and ends the list. For example, 25000 bytes read 10240 at a
  // time give {10240, 10240, 4520, 0}.
  std::vector<DWORD> ReadSizes(DWORD block) {
    std::vector<char> buffer(block);
    std::vector<DWORD> sizes;
    DWORD read = 0;
    do {
      if (!InternetReadFile(request, buffer.data(), block, &read)) {
        sizes.push_back(static_cast<DWORD>(-1));
        break;
      }
      sizes.push_back(read);
    } while (read > 0);
    return sizes;
  }
};

// The three paths test three cases. /zero sends Content-Length 0. /none sends no length, so the
// query fails with ERROR_HTTP_HEADER_NOT_FOUND, yet the 4-byte body still reads to its end.
// /missing shows that a 404 is a successful send whose status is queried. value starts at 7, so
// reading back 0 proves that a value was written.
TEST(WinInet, StatusAndContentLengthAbsentOrZero) {
  LoopbackHttpServer server([](const HttpRequest& r) {
    HttpResponse response;
    if (r.target == "/none") response.sendLength = false;
    if (r.target == "/missing") response.status = 404;
    response.body = r.target == "/zero" ? "" : "body";
    return response;
  });
  ASSERT_TRUE(server.ok());
  DWORD value = 7;
  Exchange zero(server, L"/zero");
  ASSERT_TRUE(HttpSendRequestW(zero.request, nullptr, 0, nullptr, 0));
  EXPECT_TRUE(zero.Query(HTTP_QUERY_CONTENT_LENGTH, &value));
  EXPECT_EQ(value, 0u);
  Exchange none(server, L"/none");
  ASSERT_TRUE(HttpSendRequestW(none.request, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(none.Query(HTTP_QUERY_CONTENT_LENGTH, &value));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  EXPECT_EQ(none.ReadSizes(100), (std::vector<DWORD>{4, 0}));
  Exchange missing(server, L"/missing");
  ASSERT_TRUE(HttpSendRequestW(missing.request, nullptr, 0, nullptr, 0));
  EXPECT_TRUE(missing.Query(HTTP_QUERY_STATUS_CODE, &value));
  EXPECT_EQ(value, 404u);
}

TEST(WinInet, ReadFillsBufferAndKeepsMemoryBounded) {
  const std::string body = glider::test::PatternBody(300000);
  LoopbackHttpServer server([&](const HttpRequest& r) {
    HttpResponse response;
    response.body = r.target == "/big" ? body : glider::test::PatternBody(25000);
    return response;
  });
  Exchange small(server, L"/small");
  ASSERT_TRUE(HttpSendRequestW(small.request, nullptr, 0, nullptr, 0));
  // When enough data is available, each read fills the whole 10240-byte buffer: 25000 = 10240 +
  // 10240 + 4520, then a zero read.
  EXPECT_EQ(small.ReadSizes(10240), (std::vector<DWORD>{10240, 10240, 4520, 0}));

  Exchange big(server, L"/big");
  ASSERT_TRUE(HttpSendRequestW(big.request, nullptr, 0, nullptr, 0));
  std::string received;
  char buffer[10240];
  DWORD read = 0;
  while (InternetReadFile(big.request, buffer, sizeof(buffer), &read) && read > 0)
    received.append(buffer, read);
  EXPECT_EQ(received, body);
  // The handle is resolved to the request object behind it, so the test can read how much its
  // transfer held at most while the 300000-byte body was read out piece by piece.
  auto object = glider::core::LookupHandleAs<glider::core::InternetRequest>(
      big.request, glider::core::KernelObject::Kind::kInternet);
  ASSERT_TRUE(object);
  EXPECT_LE(object->transfer.PeakBuffered(), 2 * glider::core::HttpTransfer::kBufferLimit);
}

TEST(WinInet, TruncatedBodyEndsWithZeroBytes) {
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpResponse response;
    response.body = glider::test::PatternBody(5000);
    // Only 3000 of the 5000 body bytes are sent. The read returns those bytes and then a
    // zero-length read, not a failure.
    response.sendBytes = 3000;
    return response;
  });
  Exchange e(server, L"/t");
  ASSERT_TRUE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(e.ReadSizes(10240), (std::vector<DWORD>{3000, 0}));
}

TEST(WinInet, FollowsRedirectsAndSendsPostWithHeader) {
  LoopbackHttpServer server([](const HttpRequest& r) {
    HttpResponse response;
    if (r.target == "/from") {
      response.status = 302;
      response.headers.push_back("Location: /to%20x");
    } else {
      response.body = r.target;
    }
    return response;
  });
  Exchange get(server, L"/from");
  // The 302 to /to%20x is followed inside HttpSendRequestW, so the status queried afterwards is
  // the final 200. The Location target is requested as written, without decoding.
  ASSERT_TRUE(HttpSendRequestW(get.request, nullptr, 0, nullptr, 0));
  DWORD status = 0;
  EXPECT_TRUE(get.Query(HTTP_QUERY_STATUS_CODE, &status));
  EXPECT_EQ(status, 200u);

  // The space and the non-ASCII character in the path go out percent-encoded, the character as its
  // UTF-8 bytes. The header is added with length -1 (read up to its terminator), and the 3-byte
  // body follows.
  Exchange post(server, L"/p a\x4E2D?q=1", L"POST");
  ASSERT_TRUE(HttpAddRequestHeadersW(post.request, L"Content-Type: text/x; charset=UTF-8;\r\n",
                                     static_cast<DWORD>(-1),
                                     HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE));
  char data[] = "k=v";
  ASSERT_TRUE(HttpSendRequestW(post.request, nullptr, 0, data, 3));
  std::vector<HttpRequest> requests = server.Requests();
  // The three requests are /from, the redirect to /to%20x, and the POST.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/to%20x");
  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].target, "/p%20a%E4%B8%AD?q=1");
  EXPECT_EQ(requests[2].body, "k=v");
  EXPECT_NE(requests[2].headers.find("Content-Type: text/x; charset=UTF-8;\r\n"), std::string::npos);
}

// A server that breaks the protocol fails the request with the error that says how.
TEST(WinInet, FaultyServersFailTheRequestWithTheirError) {
  // The failures are: a non-numeric status, a status line that is not HTTP, a 1 MiB header line, a
  // connection reset, a redirect to itself, and redirects to non-HTTP schemes.
  LoopbackHttpServer server([](const HttpRequest& r) {
    HttpResponse response;
    if (r.target == "/status") response.raw = "HTTP/1.1 abc\r\n\r\n";
    if (r.target == "/garbage") response.raw = "NOT HTTP AT ALL\r\n\r\n";
    if (r.target == "/huge") response.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n";
    response.reset = r.target == "/reset";
    if (r.target == "/loop" || r.target == "/ftp" || r.target == "/mail") {
      response.status = 302;
      response.headers.push_back(r.target == "/loop"  ? "Location: /loop"
                                 : r.target == "/ftp" ? "Location: ftp://127.0.0.1/x"
                                                      : "Location: mailto:a@b.test");
    }
    return response;
  });
  const std::pair<const wchar_t*, DWORD> cases[] = {
      {L"/status", ERROR_HTTP_INVALID_SERVER_RESPONSE}, {L"/garbage", ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {L"/huge", ERROR_HTTP_INVALID_SERVER_RESPONSE},   {L"/reset", ERROR_INTERNET_CONNECTION_ABORTED},
      {L"/loop", ERROR_HTTP_REDIRECT_FAILED},           {L"/ftp", ERROR_HTTP_REDIRECT_FAILED},
      {L"/mail", ERROR_HTTP_REDIRECT_FAILED},
  };
  for (const auto& [path, error] : cases) {
    Exchange e(server, path);
    EXPECT_FALSE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0)) << path;
    EXPECT_EQ(GetLastError(), error) << path;
  }
  // /loop is requested once and then again for each redirect followed, up to kMaxRedirects; after
  // that the request fails. That makes kMaxRedirects + 1 requests.
  auto requests = server.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const HttpRequest& r) { return r.target == "/loop"; }),
            glider::core::HttpTransfer::kMaxRedirects + 1);
}

TEST(WinInet, UnknownHostsAndClosedPortsFailWithTheirError) {
  int port;
  {
    // The server is closed when this scope ends, so its port is expected to have no listener. The
    // .invalid name does not resolve.
    LoopbackHttpServer closed([](const HttpRequest&) { return HttpResponse{}; });
    port = closed.port();
  }
  const std::pair<std::wstring, DWORD> cases[] = {
      {L"glider.invalid", ERROR_INTERNET_NAME_NOT_RESOLVED},
      {L"127.0.0.1", ERROR_INTERNET_CANNOT_CONNECT},
  };
  for (const auto& [host, error] : cases) {
    HINTERNET root = InternetOpenW(L"t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(root, host.c_str(), static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0)) << host;
    EXPECT_EQ(GetLastError(), error) << host;
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(root);
  }
}

// 303, and 301 or 302 after a POST, ask for the new address with GET; 307 and 308 repeat
// the request as it was.
TEST(WinInet, RedirectsRepeatOrTurnToGetByStatus) {
  LoopbackHttpServer server([](const HttpRequest& r) {
    HttpResponse response;
    if (r.target != "/to") {
      // The status comes from the digits of the path: for example, "/307" answers 307 with
      // Location /to.
      response.status = std::stoi(r.target.substr(1));
      response.headers.push_back("Location: /to");
    }
    return response;
  });
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"/301", "GET"}, {L"/302", "GET"}, {L"/303", "GET"}, {L"/307", "POST"}, {L"/308", "POST"},
  };
  // The body of a redirect is not waited for: here it never ends.
  {
    // Only 10 of the 1000 redirect body bytes are sent before the server stalls. The send still
    // succeeds, and the server sees the follow-up request, so the body of the redirect was not
    // read to its end.
    LoopbackHttpServer stalling([](const HttpRequest& r) {
      HttpResponse response;
      if (r.target == "/from") {
        response.status = 302;
        response.headers.push_back("Location: /to");
        response.body = std::string(1000, 'x');
        response.sendBytes = 10;
        response.stall = true;
      }
      return response;
    });
    Exchange e(stalling, L"/from");
    EXPECT_TRUE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(stalling.Requests().size(), 2u);
  }
  // Each case POSTs "k=v". The last request must reach /to with the method the status calls for,
  // and it carries the body only when that method stays POST.
  for (const auto& [path, method] : cases) {
    Exchange e(server, path, L"POST");
    char data[] = "k=v";
    ASSERT_TRUE(HttpSendRequestW(e.request, nullptr, 0, data, 3)) << path;
    auto requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    const HttpRequest& last = requests.back();
    EXPECT_EQ(last.target, "/to") << path;
    EXPECT_EQ(last.method, method) << path;
    EXPECT_EQ(last.body, std::string(method) == "POST" ? "k=v" : "") << path;
  }
}

// Percent escapes and punctuation such as {}|^`\"<> pass through unchanged. Tab, space, DEL and
// non-ASCII characters are encoded; é becomes its two UTF-8 bytes, %C3%A9.
TEST(WinInet, PathIsSentAsGivenApartFromBytesHttpCannotCarry) {
  LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{}; });
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"/a%20b/c?x=1&y=%2F", "/a%20b/c?x=1&y=%2F"},
      {L"/{a}|b^c`d\\e\"f<g>", "/{a}|b^c`d\\e\"f<g>"},
      {L"/t\tab x\x7F", "/t%09ab%20x%7F"},
      {L"/\x00e9", "/%C3%A9"},
  };
  for (const auto& [path, sent] : cases) {
    Exchange e(server, path);
    EXPECT_TRUE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0)) << sent;
  }
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  // Each Exchange finishes before the next one starts, so the server logs the requests in the
  // order of the cases.
  for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].target, cases[i].second);
}

TEST(WinInet, StalledResponseTimesOutOrStopsOnRequest) {
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpResponse response;
    response.body = "partial body";
    response.sendBytes = 4;
    response.stall = true;
    return response;
  });
  {
    Exchange e(server, L"/s");
    DWORD timeout = 200;
    // The 200 ms receive time-out is set on the root, so it applies to the connection and request
    // opened below it. The read after the 4 bytes already sent fails with ERROR_INTERNET_TIMEOUT.
    ASSERT_TRUE(InternetSetOptionW(e.root, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout)));
    // The option applies to requests sent afterwards.
    HINTERNET connection = InternetConnectW(e.root, L"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/s", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
    char buffer[100];
    DWORD read = 0;
    EXPECT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &read));  // what came before the stall
    EXPECT_EQ(read, 4u);
    EXPECT_FALSE(InternetReadFile(request, buffer, sizeof(buffer), &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
  }
  // The stop flag is bound on the reader thread, and the reader unbinds it before the thread ends.
  // Setting the flag and then calling WakeInternetCalls makes the reader's blocked call return
  // ERROR_INTERNET_OPERATION_CANCELLED. error is read only after the join.
  volatile LONG stop = 0;
  std::atomic<bool> readReturned{false};
  DWORD error = 0;
  std::thread reader([&] {
    glider::core::BindInternetStopFlag(&stop);
    Exchange e(server, L"/s");
    char buffer[100];
    DWORD read = 0;
    // The stop may come while the headers are still on their way or during the read.
    if (HttpSendRequestW(e.request, nullptr, 0, nullptr, 0)) {
      while (InternetReadFile(e.request, buffer, sizeof(buffer), &read) && read > 0) {
      }
    }
    error = GetLastError();
    readReturned = true;
    glider::core::BindInternetStopFlag(nullptr);
  });
  ASSERT_TRUE(server.WaitForStalls(2));  // the first exchange's connection is still held too
  // The reader must still be blocked before the stop is set; otherwise the cancel path would not
  // be exercised.
  EXPECT_FALSE(readReturned.load());
  __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
  glider::core::WakeInternetCalls(&stop);
  reader.join();
  EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
  server.ReleaseStalls();
}

TEST(WinInet, SystemProxySettingApplies) {
  LoopbackHttpServer proxy([](const HttpRequest&) { return HttpResponse{}; });
  std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
  // The old value is copied into saved because a later setenv may overwrite the string that getenv
  // returned.
  const char* previous = getenv("http_proxy");
  std::string saved = previous != nullptr ? previous : "";
  setenv("http_proxy", address.c_str(), 1);
  HINTERNET root = InternetOpenW(L"t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET connection =
      InternetConnectW(root, L"glider.invalid", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/v.ini", nullptr, nullptr, nullptr, 0, 0);
  // In a PRECONFIG session the request goes to the proxy named by http_proxy, with the absolute
  // address as its target. Port 0 falls back to the default port, so the target has no port.
  EXPECT_TRUE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
  // A direct session ignores the setting.
  LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{}; });
  {
    Exchange direct(server, L"/direct");
    EXPECT_TRUE(HttpSendRequestW(direct.request, nullptr, 0, nullptr, 0));
  }
  // Only the /direct request reaches this server, so the direct session ignored the proxy setting.
  EXPECT_EQ(server.Requests().size(), 1u);
  if (previous != nullptr) {
    setenv("http_proxy", saved.c_str(), 1);
  } else {
    unsetenv("http_proxy");
  }
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(root);
  auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://glider.invalid/v.ini");
}

TEST(WinInet, HandlesAreChecked) {
  // A value that never came from InternetOpenW is refused.
  EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x1234)));
  HINTERNET root = InternetOpenW(L"t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(root, nullptr);
  // A root handle is the wrong kind for HttpOpenRequestW, which takes a connection. The call fails
  // with ERROR_INTERNET_INCORRECT_HANDLE_TYPE, and closing the root twice fails the second time.
  EXPECT_EQ(HttpOpenRequestW(root, L"GET", L"/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_TRUE(InternetCloseHandle(root));
  EXPECT_FALSE(InternetCloseHandle(root));
}

// A server that keeps a transfer alive with a byte now and then fails it as a time-out once
// a whole window brings less than the floor; a fast one is not hurt by it.
TEST(WinInet, ATricklingServerFailsAsATimeOut) {
  // Sets the rate floor that transfers check; it is set back to (0, 0) at the end of the test.
  glider::core::SetTransferRateFloorForTesting(100, 300);
  LoopbackHttpServer server([](const HttpRequest& r) {
    HttpResponse response;
    response.body = glider::test::PatternBody(2000);
    if (r.target == "/slow") {
      response.sendBytes = 10;
      response.trickle = std::chrono::milliseconds(40);  // 25 bytes a second, each well before the idle time-out
    }
    return response;
  });
  {
    Exchange e(server, L"/slow");
    ASSERT_TRUE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0));
    std::vector<DWORD> sizes = e.ReadSizes(4000);
    ASSERT_FALSE(sizes.empty());
    // The last entry is -1, so the trickled transfer ended in a failed read, and that failure
    // reports ERROR_INTERNET_TIMEOUT.
    EXPECT_EQ(sizes.back(), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  }
  {
    Exchange e(server, L"/fast");
    ASSERT_TRUE(HttpSendRequestW(e.request, nullptr, 0, nullptr, 0));
    // The same 2000-byte body, sent at full speed, arrives in one read under the same floor.
    EXPECT_EQ(e.ReadSizes(4000), (std::vector<DWORD>{2000, 0}));
  }
  glider::core::SetTransferRateFloorForTesting(0, 0);
}

}  // namespace
