// The refresh run: one run at a time per download cache, its steps held back until the
// sysop is needed, and the gates a staged release passes before it is swapped in.
#include "samapi/refresh/refresh_run.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory_tree.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "samapi/engine/registry.h"
#include "samapi/import/apply_dailies.h"
#include "samapi/import/import_release.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/refresh/download.h"
#include "samapi/refresh/fetch_sources.h"
#include "samapi/refresh/refresh_gates.h"
#include "samapi/refresh/refresh_outcome.h"
#include "samapi/refresh/refresh_plan.h"
#include "samapi/refresh/refresh_settings.h"
#include "samapi/refresh/release_age.h"
#include "samapi/refresh/zip_index_build.h"
#include "samapi/release/release_directory.h"
#include "samapi/release/release_facts.h"

namespace samapi::refresh {

namespace {

void step(const std::string& text) { platform::error_printf("samapi refresh: %s\n", text.c_str()); }

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

// A failed step of the pipeline says why as its own command does; false.
bool said(const char* command, const std::string& why) {
  platform::error_printf("samapi %s: %s\n", command, why.c_str());
  return false;
}

// A stale release is told once a day. The timer starts its daily run up to two hours
// late at random, so two days' runs may lie 22 hours apart: a report counts for the
// day's later runs (a catch-up at boot, one by hand), not for the next day's.
constexpr std::int64_t STALE_REPORT_QUIET_SECONDS = 20 * 3600;

std::string file_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Not the sysop's to mend: the next weekly holds every licence the missing days changed.
std::string gap_text(const refresh::RefreshPlan& plan) {
  return file_name(plan.gap->path) + " of " + import::iso_date(plan.gap->dated) + " does not follow on from the " +
         "licences of " + import::iso_date(plan.gap_after) +
         " (the dailies between are gone): the dailies wait for the next weekly";
}

// One run at a time per cache: a second run (the timer while the sysop runs one by
// hand) gives up at once rather than build beside the first. A link in the lock's place
// is never followed, and is named, since removing it is the sysop's mend.
class RunLock {
 public:
  explicit RunLock(const std::string& cache) {
    const std::string path = cache + "/.refresh.lock";
    // `samapi status` asks whether a run holds the lock by taking it shared for an
    // instant; a run that starts in that instant tries again rather than give up.
    for (int tries = 0; tries < 10; ++tries) {
      lock_ = platform::FileLock::on_lock_file(path, platform::LockKind::exclusive, platform::LockWait::not_at_all);
      if (lock_.held() || lock_.failure() != EWOULDBLOCK) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (lock_.held()) return;
    if (lock_.failure() == EWOULDBLOCK) problem_ = "another refresh holds " + cache;
    else if (lock_.failure() == ELOOP) problem_ = path + " is a symbolic link; remove it";
    else problem_ = "cannot open " + path + ": " + std::strerror(lock_.failure());
  }
  // Empty when this run holds the lock.
  const std::string& problem() const { return problem_; }

 private:
  platform::FileLock lock_;
  std::string problem_;
};

class Refresh {
 public:
  Refresh(refresh::RefreshSettings settings, bool force, bool verbose)
      : settings_(std::move(settings)), force_(force), verbose_(verbose), stage_(settings_.live + ".stage") {}

