/*
 * Turns transfer settings into GIO and libsoup objects. It builds a proxy resolver from the
 * explicit proxy or the environment. It builds a SoupMessage carrying the agent, credentials,
 * header lines and body. It also maps GLib errors to WinINet codes and checks the scheme of each
 * address. The resolver and the message are new objects that the caller owns, and the message is
 * made with libsoup's own redirect handling turned off.
 */
#include "platform/core/inet/soup_setup.h"

#include <strings.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/wininet.h"

namespace glider::core {
namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  // All-whitespace text gives an empty string.
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// A proxy given as "host:port" is an HTTP proxy.
std::string ProxyUri(const std::string& proxy) {
  std::string trimmed = Trim(proxy);
  if (trimmed.empty() || trimmed.find("://") != std::string::npos) return trimmed;
  return "http://" + trimmed;
}

std::string Environment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getenv(name);
    // The first variable that is set and non-empty wins, so an empty lower-case variable falls
    // through to its upper-case form.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Hosts that bypass the proxy, however the list separates them.
std::vector<std::string> BypassList(const std::string& text) {
  std::vector<std::string> hosts;
  size_t start = 0;
  // Commas, semicolons, spaces and tabs all separate hosts, and empty pieces are dropped: "a,
  // b;;c" gives a, b and c.
  while (start <= text.size()) {
    size_t end = text.find_first_of(",; \t", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) hosts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return hosts;
}

GProxyResolver* NewSimpleResolver(const std::string& fallback, const std::string& bypass) {
  std::vector<std::string> hosts = BypassList(bypass);
  std::vector<const char*> ignore;
  for (const std::string& host : hosts) ignore.push_back(host.c_str());
  // The host array is ended with null, as the resolver's ignore list requires.
  ignore.push_back(nullptr);
  std::string uri = ProxyUri(fallback);
  // An empty fallback gives the resolver no default proxy, so only the per-scheme proxies set
  // afterwards apply.
  return g_simple_proxy_resolver_new(uri.empty() ? nullptr : uri.c_str(), const_cast<gchar**>(ignore.data()));
}

}  // namespace

GProxyResolver* NewProxyResolver(const TransferSettings& settings) {
  if (settings.accessType == INTERNET_OPEN_TYPE_PROXY) return NewSimpleResolver(settings.proxy, settings.proxyBypass);
  // A direct access type, or any type other than an explicit proxy or the preconfigured setting,
  // gives no resolver.
  if (settings.accessType != INTERNET_OPEN_TYPE_PRECONFIG) return nullptr;
  // The system's setting is the environment's, read as curl reads it: http_proxy only in
  // lower case (a CGI server sets HTTP_PROXY from a request header).
  std::string bypass = Environment({"no_proxy", "NO_PROXY"});
  std::string fallback = Environment({"all_proxy", "ALL_PROXY"});
  std::string http = ProxyUri(Environment({"http_proxy"}));
  std::string https = ProxyUri(Environment({"https_proxy", "HTTPS_PROXY"}));
  // A bypass of "*", or no proxy variable at all, also gives no resolver.
  if (Trim(bypass) == "*" || (fallback.empty() && http.empty() && https.empty())) return nullptr;
  GProxyResolver* resolver = NewSimpleResolver(fallback, bypass);
  // The per-scheme proxies from http_proxy and https_proxy are set on top of the all_proxy
  // fallback.
  if (!http.empty()) g_simple_proxy_resolver_set_uri_proxy(G_SIMPLE_PROXY_RESOLVER(resolver), "http", http.c_str());
  if (!https.empty()) g_simple_proxy_resolver_set_uri_proxy(G_SIMPLE_PROXY_RESOLVER(resolver), "https", https.c_str());
  return resolver;
}

SoupMessage* NewTransferMessage(const TransferSettings& settings, const std::string& verb, GUri* uri,
                                GUri* origin, bool withBody) {
  SoupMessage* message = soup_message_new_from_uri(verb.c_str(), uri);
  if (message == nullptr) return nullptr;
  soup_message_add_flags(message, static_cast<SoupMessageFlags>(SOUP_MESSAGE_NO_REDIRECT |
                                                                SOUP_MESSAGE_COLLECT_METRICS));
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  // libsoup's own User-Agent is replaced only when an agent was given.
  if (!settings.agent.empty()) soup_message_headers_replace(headers, "User-Agent", settings.agent.c_str());
  // Credentials go with the first request, and on to the same server alone.
  bool sameServer = g_ascii_strcasecmp(g_uri_get_scheme(uri), g_uri_get_scheme(origin)) == 0 &&
                    g_ascii_strcasecmp(g_uri_get_host(uri), g_uri_get_host(origin)) == 0 &&
                    g_uri_get_port(uri) == g_uri_get_port(origin);
  // User "u" with password "p" is sent as "Basic " followed by the base64 of "u:p". An empty user
  // sends no Authorization header, even when a password is set.
  if (!settings.user.empty() && sameServer) {
    std::string pair = settings.user + ":" + settings.password;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
    soup_message_headers_replace(headers, "Authorization", (std::string("Basic ") + encoded).c_str());
    g_free(encoded);
  }
  // A header of ours replaces libsoup's own of that name; a second one is added; one
  // without a value removes it.
  std::set<std::string, decltype([](const std::string& a, const std::string& b) {
             return strcasecmp(a.c_str(), b.c_str()) < 0;
           })>
      seen;
  // The first occurrence of a name, compared without case, replaces whatever libsoup had set; a
  // later "accept" after "Accept" appends a second value.
  for (const std::string& line : settings.headers) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (name.empty()) continue;
    // A line such as "X-Foo:" with nothing after the colon removes every X-Foo header, including
    // one set by an earlier line of this list.
    if (value.empty()) {
      soup_message_headers_remove(headers, name.c_str());
    } else if (seen.insert(name).second) {
      soup_message_headers_replace(headers, name.c_str(), value.c_str());
    } else {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
  }
  if (withBody) {
    // Only a POST without a Content-Type gets the form type; other verbs send their body with no
    // type added.
    if (soup_message_headers_get_one(headers, "Content-Type") == nullptr && verb == "POST")
      soup_message_headers_replace(headers, "Content-Type", "application/x-www-form-urlencoded");
    GBytes* body = g_bytes_new(settings.body.data(), settings.body.size());
    soup_message_set_request_body_from_bytes(message, nullptr, body);
    g_bytes_unref(body);
  }
  return message;
}

DWORD ErrorFromSoup(const GError* error, bool connected) {
  if (error->domain == G_RESOLVER_ERROR) return ERROR_INTERNET_NAME_NOT_RESOLVED;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return ERROR_INTERNET_TIMEOUT;
  if (g_error_matches(error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING) ||
      g_error_matches(error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_ENCODING) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT))  // headers cut off or too big
    return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  // Other I/O errors before the connection was made count as connect failures. A cancellation, or
  // any remaining error after connecting, counts as an aborted connection.
  if (!connected && error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED)
    return ERROR_INTERNET_CANNOT_CONNECT;
  return ERROR_INTERNET_CONNECTION_ABORTED;
}

bool SchemeAllowed(GUri* uri, bool secure) {
  const char* scheme = g_uri_get_scheme(uri);
  // An address without a scheme or host is refused. Schemes compare without case, so "HTTPS"
  // passes as https.
  if (scheme == nullptr || g_uri_get_host(uri) == nullptr || *g_uri_get_host(uri) == '\0') return false;
  if (g_ascii_strcasecmp(scheme, "https") == 0) return true;
  return !secure && g_ascii_strcasecmp(scheme, "http") == 0;
}

}  // namespace glider::core
