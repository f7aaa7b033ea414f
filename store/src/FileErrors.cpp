// What a handler error on a whole catalogue file means for the user, and
// what they can do about it: a sentence that the file messages show below
// their own text, which keeps the error number.
#include "Report.h"
#include "tabrixdb/errors.h"

namespace store::internal {

// Returns 0 for an error without a sentence of its own, such as kNoPermission, and
// FileErrorMessageId then shows its text alone. A new case therefore needs a resource id other
// than 0.
int FileErrorReasonId(int error) {
    switch (error) {
        case tabrixdb::kFileNotOpened:
            return resources::kFileErrorMissing;
        case tabrixdb::kUnknownFileType:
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
        default:
            return 0;
    }
}

// Puts the whole text together before FileMessage is called, so when either text fails to load the
// result is empty and no file message appears; CloseFiles ends its loop on an empty result. For
// kFileLocked, the text of id is followed by a blank line and the kFileErrorLocked sentence.
std::optional<platform::Answer> FileErrorMessageId(int id, int error, platform::Buttons buttons,
                                                   int defaultButton,
                                                   std::initializer_list<platform::TextArg> args) {
    bool ok = false;
    std::string text = platform::FormatTextId(id, args, &ok);
    if (!ok)
        return std::nullopt;
    if (const int reason = FileErrorReasonId(error)) {
        bool loaded = false;
        const std::string sentence = platform::LoadText(reason, &loaded);
        // The message is given up whole here, even though its main text, with the error number,
        // was already formatted.
        if (!loaded)
            return std::nullopt;
        text += "\n\n";
        text += sentence;
    }
    return FileMessage(text, buttons, defaultButton);
}

}  // namespace store::internal
