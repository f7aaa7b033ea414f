/*
 * Turns a handler error number into one fixed English sentence that a caller can show. A single
 * switch does all the work: it keeps no state, allocates nothing and does not read errno, so it
 * can be called at any moment, even after an allocation has failed. The numbers come from
 * errors.h. file.cpp maps system errors onto some of them, and several system errors can share one
 * number, which is why some texts name more than one cause.
 */
#include "tabrixdb/errors.h"

namespace tabrixdb {

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed or
// written to. The result is not null for any int, because the default branch takes whatever no
// case names. The text depends on the number alone, so a caller that wants the path in its message
// has to add it.
const char* ErrorText(int error) {
    switch (error) {
        case kNoError:
            return "no error";
        case kKeyExists:
            return "key already in the index";
        case kDeleteNotFound:
            return "no index entry with that key and record position";
        // file.cpp also falls back to this number for an errno it has no case for, so a missing
        // file is the usual cause but not the only one.
        case kFileNotOpened:
            return "could not open the file: it or its folder is missing";
        case kUnknownFileType:
            return "unknown file type";
        case kFileCorrupt:
            return "the file is damaged (a structure in it is wrong or points outside it); restore "
                   "it from a backup";
        case kFileCompacted:
            return "the file has been compacted and must be rebuilt before use";
        case kCannotCreateIndex:
            return "could not create index file (the disk may be full)";
        case kCannotCreateData:
            return "could not create data file (the disk may be full)";
        case kFileExists:
            return "file already exists";
        case kHostNotOpen:
            return "the superfile holding this member is not open";
        case kTooFewKeysPerNode:
            return "index node would hold fewer than three keys";
        case kBadFileNumber:
            return "file number out of range";
        case kBadIndexMembers:
            return "index members not supported";
        case kCloseFailed:
            return "could not close the file properly: a write or the final sync failed, so the "
                   "file may be incomplete";
        case kBadParameter:
            return "bad parameter";
        case kFileNotActive:
            return "file number not open";
        case kZeroPosition:
            return "record position 0";
        case kReadFailed:
            return "could not read from the disk";
        // file.cpp returns this number for a failed write, resize or fsync, and for ENOSPC or
        // EDQUOT at open, so the text can only suggest the full disk.
        case kWriteFailed:
            return "could not write to the disk (it may be full); free some space, then close and "
                   "open the file again";
        case kNodeTooLarge:
            return "node size exceeds the sector setting";
        case kVersionMismatch:
            return "version incompatibility: the file was written by another version";
        case kKeyTooLong:
            return "key length too large";
        case kFileNumberInUse:
            return "file number already in use";
        case kNotInitialised:
            return "file handler not initialised";
        case kBadFileMode:
            return "file mode not supported";
        case kWrongFileKind:
            return "call not possible for this kind of file";
        case kBadFraction:
            return "fraction outside 0 to 100";
        case kNoCurrentEntry:
            return "no current index entry";
        case kRecordTooLong:
            return "record data longer than its space";
        case kBufferTooSmall:
            return "buffer too small for the record";
        case kZeroLength:
            return "record length 0";
        case kNotActiveRecord:
            return "no active record at that position";
        case kResourceNotFound:
            return "resource not found";
        case kResourceExists:
            return "resource already exists";
        // The lock belongs to one open of the file and not to the process, so a second open in the
        // same program is refused too; hence the words in brackets.
        case kFileLocked:
            return "the file is open in another program (or already open here); close it there and "
                   "try again";
        case kSuperfileBlockSize:
            return "superfile block size is not 2048";
        case kNoMemory:
            return "not enough memory";
        case kNotClosedProperly:
            return "the file was not closed properly and has no journal: it must be checked "
                   "before it is written";
        case kReadOnly:
            return "the file is open for reading only";
        case kNoPermission:
            return "no permission to write the file or its folder (or the disk is read-only)";
        case kNotRegularFile:
            return "not a regular file";
        case kDamagedIndex:
            return "damaged index: the next entry does not follow the one before; repair the "
                   "catalogue";
        case kTransactionState:
            return "transaction call out of order";
        // For a journal, file.cpp returns this number where another file would give
        // kNotRegularFile, and also when the name is a symbolic link.
        case kUnsafeName:
            return "a link, or something that is not a regular file, stands where the handler "
                   "keeps a file beside the catalogue (its journal or a copy's temporary name); "
                   "nothing was written through it: remove it, then try again";
        case kHardLinked:
            return "the file has more than one name (hard links), so a change made through one "
                   "name could not be undone through another after a crash: it can only be read; "
                   "copy it to a file of its own to change it";
        // 3.875 GiB is 4,160,749,568 bytes, which is below 2^32, so a byte offset inside such a
        // file still fits in 32 bits.
        case kCatalogueFull:
            return "the catalogue is full: its file has reached the largest size a catalogue can "
                   "have (3.875 GiB); keep further articles in a second catalogue";
        // A number added to errors.h without a case here ends up in this branch.
        default:
            return "unknown error";
    }
}

}  // namespace tabrixdb
