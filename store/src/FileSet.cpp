#include "store/FileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Bytes.h"
#include "Ops.h"
#include "Report.h"
#include "Verify.h"
#include "display/Format.h"
#include "platform/PathText.h"
#include "store/Catalogue.h"
#include "store/ImportMark.h"
#include "store/Records.h"
#include "store/Repair.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::FileMessageId;
using internal::PutLittleEndian16;
using internal::PutResourceHeader;
using platform::Answer;
using platform::Buttons;

namespace {

// How each file of the set is created, in creation order.
struct MemberLayout {
    int offset;
    bool index;
    int keyLength;  // indexes: key length and extension size
    int keyType;
    int duplicates;
    int fileMode;
    bool numRecs;  // data files: add the "NumRecs" resource
};

constexpr std::array<MemberLayout, 10> kMembers = {{
    {kArticleData, false, 0, 0, 0, tabrixdb::kModeVariableLength, true},
    {kArticleNameIndex, true, 197, 12, 0, 0, false},
    {kArticleLocationIndex, true, 73, 4, 1, 0, false},
    {kArticleKeywordIndex, true, 68, 4, 1, 0, false},
    {kKeywordData, false, 0, 0, 0, tabrixdb::kModeVariableLength, true},
    {kKeywordNameIndex, true, 64, 12, 0, 0, false},
    {kKeywordUsageIndex, true, 68, 12, 0, 0, false},
    {kLocationData, false, 0, 0, 0, tabrixdb::kModeVariableLength, true},
    {kLocationNameIndex, true, 69, 12, 0, 0, false},
    {kLocationUsageIndex, true, 73, 12, 0, 0, false},
}};

int AddRevisionResource(int dataFile) {
    std::uint8_t res[kRevisionResourceLength] = {};
    PutResourceHeader(res, kRevisionResourceType, "Revision");
    std::uint8_t* p = res + kResourceHeaderLength;
    p[0] = 1;
    p[1] = 3;
    p[2] = 0;
    p[3] = 128;
    // The buffer lengths and keyword slots of an article record.
    PutLittleEndian16(p + 4, kNameSize);
    PutLittleEndian16(p + 6, kLocationSize);
    PutLittleEndian16(p + 8, kKeywordSize);
    PutLittleEndian16(p + 10, kDescriptionSize);
    PutLittleEndian16(p + 12, kKeywordSlots);
    return tabrixdb::ADDRES(dataFile, res, sizeof res);
}

int AddNumRecsResource(int dataFile) {
    std::uint8_t res[kNumRecsResourceLength] = {};
    PutResourceHeader(res, kNumRecsResourceType, "NumRecs");
    return tabrixdb::ADDRES(dataFile, res, sizeof res);
}

// The member names, by file offset: the catalogue path followed by each
// member's suffix.
std::array<std::string, kFilesPerCatalogue> MemberNames(const std::string& path) {
    std::array<std::string, kFilesPerCatalogue> names;
    for (const MemberLayout& member : kMembers)
        names[member.offset] = path + platform::LoadText(resources::MemberSuffixId(member.offset));
    return names;
}

// Closes the files opened so far, members first, without messages: a failed
// create or open must not leave files open under the numbers of a slot that
// the caller frees.
void CloseQuietly(int nBaseFile, const std::vector<int>& opened) {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) tabrixdb::CLSFIL(nBaseFile + *it, 0);
}

}  // namespace

bool IsOpenCatalogueFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

