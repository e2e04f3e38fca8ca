#pragma once
// The transport of real requests on this platform: libcurl on the desktop, the browser's fetch
// in the page.
#include "engine/net/WebTransport.h"

#include <memory>

namespace rv {

std::unique_ptr<WebTransport> makeSystemTransport();

} // namespace rv
