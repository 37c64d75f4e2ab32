// libmicrohttpd parses the requests; what it lets through that RFC 9112 forbids is
// refused here before the body is read: a request whose length is unsure, a target
// beyond MAX_REQUEST_BYTES or TARGET_PARAMETERS (414, before the library splits it),
// header fields beyond MAX_REQUEST_BYTES (431), a body beyond it (413).
// The request's target is taken whole from its URI log hook, because its own argument
// parser splits only at "&" and QRZ-style clients separate with ";". Connections are
// accepted here, not by the library, so that the gate can cut one off by shutting its
// socket, which the library then closes.
#include "lookupd/http_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "lookupd/listen_sockets.h"
#include "lookupd/message_framing.h"

namespace lookupd {

namespace {

// What one request gathers between the library's calls.
struct Exchange {
  std::string target;
  std::string body;
  bool too_large = false;
  bool checked = false;
  bool refused = false;  // answered already, ahead of the library
};

// The library clears a connection's whole memory after every request, so it is sized
// for what a request may hold, no more. Half of it is first given to reading, which
// must take a request line and header fields of MAX_REQUEST_BYTES each; the other half
// holds the library's records of the target's parameters (about 32 bytes each in
// 0.9.75; twice that is allowed) and of the answer. A target longer or with more
// parameters is refused before the library splits it, since running out of that
// memory makes the library drop the connection without an answer. Below 8192 the
// reading half stays as large: with less, the library's records of a target's many
// parameters and of a thousand short header fields leave it no room to answer 431.
constexpr std::size_t PARAMETER_RECORD_BYTES = 64;
constexpr std::size_t LEAST_READ_BYTES = 8192;

std::size_t connection_memory(std::size_t max_request_bytes) {
  return 4 * std::max(max_request_bytes, LEAST_READ_BYTES) + TARGET_PARAMETERS * PARAMETER_RECORD_BYTES;
}

int connection_fd(struct MHD_Connection* connection) {
  const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info != nullptr ? info->connect_fd : -1;
}

void* log_uri(void* service_pointer, const char* uri, struct MHD_Connection* connection) {
  auto* exchange = new Exchange();
  exchange->target = uri != nullptr ? uri : "";
  if (const std::optional<std::string> refusal =
          target_refusal(exchange->target, static_cast<HttpService*>(service_pointer)->max_request_bytes())) {
    // Nothing of the library's is being sent now: it reads a request only once the
    // previous answer has gone, so the socket's buffer takes these few bytes whole.
    exchange->refused = true;
    const int fd = connection_fd(connection);
    const std::string answer = uri_too_long_bytes(*refusal);
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_RDWR);
  }
  return exchange;
}

void completed(void* service_pointer, struct MHD_Connection* connection, void** state,
               enum MHD_RequestTerminationCode) {
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
  static_cast<HttpService*>(service_pointer)
      ->gate()
      .answer_sent(connection_fd(connection), ConnectionGate::Clock::now());
}

void connection_event(void* service_pointer, struct MHD_Connection* connection, void**,
                      enum MHD_ConnectionNotificationCode event) {
  if (event == MHD_CONNECTION_NOTIFY_CLOSED)
    static_cast<HttpService*>(service_pointer)->gate().closed(connection_fd(connection));
}

std::string address_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

std::string client_address(struct MHD_Connection* connection) {
  const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "";
  return address_text(info->client_addr);
}

MHD_Result collect_field(void* fields_pointer, enum MHD_ValueKind, const char* name, const char* value) {
  static_cast<HeaderFields*>(fields_pointer)->emplace_back(name != nullptr ? name : "", value != nullptr ? value : "");
  return MHD_YES;
}

// Queues the answer; a refused request's connection is closed once it is sent, its
// unread rest never taken for a request.
MHD_Result send_answer(HttpService& service, struct MHD_Connection* connection, const Answer& answer,
                       bool close = false) {
  service.gate().request_complete(connection_fd(connection));
  struct MHD_Response* response =
      MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.content_type.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  if (answer.retry_after > 0)
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(answer.retry_after).c_str());
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
  MHD_destroy_response(response);
  return queued;
}

// The refusal the header fields call for, before any body is read.
std::optional<Answer> head_refusal(HttpService& service, struct MHD_Connection* connection) {
  HeaderFields fields;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collect_field, &fields);
  if (std::optional<Answer> refusal = framing_refusal(fields)) return refusal;
  std::size_t field_bytes = 0;
  for (const auto& [name, value] : fields) field_bytes += name.size() + value.size() + 4;
  if (field_bytes > service.max_request_bytes()) return Answer{431, TEXT_TYPE, "request header fields too large\n"};
  return std::nullopt;
}

