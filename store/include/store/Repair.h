// Rebuilding a damaged catalogue from the records that can still be read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "store/Status.h"

namespace store {

struct RepairReport {
    Status status;  // ok when the new catalogue was made and closed
    // Article records of the damaged file: kept, and dropped because they do
    // not read back as they are stored (damaged), or because an article of
    // the same name, location and issue was kept before them.
    std::uint32_t articles = 0;
    std::uint32_t unreadable = 0;
    std::uint32_t duplicates = 0;
    // Keyword and location records of the damaged file that read back whole;
    // those of the new catalogue, rebuilt from the articles; and how many of
    // those took their spelling from the damaged file's (a keyword or
    // location keeps the spelling it was first added with).
    std::uint32_t keywordRecords = 0;
    std::uint32_t locationRecords = 0;
    std::uint32_t keywords = 0;
    std::uint32_t locations = 0;
    std::uint32_t spellingsKept = 0;
    // Stretches of the damaged file whose record headers could not be read,
    // and their bytes.
    int damagedSpans = 0;
    std::uint64_t skippedBytes = 0;
};

// Builds a new catalogue at `output` (replacing any file there) from the
// article records of `damaged` that read back whole, found by walking its
// records without following any index or chain: every index entry, keyword
// and location count and "NumRecs" is made anew from them. The damaged file
// is only read. Works under the file numbers of `slot`, which must be free.
// Shows the store's boxes for failures of its own steps (creating the file,
// adding an article); what it drops it only counts. The articles are
// committed about once a second of `clock`.
RepairReport RepairCatalogue(const std::string& damaged, const std::string& output, int slot,
                             const platform::Clock& clock = platform::SystemClock());

// Where a repair in place keeps the damaged file: PATH.damaged.
std::string DamagedPath(const std::string& path);

// Repairs the catalogue at `path` (not open) in place: builds the new one
// beside it, keeps the damaged one as DamagedPath(path), gives the new one
// the name `path`, and says what was kept and dropped ("%s was repaired:
// %u articles kept, %u dropped ..."), or why it could not ("Cannot repair
// %s. Error %d.").
Status RepairInPlace(const std::string& path, int nBaseFile);

}  // namespace store
