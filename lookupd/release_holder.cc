// The release directory is pinned as brevix pins it, so the database opened is the
// release the path named at that moment; a later swap shows as the path naming another
// directory, and the next answer pins and opens that one. An old release stays
// readable through its open database until the new one has opened, and a failed open
// keeps the old release answering.
#include "lookupd/release_holder.h"

#include "platform/pinned_directory.h"
#include "samapi/engine/registry.h"
#include "samapi/multiplex/samapi_client.h"

namespace lookupd {

namespace {
// While no release opens, each request would otherwise read the registry again.
constexpr std::chrono::milliseconds RETRY_AFTER{500};
}  // namespace

ReleaseHolder::ReleaseHolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  take_up_release();
}

void ReleaseHolder::take_up_release() {
  const auto now = std::chrono::steady_clock::now();
  if (book_) {
    if (!platform::pinned_directory_replaced()) return;
  } else {
    if (now < next_attempt_) return;
    next_attempt_ = now + RETRY_AFTER;
    std::optional<std::string> directory = samapi::registered_directory(samapi::samapi_multiplex_id());
    if (!directory) return;
    directory_ = *directory;
  }
  if (!platform::pin_directory(directory_)) return;
  std::unique_ptr<samapi::StationBook> opened = samapi::StationBook::open(directory_);
  if (opened) book_ = std::move(opened);
}

bool ReleaseHolder::with_release(const std::function<void(samapi::StationBook&)>& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  take_up_release();
  if (!book_) return false;
  answer(*book_);
  return true;
}

std::string ReleaseHolder::describe() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (book_) return "release \"" + book_->stamp() + "\" of " + directory_;
  if (directory_.empty()) return "no callbook is registered under id " + std::to_string(samapi::samapi_multiplex_id());
  return "the callbook in " + directory_ + " cannot be opened";
}

}  // namespace lookupd
