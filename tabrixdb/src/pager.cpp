#include "pager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "codec.h"
#include "format.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {
namespace {

constexpr std::uint8_t kMagic[8] = {'T', 'b', 'x', 'J', 'r', 'n', 'l', '2'};
constexpr std::uint8_t kMagicV1[8] = {'T', 'b', 'x', 'J', 'r', 'n', 'l', '1'};
constexpr std::uint32_t kJournalHeaderSize = 96;
constexpr std::uint32_t kHeaderChecked = 88;  // bytes covered by the header's checksum
constexpr std::uint32_t kHeaderSizeV1 = 64;
constexpr std::uint32_t kHeaderCheckedV1 = 56;
constexpr std::uint32_t kRecordHead = 12;  // position and length
constexpr std::uint32_t kRecordTail = 8;   // checksum
constexpr std::uint64_t kP = Pager::kPageSize;

void PutU64(std::uint8_t* p, std::uint64_t v) {
    codec::PutU32(p, static_cast<std::uint32_t>(v));
    codec::PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint64_t GetU64(const std::uint8_t* p) {
    return codec::GetU32(p) | (static_cast<std::uint64_t>(codec::GetU32(p + 4)) << 32);
}

// Every step can be reversed (the multipliers are odd), so two different inputs never give the
// same result.
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// A number that differs between transactions, so that a checksum of an
// earlier journal's bytes does not match this one's.
std::uint32_t NewNonce() {
    // Changes the number even when the clock has not moved between two calls. The result is cut to
    // 32 bits, so a repeat is unlikely, not impossible.
    static std::uint64_t counter = 0;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(
        Mix(now ^ Mix(++counter) ^ reinterpret_cast<std::uintptr_t>(&counter)));
}

// The checksum of a file's head (P3): its first `n` bytes (at most
// kHeadBytes) as `head` holds them, but for the host's update flag, which is
// written outside transactions (when the file is opened and closed) and may
// be on the disk or not whatever a transaction wrote.
std::uint64_t HeadSum(std::uint32_t nonce, std::uint8_t* head, std::uint64_t n) {
    n = std::min<std::uint64_t>(n, Pager::kHeadBytes);
    if (n > format::kUpdateFlagOffset)
        head[format::kUpdateFlagOffset] = 0;
    return JournalChecksum(nonce, head, static_cast<std::size_t>(n));
}

// The same of the file as it is on the disk; false when its head cannot be
// read.
bool HeadChecksum(File& file, std::uint32_t nonce, std::uint64_t n, std::uint64_t* sum) {
    std::uint8_t head[Pager::kHeadBytes];
    n = std::min<std::uint64_t>(n, sizeof head);
    if (n > 0 && file.Read(0, head, static_cast<std::size_t>(n)) != 0)
        return false;
    *sum = HeadSum(nonce, head, n);
    return true;
}

// kNotHot: nothing to undo. kForeign: a valid header that does not fit this file. kHot: header and
// all records check out, so the old pages must go back.
enum class JournalState { kNotHot, kForeign, kHot };

// How a hot journal was found to belong to the file (P3).
enum class Belongs { kByIdentity, kByHead };

// `bytes` is shorter than a page where the original file ended inside that page.
struct JournalPage {
    std::uint64_t pos = 0;
    std::vector<std::uint8_t> bytes;
};

// Reads and judges a journal (P3 to P5); the pages only when it is hot.
int ReadJournal(File& journal, File& db, JournalState* state, Belongs* belongs,
                std::vector<JournalPage>* pages, std::uint64_t* origSize) {
    *state = JournalState::kNotHot;
    std::uint64_t size = 0;
    int rc = journal.Size(&size);
    if (rc != 0)
        return rc;
    if (size < kHeaderSizeV1)
        return 0;
    std::uint8_t h[kJournalHeaderSize] = {};
    rc = journal.Read(0, h, std::min<std::uint64_t>(size, sizeof h));
    if (rc != 0)
        return rc;
    const bool v1 = std::memcmp(h, kMagicV1, sizeof kMagicV1) == 0;
    if (!v1 && (std::memcmp(h, kMagic, sizeof kMagic) != 0 || size < kJournalHeaderSize))
        return 0;
    const std::uint32_t headerSize = v1 ? kHeaderSizeV1 : kJournalHeaderSize;
    const std::uint32_t checked = v1 ? kHeaderCheckedV1 : kHeaderChecked;
    const std::uint32_t nonce = codec::GetU32(h + 12);
    if (GetU64(h + checked) != JournalChecksum(nonce, h, checked) || codec::GetU32(h + 8) != kP)
        return 0;
    *origSize = GetU64(h + 16);
    const std::uint32_t count = codec::GetU32(h + 40);
    FileId id;
    std::uint64_t dbSize = 0;
    rc = db.Identity(&id);
    if (rc == 0)
        rc = db.Size(&dbSize);
    if (rc != 0)
        return rc;
    if (id.device == GetU64(h + 24) && id.inode == GetU64(h + 32) && dbSize >= *origSize) {
        *belongs = Belongs::kByIdentity;
    } else {
        // A copy: as long as the file was during the transaction, and its
        // head as it was before it or after it.
        const std::uint64_t newSize = v1 ? 0 : GetU64(h + 48);
        std::uint64_t sum = 0;
        const bool headMatches =
            (HeadChecksum(db, nonce, *origSize, &sum) && sum == GetU64(h + 56)) ||
            (HeadChecksum(db, nonce, newSize, &sum) && sum == GetU64(h + 64));
        if (v1 || dbSize < *origSize || dbSize > newSize || !headMatches) {
            *state = JournalState::kForeign;
            return 0;
        }
        *belongs = Belongs::kByHead;
    }
    if (count > (size - headerSize) / (kRecordHead + 1 + kRecordTail))
        return 0;
    std::uint64_t at = headerSize;
    std::vector<std::uint8_t> buf;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t head[kRecordHead];
        if (at + kRecordHead > size || journal.Read(at, head, sizeof head) != 0)
            return 0;
        const std::uint64_t pos = GetU64(head);
        const std::uint32_t n = codec::GetU32(head + 8);
        if (n == 0 || n > kP || pos % kP != 0 || pos + n > *origSize ||
            at + kRecordHead + n + kRecordTail > size)
            return 0;
        buf.resize(kRecordHead + n + kRecordTail);
        if (journal.Read(at, buf.data(), buf.size()) != 0)
            return 0;
        if (GetU64(buf.data() + kRecordHead + n) !=
            JournalChecksum(nonce, buf.data(), kRecordHead + n))
            return 0;
        JournalPage page;
        page.pos = pos;
        page.bytes.assign(buf.begin() + kRecordHead, buf.begin() + kRecordHead + n);
        pages->push_back(std::move(page));
        at += kRecordHead + n + kRecordTail;
    }
    *state = JournalState::kHot;
    return 0;
}

}  // namespace

