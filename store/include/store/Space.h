// Where the bytes of a catalogue file go, in one pass over its records (the
// file handler's space report): the data records of each data file, the
// nodes of each index and how full they are, the free space, the free-space
// index and the unused tail. `tabrix-tool info --space` prints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/Status.h"

namespace store {

struct SpaceCount {
    std::uint64_t count = 0;  // records
    std::uint64_t bytes = 0;  // their space, headers included
};

struct SpaceNodes {
    std::uint64_t nodes = 0;
    std::uint64_t entries = 0;
    std::uint64_t bytesInUse = 0;  // bytes of key entries
    std::uint64_t capacity = 0;    // the most the nodes may hold
};

// One member file of the catalogue.
struct SpacePart {
    std::string name;  // ART.DAT, ARTNAME.NDX ... or "member directory"
    bool index = false;
    std::uint64_t bytes = 0;                   // all its records and nodes
    std::uint64_t records = 0, dataBytes = 0;  // data records and their data in use
    SpaceNodes leaves, inner;                  // index nodes
};

struct SpaceReport {
    std::uint64_t fileBytes = 0;
    std::uint64_t headerBytes = 0;  // the reserved start with the host header
    std::vector<SpacePart> members;
    SpaceCount hostRecords;  // member records of the host
    SpaceCount resources;
    SpaceCount hostFree;          // free space of the file, mostly the gaps before nodes
    SpaceCount memberFree;        // space the members gave back
    SpaceCount freeIndexNodes;    // nodes of the free-space index
    std::uint64_t tailBytes = 0;  // after the logical end
};

// The report of the catalogue file at `path`, which should not be open.
// Shows nothing; a failure's status is where "SpaceOfCatalogueFile" with the
// handler's error number (the file cannot be opened, or its records cannot be
// walked: `tabrix-tool check` tells why).
Result<SpaceReport> SpaceOfCatalogueFile(const std::string& path);

}  // namespace store
