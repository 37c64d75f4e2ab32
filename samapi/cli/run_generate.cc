// `samapi generate`: reads the command line into GenerateOptions and writes the
// synthetic callbook.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/generate/generate_callbook.h"

namespace samapi {

namespace {

// Turns the words of the command into GenerateOptions, has generate_callbook write the data, and
// sums up the result in one console line. The small parsers return nullopt for bad text, and
// run_generate turns that into a usage message and exit code 2. Options and OUT may come in any
// order, so the required ones are checked only after the last word. A failure while generating
// gives exit code 1.
constexpr const char* GENERATE_USAGE =
    "usage: samapi generate --records N --seed S [--canada M] [--zip] [--week W] [--daily NAME:K ...] OUT\n";

// All digits, no sign, no overflow.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the loop cannot overflow. Leading zeros count towards the length.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// NAME:K with a plain name and a count.
std::optional<generate::DailyFile> parse_daily(std::string_view text) {
  // The last colon splits the word, so "a:b:3" gives the name "a:b" and the count 3. ":3" is
  // refused for its empty name, and "a:" because parse_count refuses empty text.
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::optional<std::uint64_t> changes = parse_count(text.substr(colon + 1));
  if (!changes) return std::nullopt;
  return generate::DailyFile{std::string(text.substr(0, colon)), *changes};
}

int usage(const std::string& problem) {
  platform::error_printf("samapi generate: %s\n", problem.c_str());
  platform::error_write(GENERATE_USAGE);
  return 2;
}

}  // namespace

int run_generate(const Arguments& args) {
  generate::GenerateOptions options;
  bool have_records = false, have_seed = false, have_out = false;
  for (std::size_t position = 0; position < args.size(); ++position) {
    const std::string& arg = args[position];
    bool has_value = position + 1 < args.size();
    if (arg == "--records" || arg == "--seed" || arg == "--canada" || arg == "--week") {
      // A missing value and a malformed one both become nullopt and share one message. In
      // "--records --seed 5" the word --seed is refused as the count.
      std::optional<std::uint64_t> value = has_value ? parse_count(args[position + 1]) : std::nullopt;
      if (!value) return usage(arg + " needs a whole number");
      ++position;
      // The flags record that an option was given, so a count of 0 is not mistaken for an absent
      // one. --week and --canada are optional and need no flag.
      if (arg == "--records") options.records = *value, have_records = true;
      else if (arg == "--seed") options.seed = *value, have_seed = true;
      else if (arg == "--week") options.week = *value;
      else options.canada_rows = *value;
    } else if (arg == "--zip") {
      options.zip = true;
    } else if (arg == "--daily") {
      std::optional<generate::DailyFile> daily = has_value ? parse_daily(args[position + 1]) : std::nullopt;
      if (!daily) return usage("--daily needs NAME:K");
      options.dailies.push_back(*daily);
      ++position;
      // Further NAME:K words after one --daily add more dailies, as long as a word for
      // OUT remains.
      while (position + 2 < args.size()) {
        // With "--daily a:1 b:2 OUT", position is 1 after a:1, and 1 + 2 < 4 lets b:2 be tried. At
        // position 2 the test fails and OUT is left for the outer loop. A word that is no NAME:K
        // ends the run of dailies without an error.
        std::optional<generate::DailyFile> more = parse_daily(args[position + 1]);
        if (!more) break;
        options.dailies.push_back(*more);
        ++position;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option \"" + arg + "\"");
    } else if (have_out) {
      return usage("more than one output directory");
    } else {
      options.out_directory = arg;
      have_out = true;
    }
  }
  if (!have_records || !have_seed || !have_out) return usage("--records, --seed and OUT are required");

  std::string error;
  if (!generate::generate_callbook(options, error)) {
    platform::error_printf("samapi generate: %s\n", error.c_str());
    return 1;
  }
  // The summary is printed in pieces that form one line, and its figures are the counts asked for.
  platform::console_printf("%llu US licences", static_cast<unsigned long long>(options.records));
  if (options.canada_rows > 0)
    platform::console_printf(", %llu Canadian stations", static_cast<unsigned long long>(options.canada_rows));
  if (!options.dailies.empty()) platform::console_printf(", %zu daily files", options.dailies.size());
  platform::console_printf(" written to %s\n", options.out_directory.c_str());
  return 0;
}

}  // namespace samapi
