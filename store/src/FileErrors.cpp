// What a handler error on a whole catalogue file means for the user, and
// what they can do about it: a sentence that the file messages show below
// their own text, which keeps the error number.
#include "Report.h"
#include "tabrixdb/errors.h"

namespace store::internal {

std::optional<resources::StringId> FileErrorReasonId(int error) {
    switch (error) {
        case tabrixdb::kFileNotOpened:
            return resources::kFileErrorMissing;
        case tabrixdb::kUnknownFileType:
            return resources::kFileErrorNotTabrix;
        case tabrixdb::kFileCorrupt:
        case tabrixdb::kBadIndexMembers:
        case tabrixdb::kNodeTooLarge:
        case tabrixdb::kVersionMismatch:
        case tabrixdb::kKeyTooLong:
        case tabrixdb::kSuperfileBlockSize:
        case tabrixdb::kTooFewKeysPerNode:
            return resources::kFileErrorNotCatalogue;
        case tabrixdb::kFileLocked:
            return resources::kFileErrorLocked;
        case tabrixdb::kReadFailed:
            return resources::kFileErrorRead;
        case tabrixdb::kWriteFailed:
        case tabrixdb::kCannotCreateIndex:
        case tabrixdb::kCannotCreateData:
            return resources::kFileErrorDiskFull;
        case tabrixdb::kCloseFailed:
            return resources::kFileErrorClose;
        case tabrixdb::kNoMemory:
            return resources::kFileErrorMemory;
        case tabrixdb::kFileCompacted:
            return resources::kFileErrorCompacted;
        case tabrixdb::kUnsafeName:
            return resources::kFileErrorUnsafeName;
        default:
            return std::nullopt;
    }
}

platform::Answer FileErrorMessageId(resources::StringId id, int error, platform::Buttons buttons,
                                    int defaultButton,
                                    std::initializer_list<platform::TextArg> args) {
    std::string text = platform::FormatTextId(id, args);
    if (const auto reason = FileErrorReasonId(error)) {
        text += "\n\n";
        text += platform::LoadText(*reason);
    }
    return FileMessage(text, buttons, defaultButton);
}

}  // namespace store::internal
