// A release is opened while its directory is pinned, as brevix pins it, so that every
// connection reaches the release the path named at that moment; the pin, and with it
// the shared lock, is let go as soon as the connections are open, because a swap's
// remover waits for that lock and the databases, opened immutable, need no directory.
// Answers take the release in place from an atomic snapshot and a connection from its
// slots by an atomic flag each, so answers on different threads share no lock; an old
// release closes when its last answer ends, and a failed open keeps it answering.
#include "lookupd/release_holder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/pinned_directory.h"
#include "samapi/engine/registry.h"
#include "samapi/multiplex/samapi_client.h"

namespace lookupd {

namespace {

// While no release opens, or a directory cannot be watched, the watcher looks this
// often.
constexpr int RETRY_MILLISECONDS = 500;

constexpr std::uint32_t CHANGES =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The directory holding a path's last component, as the host names it.
std::string parent_of(const std::string& path) {
  std::optional<std::string> resolved = platform::resolve_dos_path(path);
  std::string host = resolved ? *resolved : path;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  const std::string parent = std::filesystem::path(host).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Reads away the notifications waiting; true when one says a watched directory went
// (renamed or removed), so that its path is watched afresh.
bool watch_lost(int notify) {
  bool lost = false;
  alignas(inotify_event) char events[4096];
  ssize_t got;
  while (notify >= 0 && (got = read(notify, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, events + at, sizeof event);
      lost = lost || (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return lost;
}

}  // namespace

struct ReleaseHolder::Release {
  // One connection, used by one answer at a time; each on a cache line of its own, so
  // answers taking neighbouring slots do not slow each other.
  struct alignas(64) Slot {
    std::unique_ptr<samapi::StationBook> book;
    std::atomic<bool> busy{false};
  };

  explicit Release(int connections) : size(connections), slots(new Slot[static_cast<std::size_t>(connections)]) {}

  Slot* try_take(std::size_t first) {
    for (std::size_t i = 0; i < size; ++i) {
      Slot& slot = slots[(first + i) % size];
      if (!slot.busy.load() && !slot.busy.exchange(true)) return &slot;
    }
    return nullptr;
  }

  // Each thread starts at a slot of its own, so that while there are no more answering
  // threads than connections each finds its slot free.
  Slot& take() {
    static std::atomic<std::size_t> threads_seen{0};
    thread_local const std::size_t first = threads_seen++;
    if (Slot* slot = try_take(first)) return *slot;
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    Slot* slot = nullptr;
    returned.wait(lock, [&] { return (slot = try_take(first)) != nullptr; });
    --waiting;
    return *slot;
  }

  void give_back(Slot& slot) {
    slot.busy.store(false);
    if (waiting.load() == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    returned.notify_one();
  }

  std::string directory;
  platform::DirectoryIdentity identity;
  std::string stamp;
  std::shared_ptr<const samapi::places::PlaceTables> places;
  const std::size_t size;
  std::unique_ptr<Slot[]> slots;
  std::atomic<int> waiting{0};  // answers waiting for a slot
  std::mutex mutex;
  std::condition_variable returned;
};

ReleaseHolder::ReleaseHolder(int connections) : connections_(connections) { take_up_changes(); }

ReleaseHolder::~ReleaseHolder() {
  if (watcher_.joinable()) {
    const char stop = 'x';
    if (write(stop_[1], &stop, 1) == 1) watcher_.join();
    else watcher_.detach();
  }
  for (int fd : stop_)
    if (fd >= 0) close(fd);
}

std::shared_ptr<ReleaseHolder::Release> ReleaseHolder::open_release(const std::string& directory) const {
  if (!platform::pin_directory(directory)) return nullptr;
  auto release = std::make_shared<Release>(connections_);
  release->directory = directory;
  const std::optional<platform::DirectoryIdentity> identity = platform::pinned_directory_identity();
  if (identity) release->identity = *identity;
  bool opened = identity.has_value();
  for (std::size_t i = 0; opened && i < release->size; ++i) {
    release->slots[i].book = samapi::StationBook::open(directory);
    opened = release->slots[i].book != nullptr;
    if (opened) release->stamp = release->slots[i].book->stamp();
  }
  if (opened) release->places = samapi::places::PlaceTables::of_release(directory);
  platform::release_pinned_directory();
  return opened ? release : nullptr;
}

void ReleaseHolder::take_up_changes() {
  std::lock_guard<std::mutex> lock(change_mutex_);
  const std::shared_ptr<Release> current = release_.load();
  const std::uint16_t id = samapi::samapi_multiplex_id();
  const std::optional<std::string> directory = samapi::registered_directory(id);
  if (!directory) {
    status_ = "no callbook is registered under id " + std::to_string(id);
    return;
  }
  // The moment of a swap without RENAME_EXCHANGE, when the path names nothing, leaves
  // the release in place answering.
  const std::optional<platform::DirectoryIdentity> named = platform::directory_identity(*directory);
  if (current && (!named || (current->directory == *directory && *named == current->identity))) return;
  std::shared_ptr<Release> opened = open_release(*directory);
  if (opened) {
    release_.store(std::move(opened));
    status_.clear();
  } else {
    status_ = "the callbook in " + *directory + " cannot be opened";
  }
}

bool ReleaseHolder::with_release(
    const std::function<void(samapi::StationBook&, const samapi::places::PlaceTables&)>& answer) {
  const std::shared_ptr<Release> release = release_.load(std::memory_order_acquire);
  if (!release) return false;
  struct Borrowed {
    Release& release;
    Release::Slot& slot;
    ~Borrowed() { release.give_back(slot); }
  } borrowed{*release, release->take()};
  answer(*borrowed.slot.book, *release->places);
  return true;
}

std::string ReleaseHolder::describe() {
  std::lock_guard<std::mutex> lock(change_mutex_);
  const std::shared_ptr<Release> release = release_.load();
  if (!release) return status_;
  // A release that cannot replace the one in place is said beside it, and one that
  // cannot say where its stations are (made by a samapi before the place tables).
  const char* placeless = release->places->empty() ? " (without place tables: no positions or zones)" : "";
  return "release \"" + release->stamp + "\" of " + release->directory + placeless +
         (status_.empty() ? "" : "; " + status_);
}

void ReleaseHolder::follow_changes() {
  if (watcher_.joinable() || pipe2(stop_, O_CLOEXEC) != 0) return;
  watcher_ = std::thread([this] { watch(); });
}

// The registry is replaced by a rename and a release swapped in by one, so the
// directories holding them are watched, not the files; a notification of anything in
// them costs one look at the registry and one stat.
void ReleaseHolder::watch() {
  int notify = -1;
  std::vector<std::string> watched;
  bool all_watched = false;
  std::string said = describe();
  while (true) {
    std::vector<std::string> wanted{parent_of(samapi::registry_path()), parent_of(samapi::registry_read_path())};
    if (const std::shared_ptr<Release> release = release_.load()) wanted.push_back(parent_of(release->directory));
    if (wanted != watched) {
      if (notify >= 0) close(notify);
      notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      all_watched = notify >= 0;
      for (const std::string& directory : wanted)
        all_watched = notify >= 0 && inotify_add_watch(notify, directory.c_str(), CHANGES) >= 0 && all_watched;
      watched = wanted;
    }
    const bool answering = release_.load() != nullptr;
    pollfd waits[2] = {{stop_[0], POLLIN, 0}, {notify, POLLIN, 0}};
    poll(waits, notify >= 0 ? 2 : 1, all_watched && answering ? CHECK_SECONDS * 1000 : RETRY_MILLISECONDS);
    if (waits[0].revents != 0) break;
    if (watch_lost(notify)) watched.clear();
    take_up_changes();
    const std::string now = describe();
    if (now != said)
      platform::error_printf(release_.load() ? "brevix-lookupd: answering from %s\n" : "brevix-lookupd: %s\n",
                             now.c_str());
    said = now;
  }
  if (notify >= 0) close(notify);
}

}  // namespace lookupd
