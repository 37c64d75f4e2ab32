// A try writes through the suite's one replacement path: a private temporary file
// beside the cached one, synced, checked and renamed over it only when the transfer
// ended cleanly, the bytes received are the Content-Length the server announced and the
// caller's check passed, so a cut connection, a lying server or a page in place of the
// archive leaves the cached file, and what the record says of it, as they were.
#include "samapi/refresh/download.h"

#include <curl/curl.h>
#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

namespace samapi::refresh {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long SLOWEST_BYTES_PER_SECOND = 1;
// Mirrors and front ends have refused clients that do not say what they are.
constexpr const char* DEFAULT_USER_AGENT = "samapi-refresh/" SUITE_VERSION;

struct Transfer {
  platform::FileReplacement* replacement = nullptr;
  std::int64_t written = 0;
  // curl's own size limit holds only for a body that announces its length; a chunked
  // or close-delimited one is counted here.
  std::int64_t largest = 0;
  bool too_large = false;
  bool write_failed = false;
  Clock::time_point deadline;
  bool past_deadline = false;
  // From the headers of the last response (a redirect's are dropped).
  std::string etag, last_modified;
  std::int64_t content_length = -1;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t total = size * count;
  if (total > static_cast<std::uint64_t>(transfer->largest - transfer->written)) {
    transfer->too_large = true;
    return 0;
  }
  if (!transfer->replacement->file().write(data, total)) {
    transfer->write_failed = true;
    return 0;
  }
  transfer->written += static_cast<std::int64_t>(total);
  return total;
}

// Called about once a second whatever the server sends, so a server that keeps a
// transfer alive with a byte now and then is still cut off at the deadline.
int watch_deadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->past_deadline = Clock::now() >= transfer->deadline;
  return transfer->past_deadline ? 1 : 0;
}

std::string header_value(const std::string& line, const char* name) {
  std::size_t length = std::strlen(name);
  if (line.size() <= length || strncasecmp(line.c_str(), name, length) != 0 || line[length] != ':') return {};
  std::size_t begin = line.find_first_not_of(" \t", length + 1);
  std::size_t end = line.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
  return line.substr(begin, end - begin + 1);
}

std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->etag.clear();
    transfer->last_modified.clear();
    transfer->content_length = -1;
  }
  if (std::string value = header_value(line, "ETag"); !value.empty()) transfer->etag = usable_validator(value);
  if (std::string value = header_value(line, "Last-Modified"); !value.empty())
    transfer->last_modified = usable_validator(value);
  if (std::string value = header_value(line, "Content-Length"); !value.empty()) {
    char* end = nullptr;
    long long length = std::strtoll(value.c_str(), &end, 10);
    if (end != nullptr && *end == '\0' && length >= 0) transfer->content_length = length;
  }
  return size * count;
}

