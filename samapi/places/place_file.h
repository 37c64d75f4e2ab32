// The place tables as the importer puts them into every release: the tables under
// data/places/ built into the program, written as the release's place file.
#pragma once

#include <string>
#include <string_view>

namespace samapi::places {

// The place file's text, each table after a line "@ NAME".
std::string_view built_in_place_text();

// Writes the place file into a release being built; false with a message.
bool write_place_file(const std::string& release_directory, std::string& error);

}  // namespace samapi::places