// Takes eight bytes at a time in the machine's byte order, then the remaining 0 to 7 bytes in a
// zero-filled word: 20 bytes make two full words and one with four bytes. The length goes into the
// starting value, so that data and the same data with zeros after it start differently.
std::uint64_t JournalChecksum(std::uint64_t seed, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = Mix(seed ^ 0x9e3779b97f4a7c15ull) ^ n;
    while (n >= 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    return Mix(h);
}

namespace {
// One hook for the whole program, shared by all pagers; null means none.
WritingHook g_writingHook = nullptr;
void* g_writingHookData = nullptr;
}  // namespace

void SetWritingHook(WritingHook hook, void* data) {
    g_writingHook = hook;
    g_writingHookData = data;
}

// The hook runs in the middle of a commit, while sorted_ and run_ are in use, so it must not write
// or commit through the same Pager.
void WhileWriting() {
    if (g_writingHook != nullptr)
        g_writingHook(g_writingHookData);
}

// journalPath_ is built from the member path_, since the parameter has been moved from by then.
// That needs path_ to be declared before journalPath_ in the class.
Pager::Pager(FileSystem& fs, std::string path, std::unique_ptr<File> db, bool readOnly)
    : fs_(fs),
      path_(std::move(path)),
      journalPath_(path_ + "-journal"),
      db_(std::move(db)),
      readOnly_(readOnly) {}

int Pager::Open(FileSystem& fs, const std::string& path, bool readOnly, std::unique_ptr<Pager>* out,
                bool checked) {
    // The lock first, then the journal: a writer holds its lock while its
    // journal is hot, so a journal found under the lock was left by a crash.
    std::unique_ptr<File> db;
    int rc = fs.Open(path, readOnly ? OpenMode::kReadShared : OpenMode::kReadWrite, &db);
    if (rc != 0)
        return rc;
    std::unique_ptr<Pager> p(new Pager(fs, path, std::move(db), readOnly));
    p->checked_ = checked;
    if ((rc = p->Locate()) != 0)
        return rc;
    if (!readOnly) {
        FileInfo info;
        if ((rc = p->db_->Info(&info)) != 0)
            return rc;
        if (info.links > 1)
            return kHardLinked;  // P11
    }
    if ((rc = p->db_->Size(&p->size_)) != 0)
        return rc;
    if (fs.Exists(p->journalPath_) && (rc = p->Recover(!readOnly)) != 0)
        return rc;
    *out = std::move(p);
    return 0;
}

int Pager::Create(FileSystem& fs, const std::string& path, std::unique_ptr<Pager>* out) {
    std::unique_ptr<File> db;
    int rc = fs.Open(path, OpenMode::kCreate, &db);
    if (rc != 0)
        return rc;
    std::unique_ptr<Pager> p(new Pager(fs, path, std::move(db), false));
    rc = p->Locate();
    // A journal left by an earlier file of this name is not this one's; a
    // link or what is not a regular file there is left alone, and the new
    // file goes again (P10).
    if (rc == 0 && fs.Exists(p->journalPath_)) {
        std::unique_ptr<File> old;
        rc = fs.Open(p->journalPath_, OpenMode::kReadJournal, &old);
        old.reset();
        if (rc == 0 || rc == kFileNotOpened)
            rc = fs.Remove(p->journalPath_) == kNoPermission ? kNoPermission : 0;
    }
    if (rc != 0) {
        p.reset();
        fs.Remove(path);
        return rc;
    }
    *out = std::move(p);
    return 0;
}

// The content is synced before the name, so that the directory entry is made lasting only once the
// file behind it is.
int Pager::Created() {
    int rc = db_->Sync();
    if (rc == 0)
        rc = fs_.SyncDirectory(path_);
    return rc;
}

int Pager::Locate() {
    // The name as the links resolve it now must still lead to the file that
    // was opened; else it was changed in between, and the journal would be
    // looked for beside another file.
    resolved_ = fs_.Canonical(path_);
    FileInfo opened, named;
    int rc = db_->Info(&opened);
    if (rc != 0)
        return rc;
    if (fs_.InfoOf(resolved_, &named) != 0 || !(named.id == opened.id))
        return kFileNotOpened;
    journalPath_ = resolved_ + "-journal";
    return 0;
}

int Pager::TakePermissions(const FileInfo& info) {
    const std::uint32_t mode = info.mode | 0600;
    int rc = readOnly_ ? 0 : db_->SetPermissions(mode, info.group);
    if (rc == 0 && journal_)
        rc = journal_->SetPermissions(mode, info.group);
    return rc;
}

int Pager::MakeJournal(std::unique_ptr<File>* out) {
    int rc = fs_.Open(journalPath_, OpenMode::kNewBeside, out);
    if (rc == kFileExists)
        rc = kUnsafeName;  // something was put there since it was looked at
    // It holds the file's bytes: it may be read by whoever may read the file.
    if (rc == 0)
        rc = GivePermissions(**out);
    if (rc == 0)
        rc = fs_.SyncDirectory(path_);  // the journal's name must outlast a crash
    if (rc != 0) {
        out->reset();
        fs_.Remove(journalPath_);
    }
    return rc;
}

int Pager::Recover(bool writable) {
    std::unique_ptr<File> j;
    int rc = fs_.Open(journalPath_, writable ? OpenMode::kJournal : OpenMode::kReadJournal, &j);
    if (rc == kFileNotOpened)
        return 0;  // gone since it was seen
    if (rc == kUnsafeName && !writable)
        return 0;  // a link, or what is not a regular file, is no journal: nothing is read from it
    if (rc != 0)
        return rc;  // the same, for update: refused (P10)
    hadJournal_ = true;
    JournalState state = JournalState::kNotHot;
    Belongs belongs = Belongs::kByIdentity;
    std::vector<JournalPage> pages;
    std::uint64_t origSize = 0;
    rc = ReadJournal(*j, *db_, &state, &belongs, &pages, &origSize);
    if (rc != 0)
        return rc;
    if (!writable) {
        // Reading writes nothing (P9): a hot journal is undone in memory,
        // and every journal stays where it is.
        if (state == JournalState::kForeign) {
            hadJournal_ = false;
            recovery_ = Recovery::kForeignJournalLeft;
        }
        if (state != JournalState::kHot)
            return 0;
        for (JournalPage& page : pages) {
            Page& p = pages_[page.pos / kP];
            p.bytes.fill(0);
            std::copy(page.bytes.begin(), page.bytes.end(), p.bytes.begin());
        }
        size_ = origSize;
        recovery_ = Recovery::kRolledBackInMemory;
        return 0;
    }
    switch (state) {
        case JournalState::kNotHot: {
            // Empty, it is the journal a crash left armed: it stays, and
            // vouches for the file (P6). Else it undoes nothing and goes.
            std::uint64_t size = 0;
            FileInfo info;
            if (j->Size(&size) == 0 && size == 0 && j->Info(&info) == 0 && info.links == 1)
                return KeepArmed(std::move(j));
            j.reset();
            return fs_.Remove(journalPath_) == 0 ? 0 : kNoPermission;
        }
        case JournalState::kForeign:
            j.reset();
            hadJournal_ = false;
            recovery_ = Recovery::kForeignJournal;
            fs_.Rename(journalPath_, journalPath_ + "-other");
            return 0;
        case JournalState::kHot:
            break;
    }
    if (belongs == Belongs::kByHead && !checked_)
        return kNotClosedProperly;  // a copy: checked before it is written (P8)
    for (const JournalPage& page : pages) {
        rc = db_->Write(page.pos, page.bytes.data(), page.bytes.size());
        if (rc != 0)
            return rc;
    }
    rc = db_->Resize(origSize);
    if (rc == 0)
        rc = db_->Sync();
    if (rc != 0)
        return rc;
    // Only now may the journal go (P3): it is emptied and kept, armed, so
    // that the file is never without one from here on (P6).
    rc = j->Resize(0);
    if (rc == 0)
        rc = j->Sync();
    if (rc == 0)
        rc = KeepArmed(std::move(j));
    if (rc != 0)
        return rc;
    size_ = origSize;
    recovery_ = Recovery::kRolledBack;
    return 0;
}

int Pager::GivePermissions(File& beside) {
    FileInfo own;
    int rc = db_->Info(&own);
    if (rc == 0)
        rc = beside.SetPermissions(own.mode | 0600, own.group);
    return rc;
}

int Pager::KeepArmed(std::unique_ptr<File> journal) {
    if (int rc = GivePermissions(*journal))
        return rc;
    journal_ = std::move(journal);
    armed_ = true;
    return 0;
}

int Pager::Arm() {
    if (readOnly_)
        return kReadOnly;
    if (armed_)
        return 0;
    int rc = MakeJournal(&journal_);
    if (rc == 0)
        rc = journal_->Sync();
    if (rc != 0) {
        journal_.reset();
        return rc;
    }
    armed_ = true;
    return 0;
}

// Write and Resize call this before they change the file outside a transaction, so that no journal
// stands beside a file changed without one. A journal that is already gone counts as removed; any
// other failure becomes kWriteFailed.
int Pager::Disarm() {
    journal_.reset();
    armed_ = false;
    int rc = fs_.Remove(journalPath_);
    if (rc == kFileNotOpened)
        rc = 0;
    if (rc == 0)
        rc = fs_.SyncDirectory(path_);
    return rc != 0 ? kWriteFailed : 0;
}

Pager::Page* Pager::PageFor(std::uint64_t index, bool whole, int* rc) {
    auto it = pages_.find(index);
    if (it != pages_.end())
        return &it->second;
    Page& p = pages_[index];
    const std::uint64_t off = index * kP, disk = OnDisk();
    if (whole) {
        // About to be written whole: what the file holds is not needed (the
        // commit reads the old bytes for the journal from the file itself).
    } else if (const long slot = SlotOf(index); slot >= 0) {
        // Back from the scratch file (P13).
        *rc = scratch_->Read(static_cast<std::uint64_t>(slot) * kP, p.bytes.data(), kP);
        if (*rc != 0) {
            pages_.erase(index);
            return nullptr;
        }
    } else if (off < disk) {
        p.bytes.fill(0);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kP, disk - off));
        *rc = db_->Read(off, p.bytes.data(), n);
        if (*rc != 0) {
            pages_.erase(index);
            return nullptr;
        }
    } else {
        p.bytes.fill(0);
    }
    if (!bulk_ && off < origSize_)
        ++oldPages_;  // its old bytes go to the journal at the commit
    return &p;
}

