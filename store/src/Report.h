// Reporting helpers shared by the store's operations, and the "NumRecs"
// resource.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Status.h"

namespace store {
class Catalogue;
}

namespace store::internal {

// String-table ids used by the store.
inline constexpr resources::StringId kProgramNameText = resources::kProgramName;
inline constexpr resources::StringId kDiskFullText = resources::kCannotCreateDiskFull;
inline constexpr resources::StringId kCannotCreateText = resources::kCannotCreateFile;
inline constexpr resources::StringId kCloseErrorText = resources::kCloseFileError;
inline constexpr resources::StringId kCannotDeleteText = resources::kDeleteFileError;
inline constexpr resources::StringId kWriteProtectedText = resources::kWriteProtected;
inline constexpr resources::StringId kCannotChangePermissionText =
    resources::kCannotChangePermission;
inline constexpr resources::StringId kCreateMissingText = resources::kCreateMissingFile;
inline constexpr resources::StringId kCannotOpenText = resources::kCannotOpenFile;

// printf into a std::string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

// A box about a whole catalogue file: owned by the MDI client, captioned with
// the program name, stop icon. `text` is shown as it stands.
platform::Answer FileMessage(const std::string& text,
                             platform::Buttons buttons = platform::Buttons::Ok,
                             int defaultButton = 0);

// Shows string `id`, its fields filled with `args`, with FileMessage.
platform::Answer FileMessageId(resources::StringId id, platform::Buttons buttons, int defaultButton,
                               std::initializer_list<platform::TextArg> args = {});

// The string id of the sentence that says what handler error `error` on a
// whole file means and what the user can do, if there is one.
std::optional<resources::StringId> FileErrorReasonId(int error);

// FileMessageId of a message that carries the handler's error number: the
// sentence of FileErrorReasonId(error), if any, follows the text after an
// empty line.
platform::Answer FileErrorMessageId(resources::StringId id, int error, platform::Buttons buttons,
                                    int defaultButton,
                                    std::initializer_list<platform::TextArg> args);
// A notice about a whole catalogue file, as FileMessageId with the
// information icon and OK.
void FileNoticeId(resources::StringId id, std::initializer_list<platform::TextArg> args);

// An error box of a record operation: no owner, OK, no icon, captioned with
// the operation's name, the text string `id` filled with `args`.
void ErrorBoxId(std::string_view caption, resources::StringId id,
                std::initializer_list<platform::TextArg> args);

// The failure of a record operation after its error box: "Error %d. File
// Number %d." with the handler's error number and the file number.
Status HandlerError(std::string_view caption, int error, int file);

// The out-of-memory box, and the failure it stands for.
Status NoMemory(std::string_view caption);

// The failure of a record operation with the handler's error `error`: the
// out-of-memory box for kNoMemory, else the error box of string `id` with
// the error number.
Status OperationError(std::string_view caption, resources::StringId id, int error);

// Writes the 18-byte head of a resource: type and number (little-endian) and
// the name, NUL-filled to 10 bytes. The number is always kResourceNumber.
void PutResourceHeader(std::uint8_t* dst, std::uint32_t type, const char* name);

// Reads the count of the "NumRecs" resource of dataFile. Returns 0 and sets
// *count, or returns the handler's error number.
int ReadNumRecs(int dataFile, std::int32_t* count);
// Adds delta to "NumRecs" of dataFile. Returns 0 or the handler's error number.
int CountNumRecs(int dataFile, int delta);

// Damage that a change meets in its own steps (RecordOps.cpp): the change
// is undone and refused with the message to repair the catalogue. Besides
// the handler's numbers for damage (kDamagedIndex, kFileCorrupt, an index
// entry that points at no record, a key the index holds already or lacks),
// the store's own:
inline constexpr int kDamagedEntry = -3;  // a record is not what the key that found it says
inline constexpr int kDamagedCount = -4;  // a count does not agree with the records
// Whether the status of a change's step is damage (-1 and -2 of a step
// that counts out or walks an index: the record or entry that should be
// there is not).
bool IsDamage(int status);
// 0 when the counts of the catalogue of `anyFile` agree: the "NumRecs" of
// each data file, the entries of its name index and of its other index;
// else kDamagedCount, or the handler's error when they cannot be read.
int CheckCounts(int anyFile);
// The message about damage met by a change of `catalogue` (`where` its
// operation): the change was not made. When the catalogue offers a repair
// (Catalogue::setRepairOffer), the user is asked whether to repair it now,
// and the offer is called on Yes. Returns the reported failure.
Status ReportDamage(const Catalogue& catalogue, std::string_view where, int error);

// A change that would carry the file past its largest size
// (tabrixdb::kCatalogueFull): Fault::Full, not yet told. It is told once no
// transaction runs any more, when the catalogue can say how many articles it
// holds: by ReportFull for a change of its own, by the owner of the
// transaction it ran in otherwise (the import, in its report).
Status FullStatus(std::string_view where);
// Shows "The catalogue %s is full: it holds %u articles ..." for a status
// of FullStatus when no transaction runs on the catalogue (the change has
// been undone); returns the status as reported then, and any other status
// as it is.
Status ReportFull(Catalogue& catalogue, const Status& status);

// Opens the catalogue's host (OPNFIL `mode`) and members without any
// message. Returns 0, or the handler's error number after closing whatever
// it opened.
int OpenFilesQuietly(int nBaseFile, const std::string& path, int mode = 0);
int OpenHostQuietly(int nBaseFile, const std::string& path, int mode);
// With the host open: its members; on failure the host is closed too.
int OpenMembersQuietly(int nBaseFile, const std::string& path);
// Closes the members and the host; returns the first error met (0 if none).
int CloseFilesQuietly(int nBaseFile);

}  // namespace store::internal
