// The one builder of a scratch installation of the lookup server: the files of a BBS
// tree laid down below a root, brevix placed in its PG folder beside its BREVIX.CFG,
// the users' INF.SYS, the callbook registry, and the environment every program run
// against the tree is given. The black-box, spine, reliability, fuzz and benchmark
// installations are each built through it; what they put in the tree is their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// One record of INF.SYS.
struct BbsUser {
  std::string callsign;
  std::uint8_t language = 0;  // the byte as the BBS writes it
  std::string first_name;
};

// INF.SYS with one record per user, record n for users[n].
std::string user_file_bytes(const std::vector<BbsUser>& users);

// Variables to set (a value) or remove (none) for a program run against the tree.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// DOS_DRIVE_C the BBS folder and SAMAPI_REGISTRY the registry file; SAMAPI removed,
// so that the default multiplex id is used.
EnvironmentChanges installation_environment(const std::string& bbs_folder, const std::string& registry_file);

// Runs the built index builder name (korvel, tavold) on argument from
// working_directory, against the callbook of registry_file; throws when it does not end
// with expected_exit (korvel 0, tavold 1 for an index written).
void build_index(const std::string& name, const std::string& argument, const std::string& working_directory,
                 const std::string& registry_file, int expected_exit);

class InstallationBuilder {
 public:
  // Builds below root, which is made when it does not exist.
  explicit InstallationBuilder(std::string root);

  const std::string& root() const { return root_; }
  // root() + "/" + relative
  std::string at(std::string_view relative) const;

  // Each writes below the root, making the directories on the way, and returns the
  // builder for the next part.
  const InstallationBuilder& file(std::string_view relative, std::string_view bytes) const;
  const InstallationBuilder& directory(std::string_view relative) const;
  // The built brevix in pg_folder, linked (or copied, for a tree that must not change
  // with the build) beside a BREVIX.CFG of config_text.
  enum class Placement { link, copy };
  const InstallationBuilder& brevix(std::string_view pg_folder, std::string_view config_text,
                                    Placement placement = Placement::link) const;
  const InstallationBuilder& users(std::string_view relative, const std::vector<BbsUser>& users) const;
  // A callbook registry naming sam_directory (below the root) under the default
  // multiplex id.
  const InstallationBuilder& registry(std::string_view relative, std::string_view sam_directory) const;

 private:
  std::string root_;
};

}  // namespace test_support