int Pager::Read(std::uint64_t pos, void* buf, std::size_t n) {
    if (pos > size_ || n > size_ - pos)
        return kReadFailed;
    const std::uint64_t disk = OnDisk();
    if (pages_.empty() && slots_ == 0 && pos + n <= disk)
        return db_->Read(pos, buf, n);
    auto* out = static_cast<std::uint8_t*>(buf);
    std::uint64_t at = pos;
    std::size_t left = n;
    while (left > 0) {
        const std::uint64_t index = at / kP;
        const std::size_t inPage = static_cast<std::size_t>(at % kP);
        std::size_t take = std::min<std::size_t>(kP - inPage, left);
        auto it = pages_.find(index);
        if (it != pages_.end()) {
            std::memcpy(out, it->second.bytes.data() + inPage, take);
        } else if (const long slot = SlotOf(index); slot >= 0) {
            if (int rc = scratch_->Read(static_cast<std::uint64_t>(slot) * kP + inPage, out, take))
                return rc;
        } else if (at < disk) {
            // A run of pages that the transaction has not changed.
            std::uint64_t end = at + take;
            while (end < pos + n && end < disk && pages_.count(end / kP) == 0 &&
                   SlotOf(end / kP) < 0)
                end = std::min<std::uint64_t>((end / kP + 1) * kP, pos + n);
            const std::uint64_t fromDisk = std::min(end, disk) - at;
            if (int rc = db_->Read(at, out, static_cast<std::size_t>(fromDisk)))
                return rc;
            std::memset(out + fromDisk, 0, static_cast<std::size_t>(end - at - fromDisk));
            take = static_cast<std::size_t>(end - at);
        } else {
            std::memset(out, 0, take);  // grown inside the transaction
        }
        out += take;
        at += take;
        left -= take;
    }
    return 0;
}

