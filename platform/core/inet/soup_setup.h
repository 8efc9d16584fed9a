// What an HTTP transfer needs from libsoup beyond the exchange itself: the proxy
// choice, the request as a message, and the WinINet error for a failure.
#pragma once

#include <libsoup/soup.h>

#include <string>

#include "platform/core/inet/http_transfer.h"

namespace glider::core {

// The addresses this transfer parses: kept as encoded as they came.
constexpr GUriFlags kTransferUriFlags = static_cast<GUriFlags>(
    SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED);

// The proxies for `settings`: the given one or the ones the environment names; null for
// none, which also keeps GIO from loading the desktop's proxy modules.
GProxyResolver* NewProxyResolver(const TransferSettings& settings);

// A request for `uri` with the settings' headers, credentials (to `origin` alone) and
// body when `withBody`.
SoupMessage* NewTransferMessage(const TransferSettings& settings, const std::string& verb, GUri* uri,
                                GUri* origin, bool withBody);

// The WinINet error for a failed exchange; `connected` says whether the connection to
// the server (or proxy) had been made.
DWORD ErrorFromSoup(const GError* error, bool connected);

// Whether an exchange may go to `uri`: HTTP or HTTPS, and HTTPS alone when `secure`.
bool SchemeAllowed(GUri* uri, bool secure);

}  // namespace glider::core
