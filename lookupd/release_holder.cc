// The release directory is pinned as brevix pins it, so the databases opened are the
// release the path named at that moment; a later swap shows as the path naming another
// directory, and the next answer pins and opens that one. All connections of a release
// are opened while it is pinned, since the pin moves on with the next release. An old
// release stays readable through its open databases, and a failed open keeps the old
// release answering.
#include "lookupd/release_holder.h"

#include "platform/pinned_directory.h"
#include "samapi/engine/registry.h"
#include "samapi/multiplex/samapi_client.h"

namespace lookupd {

namespace {
// While no release opens, each request would otherwise read the registry again.
constexpr std::chrono::milliseconds RETRY_AFTER{500};
// Connections to each release: one for each of the HTTP threads (at most four) and the
// line service's, and some to spare. An answer finding all busy waits for one.
constexpr int CONNECTIONS = 8;
}  // namespace

ReleaseHolder::ReleaseHolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  take_up_release();
}

std::shared_ptr<ReleaseHolder::Release> ReleaseHolder::open_release() {
  auto release = std::make_shared<Release>();
  for (int i = 0; i < CONNECTIONS; ++i) {
    std::unique_ptr<samapi::StationBook> book = samapi::StationBook::open(directory_);
    if (!book) return nullptr;
    release->stamp = book->stamp();
    release->idle.push_back(std::move(book));
  }
  return release;
}

void ReleaseHolder::take_up_release() {
  const auto now = std::chrono::steady_clock::now();
  if (release_) {
    if (!platform::pinned_directory_replaced()) return;
  } else {
    if (now < next_attempt_) return;
    next_attempt_ = now + RETRY_AFTER;
    std::optional<std::string> directory = samapi::registered_directory(samapi::samapi_multiplex_id());
    if (!directory) return;
    directory_ = *directory;
  }
  if (!platform::pin_directory(directory_)) return;
  std::shared_ptr<Release> opened = open_release();
  if (opened) release_ = std::move(opened);
}

bool ReleaseHolder::with_release(const std::function<void(samapi::StationBook&)>& answer) {
  std::shared_ptr<Release> release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    take_up_release();
    release = release_;
  }
  if (!release) return false;
  std::unique_ptr<samapi::StationBook> book;
  {
    std::unique_lock<std::mutex> lock(release->mutex);
    release->returned.wait(lock, [&] { return !release->idle.empty(); });
    book = std::move(release->idle.back());
    release->idle.pop_back();
  }
  answer(*book);
  {
    std::lock_guard<std::mutex> lock(release->mutex);
    release->idle.push_back(std::move(book));
  }
  release->returned.notify_one();
  return true;
}

std::string ReleaseHolder::describe() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (release_) return "release \"" + release_->stamp + "\" of " + directory_;
  if (directory_.empty()) return "no callbook is registered under id " + std::to_string(samapi::samapi_multiplex_id());
  return "the callbook in " + directory_ + " cannot be opened";
}

}  // namespace lookupd
