// The one ServerConfig of a run of the lookup server.
#include "server/server_config.h"

namespace server {

ServerConfig& server_config() {
  static ServerConfig config;
  return config;
}

}  // namespace server