namespace {

// Tells the user, in one sentence, what opening found beside the file. An
// import that was running when the program or the computer stopped is told
// as such: how many articles the catalogue holds, and how to add the rest.
void TellRecovery(int nBaseFile, const std::string& path) {
    const std::string shown = platform::PathForText(path);
    const tabrixdb::Recovery recovery = tabrixdb::RecoveryOf(nBaseFile);
    if (const std::optional<std::string> import = TakeLeftImportMark(path)) {
        if (recovery == tabrixdb::Recovery::kForeignJournal)
            internal::FileNoticeId(resources::kForeignJournal,
                                   {shown, platform::PathForText(path + "-journal-other")});
        const std::int32_t articles =
            std::max(internal::NumRecords(nBaseFile + kArticleData).value, 0);
        internal::FileNoticeId(resources::kImportInterrupted,
                               {shown, platform::PathForText(*import),
                                display::FormatCount(static_cast<std::uint32_t>(articles))});
        return;
    }
    switch (recovery) {
        case tabrixdb::Recovery::kNone:
            break;
        case tabrixdb::Recovery::kRolledBack:
            internal::FileNoticeId(resources::kUnfinishedChangeUndone, {shown});
            break;
        case tabrixdb::Recovery::kRolledBackInMemory:
            internal::FileNoticeId(resources::kUnfinishedChangeUndoneForReading, {shown});
            break;
        case tabrixdb::Recovery::kForeignJournal:
            internal::FileNoticeId(
                resources::kForeignJournal,
                {shown, platform::PathForText(tabrixdb::JournalPathOf(path) + "-other")});
            break;
        case tabrixdb::Recovery::kForeignJournalLeft:
            internal::FileNoticeId(resources::kForeignJournalLeft, {shown});
            break;
        case tabrixdb::Recovery::kLeftOpen:
            internal::FileNoticeId(resources::kLeftOpen, {shown});
            break;
    }
}

// The host of a catalogue that was left open for update without a journal:
// checked first; sound, it is opened for update; damaged, the user chooses
// a repair (then the repaired file is opened), reading only, or nothing.
// Returns the open's result, or -1 when nothing was opened and the user has
// been told or has refused.
int OpenAfterCheck(int nBaseFile, const std::string& path, bool* forReading) {
    std::vector<std::string> problems = internal::VerifyContents(path, nBaseFile);
    const std::string journal = tabrixdb::JournalPathOf(path);
    const std::string aside = journal + "-other";
    if (!problems.empty() && tabrixdb::FileExists(journal) &&
        tabrixdb::RenameFile(journal, aside) == 0) {
        // A copy with a journal that the check finds does not fit it: the
        // file is judged without it. Sound, the journal was another file's
        // and stays set aside; damaged either way, it goes back, and the
        // repair reads the file as the journal makes it.
        if (internal::VerifyContents(path, nBaseFile).empty()) {
            internal::FileNoticeId(resources::kForeignJournal,
                                   {platform::PathForText(path), platform::PathForText(aside)});
            problems.clear();
        } else {
            tabrixdb::RenameFile(aside, journal);
        }
    }
    if (problems.empty())
        return internal::OpenHostQuietly(nBaseFile, path, tabrixdb::kOpenChecked);
    const std::string shown = platform::PathForText(path);
    const auto answer = FileMessageId(resources::kDamagedAfterCrash, Buttons::YesNoCancel, 1,
                                      {shown, platform::PathForText(DamagedPath(path))});
    if (answer == Answer::Cancel)
        return -1;
    if (answer == Answer::No) {
        *forReading = true;
        return internal::OpenHostQuietly(nBaseFile, path, tabrixdb::kOpenReadOnly);
    }
    if (!RepairInPlace(path, nBaseFile).ok())
        return -1;
    return internal::OpenHostQuietly(nBaseFile, path, 0);
}

}  // namespace

