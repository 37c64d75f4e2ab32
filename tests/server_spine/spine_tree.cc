// The scratch BBS installation of the spine tests.
#include "tests/server_spine/spine_tree.h"

#include <filesystem>

namespace spine_test {

std::string inf_sys_bytes(const std::vector<UserRow>& users) {
  std::string bytes;
  for (const UserRow& user : users) {
    std::string record(360, '\0');
    record.replace(0, user.callsign.size(), user.callsign);
    record[93] = static_cast<char>(user.language);
    record.replace(139, user.first_name.size(), user.first_name);
    bytes += record;
  }
  return bytes;
}

std::string test_message_file(const std::string& tag) {
  std::string text = "; label lines\n";
  for (int n = 1; n <= 17; ++n) text += tag.substr(0, 1) + std::to_string(n) + "\n";
  for (int n = 2; n <= 28; ++n) {
    text += "; block " + std::to_string(n) + "\n";
    text += "[" + tag + std::to_string(n) + "]";
    if (n == 2) text += " U=$U I=$I c=$c V=$V O=$O";
    text += "\n";
  }
  return text;
}

std::string test_config(const std::string& state_prefix) {
  return "; test configuration\n"
         "C:\\INIT.SRV\n" +
         state_prefix +
         "\n"
         "C:\\SAM\n"
         "10\n"
         "C:\\MSG\\EN.TXT\n"
         "C:\\MSG\\FR.TXT\n";
}

SpineTree::SpineTree() {
  std::filesystem::create_directories(dir_.at("pg"));
  std::filesystem::create_symlink(test_support::built_program("brevix"), dir_.at("pg/brevix"));
  dir_.write("pg/BREVIX.CFG", test_config());
  dir_.write("bbs/INIT.SRV",
             "# comment\nN0BBS\n1\nFN31PR\nTestville\nC:\\SYSTEM\\\n6\n7\n8\n9\n10\nJean\nN0SYS\n");
  dir_.write("bbs/SYSTEM/INF.SYS", inf_sys_bytes({{"N0CALL", 0, "Pat"}, {"VE2XYZ", 1, "Jacques"}}));
  dir_.write("bbs/MSG/EN.TXT", test_message_file("E"));
  dir_.write("bbs/MSG/FR.TXT", test_message_file("F"));
  dir_.make_dir("bbs/STATE");
}

std::map<std::string, std::optional<std::string>> SpineTree::environment() const {
  return {{"DOS_DRIVE_C", dir_.at("bbs")},
          {"SAMAPI_REGISTRY", dir_.at("no-registry.conf")},
          {"SAMAPI", std::nullopt}};
}

test_support::ProgramResult SpineTree::run(const std::vector<std::string>& arguments,
                                           std::map<std::string, std::optional<std::string>> extra) const {
  test_support::ProgramRun program;
  program.argv = {"./brevix"};
  program.argv.insert(program.argv.end(), arguments.begin(), arguments.end());
  program.working_directory = dir_.at("pg");
  program.environment = environment();
  for (auto& [name, value] : extra) program.environment[name] = value;
  return test_support::run_program(program);
}

}  // namespace spine_test
