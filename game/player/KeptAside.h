#pragma once
// A damaged file of the player's is never overwritten or deleted at load: before anything new is written in its
// place, its bytes are copied beside it as "<name>.corrupt-<date>-<time>" ("-<n>" added when that name is taken),
// one suffix for the files that belong together (a document and its checksum).

#include <string>
#include <vector>

namespace game {

struct AsideCopy {
    std::string path;
    std::string bytes;
    // A file that is not there has nothing to keep (a document whose checksum file is missing).
    bool exists = true;
};

// Copies every file under one free suffix and logs the one line of the damage at the level given: "<first path>
// <why>; it is kept as ..." (its partners named too). False when no name was free or a copy could not be written:
// then the line is an error that says the files were not kept aside, and nothing may replace them.
bool KeepAside(const std::vector<AsideCopy>& files, const std::string& why, int level);

} // namespace game
