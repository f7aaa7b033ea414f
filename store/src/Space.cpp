/*
 * Copies the space figures that tabrixdb::SpaceOf gathers for a catalogue file into the store's
 * own types, with the outcome in the Result's status.
 */
#include "store/Space.h"

#include "tabrixdb/tabrixdb.h"

namespace store {

namespace {

SpaceCount CountOf(const tabrixdb::SpaceCount& c) {
    return {c.count, c.bytes};
}

SpaceNodes NodesOf(const tabrixdb::SpaceNodes& n) {
    return {n.nodes, n.entries, n.bytesInUse, n.capacity};
}

}  // namespace

Result<SpaceReport> SpaceOfCatalogueFile(const std::string& path) {
    tabrixdb::SpaceReport s;
    Result<SpaceReport> r;
    if (const int rc = tabrixdb::SpaceOf(path, &s); rc != 0) {
        // The handler's code goes into the status; r.value stays as constructed, so it holds no
        // figures of the file.
        r.status = Status::Failure("SpaceOfCatalogueFile", Fault::Handler, rc, false);
        return r;
    }
    SpaceReport& out = r.value;
    out.fileBytes = s.fileBytes;
    out.headerBytes = s.headerBytes;
    for (const tabrixdb::SpacePart& p : s.members) {
        // The values go in by position, so their order must follow SpacePart's declaration.
        out.members.push_back(SpacePart{p.name, p.index, p.bytes, p.records, p.dataBytes,
                                        NodesOf(p.leaves), NodesOf(p.inner)});
    }
    out.hostRecords = CountOf(s.hostRecords);
    out.resources = CountOf(s.resources);
    out.hostFree = CountOf(s.hostFree);
    out.memberFree = CountOf(s.memberFree);
    out.freeIndexNodes = CountOf(s.freeIndexNodes);
    out.tailBytes = s.tailBytes;
    return r;
}

}  // namespace store
