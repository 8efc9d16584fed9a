// The web context every view shares: cookies persisted in SQLite under the user's data
// folder, the cache under the user's cache folder.
#pragma once

#include <webkit2/webkit2.h>

namespace glider::gtk {

WebKitWebContext* SharedContext();
// Drops the context (every view on it is gone) and waits, up to deadlineMs, until the
// engine's processes have ended.
void ReleaseSharedContext(int deadlineMs);

}  // namespace glider::gtk
