// Invented US names and addresses for the synthetic licences: surnames with a long
// tail, first names, suffixes, streets, towns and club names, all in upper case as the
// licence files carry them.
#pragma once

#include <string_view>

#include "samapi/generate/weighted_table.h"

namespace samapi::generate {

struct UsNames {
  WeightedTable surnames;     // a few hundred, Zipf-like
  WeightedTable first_names;  // Zipf-like
  WeightedTable suffixes;     // JR, SR, II, III, IV
  WeightedTable street_names;
  WeightedTable street_types;
  WeightedTable towns;  // indexed by zip, not drawn
  WeightedTable club_patterns;
};

// Built once; the texts live for the whole run.
const UsNames& us_names();

}  // namespace samapi::generate
