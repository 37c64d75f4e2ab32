// Puts a new release in place so that lookups see the old one or the new one, never
// half of either: the release is written into a fresh sibling directory and only then
// exchanged with the old directory in one rename.
#pragma once

#include <functional>
#include <string>

namespace samapi::release {

// Hands take each OUT.new-XXXXXX directory beside out that nobody holds, while this
// process holds it alone: what a killed import, update or removal left behind. A build
// under way, or a replaced release that a lookup turn or its remover still holds, is
// passed over.
void for_each_unheld_sibling(const std::string& out, const std::function<void(const std::string&)>& take);

// Removes the OUT.new-XXXXXX directories beside out that nobody holds: what a killed
// import, update or removal left behind. Every run that names out does this first, so
// that even a run refused at once clears them.
void remove_stale_siblings(const std::string& out);

// Creates an empty directory OUT.new-XXXXXX beside out (stale ones removed first); empty text with a message on
// failure.
std::string make_fresh_sibling(const std::string& out, std::string& error);

// Whether a release may be put in place at out: out does not exist, is an empty
// directory, or holds a release (its manifest.txt and samdb1.dat, as every import and
// update since the manifest writes them). Anything else is someone's own files, named by
// a mistyped setting; false then, with the message that says so.
bool may_replace(const std::string& out, std::string& error);

// Moves the complete release in fresh to out: an atomic exchange when out exists (the
// old release is then removed), a plain rename when it does not. Refused, with out
// untouched, when may_replace refuses out. False with the new release in place when
// the parent directory cannot be synced after the rename: the swap may not outlast a
// power cut.
bool swap_into_place(const std::string& fresh, const std::string& out, std::string& error);

// Removes a directory and everything in it: a release that could not be finished, or a
// replaced one, once no lookup turn holds it any more. A directory that this run is not
// building and that may_replace refuses is left as it is.
void remove_release(const std::string& directory);

bool is_directory(const std::string& path);

}  // namespace samapi::release