namespace internal {

Status CreateFiles(int nBaseFile, const std::string& path) {
    constexpr std::string_view kWhere = "CreateDatabaseFiles";
    const std::array<std::string, kFilesPerCatalogue> names = MemberNames(path);

    if (tabrixdb::FileExists(path) &&
        (IsOpenCatalogueFile(path) || tabrixdb::RemoveFile(path) != 0)) {
        FileMessageId(internal::kCannotDeleteText, Buttons::Ok, 0, {platform::PathForText(path)});
        return Status::Failure(kWhere, Fault::Other, 0, true);
    }

    std::vector<int> opened;
    auto fail = [&](const std::string& name, int error) {
        if (error == tabrixdb::kCannotCreateIndex || error == tabrixdb::kCannotCreateData) {
            FileMessageId(internal::kDiskFullText, Buttons::Ok, 0, {platform::PathForText(name)});
        } else if (error == tabrixdb::kNoPermission) {
            FileMessageId(resources::kCannotCreateNoPermission, Buttons::Ok, 0,
                          {platform::PathForText(name)});
        } else if (error == tabrixdb::kUnsafeName) {
            FileMessageId(resources::kCreateUnsafeName, Buttons::Ok, 0,
                          {platform::PathForText(path),
                           platform::PathForText(tabrixdb::JournalPathOf(path))});
        } else if (error == tabrixdb::kFileNotOpened && name == path) {
            FileMessageId(resources::kCannotCreateNoFolder, Buttons::Ok, 0,
                          {platform::PathForText(name)});
        } else {
            internal::FileErrorMessageId(internal::kCannotCreateText, error, Buttons::Ok, 0,
                                         {platform::PathForText(name), error});
        }
        CloseQuietly(nBaseFile, opened);
        // Whatever was written of the host is not a usable catalogue.
        tabrixdb::RemoveFile(path);
        return Status::Failure(kWhere, Fault::Handler, error, true);
    };

    int rc = tabrixdb::CREDAT(nBaseFile, path.c_str(), 0, 0,
                              tabrixdb::kModeSuperfileHost | tabrixdb::kModeVariableLength);
    if (rc != 0)
        return fail(path, rc);
    opened.push_back(kHostFile);
    // The members and their resources as one change: a crash leaves the
    // bare host or the whole catalogue.
    rc = tabrixdb::BeginTransaction(nBaseFile);
    if (rc != 0)
        return fail(path, rc);

    for (const MemberLayout& member : kMembers) {
        const std::string& name = names[member.offset];
        const int file = nBaseFile + member.offset;
        if (member.index) {
            rc = tabrixdb::CREIDX(file, name.c_str(), member.keyLength, member.keyType,
                                  member.duplicates, 0, member.keyLength, member.fileMode);
        } else {
            rc = tabrixdb::CREDAT(file, name.c_str(), 0, 0, member.fileMode);
        }
        if (rc != 0)
            return fail(name, rc);
        opened.push_back(member.offset);
        if (member.offset == kArticleData) {
            rc = AddRevisionResource(file);
            if (rc != 0)
                return fail(name, rc);
        }
        if (member.numRecs) {
            rc = AddNumRecsResource(file);
            if (rc != 0)
                return fail(name, rc);
        }
    }
    rc = tabrixdb::CommitTransaction(nBaseFile);
    if (rc != 0)
        return fail(path, rc == tabrixdb::kWriteFailed ? tabrixdb::kCannotCreateData : rc);
    return {};
}

Status OpenFiles(int nBaseFile, const std::string& path, Access access, bool* readOnly) {
    constexpr std::string_view kWhere = "OpenDatabaseFiles";
    const std::string shown = platform::PathForText(path);
    bool forReading = access == Access::ReadOnly;
    struct stat st;
    if (!tabrixdb::FileExists(path)) {
        const auto answer =
            FileMessageId(internal::kCreateMissingText, Buttons::OkCancel, 1, {shown});
        if (answer != Answer::Ok)
            return Status::Failure(kWhere, Fault::Declined, 0, true);
        *readOnly = false;
        return CreateFiles(nBaseFile, path);
    }
    if (!forReading && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & S_IWUSR) == 0) {
        // Kept write protected, the catalogue is opened for reading only.
        const auto answer =
            FileMessageId(internal::kWriteProtectedText, Buttons::OkCancel, 1, {shown});
        if (answer != Answer::Ok) {
            forReading = true;
        } else if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
            FileMessageId(internal::kCannotChangePermissionText, Buttons::Ok, 0, {shown});
            return Status::Failure(kWhere, Fault::Other, 0, true);
        }
    }

    // The journal stands beside the file itself, whatever name opened it.
    const std::string journal = tabrixdb::JournalPathOf(path);
    const bool hadJournal = tabrixdb::FileExists(journal);
    int rc = OpenHostQuietly(nBaseFile, path, forReading ? tabrixdb::kOpenReadOnly : 0);
    if (!forReading && (rc == tabrixdb::kNoPermission || rc == tabrixdb::kHardLinked ||
                        rc == tabrixdb::kUnsafeName)) {
        // The file, its folder or its disk cannot be written; or it has more
        // than one name, or no journal can be kept beside it: it can still
        // be read.
        const int why = rc;
        forReading = true;
        rc = OpenHostQuietly(nBaseFile, path, tabrixdb::kOpenReadOnly);
        if (rc == 0 && why == tabrixdb::kNoPermission)
            FileNoticeId(resources::kOpenedReadOnly, {shown});
        if (rc == 0 && why == tabrixdb::kHardLinked)
            FileNoticeId(resources::kHardLinked, {shown});
        if (rc == 0 && why == tabrixdb::kUnsafeName) {
            const std::string named = platform::PathForText(journal);
            FileNoticeId(resources::kUnsafeJournal, {shown, named, named});
        }
    }
    if (rc == tabrixdb::kNotClosedProperly) {
        // Left open for update by a program that keeps no journal, or with
        // a journal that belonged to another file (a copy of a crashed
        // catalogue with its journal), which the open has set aside: checked
        // before anything is written to it.
        if (hadJournal && !tabrixdb::FileExists(journal) &&
            tabrixdb::FileExists(journal + "-other"))
            internal::FileNoticeId(resources::kForeignJournal,
                                   {shown, platform::PathForText(journal + "-other")});
        rc = OpenAfterCheck(nBaseFile, path, &forReading);
        if (rc == -1)
            return Status::Failure(kWhere, Fault::Other, 0, true);  // refused, or told already
    }
    if (rc == 0)
        rc = OpenMembersQuietly(nBaseFile, path);
    // Once the members are open: an interrupted import says how many
    // articles the catalogue holds.
    if (rc == 0)
        TellRecovery(nBaseFile, path);
    if (rc != 0) {
        internal::FileErrorMessageId(internal::kCannotOpenText, rc, Buttons::Ok, 0, {shown, rc});
        return Status::Failure(kWhere, Fault::Handler, rc, true);
    }
    *readOnly = forReading;
    return {};
}

