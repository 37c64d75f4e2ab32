// libmicrohttpd parses the requests and enforces the connection limits and the idle
// time; the request's target is taken whole from its URI log hook, because its own
// argument parser splits only at "&" and QRZ-style clients separate with ";". A request
// line or headers beyond the connection's memory are answered 414 or 431 by the
// library; a body beyond MAX_REQUEST_BYTES is answered 413 here.
#include "lookupd/http_service.h"

#include "lookupd/listen_sockets.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "lookupd/rate_refusal.h"

namespace lookupd {

namespace {

// What one request gathers between the library's calls.
struct Exchange {
  std::string target;
  std::string body;
  bool too_large = false;
  bool checked = false;
};

void* log_uri(void*, const char* uri, struct MHD_Connection*) {
  auto* exchange = new Exchange();
  exchange->target = uri != nullptr ? uri : "";
  return exchange;
}

void completed(void*, struct MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
}

std::string client_address(struct MHD_Connection* connection) {
  const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "";
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

MHD_Result send_answer(struct MHD_Connection* connection, const Answer& answer) {
  struct MHD_Response* response =
      MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.content_type.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  if (answer.retry_after > 0)
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(answer.retry_after).c_str());
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result handle(void* service_pointer, struct MHD_Connection* connection, const char*, const char* method,
                  const char*, const char* upload_data, size_t* upload_data_size, void** state) {
  auto& service = *static_cast<HttpService*>(service_pointer);
  auto* exchange = static_cast<Exchange*>(*state);
  if (exchange == nullptr) return MHD_NO;
  if (!exchange->checked) {
    exchange->checked = true;
    if (!service.rate().take(client_address(connection)))
      return send_answer(connection, rate_refusal(exchange->target));
    return MHD_YES;
  }
  if (*upload_data_size > 0) {
    if (exchange->body.size() + *upload_data_size > service.max_body()) exchange->too_large = true;
    else exchange->body.append(upload_data, *upload_data_size);
    *upload_data_size = 0;
    return MHD_YES;
  }
  if (exchange->too_large) return send_answer(connection, Answer{413, TEXT_TYPE, "request body too large\n"});
  return send_answer(connection, service.router().answer(
                                     Request{method, exchange->target, exchange->body, client_address(connection)}));
}

}  // namespace

bool HttpService::start(const std::vector<int>& listeners, std::string& error) {
  const unsigned int threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (const int listener : listeners) {
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) == 0 && bound.ss_family == AF_INET6)
      flags |= MHD_USE_IPv6;
    // The request line and headers share the connection's memory with the library's own
    // needs; the room beyond MAX_REQUEST_BYTES is what it keeps for those.
    const size_t memory = static_cast<size_t>(settings_.max_request_bytes) + 8192;
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &handle, this, MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_THREAD_POOL_SIZE,
        threads, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(settings_.max_connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned int>(settings_.max_connections_per_address),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(settings_.request_seconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_URI_LOG_CALLBACK, &log_uri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &completed, nullptr, MHD_OPTION_END);
    if (daemon == nullptr) {
      error = "cannot answer on " + socket_address_text(listener) + ": " + std::strerror(errno);
      return false;
    }
    daemons_.push_back(daemon);
  }
  return true;
}

HttpService::~HttpService() {
  for (MHD_Daemon* daemon : daemons_) MHD_stop_daemon(daemon);
}

}  // namespace lookupd