MHD_Result handle(void* service_pointer, struct MHD_Connection* connection, const char*, const char* method,
                  const char*, const char* upload_data, size_t* upload_data_size, void** state) {
  auto& service = *static_cast<HttpService*>(service_pointer);
  auto* exchange = static_cast<Exchange*>(*state);
  if (exchange == nullptr || exchange->refused) return MHD_NO;
  if (!exchange->checked) {
    exchange->checked = true;
    if (const std::optional<Answer> refusal = head_refusal(service, connection))
      return send_answer(service, connection, *refusal, true);
    if (!service.rate().take(client_address(connection)))
      return send_answer(service, connection, rate_refusal(exchange->target));
    return MHD_YES;
  }
  if (*upload_data_size > 0) {
    if (exchange->body.size() + *upload_data_size > service.max_request_bytes()) exchange->too_large = true;
    else exchange->body.append(upload_data, *upload_data_size);
    *upload_data_size = 0;
    return MHD_YES;
  }
  if (exchange->too_large) return send_answer(service, connection, Answer{413, TEXT_TYPE, "request body too large\n"});
  return send_answer(
      service, connection,
      service.router().answer(Request{method, exchange->target, exchange->body, client_address(connection)}));
}

}  // namespace

bool HttpService::start(const std::vector<int>& listeners, std::string& error) {
  listeners_ = listeners;
  gate_ = std::make_unique<ConnectionGate>(settings_.max_connections, settings_.max_connections_per_address,
                                           std::chrono::seconds(settings_.request_seconds),
                                           [](int fd) { shutdown(fd, SHUT_RDWR); });
  if (listeners_.empty()) return true;
  const unsigned int threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  const std::size_t memory = connection_memory(max_request_bytes());
  // The gate keeps the count; the library's own limit only leaves room for connections
  // shut by the gate and not yet closed.
  const unsigned int library_limit = static_cast<unsigned int>(settings_.max_connections) * 2 + 64;
  daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC,
                             0, nullptr, nullptr, &handle, this, MHD_OPTION_THREAD_POOL_SIZE, threads,
                             MHD_OPTION_CONNECTION_LIMIT, library_limit, MHD_OPTION_CONNECTION_TIMEOUT,
                             static_cast<unsigned int>(settings_.request_seconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                             memory, MHD_OPTION_URI_LOG_CALLBACK, &log_uri, this, MHD_OPTION_NOTIFY_COMPLETED,
                             &completed, this, MHD_OPTION_NOTIFY_CONNECTION, &connection_event, this, MHD_OPTION_END);
  if (daemon_ == nullptr || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot start the HTTP service: ") + std::strerror(errno);
    return false;
  }
  acceptor_ = std::thread([this] { accept_connections(); });
  return true;
}

void HttpService::accept_connections() {
  std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
  for (const int fd : listeners_) watched.push_back({fd, POLLIN, 0});
  ConnectionGate::Clock::time_point next = gate_->shut_overdue(ConnectionGate::Clock::now());
  for (;;) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - ConnectionGate::Clock::now());
    poll(watched.data(), watched.size(), static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 1000)));
    if (watched[0].revents != 0) return;
    for (std::size_t i = 1; i < watched.size(); ++i) {
      if ((watched[i].revents & POLLIN) == 0) continue;
      for (int taken = 0; taken < 64; ++taken) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = accept4(watched[i].fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
          // Out of descriptors: the listener stays readable, so wait rather than spin.
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          break;
        }
        if (!gate_->admit(fd, address_text(reinterpret_cast<const sockaddr*>(&peer)), ConnectionGate::Clock::now())) {
          close(fd);
          continue;
        }
        // The library closes the socket itself when it cannot take it.
        if (MHD_add_connection(daemon_, fd, reinterpret_cast<const sockaddr*>(&peer), size) != MHD_YES)
          gate_->closed(fd);
      }
    }
    next = gate_->shut_overdue(ConnectionGate::Clock::now());
  }
}

HttpService::~HttpService() {
  if (acceptor_.joinable()) {
    const char stop = 'x';
    if (write(wake_[1], &stop, 1) != 1) acceptor_.detach();
    else acceptor_.join();
  }
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  for (const int fd : listeners_) close(fd);
  for (const int fd : wake_)
    if (fd >= 0) close(fd);
}

}  // namespace lookupd