// Differs from WriteSafely only outside a transaction, where it first takes away an armed journal.
int Pager::Write(std::uint64_t pos, const void* buf, std::size_t n) {
    if (readOnly_)
        return kReadOnly;
    if (!inTransaction_ && armed_) {
        if (int rc = Disarm())
            return rc;
    }
    return WriteSafely(pos, buf, n);
}

int Pager::WriteSafely(std::uint64_t pos, const void* buf, std::size_t n) {
    if (readOnly_)
        return kReadOnly;
    if (!inTransaction_) {
        int rc = db_->Write(pos, buf, n);
        if (rc == 0)
            size_ = std::max<std::uint64_t>(size_, pos + n);
        return rc;
    }
    const auto* in = static_cast<const std::uint8_t*>(buf);
    std::uint64_t at = pos;
    std::size_t left = n;
    while (left > 0) {
        const std::uint64_t index = at / kP;
        const std::size_t inPage = static_cast<std::size_t>(at % kP);
        const std::size_t take = std::min<std::size_t>(kP - inPage, left);
        if (!savepoints_.empty()) {
            Savepoint& sp = savepoints_.back();
            if (sp.before.count(index) == 0) {
                auto it = pages_.find(index);
                sp.before.emplace(index, it == pages_.end()
                                             ? std::nullopt
                                             : std::optional<std::array<std::uint8_t, kPageSize>>(
                                                   it->second.bytes));
            }
        }
        int rc = 0;
        Page* p = PageFor(index, inPage == 0 && take == kP, &rc);
        if (p == nullptr)
            return rc;
        std::memcpy(p->bytes.data() + inPage, in, take);
        if (p->epoch != epoch_) {
            p->epoch = epoch_;
            ++p->epochs;
        }
        p->written = true;
        in += take;
        at += take;
        left -= take;
    }
    size_ = std::max<std::uint64_t>(size_, pos + n);
    if (large_ && pages_.size() > memoryPages_ && savepoints_.empty() && !noScratch_)
        ToScratch();
    return 0;
}

