#include "engine/net/OfflineTransport.h"

#include "engine/net/WebRequest.h"

#include <utility>

namespace rv {

OfflineTransport::~OfflineTransport() { poll(); }

void OfflineTransport::start(std::shared_ptr<WebRequest> request) {
    if (request) waiting_.push_back(std::move(request));
}

void OfflineTransport::poll() {
    // Finished a poll later, as a real failure is: a caller never sees its request done
    // inside the call that started it.
    std::vector<std::shared_ptr<WebRequest>> due;
    due.swap(waiting_);
    for (auto& r : due) r->finish(0, {}, WebError::kOffline);
}

}  // namespace rv
