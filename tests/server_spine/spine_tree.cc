// The scratch BBS installation of the spine tests.
#include "tests/server_spine/spine_tree.h"

namespace spine_test {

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
  test_support::InstallationBuilder(dir_.path())
      .brevix("pg", test_config())
      .file("bbs/INIT.SRV", "# comment\nN0BBS\n1\nFN31PR\nTestville\nC:\\SYSTEM\\\n6\n7\n8\n9\n10\nJean\nN0SYS\n")
      .users("bbs/SYSTEM/INF.SYS", {{"N0CALL", 0, "Pat"}, {"VE2XYZ", 1, "Jacques"}})
      .file("bbs/MSG/EN.TXT", test_message_file("E"))
      .file("bbs/MSG/FR.TXT", test_message_file("F"))
      .directory("bbs/STATE");
}

std::map<std::string, std::optional<std::string>> SpineTree::environment() const {
  // The registry named does not exist.
  return test_support::installation_environment(dir_.at("bbs"), dir_.at("no-registry.conf"));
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