std::string file_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The check names the file it read by its temporary name; the sysop knows it by the
// name it has in the cache.
std::string as_cached(std::string text, const std::string& temporary, const std::string& path) {
  const std::pair<std::string, std::string> names[] = {{temporary, path}, {file_name(temporary), file_name(path)}};
  for (const auto& [from, to] : names)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

struct TryResult {
  DownloadOutcome::Result result = DownloadOutcome::Result::failed;
  bool may_pass = true;  // worth another try
  long status = 0;       // the HTTP status of the last response, 0 without one
  std::string message;
  std::int64_t bytes = 0;
};

TryResult try_once(const RefreshSettings& settings, const std::string& url, const std::string& path,
                   const std::string& directory, bool conditional, Clock::time_point deadline, CacheEntry& entry,
                   const DownloadCheck& check) {
  TryResult outcome;
  std::unique_ptr<platform::FileReplacement> replacement = platform::FileReplacement::begin(path);
  if (!replacement) {
    outcome.message = "cannot create a file in " + directory;
    outcome.may_pass = false;
    return outcome;
  }
  Transfer transfer;
  transfer.replacement = replacement.get();
  transfer.largest = std::int64_t{settings.max_download_mib} << 20;
  transfer.deadline = deadline;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    outcome.message = "cannot set up a transfer (out of memory)";
    return outcome;
  }
  curl_slist* headers = nullptr;
  if (conditional && !entry.etag.empty())
    headers = curl_slist_append(headers, ("If-None-Match: " + entry.etag).c_str());
  if (conditional && !entry.last_modified.empty())
    headers = curl_slist_append(headers, ("If-Modified-Since: " + entry.last_modified).c_str());
  char curl_error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A file asked for over HTTPS is never taken from a redirect to plain HTTP, where
  // nothing would be verified.
  const bool secure = strncasecmp(url.c_str(), "https:", 6) == 0;
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.timeout_seconds));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, SLOWEST_BYTES_PER_SECOND);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.timeout_seconds));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.largest));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watch_deadline);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const std::string user_agent = settings.user_agent.empty() ? DEFAULT_USER_AGENT : settings.user_agent;
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  outcome.bytes = transfer.written;

  // Nothing of a refused file is kept: the temporary file goes with the replacement.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    outcome.message = "larger than MAX_DOWNLOAD_MIB (" + std::to_string(settings.max_download_mib) + " MiB)";
    outcome.may_pass = false;
    return outcome;
  }
  if (transfer.past_deadline) {
    outcome.message = "not complete within DOWNLOAD_DEADLINE_SECONDS (" +
                      std::to_string(settings.download_deadline_seconds) + " s) after " +
                      std::to_string(transfer.written) + " bytes";
    outcome.may_pass = false;
    return outcome;
  }
  if (transfer.write_failed) {
    outcome.message = "cannot write " + path;
    outcome.may_pass = false;
    return outcome;
  }
  if (code != CURLE_OK) {
    outcome.message = std::string(curl_error[0] != '\0' ? curl_error : curl_easy_strerror(code));
    // A certificate that does not verify, or a URL that cannot work, will not mend.
    outcome.may_pass = code != CURLE_PEER_FAILED_VERIFICATION && code != CURLE_SSL_CACERT_BADFILE &&
                       code != CURLE_UNSUPPORTED_PROTOCOL && code != CURLE_URL_MALFORMAT;
    if (code == CURLE_PARTIAL_FILE) outcome.message = "cut short after " + std::to_string(transfer.written) + " bytes";
    return outcome;
  }
  if (outcome.status == 304 && conditional) {
    outcome.result = DownloadOutcome::Result::unchanged;
    return outcome;
  }
  if (outcome.status != 200) {
    outcome.message = "the server answered " + std::to_string(outcome.status);
    outcome.may_pass = outcome.status >= 500;
    return outcome;
  }
  if (transfer.content_length >= 0 && transfer.content_length != transfer.written) {
    outcome.message =
        "cut short: " + std::to_string(transfer.written) + " of " + std::to_string(transfer.content_length) + " bytes";
    return outcome;
  }
  if (!replacement->file().sync()) {
    outcome.message = "cannot write " + path;
    outcome.may_pass = false;
    return outcome;
  }
  if (std::string problem = check(replacement->temporary_host_path()); !problem.empty()) {
    outcome.result = DownloadOutcome::Result::refused;
    outcome.message = as_cached(problem, replacement->temporary_host_path(), path);
    return outcome;
  }
  if (!replacement->commit()) {
    outcome.message = "cannot write " + path;
    outcome.may_pass = false;
    return outcome;
  }
  outcome.result = DownloadOutcome::Result::fetched;
  entry = CacheEntry{url, transfer.etag, transfer.last_modified, transfer.written, 0};
  return outcome;
}

}  // namespace

CurlSession::CurlSession() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlSession::~CurlSession() { curl_global_cleanup(); }

DownloadOutcome download_file(const RefreshSettings& settings, const std::string& url,
                              const std::string& cache_directory, const std::string& name, CacheEntry& entry,
                              const DownloadCheck& check) {
  const std::string path = cache_directory + "/" + name;
  platform::remove_stale_replacements(path);
  // Only a cached file that is still the one the record describes may be kept.
  bool conditional = entry.url == url && platform::regular_file_size(path) == entry.size &&
                     (!entry.etag.empty() || !entry.last_modified.empty());
  DownloadOutcome outcome;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(settings.download_deadline_seconds);
  int wait_seconds = settings.retry_seconds;
  for (outcome.tries = 1; outcome.tries <= DOWNLOAD_TRIES; ++outcome.tries) {
    TryResult result = try_once(settings, url, path, cache_directory, conditional, deadline, entry, check);
    // A server that cannot take the validators it gave (longer than its header limit,
    // say) would refuse every later run: they are forgotten and the file is asked for
    // whole, at once.
    if (result.result == DownloadOutcome::Result::failed && conditional && result.status >= 400) {
      entry.etag.clear();
      entry.last_modified.clear();
      conditional = false;
      result = try_once(settings, url, path, cache_directory, conditional, deadline, entry, check);
    }
    outcome.result = result.result;
    outcome.message = result.message;
    outcome.bytes = result.bytes;
    if (result.result != DownloadOutcome::Result::failed || !result.may_pass || outcome.tries == DOWNLOAD_TRIES) break;
    if (Clock::now() + std::chrono::seconds(wait_seconds) >= deadline) break;
    platform::error_printf("  %s: %s; trying again in %d s\n", name.c_str(), result.message.c_str(), wait_seconds);
    std::this_thread::sleep_for(std::chrono::seconds(wait_seconds));
    wait_seconds *= 2;
  }
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome;
}

}  // namespace samapi::refresh
