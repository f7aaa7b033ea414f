// Error numbers of the catalogue file handler. uerr_cod() returns one of these;
// the store shows them to the user in its messages ("Error %d.").
#pragma once

namespace tabrixdb {

enum Error : int {
    kNoError = 0,
    kKeyExists = 2,           // ADDKEY: key already in an index without duplicates
    kDeleteNotFound = 4,      // DELCHK: no entry with that key and position
    kFileNotOpened = 12,      // could not open the file (missing, no such member)
    kUnknownFileType = 13,    // file type or superfile role out of range or not as expected
    kFileCorrupt = 14,        // header or structure damaged, points outside the file
    kFileCompacted = 15,      // update flag 99: file has been compacted
    kCannotCreateIndex = 16,  // could not create index file (disk full)
    kCannotCreateData = 17,   // could not create data file (disk full)
    kFileExists = 18,         // create: the file or member exists already
    kHostNotOpen = 19,        // "host!member": no open host of that path
    kTooFewKeysPerNode = 20,  // index node holds fewer than three entries
    kBadFileNumber = 22,      // file number out of range
    kBadIndexMembers = 23,    // further index members (one index per file), or member number not 0
    kCloseFailed = 24,        // could not close (write or sync failed)
    kBadParameter = 25,       // argument out of range or missing
    kFileNotActive = 26,      // file number not open
    kZeroPosition = 29,       // record position 0 given
    kReadFailed = 36,         // read error or short read
    kWriteFailed = 37,        // write error or short write (disk full)
    kNodeTooLarge = 40,       // index node size exceeds sector setting × 128
    kVersionMismatch = 43,    // format version word is not 129
    kKeyTooLong = 45,         // key length 256 or more
    kFileNumberInUse = 46,    // file number already open (or INTREE with files open)
    kNotInitialised = 47,     // INTREE not called for the current block
    kBadFileMode = 48,        // file mode not understood
    kWrongFileKind = 49,      // call for another kind of file (record call on an index ...)
    kBadFraction = 60,        // FRCKEY fraction outside 0 to 100
    kNoCurrentEntry = 100,    // NXTKEY/PRVKEY without a current entry
    kRecordTooLong = 149,     // WRTVREC: data longer than the record's space
    kBufferTooSmall = 153,    // RDVREC buffer smaller than the record's data
    kZeroLength = 154,        // record of data length 0, or length 0 asked
    kNotActiveRecord = 158,   // no record of this file in use at that position
    kResourceNotFound = 401,  // resource of that type and number not present
    kResourceExists = 402,    // ADDRES: resource of that type and number present already
    kFileLocked = 412,        // file is open in another program (exclusive lock)
    kSuperfileBlockSize = 417,  // host node size is not 2048
    kNoMemory = 420,            // memory could not be had
    // Beyond the classic numbers: durability and damage.
    kNotClosedProperly = 421,  // open for update: update flag says not closed, and no journal
    kReadOnly = 422,           // a change asked of a file open for reading only
    kNoPermission = 423,       // the file or its folder may not be written (or a read-only disk)
    kNotRegularFile = 424,     // the name is a folder, pipe, device ...: no catalogue
    kDamagedIndex = 425,       // a search or step did not advance past where it started
    kTransactionState = 426,   // a transaction call out of order, or work refused inside one
    kUnsafeName = 427,         // a link, or what is not a regular file, stands at a name the
                               // handler makes beside a file (its journal, a copy's temporary
                               // name): nothing is written through it
    kHardLinked = 428,         // open for update: the file has more than one name (hard links)
    kCatalogueFull = 429,      // the change would carry the file past its largest size
                               // (kLargestFileBytes): record positions are 32 bits and the top
                               // ones stand for nodes not yet placed. Nothing committed is lost;
                               // the transaction it happened in is undone as after a failed write
};

// The largest a catalogue file grows: positions are 32 bits, and those from
// here up name index nodes not yet given their place (3.875 GiB).
inline constexpr unsigned long long kLargestFileBytes = 0xF8000000ull;

// A short English text for an error number, for logs and the command-line tool.
const char* ErrorText(int error);

}  // namespace tabrixdb
