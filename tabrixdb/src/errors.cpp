#include "tabrixdb/errors.h"

namespace tabrixdb {

const char* ErrorText(int error) {
    switch (error) {
        case kNoError:
            return "no error";
        case kKeyExists:
            return "key already in the index";
        case kDeleteNotFound:
            return "no index entry with that key and record position";
        case kFileNotOpened:
            return "could not open the file (missing or unreadable)";
        case kUnknownFileType:
            return "unknown file type";
        case kFileCorrupt:
            return "file is damaged (a structure is wrong or points outside the file)";
        case kFileCompacted:
            return "file has been compacted";
        case kCannotCreateIndex:
            return "could not create index file";
        case kCannotCreateData:
            return "could not create data file";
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
            return "could not close the file properly (write or sync failed)";
        case kBadParameter:
            return "bad parameter";
        case kFileNotActive:
            return "file number not open";
        case kZeroPosition:
            return "record position 0";
        case kReadFailed:
            return "read error";
        case kWriteFailed:
            return "write error (disk full?)";
        case kNodeTooLarge:
            return "node size exceeds the sector setting";
        case kVersionMismatch:
            return "version incompatibility";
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
        case kFileLocked:
            return "file is in use by another program";
        case kSuperfileBlockSize:
            return "superfile block size is not 2048";
        case kNoMemory:
            return "not enough memory";
        default:
            return "unknown error";
    }
}

}  // namespace tabrixdb
