/*
 * Starts and stops the tabrixdb handler and keeps the one pointer to its globals that the
 * functions here share. Until StartFileHandler or KeepCtreeGlobals sets that pointer, setting the
 * cache size or activating the globals does nothing.
 */
#include "store/FileHandler.h"

#include "Report.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

namespace {

tabrixdb::CtreeGlobals* programGlobals = nullptr;

// INTREE's arguments: node buffers, file numbers, sectors of 128 bytes per
// index node.
constexpr int kBuffers = 6;
constexpr int kSectors = 8;
static_assert(kMaxCatalogues * kFilesPerCatalogue == 60);
static_assert(std::size_t{kDefaultCacheMiB} << 20 == tabrixdb::kDefaultNodeCacheBytes);

}  // namespace

Status StartFileHandler() {
    // A repeated start frees the globals kept so far, whose pointer would otherwise be
    // overwritten.
    StopFileHandler();
    tabrixdb::CtreeGlobals* globals = tabrixdb::INITCTREEGV();
    if (globals == nullptr) {
        internal::FileMessageId(resources::kHandlerStartFailed, platform::Buttons::Ok, 0);
        return Status::Failure("StartFileHandler", Fault::Other, 0, true);
    }
    if (const int rc = tabrixdb::INTREE(kBuffers, kMaxCatalogues * kFilesPerCatalogue, kSectors);
        rc != 0) {
        internal::FileMessageId(resources::kHandlerInitError, platform::Buttons::Ok, 0, {rc});
        // programGlobals is still null here, so a later StopFileHandler would not free these.
        tabrixdb::FREECTREEGV(globals);
        return Status::Failure("StartFileHandler", Fault::Handler, rc, true);
    }
    programGlobals = globals;
    return {};
}

void StopFileHandler() {
    if (programGlobals == nullptr)
        return;
    tabrixdb::FREECTREEGV(programGlobals);
    programGlobals = nullptr;
}

void SetCacheSize(int mib) {
    // Held within 1 to kMaxCacheMiB: 0 or a negative size becomes 1 MiB, passed on as 1 << 20 =
    // 1048576 bytes.
    const int taken = mib < 1 ? 1 : mib > kMaxCacheMiB ? kMaxCacheMiB : mib;
    if (programGlobals != nullptr) {
        tabrixdb::SETCTREEGV(programGlobals);
        tabrixdb::SetNodeCacheSize(static_cast<std::size_t>(taken) << 20);
    }
}

// Swaps the pointer without freeing the previous globals; after null, StopFileHandler has nothing
// to free.
void KeepCtreeGlobals(tabrixdb::CtreeGlobals* globals) {
    programGlobals = globals;
}

tabrixdb::CtreeGlobals* KeptCtreeGlobals() {
    return programGlobals;
}

void ActivateCtreeGlobals() {
    if (programGlobals != nullptr)
        tabrixdb::SETCTREEGV(programGlobals);
}

}  // namespace store
