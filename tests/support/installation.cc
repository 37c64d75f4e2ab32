// Laying down the parts of a scratch installation.
#include "tests/support/installation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/user_record_format.h"
#include "tests/support/run_program.h"

namespace test_support {

namespace fs = std::filesystem;

std::string user_file_bytes(const std::vector<BbsUser>& users) {
  std::string bytes;
  for (const BbsUser& user : users) {
    common::UserRecord record;
    user.callsign.copy(record.callsign, sizeof record.callsign - 1);
    record.language = static_cast<std::int8_t>(user.language);
    user.first_name.copy(record.first_name, sizeof record.first_name - 1);
    std::uint8_t encoded[common::USER_RECORD_SIZE];
    common::encode_user_record(record, encoded);
    bytes.append(reinterpret_cast<const char*>(encoded), sizeof encoded);
  }
  return bytes;
}

EnvironmentChanges installation_environment(const std::string& bbs_folder, const std::string& registry_file) {
  return {{"DOS_DRIVE_C", bbs_folder}, {"SAMAPI_REGISTRY", registry_file}, {"SAMAPI", std::nullopt}};
}

void build_index(const std::string& name, const std::string& argument, const std::string& working_directory,
                 const std::string& registry_file, int expected_exit) {
  ProgramRun run;
  run.argv = {built_program(name), argument};
  run.working_directory = working_directory;
  run.environment = {{"SAMAPI_REGISTRY", registry_file}, {"SAMAPI", std::nullopt}};
  if (run_program(run).exit_code != expected_exit) throw std::runtime_error(name + " did not build its index");
}

InstallationBuilder::InstallationBuilder(std::string root) : root_(std::move(root)) { fs::create_directories(root_); }

std::string InstallationBuilder::at(std::string_view relative) const { return root_ + "/" + std::string(relative); }

const InstallationBuilder& InstallationBuilder::file(std::string_view relative, std::string_view bytes) const {
  const fs::path path = at(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return *this;
}

const InstallationBuilder& InstallationBuilder::directory(std::string_view relative) const {
  fs::create_directories(at(relative));
  return *this;
}

const InstallationBuilder& InstallationBuilder::brevix(std::string_view pg_folder, std::string_view config_text,
                                                       Placement placement) const {
  const std::string folder(pg_folder);
  directory(folder);
  const std::string program = built_program("brevix");
  if (placement == Placement::link) {
    fs::create_symlink(program, at(folder + "/brevix"));
  } else {
    fs::copy_file(program, at(folder + "/brevix"));
  }
  return file(folder + "/BREVIX.CFG", config_text);
}

const InstallationBuilder& InstallationBuilder::users(std::string_view relative,
                                                      const std::vector<BbsUser>& users) const {
  return file(relative, user_file_bytes(users));
}

const InstallationBuilder& InstallationBuilder::registry(std::string_view relative,
                                                         std::string_view sam_directory) const {
  return file(relative, "153 " + at(sam_directory) + "\n");
}

}  // namespace test_support