// P13: the pages in memory go to their slots of the scratch file (their old
// bytes are the file's). A page whose slot cannot be written stays in
// memory, and so do all later ones.
void Pager::ToScratch() {
    if (!scratch_ && fs_.OpenScratch(path_, &scratch_) != 0) {
        scratch_.reset();
        noScratch_ = true;
        return;
    }
    // The pages not written since the last spill go; those written since
    // (the hot ones: headers, the free-space index, the nodes being filled)
    // stay, unless they are most of them.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> going;  // slot, page
    for (auto& [index, page] : pages_) {
        if (!page.written)
            going.emplace_back(0, index);
        page.written = false;
    }
    if (going.size() < memoryPages_ / 2) {
        going.clear();
        for (const auto& entry : pages_) going.emplace_back(0, entry.first);
    }
    for (auto& [slot, index] : going) {
        if (scratchSlots_.size() <= index)
            scratchSlots_.resize(std::max<std::size_t>(index + 1, scratchSlots_.size() * 2), 0);
        if (scratchSlots_[index] == 0)
            scratchSlots_[index] = ++slots_;
        slot = scratchSlots_[index] - 1;
    }
    // Written a run of neighbouring slots at a time.
    std::sort(going.begin(), going.end());
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < going.size();) {
        std::size_t j = i;
        run.clear();
        while (j < going.size() && going[j].first == going[i].first + (j - i) &&
               run.size() < kRunBytes) {
            const auto& bytes = pages_.find(going[j].second)->second.bytes;
            run.insert(run.end(), bytes.begin(), bytes.end());
            ++j;
        }
        if (scratch_->Write(static_cast<std::uint64_t>(going[i].first) * kP, run.data(),
                            run.size()) != 0) {
            // What was not written stays in memory, from here on all of it.
            noScratch_ = true;
            return;
        }
        for (; i < j; ++i) {
            if (pages_.erase(going[i].second) != 0 && OldBytes(going[i].second) > 0)
                --oldPages_;
        }
    }
}

int Pager::PageBytes(std::uint64_t index, std::uint8_t* out) {
    const auto it = pages_.find(index);
    if (it != pages_.end()) {
        std::copy(it->second.bytes.begin(), it->second.bytes.end(), out);
        return 0;
    }
    return scratch_->Read(static_cast<std::uint64_t>(SlotOf(index)) * kP, out, kP);
}

int Pager::Size(std::uint64_t* size) {
    *size = size_;
    return 0;
}

int Pager::Resize(std::uint64_t size) {
    if (readOnly_)
        return kReadOnly;
    if (!inTransaction_) {
        if (armed_) {
            if (int rc = Disarm())
                return rc;
        }
        int rc = db_->Resize(size);
        if (rc == 0)
            size_ = size;
        return rc;
    }
    // Inside a transaction the file only grows; the space is taken at commit.
    if (size < size_)
        return kTransactionState;
    // No pages are made for the added range: Read fills it with zeros and WritePages lengthens the
    // file.
    size_ = size;
    return 0;
}

// Inside a transaction the file holds none of the changes yet, and Commit does its own syncs.
int Pager::Sync() {
    if (readOnly_ || inTransaction_)
        return 0;
    return db_->Sync();
}

int Pager::Begin(bool bulk, bool large) {
    if (readOnly_)
        return kReadOnly;
    if (!inTransaction_) {
        inTransaction_ = true;
        origSize_ = size_;
        nonce_ = NewNonce();
        if (!bulk || size_ > kBulkLimit) {
            large_ = large;
            return 0;
        }
        // The whole file into the journal, which is hot from now on (P12).
        int rc = 0;
        try {
            sorted_.clear();
            for (std::uint64_t index = 0; index * kP < origSize_; ++index) sorted_.push_back(index);
            run_.reserve(kRunBytes + kP);
            journalRun_.reserve(kRunBytes);
            originals_.clear();
            originals_.reserve(static_cast<std::size_t>(origSize_));
            rc = WriteJournal(true);
        } catch (const std::bad_alloc&) {
            rc = kNoMemory;
        }
        sorted_.clear();
        if (rc != 0) {
            // Nothing of the file was written: the journal undoes nothing.
            if (journal_ && journal_->Resize(0) == 0)
                journal_->Sync();
            EndTransaction();
            return rc;
        }
        journalHot_ = true;
        bulk_ = true;
        dbSize_ = origSize_;
        return 0;
    }
    Savepoint sp;
    sp.size = size_;
    savepoints_.push_back(std::move(sp));
    return 0;
}

