// The embedded callbook engine behind the multiplex interrupt: it answers a SAMAPI
// request buffer with the reply buffer, byte for byte as the DOS interface did, over the
// SQLite callbook database of one SAM data directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace samapi {

class Engine {
 public:
  // Opens the callbook of a SAM data directory read-only and runs a quick check;
  // nullptr when the database is missing, damaged or not a callbook.
  static std::unique_ptr<Engine> open(const std::string& sam_directory);

  virtual ~Engine() = default;

  // Answers one request. The reply is filled up to reply_size bytes (the rest of the
  // reply the request calls for is cut); byte 0 is the status. Nothing a request holds
  // can crash the engine or change what a query does.
  virtual void answer(const std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
                      std::size_t reply_size) = 0;
};

}  // namespace samapi