  // The exit code; the outcome is recorded on every path past the lock, and before the
  // work starts the run records itself interrupted, which its outcome replaces. Its
  // steps are held back and shown only when the sysop is needed (refused, failed), so
  // that cron mails nothing on the days all is well; --verbose shows them once there is
  // work to do, and the outcome's line always. A live release older than
  // MAX_REFRESH_AGE_DAYS is told in one line and exits 1 whatever the run found, once a
  // day: a run less than 20 hours after the last report says nothing of it.
  int run() {
    platform::make_directories(settings_.cache);
    RunLock lock(settings_.cache);
    if (!lock.problem().empty()) {
      step("failed: " + lock.problem());
      return 1;
    }
    const std::optional<RefreshOutcome> before = read_refresh_outcome(settings_.live);
    const std::int64_t stale_reported_before = before ? before->stale_reported : 0;
    mark_started(stale_reported_before);
    // A stage an interrupted run left, and the build under way in it, hold a release's
    // worth of disk.
    release::remove_stale_siblings(stage_);
    if (release::is_directory(stage_)) release::remove_release(stage_);
    held_.emplace();
    std::string reason;
    const RefreshResult result = attempt(reason);
    if (release::is_directory(stage_)) release::remove_release(stage_);
    std::optional<release::ReleaseFacts> live = release::read_release_facts(settings_.live);
    const std::int64_t now = platform::unix_time_now();
    refresh::RefreshOutcome outcome{now, result, reason, live ? live->stamp : ""};
    const std::optional<std::string> stale = stale_release_text(settings_.live, settings_.max_refresh_age_days, now);
    const bool stale_due =
        stale && (stale_reported_before == 0 || now - stale_reported_before >= STALE_REPORT_QUIET_SECONDS);
    outcome.stale_reported = !stale ? 0 : stale_due ? now : stale_reported_before;
    const bool tell = outcome.needs_sysop();
    if (tell) show_held_steps();
    held_.reset();
    if (!refresh::write_refresh_outcome(settings_.live, outcome))
      step("cannot record the outcome in " + refresh::outcome_path(settings_.live));
    if (tell || verbose_) {
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      char timing[64];
      std::snprintf(timing, sizeof timing, " (%.1f s)", seconds);
      std::string stays;
      if (result != RefreshResult::updated)
        stays = "; " + settings_.live + (live ? " stays " + in_quotes(live->stamp) : " holds no release");
      step(std::string(refresh::result_name(result)) + ": " + reason + stays + timing);
    }
    if (stale && (stale_due || tell || verbose_))
      step("stale: " + *stale + " in " + settings_.live + "; the last refresh: " + refresh::result_name(result) +
           (reason.empty() ? "" : ", " + reason));
    return tell || stale ? 1 : 0;
  }

 private:
  // What came of the run, with the reason.
  RefreshResult attempt(std::string& reason) {
    std::optional<release::ReleaseFacts> live = release::read_release_facts(settings_.live);
    std::error_code ec;
    if (!live && std::filesystem::exists(settings_.live + "/samdb1.dat", ec)) {
      reason = settings_.live + " holds a release without a manifest, which is not replaced; move it aside";
      return RefreshResult::refused;
    }
    if (!release::may_replace(settings_.live, reason)) return RefreshResult::refused;
    refresh::Sources sources;
    if (!refresh::fetch_sources(settings_, sources, reason)) return RefreshResult::refused;
    refresh::RefreshPlan plan =
        refresh::plan_refresh(live, sources.weekly, sources.dailies, import::latest_credible_action());
    if (verbose_ && (!plan.nothing_to_do() || plan.gap)) show_held_steps();
    const std::string waits = plan.gap ? gap_text(plan) : "";
    if (plan.nothing_to_do()) {
      reason = plan.gap ? waits : "nothing newer than the live release";
      // A release unloaded by hand is loaded again: a refresh is how a sysop mends a
      // callbook that does not answer.
      if (live && !register_live(reason)) return RefreshResult::failed;
      return plan.gap ? RefreshResult::waiting : RefreshResult::current;
    }

    std::string base = settings_.live;
    if (plan.import_weekly) {
      step("importing l_amat.zip (" + import::iso_date(sources.weekly.dated) + ")" +
           (sources.canadian.empty() ? "" : " and amateur_delim.zip"));
      import::ImportRequest request;
      request.uls = sources.weekly.path;
      request.canada = sources.canadian;
      request.out = stage_;
      std::string why;
      if (!timed("import", [&] { return import::import_release(request, why) || said("import", why); })) {
        reason = "the import of l_amat.zip failed";
        return RefreshResult::failed;
      }
      if (!gate_rows(reason)) return RefreshResult::refused;
      base = stage_;
    }
    if (!plan.dailies.empty()) {
      import::DailiesRequest request;
      request.directory = base;
      request.stage = stage_;
      std::string names;
      for (const refresh::DatedFile& daily : plan.dailies) {
        request.dailies.push_back(daily.path);
        names += (names.empty() ? "" : ", ") + file_name(daily.path);
      }
      step("applying " + names);
      std::string why;
      if (!timed("update", [&] { return import::apply_dailies(request, why) || said("update", why); })) {
        reason = "applying " + names + " failed";
        return RefreshResult::failed;
      }
      if (!gate_rows(reason)) return RefreshResult::refused;
    }

    std::optional<release::ReleaseFacts> staged = release::read_release_facts(stage_);
    if (!staged) {
      reason = "the staged release has no manifest";
      return RefreshResult::failed;
    }
    reason = refresh::check_records_kept(*staged, live, settings_.min_kept_percent);
    if (!reason.empty() && force_) {
      step("--force: " + reason + ", taken all the same");
      reason.clear();
    }
    if (!reason.empty()) return RefreshResult::refused;
    step("building the zip index with korvel");
    if (!timed("korvel", [&] { return refresh::run_zip_index_build(stage_, settings_.id, settings_.cache, reason); }))
      return RefreshResult::failed;
    reason = refresh::check_zip_index(stage_);
    if (!reason.empty()) return RefreshResult::refused;

    if (!release::swap_into_place(stage_, settings_.live, reason)) return RefreshResult::failed;
    std::string loaded;
    if (!register_live(loaded)) step(loaded);
    reason = "now " + in_quotes(staged->stamp) + " with " + std::to_string(staged->records) + " records" +
             (live ? ", was " + in_quotes(live->stamp) : "") + (waits.empty() ? "" : "; " + waits);
    return RefreshResult::updated;
  }

