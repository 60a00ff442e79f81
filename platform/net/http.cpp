#include "platform/net/http.h"

#include <utility>
#include <vector>

// Placeholder until the libcurl client lands: every request fails at the next poll, so the
// callers' fallbacks are what runs.
namespace engine::net {

struct Http::Impl {
    struct Waiting {
        RequestId id;
        Callback done;
        Reply::Status status;
    };
    std::vector<Waiting> waiting;
    RequestId next = 1;
    bool online = true;
};

Http::Http() : impl_(std::make_unique<Impl>()) {}
Http::~Http() = default;

RequestId Http::get(Request, Callback done) {
    const RequestId id = impl_->next++;
    impl_->waiting.push_back(
        {id, std::move(done), impl_->online ? Reply::Status::Failed : Reply::Status::Offline});
    return id;
}

void Http::cancel(RequestId id) {
    for (auto& w : impl_->waiting)
        if (w.id == id) w.status = Reply::Status::Cancelled;
}

void Http::poll() {
    auto ready = std::exchange(impl_->waiting, {});
    for (auto& w : ready) {
        Reply r;
        r.status = w.status;
        r.error = "no HTTP client in this build";
        if (w.done) w.done(r);
    }
}

std::size_t Http::pending() const {
    return impl_->waiting.size();
}

bool Http::online() const {
    return impl_->online;
}

void Http::set_online(bool online) {
    impl_->online = online;
}

Http& Http::instance() {
    static Http http;
    return http;
}

}  // namespace engine::net