int Pager::Rollback() {
    if (bulk_) {
        // The file may hold pages of the transaction already: the old bytes
        // go back before the journal is emptied (P12).
        int rc = spilled_ ? PlayBack() : 0;
        if (rc == 0)
            rc = journal_->Resize(0);
        if (rc == 0)
            rc = journal_->Sync();
        if (rc == 0)
            journalHot_ = false;
        size_ = origSize_;
        EndTransaction();
        return rc;
    }
    if (!savepoints_.empty()) {
        Savepoint sp = std::move(savepoints_.back());
        savepoints_.pop_back();
        for (auto& [index, before] : sp.before) {
            if (before) {
                pages_[index].bytes = std::move(*before);
            } else if (pages_.erase(index) != 0 && OldBytes(index) > 0) {
                --oldPages_;
            }
        }
        size_ = sp.size;
        return 0;
    }
    if (inTransaction_) {
        size_ = origSize_;
        EndTransaction();
    }
    return 0;
}

void Pager::EndTransaction() {
    pages_.clear();
    oldPages_ = 0;
    std::vector<std::uint8_t>().swap(originals_);
    savepoints_.clear();
    inTransaction_ = false;
    bulk_ = false;
    spilled_ = false;
    scratch_.reset();
    noScratch_ = false;
    large_ = false;
    oldInScratch_ = false;
    std::vector<std::uint32_t>().swap(scratchSlots_);
    slots_ = 0;
}