Status CloseFiles(int nBaseFile) {
    Status status;
    for (int offset = kLocationUsageIndex; offset >= kHostFile; --offset) {
        if (offset == kMemberDirectory)
            continue;  // closed with the host
        const int rc = tabrixdb::CLSFIL(nBaseFile + offset, 0);
        if (rc == 0)
            continue;
        internal::FileErrorMessageId(internal::kCloseErrorText, rc, Buttons::Ok, 0, {rc});
        status.keepFirst(Status::Failure("CloseDatabaseFiles", Fault::Handler, rc, true));
    }
    return status;
}

}  // namespace internal

bool CreateDatabaseFiles(int nBaseFile, const std::string& path) {
    return internal::CreateFiles(nBaseFile, path).ok();
}

bool OpenDatabaseFiles(int nBaseFile, const std::string& path) {
    bool readOnly = false;
    return internal::OpenFiles(nBaseFile, path, Access::Update, &readOnly).ok();
}

void CloseDatabaseFiles(int nBaseFile) {
    internal::CloseFiles(nBaseFile);
}

namespace internal {

int OpenHostQuietly(int nBaseFile, const std::string& path, int mode) {
    return tabrixdb::OPNFIL(nBaseFile, path.c_str(), mode);
}

int OpenMembersQuietly(int nBaseFile, const std::string& path) {
    const std::array<std::string, kFilesPerCatalogue> names = MemberNames(path);
    std::vector<int> opened = {kHostFile};
    int rc = 0;
    for (const MemberLayout& member : kMembers) {
        rc = tabrixdb::OPNFIL(nBaseFile + member.offset, names[member.offset].c_str(), 0);
        if (rc != 0)
            break;
        opened.push_back(member.offset);
    }
    if (rc != 0)
        CloseQuietly(nBaseFile, opened);
    return rc;
}

int OpenFilesQuietly(int nBaseFile, const std::string& path, int mode) {
    const int rc = OpenHostQuietly(nBaseFile, path, mode);
    return rc != 0 ? rc : OpenMembersQuietly(nBaseFile, path);
}

int CloseFilesQuietly(int nBaseFile) {
    int first = 0;
    for (int offset = kLocationUsageIndex; offset >= kHostFile; --offset) {
        if (offset == kMemberDirectory)
            continue;
        const int rc = tabrixdb::CLSFIL(nBaseFile + offset, 0);
        if (first == 0)
            first = rc;
    }
    return first;
}

}  // namespace internal

}  // namespace store
