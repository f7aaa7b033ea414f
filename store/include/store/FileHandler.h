// Starting and stopping the catalogue file handler for the whole program, and
// making the program's own handler state current again.
#pragma once

#include "store/Status.h"

namespace tabrixdb {
struct CtreeGlobals;
}

namespace store {

// Obtains the program's handler state (INITCTREEGV), keeps it for
// ActivateCtreeGlobals and initialises it for five catalogues: INTREE with 6
// buffers, 60 file numbers (five slots of twelve) and 8 sectors (index nodes
// of 1024 bytes). On failure shows "Could not initialize the C-Tree DLL." or
// "C-Tree initialization error %d." (owner the MDI client, the program's name
// as caption, stop icon) and keeps no state; where = "StartFileHandler".
// A state kept from an earlier start is released first (close its
// catalogues before).
Status StartFileHandler();

// Releases the state kept by StartFileHandler (FREECTREEGV); nothing when
// none is kept. Close every catalogue first: the release closes no file.
void StopFileHandler();

// The memory each open catalogue keeps of its indexes (the handler's node
// cache), in MiB: kDefaultCacheMiB unless set, taken from 1 to kMaxCacheMiB.
// For the catalogues open already and those opened later, until the handler
// is started again. The program takes it from TABRIX.INI, tabrix-tool from
// the environment variable TABRIX_CACHE_MB.
inline constexpr int kDefaultCacheMiB = 16;
inline constexpr int kMaxCacheMiB = 4096;
void SetCacheSize(int mib);

// The program's own handler state, kept since start-up (nullptr before).
// ActivateCtreeGlobals makes it current again (SETCTREEGV); it does nothing
// until a state has been kept. KeepCtreeGlobals keeps a state obtained
// elsewhere (StartFileHandler keeps its own).
void KeepCtreeGlobals(tabrixdb::CtreeGlobals* globals);
tabrixdb::CtreeGlobals* KeptCtreeGlobals();
void ActivateCtreeGlobals();

}  // namespace store