  bool gate_rows(std::string& reason) {
    std::optional<release::ReleaseFacts> staged = release::read_release_facts(stage_);
    reason = staged ? refresh::check_rows_rejected(*staged, settings_.max_rejected_percent)
                    : "the staged release has no manifest";
    return reason.empty();
  }

  template <typename Work>
  bool timed(const char* what, Work work) {
    auto begin = std::chrono::steady_clock::now();
    bool ok = work();
    char text[96];
    std::snprintf(text, sizeof text, "%s %s in %.1f s", what, ok ? "done" : "failed",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    step(text);
    return ok;
  }

  // A first refresh on a new installation also loads the callbook it made. Adds what
  // it did to reason; false, with reason saying why, when the registry cannot be written.
  bool register_live(std::string& reason) {
    std::map<std::uint16_t, std::string> entries = read_registry();
    if (entries.count(settings_.id)) return true;
    std::error_code ec;
    entries[settings_.id] = std::filesystem::absolute(settings_.live, ec).lexically_normal().string();
    const std::string what = entries[settings_.id] + " under id " + std::to_string(settings_.id);
    if (!write_registry(entries)) {
      reason = "cannot load " + what + " in " + registry_path();
      return false;
    }
    step("loaded " + what);
    reason += "; loaded " + what;
    return true;
  }

  // Written first, atomically, so that a run killed at any later point is recorded as
  // one that never finished, with what the record before it carried over.
  void mark_started(std::int64_t stale_reported) {
    RefreshOutcome mark{platform::unix_time_now(), RefreshResult::interrupted,
                        "it started and never finished: killed, or the machine stopped", ""};
    const std::optional<release::ReleaseFacts> live = release::read_release_facts(settings_.live);
    if (live) mark.release = live->stamp;
    mark.stale_reported = stale_reported;
    if (!write_refresh_outcome(settings_.live, mark))
      step("cannot record the start of the run in " + refresh::outcome_path(settings_.live));
  }

  void show_held_steps() {
    if (held_) held_->release();
    held_.reset();
  }

  refresh::RefreshSettings settings_;
  bool force_;
  bool verbose_;
  std::optional<platform::ConsoleCapture> held_;  // the steps not shown yet
  std::string stage_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int refresh_live_release(RefreshSettings settings, bool force, bool verbose) {
  return Refresh(std::move(settings), force, verbose).run();
}

}  // namespace samapi::refresh
