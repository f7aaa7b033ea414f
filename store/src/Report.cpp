/*
 * Shows the store's message boxes, turns tabrixdb error numbers into Status values, and keeps the
 * record count that a data file holds in its "NumRecs" resource. The last argument of
 * Status::Failure records whether the user has been told, so that one failure does not bring up
 * two boxes. Most error helpers show their box first and return a reported status. A full
 * catalogue is the exception: it travels up unreported until ReportFull shows it outside a
 * transaction.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Bytes.h"
#include "platform/PathText.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store::internal {

// Formats twice: the first pass only measures, the second writes. The first pass uses up the
// argument list it is given, so it works on a copy. A formatting error gives an empty string.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    // One byte more than the text, for the NUL that vsnprintf writes, and cut off again
    // afterwards: a result of "42" needs a buffer of 3 and ends with length 2.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The arguments must match the format as for printf, so a std::string has to be passed as its
// c_str().
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

platform::Answer FileMessage(const std::string& text, platform::Buttons buttons,
                             int defaultButton) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::MdiClient;
    request.caption = platform::LoadText(kProgramNameText);
    request.text = text;
    request.icon = platform::Icon::Stop;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return platform::Messages().show(request);
}

platform::Answer FileMessageId(resources::StringId id, platform::Buttons buttons, int defaultButton,
                               std::initializer_list<platform::TextArg> args) {
    return FileMessage(platform::FormatTextId(id, args), buttons, defaultButton);
}

// Offers only the Ok button, so the answer is dropped.
void FileNoticeId(resources::StringId id, std::initializer_list<platform::TextArg> args) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::MdiClient;
    request.caption = platform::LoadText(kProgramNameText);
    request.text = platform::FormatTextId(id, args);
    request.icon = platform::Icon::Information;
    request.buttons = platform::Buttons::Ok;
    platform::Messages().show(request);
}

// Has no owner window and no icon, and takes its caption from the caller instead of using the
// program's name.
void ErrorBoxId(std::string_view caption, resources::StringId id,
                std::initializer_list<platform::TextArg> args) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::None;
    request.caption = std::string(caption);
    request.text = platform::FormatTextId(id, args);
    request.icon = platform::Icon::None;
    request.buttons = platform::Buttons::Ok;
    platform::Messages().show(request);
}

Status HandlerError(std::string_view caption, int error, int file) {
    ErrorBoxId(caption, resources::kHandlerErrorInFile, {error, file});
    return Status::Failure(caption, Fault::Handler, error, true);
}

Status NoMemory(std::string_view caption) {
    platform::OutOfMemoryBox();
    return Status::Failure(caption, Fault::NoMemory, 0, true);
}

// The order matters: a full catalogue returns before any box is shown, and lack of memory gets its
// own box in place of the text of id. For other errors that text must take the error number as its
// one argument.
Status OperationError(std::string_view caption, resources::StringId id, int error) {
    if (error == tabrixdb::kCatalogueFull)
        return FullStatus(caption);
    if (error == tabrixdb::kNoMemory) {
        platform::OutOfMemoryBox();
        return Status::Failure(caption, Fault::NoMemory, error, true);
    }
    ErrorBoxId(caption, id, {error});
    // The store's own numbers: a record (-1) or an index entry (-2) that
    // should be there and is not.
    const Fault fault = error == -1 || error == -2 ? Fault::Missing : Fault::Handler;
    return Status::Failure(caption, fault, error, true);
}

Status FullStatus(std::string_view where) {
    return Status::Failure(where, Fault::Full, tabrixdb::kCatalogueFull, false);
}

// Passes the status on unchanged unless it is an unreported full one and no transaction is
// running, so the message waits until the group has ended. The status it returns is marked as
// reported, and a second call with it shows nothing.
Status ReportFull(Catalogue& catalogue, const Status& status) {
    if (!status.is(Fault::Full) || status.reported || tabrixdb::InTransaction(catalogue.baseFile()))
        return status;
    // A negative count is shown as 0; cast to unsigned it would appear as a huge number.
    const std::int32_t articles = std::max(0, catalogue.recordCount(RecordKind::Article).value);
    FileMessageId(resources::kCatalogueFull, platform::Buttons::Ok, 0,
                  {platform::PathForText(catalogue.path()), static_cast<unsigned>(articles)});
    return Status::Failure(status.where, Fault::Full, status.error, true);
}

// Fills kResourceHeaderLength bytes at dst: the type at 0, the number at 4 and the name from 8 on,
// padded with NULs. A long name is cut so that at least one NUL remains.
void PutResourceHeader(std::uint8_t* dst, std::uint32_t type, const char* name) {
    PutLittleEndian32(dst, type);
    PutLittleEndian32(dst + 4, kResourceNumber);
    std::memset(dst + 8, 0, kResourceHeaderLength - 8);
    std::memcpy(dst + 8, name, std::min(std::strlen(name), kResourceHeaderLength - 9));
}

namespace {

// Reads the whole "NumRecs" resource of dataFile into `resource`, found by
// its type and number. Returns 0, or the handler's error number (never 0 when
// nothing was read).
int GetNumRecsResource(int dataFile, std::uint8_t (&resource)[kNumRecsResourceLength]) {
    std::uint8_t find[kNumRecsResourceLength] = {};
    PutResourceHeader(find, kNumRecsResourceType, "NumRecs");
    // Here 0 means failure, the reverse of what this function returns, so the result has to be
    // translated.
    if (tabrixdb::GETRES(dataFile, find, resource, sizeof resource,
                         tabrixdb::kResFindByTypeAndNumber) == 0) {
        const int error = tabrixdb::uerr_cod();
        // Should the handler give no error number, one is put in its place, or the caller would
        // take the empty buffer for a resource that was read.
        return error != 0 ? error : tabrixdb::kResourceNotFound;
    }
    return 0;
}

}  // namespace

// On failure *count keeps its old value.
int ReadNumRecs(int dataFile, std::int32_t* count) {
    std::uint8_t resource[kNumRecsResourceLength] = {};
    const int rc = GetNumRecsResource(dataFile, resource);
    if (rc != 0)
        return rc;
    *count = static_cast<std::int32_t>(GetLittleEndian32(resource + kResourceHeaderLength));
    return 0;
}

// Reads the whole resource, changes the count and writes everything back, so the header goes back
// as it was read. The sum is unsigned, which lets a negative delta subtract by wrapping: 5 plus
// -1, added as 4294967295, gives 4.
int CountNumRecs(int dataFile, int delta) {
    std::uint8_t resource[kNumRecsResourceLength] = {};
    const int rc = GetNumRecsResource(dataFile, resource);
    if (rc != 0)
        return rc;
    std::uint8_t* count = resource + kResourceHeaderLength;
    PutLittleEndian32(count, GetLittleEndian32(count) + static_cast<std::uint32_t>(delta));
    return tabrixdb::UPDRES(dataFile, resource, sizeof resource);
}

}  // namespace store::internal
