// The WinINet functions over InternetSession, InternetConnection and InternetRequest.
#include <algorithm>
#include <cctype>
#include <cwchar>

#include "platform/core/inet/inet_objects.h"
#include "platform/core/kernel/wide_text.h"
#include "platform/errhandlingapi.h"
#include "platform/wininet.h"

using glider::core::InternetConnection;
using glider::core::InternetObject;
using glider::core::InternetRequest;
using glider::core::InternetSession;
using glider::core::KernelObject;

namespace {

// Resolves a handle to an internet object of the wanted kind. A handle that is not an internet
// object sets ERROR_INVALID_HANDLE. An internet object of another kind, such as a connection
// passed where a request is wanted, sets ERROR_INTERNET_INCORRECT_HANDLE_TYPE. Both cases return
// null. The static downcast relies on the type check just before it.
template <typename T>
std::shared_ptr<T> Lookup(HINTERNET handle, InternetObject::Type type) {
  auto object = glider::core::LookupHandleAs<InternetObject>(handle, KernelObject::Kind::kInternet);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (object->type() != type) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

std::string Narrow(LPCWSTR text) {
  // A null wide string becomes empty, so optional arguments such as proxy, user or password read
  // as not given.
  return text != nullptr ? glider::core::WideToUtf8(std::wstring_view(text)) : "";
}

HINTERNET Insert(std::shared_ptr<InternetObject> object) {
  HINTERNET handle = glider::core::InsertHandle(std::move(object));
  // A null handle from the table is reported as lack of memory, and the caller returns that null.
  if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

// Percent-encodes the bytes HTTP cannot carry; everything else goes as given.
std::string EncodeForRequest(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Each byte at or below space, or from 0x7F up, becomes '%' and two upper-case hex digits: a
  // space (0x20) gives %20 and the UTF-8 byte 0xC3 gives %C3. '%' and every other printable byte
  // pass unchanged, so text that is already encoded is not encoded twice.
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Returns everything before the first colon; a line with no colon yields the whole line.
std::string HeaderName(const std::string& line) { return line.substr(0, line.find(':')); }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Compares names without ASCII case. The casts to unsigned char keep bytes above 0x7F from
    // reaching tolower as negative values.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Adds header lines, kept without their "\r\n".
bool AddHeaders(std::vector<std::string>& list, LPCWSTR headers, DWORD length, DWORD modifiers) {
  if (headers == nullptr) return true;
  // A length of -1 means the text ends at its null character; any other value counts wide
  // characters.
  size_t count = length == static_cast<DWORD>(-1) ? wcslen(headers) : length;
  std::string text = glider::core::WideToUtf8(std::wstring_view(headers, count));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    // A non-empty line without a colon fails the whole call, but lines handled earlier in the same
    // text stay in the list.
    if (line.find(':') == std::string::npos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    std::string name = HeaderName(line);
    // Only the first existing header with the same name, compared without case, takes part in the
    // decision.
    auto existing = std::find_if(list.begin(), list.end(), [&](const std::string& header) {
      return SameName(HeaderName(header), name);
    });
    // With REPLACE, an existing header of that name is overwritten. With ADD_IF_NEW, an existing
    // name fails the call. Otherwise the line is appended, so with no flags a duplicate name adds
    // a second line, and REPLACE|ADD adds the line when the name is missing.
    bool replace = (modifiers & HTTP_ADDREQ_FLAG_REPLACE) != 0;
    if (existing != list.end() && replace) {
      *existing = line;
    } else if (existing != list.end() && (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    } else if (!replace || (modifiers & HTTP_ADDREQ_FLAG_ADD) != 0) {
      list.push_back(line);  // REPLACE alone does not add a header that is missing
    }
  }
  return true;
}

BOOL StoreText(const std::string& value, LPVOID buffer, LPDWORD bufferLength) {
  std::wstring wide = glider::core::Utf8ToWide(value);
  // The needed size counts the terminating null in bytes: "abc" needs 4 * sizeof(wchar_t). A null
  // buffer or a smaller size reports this need with ERROR_INSUFFICIENT_BUFFER.
  DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // On success the stored length leaves out the null: for "abc", 4 wide characters are written but
  // the length becomes 3 * sizeof(wchar_t).
  wmemcpy(static_cast<wchar_t*>(buffer), wide.c_str(), wide.size() + 1);
  *bufferLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  return TRUE;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags) {
  // Only the preconfigured, direct and explicit-proxy access types are accepted; these are the
  // ones NewProxyResolver distinguishes.
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags != 0) {  // asynchronous and offline modes are not supported
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<InternetSession>();
  session->agent = Narrow(agent);
  session->accessType = accessType;
  session->proxy = Narrow(proxy);
  session->proxyBypass = Narrow(proxyBypass);
  return Insert(session);
}

HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  auto session = Lookup<InternetSession>(internet, InternetObject::Type::kSession);
  if (!session) return nullptr;
  // Only the HTTP service with a non-empty server name is accepted. A null user name or password
  // is stored as empty.
  if (service != INTERNET_SERVICE_HTTP || serverName == nullptr || *serverName == L'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<InternetConnection>();
  connection->session = session;
  connection->host = Narrow(serverName);
  // The invalid port number stands for the default HTTP port; any other value is kept as given and
  // later written into every URL.
  connection->port = serverPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_HTTP_PORT : serverPort;
  connection->user = Narrow(userName);
  connection->password = Narrow(password);
  return Insert(connection);
}

HINTERNET HttpOpenRequestW(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
  auto connection = Lookup<InternetConnection>(connect, InternetObject::Type::kConnection);
  if (!connection) return nullptr;
  auto request = std::make_shared<InternetRequest>();
  request->connection = connection;
  // A missing or empty verb means GET.
  request->verb = verb != nullptr && *verb != L'\0' ? Narrow(verb) : "GET";
  request->path = Narrow(objectName);
  request->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  // The path always begins with '/' because the URL puts it directly after the port: an empty
  // object name becomes "/" and "index.html" becomes "/index.html".
  if (request->path.empty() || request->path.front() != '/') request->path.insert(0, "/");
  // A referrer becomes a Referer header at the front of the request's own list, ahead of any
  // header added later.
  if (referrer != nullptr && *referrer != L'\0') request->headers.push_back("Referer: " + Narrow(referrer));
  return Insert(request);
}

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers) {
  auto object = Lookup<InternetRequest>(request, InternetObject::Type::kRequest);
  if (!object) return FALSE;
  // Headers added here stay on the request and go with every later send.
  return AddHeaders(object->headers, headers, length, modifiers) ? TRUE : FALSE;
}

BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
  auto object = Lookup<InternetRequest>(request, InternetObject::Type::kRequest);
  if (!object) return FALSE;
  // Headers passed to the send are merged into a copy, so they apply to this send only. Because
  // ADD is used, a name that already exists gets a second line rather than a replacement.
  std::vector<std::string> allHeaders = object->headers;
  if (!AddHeaders(allHeaders, headers, headersLength, HTTP_ADDREQ_FLAG_ADD)) return FALSE;
  const InternetConnection& connection = *object->connection;
  const InternetSession& session = *connection.session;
  glider::core::TransferSettings settings;
  settings.secure = object->secure;
  settings.url = (object->secure ? "https://" : "http://") + EncodeForRequest(connection.host) + ":" + std::to_string(connection.port) +
                 EncodeForRequest(object->path);
  settings.verb = object->verb;
  settings.agent = session.agent;
  settings.headers = std::move(allHeaders);
  // A body is sent whenever the pointer is non-null, even with a length of 0. A null pointer means
  // no body, whatever the length says.
  settings.hasBody = optional != nullptr;
  if (optional != nullptr) settings.body.assign(static_cast<const char*>(optional), optionalLength);
  settings.accessType = session.accessType;
  settings.proxy = session.proxy;
  settings.proxyBypass = session.proxyBypass;
  settings.user = connection.user;
  settings.password = connection.password;
  settings.connectTimeoutMs = session.connectTimeoutMs;
  settings.receiveTimeoutMs = session.receiveTimeoutMs;
  // Send blocks until the final response's headers arrive or the transfer fails, and on failure
  // leaves the last error set.
  return object->transfer.Send(settings) ? TRUE : FALSE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) {
  auto object = Lookup<InternetRequest>(request, InternetObject::Type::kRequest);
  if (!object) return FALSE;
  if (bufferLength == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const glider::core::HttpTransfer& transfer = object->transfer;
  // Before a successful send, every query level reports the header as not found.
  if (!transfer.Sent()) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  // The low 16 bits choose what to query. HTTP_QUERY_FLAG_NUMBER in the high bits asks for a DWORD
  // instead of text.
  bool number = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
  std::optional<std::string> value;
  switch (infoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
      value = std::to_string(transfer.status());
      break;
    case HTTP_QUERY_CONTENT_LENGTH:
      value = transfer.Header("Content-Length");
      break;
    case HTTP_QUERY_CONTENT_TYPE:
      value = transfer.Header("Content-Type");
      break;
    case HTTP_QUERY_LOCATION:
      value = transfer.Header("Location");
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (!value) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  // Text answers follow StoreText's size protocol.
  if (!number) return StoreText(*value, buffer, bufferLength);
  // The buffer size is checked before the value is parsed, so a buffer that is too small reports
  // the need even for a value that will not parse.
  if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
    *bufferLength = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Digits only, and within 32 bits: anything else is not a number.
  uint64_t parsed = 0;
  if (value->empty()) {
    SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return FALSE;
  }
  for (char c : *value) {
    // Each digit is folded in and checked at once, so the value cannot wrap. "4294967295" fits and
    // "4294967296" fails. "12a" or " 12" fails on its non-digit.
    if (c < '0' || c > '9' || (parsed = parsed * 10 + static_cast<uint64_t>(c - '0')) > 0xFFFFFFFFu) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return FALSE;
    }
  }
  *static_cast<DWORD*>(buffer) = static_cast<DWORD>(parsed);
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  // bytesRead is zeroed first, so the caller sees 0 on every failure path that has a place to
  // write it.
  if (bytesRead != nullptr) *bytesRead = 0;
  auto object = Lookup<InternetRequest>(file, InternetObject::Type::kRequest);
  if (!object) return FALSE;
  // Reading before a successful send is an invalid parameter. A zero-byte read with a null buffer
  // is allowed and goes on to the transfer.
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0) || !object->transfer.Sent()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->transfer.Read(static_cast<char*>(buffer), bytesToRead, bytesRead) ? TRUE : FALSE;
}

BOOL InternetSetOptionW(HINTERNET internet, DWORD option, LPVOID buffer, DWORD bufferLength) {
  auto session = Lookup<InternetSession>(internet, InternetObject::Type::kSession);
  if (!session) return FALSE;
  // Options are accepted on session handles only, and both take a DWORD of milliseconds.
  // HttpSendRequestW copies the values into each transfer when it sends, so a change affects later
  // sends only.
  if (buffer == nullptr || bufferLength < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD value = *static_cast<const DWORD*>(buffer);
  if (option == INTERNET_OPTION_CONNECT_TIMEOUT) {
    session->connectTimeoutMs = value;
  } else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) {
    session->receiveTimeoutMs = value;
  } else {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET internet) {
  // Removing the handle drops its table entry. A session or connection still stays alive while a
  // child object holds it through its shared pointer.
  if (!glider::core::RemoveHandle(internet, KernelObject::Kind::kInternet, false)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