// Writes the journal a run at a time (P2 a): the header, then each page
// changed below the old length with its bytes as the file still has them.
// Each run is handed to the disk at once, and then waited for a run at a
// time, so that the program's writing hook is called in between; the sync
// at the end has little left to do.
int Pager::WriteJournal(bool bulk) {
    std::uint32_t count = 0;
    std::size_t total = kJournalHeaderSize;
    for (std::uint64_t index : sorted_) {
        if (const std::size_t n = OldBytes(index); n > 0) {
            ++count;
            total += kRecordHead + n + kRecordTail;
        }
    }
    if (!journal_) {
        if (int rc = MakeJournal(&journal_))
            return rc;
    }
    // The head before and after the transaction (P3): the file's own, which
    // a transaction leaves as it was until its commit; then as reads see it.
    std::uint8_t head[kHeadBytes] = {};
    const std::uint64_t before = std::min<std::uint64_t>(origSize_, kHeadBytes);
    if (before > 0) {
        if (int rc = db_->Read(0, head, static_cast<std::size_t>(before)))
            return rc;
    }
    const std::uint64_t headBefore = HeadSum(nonce_, head, before);
    const std::uint64_t after = std::min<std::uint64_t>(size_, kHeadBytes);
    if (int rc = Read(0, head, static_cast<std::size_t>(after)))
        return rc;
    // A bulk transaction's length after it is not known yet: any, and its
    // head after it is the head before, which the file keeps until the
    // commit (P12).
    const std::uint64_t headAfter = bulk ? headBefore : HeadSum(nonce_, head, after);
    journalRun_.assign(kJournalHeaderSize, 0);
    std::uint8_t* h = journalRun_.data();
    std::memcpy(h, kMagic, sizeof kMagic);
    codec::PutU32(h + 8, static_cast<std::uint32_t>(kP));
    codec::PutU32(h + 12, nonce_);
    PutU64(h + 16, origSize_);
    FileId id;
    if (int rc = db_->Identity(&id))
        return rc;
    PutU64(h + 24, id.device);
    PutU64(h + 32, id.inode);
    codec::PutU32(h + 40, count);
    PutU64(h + 48, bulk ? ~std::uint64_t{0} : size_);
    PutU64(h + 56, headBefore);
    PutU64(h + 64, headAfter);
    PutU64(h + kHeaderChecked, JournalChecksum(nonce_, h, kHeaderChecked));

    const bool inParts = total > kRunBytes;
    std::vector<std::pair<std::uint64_t, std::size_t>> runs;  // written, when in parts
    std::uint64_t at = 0;                                     // where journalRun_ goes
    auto writeRun = [&]() -> int {
        WhileWriting();
        int rc = journal_->Write(at, journalRun_.data(), journalRun_.size());
        if (rc == 0 && inParts) {
            rc = journal_->WriteOut(at, journalRun_.size(), false);
            runs.emplace_back(at, journalRun_.size());
        }
        at += journalRun_.size();
        journalRun_.clear();
        return rc;
    };
    // The old bytes are read a run of neighbouring pages at a time. A large
    // transaction whose pages went to the scratch file keeps them there too,
    // after the pages' slots, a run at a time (P13).
    oldInScratch_ = large_ && scratch_ != nullptr;
    keptOld_ = static_cast<std::uint64_t>(slots_) * kP;
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < sorted_.size();) {
        if (OldBytes(sorted_[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        std::size_t bytes = 0;
        while (j < sorted_.size() && sorted_[j] == sorted_[i] + (j - i) &&
               OldBytes(sorted_[j]) > 0 && bytes < kRunBytes)
            bytes += OldBytes(sorted_[j++]);
        const std::size_t from = originals_.size();
        originals_.resize(from + bytes);
        if (int rc = db_->Read(sorted_[i] * kP, originals_.data() + from, bytes))
            return rc;
        const std::uint8_t* old = originals_.data() + from;
        for (; i < j; ++i) {
            const auto n = static_cast<std::uint32_t>(OldBytes(sorted_[i]));
            if (journalRun_.size() + kRecordHead + n + kRecordTail > kRunBytes) {
                if (int rc = writeRun())
                    return rc;
            }
            const std::size_t r = journalRun_.size();
            journalRun_.resize(r + kRecordHead + n + kRecordTail);
            std::uint8_t* p = journalRun_.data() + r;
            PutU64(p, sorted_[i] * kP);
            codec::PutU32(p + 8, n);
            std::memcpy(p + kRecordHead, old, n);
            PutU64(p + kRecordHead + n, JournalChecksum(nonce_, p, kRecordHead + n));
            old += n;
        }
        if (oldInScratch_) {
            if (int rc = scratch_->Write(keptOld_ + kept, originals_.data() + from, bytes))
                return rc;
            kept += bytes;
            originals_.resize(from);
        }
    }
    int rc = journalRun_.empty() ? 0 : writeRun();
    for (const auto& [off, n] : runs) {
        if (rc != 0)
            break;
        WhileWriting();
        rc = journal_->WriteOut(off, n, true);
    }
    WhileWriting();
    if (rc == 0)
        rc = journal_->Sync();
    return rc;
}

int Pager::WritePages() {
    if (int rc = WriteRuns(true))
        return rc;
    return db_->Sync();
}

// Writes the changed pages in sorted_ into the file in runs; `handOut` when
// a sync follows, which the runs are handed to the disk for and waited for
// a part at a time (see WriteJournal). A spill leaves them to the
// operating system: pages written again before they reach the disk reach
// it once.
int Pager::WriteRuns(bool handOut) {
    if (size_ > (bulk_ ? dbSize_ : origSize_)) {
        // Growth first: a full disk shows before anything is overwritten.
        if (int rc = db_->Resize(size_))
            return rc;
        if (bulk_)
            dbSize_ = size_;
    }
    const bool inParts = handOut && sorted_.size() * kP > kRunBytes;
    std::vector<std::pair<std::uint64_t, std::size_t>> written;  // the runs, when in parts
    for (std::size_t i = 0; i < sorted_.size();) {
        std::size_t j = i;
        run_.clear();
        while (j < sorted_.size() && sorted_[j] == sorted_[i] + (j - i) &&
               run_.size() < kRunBytes) {
            run_.resize(run_.size() + kP);
            if (int rc = PageBytes(sorted_[j], run_.data() + run_.size() - kP))
                return rc;
            ++j;
        }
        const std::uint64_t off = sorted_[i] * kP;
        const std::uint64_t n = std::min<std::uint64_t>(run_.size(), size_ > off ? size_ - off : 0);
        if (n > 0) {
            if (int rc = db_->Write(off, run_.data(), static_cast<std::size_t>(n)))
                return rc;
            // Handed to the disk at once, waited for below (see WriteJournal).
            if (inParts) {
                if (int rc = db_->WriteOut(off, static_cast<std::size_t>(n), false))
                    return rc;
                written.emplace_back(off, static_cast<std::size_t>(n));
            }
        }
        i = j;
        WhileWriting();
    }
    for (const auto& [off, n] : written) {
        if (int rc = db_->WriteOut(off, n, true))
            return rc;
        WhileWriting();
    }
    return 0;
}

// The pages changed in the most spill epochs (since each came into
// memory) stay, up to `keep` bytes of them: they are the ones that change
// again and again (the ends of the growing runs of an index, the records
// of counts much used, the headers), so that writing them now would only
// mean writing them again. The others go to the file.
int Pager::Spill(std::size_t keep) {
    if (!bulk_ || pages_.empty())
        return 0;
    const std::size_t kept = keep / (sizeof(Page) + 32);
    try {
        std::vector<std::pair<std::uint32_t, std::uint64_t>> byUse;  // epochs changed, page
        byUse.reserve(pages_.size());
        for (const auto& [index, page] : pages_)
            if (index * kP >= kHeadBytes)  // the head stays as it was (P12)
                byUse.emplace_back(page.epochs, index);
        if (byUse.size() <= kept) {
            byUse.clear();  // all of them stay
        } else {
            std::nth_element(byUse.begin(), byUse.end() - static_cast<std::ptrdiff_t>(kept),
                             byUse.end());
            byUse.resize(byUse.size() - kept);
        }
        sorted_.clear();
        sorted_.reserve(byUse.size());
        for (const auto& [epochs, index] : byUse) sorted_.push_back(index);
        std::sort(sorted_.begin(), sorted_.end());
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    spilled_ = true;  // from the first write on, the file may differ
    const int rc = WriteRuns(false);
    if (rc == 0)
        for (std::uint64_t index : sorted_) pages_.erase(index);
    sorted_.clear();
    ++epoch_;
    return rc;
}

// Puts the old bytes back (P2 failed half way, or a bulk transaction
// undone), from the copy the journal was written from: of the pages
// changed (in memory, or in the scratch file, P13), or in a bulk
// transaction of the whole file.
int Pager::PlayBack() {
    if (bulk_) {
        if (origSize_ > 0) {
            if (int rc = db_->Write(0, originals_.data(), static_cast<std::size_t>(origSize_)))
                return rc;
        }
        int rc = db_->Resize(origSize_);
        if (rc == 0)
            rc = db_->Sync();
        return rc;
    }
    const std::uint8_t* old = originals_.data();
    std::uint8_t page[kP];
    std::uint64_t kept = 0;
    for (std::uint64_t index : sorted_) {
        const std::size_t n = OldBytes(index);
        if (n == 0)
            continue;
        if (oldInScratch_) {
            if (int rc = scratch_->Read(keptOld_ + kept, page, n))
                return rc;
            kept += n;
            old = page;
        }
        if (int rc = db_->Write(index * kP, old, n))
            return rc;
        if (!oldInScratch_)
            old += n;
    }
    int rc = db_->Resize(origSize_);
    if (rc == 0)
        rc = db_->Sync();
    return rc;
}

int Pager::Commit(bool* broken) {
    *broken = false;
    if (!savepoints_.empty()) {
        Savepoint sp = std::move(savepoints_.back());
        savepoints_.pop_back();
        if (!savepoints_.empty()) {
            auto& parent = savepoints_.back().before;
            for (auto& [index, before] : sp.before) parent.try_emplace(index, std::move(before));
        }
        return 0;
    }
    if (!inTransaction_)
        return kTransactionState;
    if (!bulk_ && pages_.empty() && slots_ == 0 && size_ == origSize_) {
        EndTransaction();
        return 0;
    }
    // What the writing needs is taken before anything is written, so that
    // no allocation can fail half way through it.
    try {
        sorted_.clear();
        sorted_.reserve(pages_.size() + slots_);
        for (const auto& [index, page] : pages_) sorted_.push_back(index);
        // And those in the scratch file (P13) that are not in memory again.
        for (std::size_t index = 0; slots_ > 0 && index < scratchSlots_.size(); ++index)
            if (scratchSlots_[index] != 0 && pages_.count(index) == 0)
                sorted_.push_back(index);
        std::sort(sorted_.begin(), sorted_.end());
        run_.reserve(kRunBytes + kP);
        if (!bulk_) {
            journalRun_.reserve(kRunBytes);
            std::size_t old = 0;
            for (std::uint64_t index : sorted_) old += OldBytes(index);
            // With the scratch file (P13) only a run of them at a time.
            if (large_ && scratch_)
                old = std::min(old, kRunBytes + kP);
            originals_.clear();
            originals_.reserve(old);
        }
    } catch (const std::bad_alloc&) {
        if (bulk_) {
            *broken = Rollback() != 0;
            return kNoMemory;
        }
        size_ = origSize_;
        EndTransaction();
        return kNoMemory;
    }
    int rc = 0;
    if (!bulk_) {  // a bulk transaction's journal is written already (P12)
        try {
            rc = WriteJournal(false);
        } catch (const std::bad_alloc&) {
            rc = kNoMemory;
        }
    }
    if (rc != 0) {
        // The file is untouched; the journal, whatever part of it was
        // written, undoes nothing that happened.
        if (journal_ && journal_->Resize(0) == 0)
            journal_->Sync();
        size_ = origSize_;
        EndTransaction();
        return rc;
    }
    journalHot_ = true;
    rc = WritePages();
    if (rc != 0) {
        // Put the old bytes back while they are at hand; failing that, the
        // journal does it at the next open.
        if (PlayBack() == 0 && journal_->Resize(0) == 0 && journal_->Sync() == 0)
            journalHot_ = false;
        else
            *broken = true;
        size_ = origSize_;
        EndTransaction();
        return rc;
    }
    rc = journal_->Resize(0);
    if (rc == 0)
        rc = journal_->Sync();
    if (rc != 0) {
        // Written and synced, but the journal may still undo it at the next
        // open: it counts as not done, so the old bytes go back now as well;
        // and a journal that may still be hot cannot take the next
        // transaction, so nothing more may be written.
        PlayBack();
        *broken = true;
        size_ = origSize_;
        EndTransaction();
        return rc;
    }
    journalHot_ = false;
    armed_ = true;
    EndTransaction();
    return 0;
}

void Pager::Close() {
    // A hot journal is left in place for the next Open to undo. Changes of a transaction still
    // open are not written.
    const bool removeJournal = journal_ != nullptr && !journalHot_;
    journal_.reset();
    if (removeJournal)
        fs_.Remove(journalPath_);
    db_.reset();
}

}  // namespace tabrixdb
