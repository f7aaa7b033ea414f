/*
 * Gives one open catalogue a typed interface over the database handler. A catalogue owns a slot,
 * and the slot times the files per catalogue gives the base number from which its data and index
 * files are counted. Scans share one key buffer in the catalogue, while searches keep their place
 * in a key of the caller's. Changes are counted in `told_` and passed to the watchers; a
 * transaction compares that counter with its value at the start to decide whether watchers must be
 * told that changes were undone.
 */
#include "store/Catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "Ops.h"
#include "Report.h"
#include "Verify.h"
#include "platform/Assert.h"
#include "platform/PathText.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

namespace {

using internal::kIndexArticleName;
using internal::kIndexKeywordName;
using internal::kIndexKeywordUsage;
using internal::kIndexLocationName;
using internal::kIndexLocationUsage;

// Indexed by the numeric value of Order, so the entries must stand in the order of its
// enumerators.
constexpr int kIndexOf[] = {
    kArticleNameIndex,  kArticleLocationIndex, kArticleKeywordIndex, kKeywordNameIndex,
    kKeywordUsageIndex, kLocationNameIndex,    kLocationUsageIndex,
};

constexpr int TypeOf(KeywordOrder order) {
    return order == KeywordOrder::ByUsage ? kIndexKeywordUsage : kIndexKeywordName;
}

constexpr int TypeOf(LocationOrder order) {
    return order == LocationOrder::ByUsage ? kIndexLocationUsage : kIndexLocationName;
}

int DataFile(RecordKind kind) {
    switch (kind) {
        case RecordKind::Article:
            return kArticleData;
        case RecordKind::Keyword:
            return kKeywordData;
        case RecordKind::Location:
            return kLocationData;
    }
    // Reached only by a value outside the enumeration.
    return kArticleData;
}

// The articles of one catalogue in name order, over its files.
class FileArticleOrder final : public ArticleOrder {
  public:
    explicit FileArticleOrder(Catalogue& catalogue) : catalogue_(catalogue) {}

    Result<std::uint32_t> count() override {
        const Result<std::int32_t> n = catalogue_.recordCount(RecordKind::Article);
        // A negative count becomes 0 before the conversion to unsigned, which would make it huge.
        return {n.value > 0 ? static_cast<std::uint32_t>(n.value) : 0, n.status};
    }
    Found first() override { return catalogue_.first(Order::ArticleName); }
    Found last() override { return catalogue_.last(Order::ArticleName); }
    Status read(RecPos position, ArticleRecord& record) override {
        return catalogue_.read(position, record);
    }
    // The position is ignored: the neighbour is found from the record's name key, without touching
    // the catalogue's shared scan key.
    Found next(RecPos, const ArticleRecord& record) override { return catalogue_.findNext(record); }
    Found previous(RecPos, const ArticleRecord& record) override {
        return catalogue_.findPrevious(record);
    }
    Found atPercent(int percent) override {
        return catalogue_.atPercent(Order::ArticleName, percent);
    }
    Status walk(const std::function<bool(RecPos)>& visit) override {
        return catalogue_.walk(Order::ArticleName, visit);
    }

  private:
    Catalogue& catalogue_;
};

}  // namespace

// The article order keeps a reference to this object, so a catalogue must stay at its address; it
// is handed out by pointer.
Catalogue::Catalogue(int slot, std::string path, bool readOnly)
    : slot_(slot),
      path_(std::move(path)),
      readOnly_(readOnly),
      articles_(std::make_unique<FileArticleOrder>(*this)) {}

Catalogue::Opened Catalogue::Create(int slot, const std::string& path) {
    TABRIX_ASSERT(slot >= 0 && slot < kMaxCatalogues);
    Status status = internal::CreateFiles(slot * kFilesPerCatalogue, path);
    if (!status.ok())
        return {nullptr, status};
    return {std::unique_ptr<Catalogue>(new Catalogue(slot, path, false)), {}};
}

// Describes the file that the path leads to, following links. It gives nothing when the file
// cannot be examined.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Seconds and nanoseconds as one number: 2 s and 5 ns become 2000000005.
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

Catalogue::Opened Catalogue::Open(int slot, const std::string& path, Access access) {
    TABRIX_ASSERT(slot >= 0 && slot < kMaxCatalogues);
    // Taken before the files are opened, so that it describes the file as it was before the
    // opening could touch it.
    const std::optional<FileIdentity> found = IdentityOf(path);
    bool readOnly = false;
    Status status = internal::OpenFiles(slot * kFilesPerCatalogue, path, access, &readOnly);
    if (!status.ok())
        return {nullptr, status};
    std::unique_ptr<Catalogue> opened(new Catalogue(slot, path, readOnly));
    opened->identityAtOpen_ = found;
    return {std::move(opened), {}};
}

// Drops the status of the closing. A caller who needs it calls close() first, after which this
// does nothing.
Catalogue::~Catalogue() {
    close();
}

// Watchers hear of it twice, once while the files can still be read and once when they are closed.
// They must not register or unregister during these calls, which run over the list of watchers.
Status Catalogue::close() {
    if (!open_)
        return {};
    for (ArticleWatcher* w : watchers_) w->catalogueClosing();
    // Cleared before the files are closed, so a failed close is reported once and not tried again.
    open_ = false;
    const Status closed = internal::CloseFiles(baseFile());
    for (ArticleWatcher* w : watchers_) w->catalogueClosed();
    return closed;
}

void Catalogue::setRepairOffer(std::function<void()> offer) {
    repairOffer_ = std::move(offer);
}

int Catalogue::file(Order order) const {
    return baseFile() + kIndexOf[static_cast<int>(order)];
}

Result<std::int32_t> Catalogue::recordCount(RecordKind kind) {
    return internal::NumRecords(baseFile() + DataFile(kind));
}

Result<std::int32_t> Catalogue::entryCount(Order order) {
    return internal::NumKeys(file(order));
}

Status Catalogue::read(RecPos position, ArticleRecord& record) {
    return internal::ReadArticle(baseFile() + kArticleData, position, record);
}

Status Catalogue::read(RecPos position, KeywordRecord& record) {
    return internal::ReadKeyword(baseFile() + kKeywordData, position, record);
}

Status Catalogue::read(RecPos position, LocationRecord& record) {
    return internal::ReadLocation(baseFile() + kLocationData, position, record);
}

// The find functions build their key from the record given and do not use the shared scan key, so
// they can be called in the middle of a walk.
Found Catalogue::find(const ArticleRecord& record) {
    return internal::FindArticle(file(Order::ArticleName), record);
}

Found Catalogue::find(KeywordOrder order, const KeywordRecord& record) {
    return internal::FindKeyword(file(OrderOf(order)), TypeOf(order), record);
}

Found Catalogue::find(LocationOrder order, const LocationRecord& record) {
    return internal::FindLocation(file(OrderOf(order)), TypeOf(order), record);
}

Found Catalogue::findNext(const ArticleRecord& record) {
    return internal::FindNextArticle(file(Order::ArticleName), kIndexArticleName, record);
}

Found Catalogue::findNext(KeywordOrder order, const KeywordRecord& record) {
    return internal::FindNextKeyword(file(OrderOf(order)), TypeOf(order), record);
}

Found Catalogue::findNext(LocationOrder order, const LocationRecord& record) {
    return internal::FindNextLocation(file(OrderOf(order)), TypeOf(order), record);
}

Found Catalogue::findPrevious(const ArticleRecord& record) {
    return internal::FindPreviousArticle(file(Order::ArticleName), kIndexArticleName, record);
}

Found Catalogue::findPrevious(KeywordOrder order, const KeywordRecord& record) {
    return internal::FindPreviousKeyword(file(OrderOf(order)), TypeOf(order), record);
}

Found Catalogue::findPrevious(LocationOrder order, const LocationRecord& record) {
    return internal::FindPreviousLocation(file(OrderOf(order)), TypeOf(order), record);
}

// Starts a scan. The key of the entry found is left in `key_`, from which next() and previous() go
// on. There is one such key for all orders, so a second scan displaces the first.
Found Catalogue::first(Order order) {
    return internal::FirstEntry(file(order), key_.data());
}

Found Catalogue::last(Order order) {
    return internal::LastEntry(file(order), key_.data());
}

Found Catalogue::next(Order order) {
    return internal::NextEntry(file(order), key_.data());
}

Found Catalogue::previous(Order order) {
    return internal::PreviousEntry(file(order), key_.data());
}

Found Catalogue::atPercent(Order order, int percent) {
    return internal::FractionEntry(file(order), key_.data(), percent);
}

// The place of the article's name key in the name index, found from the key alone.
Result<std::int32_t> Catalogue::ordinalOf(const ArticleRecord& record) {
    const ArticleNameKey key = MakeArticleNameKey(record);
    return internal::EntryOrdinal(file(Order::ArticleName), key.data());
}

Result<std::int32_t> Catalogue::ordinalOf(const ArticleNameKey& key) {
    return internal::EntryOrdinal(file(Order::ArticleName), key.data());
}

Result<std::int32_t> Catalogue::ordinalOf(KeywordOrder order, const KeywordRecord& record) {
    const KeywordKeys keys = MakeKeywordKeys(record);
    // Both keys are made from the record, and the one that belongs to the index asked is used. By
    // usage, the record must therefore carry the count that is stored.
    return internal::EntryOrdinal(file(OrderOf(order)), order == KeywordOrder::ByUsage
                                                            ? keys.usage.data()
                                                            : keys.name.data());
}

Result<std::int32_t> Catalogue::ordinalOf(LocationOrder order, const LocationRecord& record) {
    const LocationKeys keys = MakeLocationKeys(record);
    return internal::EntryOrdinal(file(OrderOf(order)), order == LocationOrder::ByUsage
                                                            ? keys.usage.data()
                                                            : keys.name.data());
}

// Visits positions in index order until `visit` returns false, which counts as success. The
// visitor must not call first(), last(), next(), previous() or atPercent() on this catalogue, as
// they move the key the walk goes on from.
Status Catalogue::walk(Order order, const std::function<bool(RecPos)>& visit) {
    Found step = first(order);
    for (; step.position != 0; step = next(order)) {
        if (!visit(step.position))
            return {};
    }
    // The step that ended the loop tells why: its status is good at the end of the index and holds
    // the error if the reading failed.
    return step.status;
}

// As walk(), with the key bytes as well. They point into the shared key and are overwritten by the
// next step, so a visitor must copy what it wants to keep.
Status Catalogue::walkKeys(Order order,
                           const std::function<bool(RecPos, const std::uint8_t*)>& visit) {
    Found step = first(order);
    for (; step.position != 0; step = next(order)) {
        if (!visit(step.position, key_.data()))
            return {};
    }
    return step.status;
}

// The place of the search is kept in the caller's `key`, which must be passed on unchanged to
// searchNext(). Several searches can thus run side by side, also during a walk.
Found Catalogue::searchFirst(ArticleKeywordKey& key, std::string_view keyword) {
    return internal::SearchFirstKeyword(baseFile(), key, keyword);
}

Found Catalogue::searchNext(ArticleKeywordKey& key, std::string_view keyword) {
    return internal::SearchNextKeyword(baseFile(), key, keyword);
}

Found Catalogue::searchFirst(ArticleLocationKey& key, const LocationCriterion& c) {
    return internal::SearchFirstLocation(baseFile(), key, c.location, c.month, c.day, c.year,
                                         c.volumeMajor, c.volumeMinor);
}

Found Catalogue::searchNext(ArticleLocationKey& key, const LocationCriterion& c) {
    return internal::SearchNextLocation(baseFile(), key, c.location, c.month, c.day, c.year,
                                        c.volumeMajor, c.volumeMinor);
}

Result<RecPos> Catalogue::addArticle(const ArticleRecord& record) {
    return internal::AddArticle(*this, record);
}

Result<bool> Catalogue::deleteArticle(RecPos position) {
    return internal::DeleteArticle(*this, position);
}

Result<Edit> Catalogue::editArticle(RecPos old, const ArticleRecord& record) {
    // Refused before anything is touched; the result then still names the old position, as
    // unchanged.
    if (readOnly_)
        return {{old, EditEnd::Unchanged}, internal::RefuseChange(*this, "EditArticleRecord")};
    return internal::EditArticle(*this, old, record);
}

// Built on the resolved path when there is one, so that the copy of a catalogue opened through a
// link lies beside the real file. The path as given serves otherwise.
std::string Catalogue::backupPath() const {
    const std::string resolved = tabrixdb::ResolvedPath(baseFile());
    return (resolved.empty() ? path_ : resolved) + ".bak";
}

// Registering twice has no effect, so one unwatch() is enough. Watchers are not owned and must
// unregister before they are destroyed.
void Catalogue::watch(ArticleWatcher* watcher) {
    if (std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
        watchers_.push_back(watcher);
}

void Catalogue::unwatch(ArticleWatcher* watcher) {
    std::erase(watchers_, watcher);
}

namespace internal {

void Watching::Added(Catalogue& catalogue, RecPos position, const ArticleRecord& article) {
    // Counted even when nobody is watching, because a transaction recognises changes by this
    // counter.
    ++catalogue.told_;
    for (ArticleWatcher* w : catalogue.watchers_) w->articleAdded(position, article);
}

bool Watching::Watched(const Catalogue& catalogue) {
    return !catalogue.watchers_.empty();
}

// Counts additions in bulk without telling anyone; meant for when Watched() is false.
void Watching::Counted(Catalogue& catalogue, std::uint64_t added) {
    catalogue.told_ += added;
}

void Watching::Removed(Catalogue& catalogue, RecPos position) {
    ++catalogue.told_;
    for (ArticleWatcher* w : catalogue.watchers_) w->articleRemoved(position);
}

}  // namespace internal

// Makes a copy when there is none, when the name is not a regular file, or when the copy has
// reached `age`. With an age of 3600 s, a copy 1800 s old is kept and one of exactly 3600 s is
// replaced. A read-only catalogue is passed over without an error.
Status Catalogue::backUpWhenOlder(std::chrono::seconds age, const platform::Clock& clock) {
    if (readOnly_)
        return {};
    struct stat st;
    const std::string copy = backupPath();
    // The copy itself: a link there says nothing of its age (it is replaced).
    if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        clock.wallTime() - std::chrono::system_clock::from_time_t(st.st_mtime) < age)
        return {};
    return backUp();
}

Status Catalogue::backUp() {
    constexpr std::string_view kWhere = "BackUpCatalogue";
    // Nothing is written for a catalogue open for reading only, beside it
    // neither (it may not be the only name of its file).
    if (readOnly_)
        return internal::RefuseChange(*this, kWhere);
    const std::string copy = backupPath();
    const int rc = tabrixdb::CopyCatalogue(baseFile(), copy.c_str());
    if (rc == 0)
        return {};
    // An unsuitable name for the copy has its own message, which names all the paths involved;
    // other failures show the handler's code. Either way the status is marked as reported, so that
    // callers do not show it again.
    if (rc == tabrixdb::kUnsafeName) {
        internal::FileMessageId(resources::kBackupUnsafeName, platform::Buttons::Ok, 0,
                                {platform::PathForText(path_), platform::PathForText(copy),
                                 platform::PathForText(copy + "-new")});
    } else {
        internal::FileErrorMessageId(
            resources::kBackupError, rc, platform::Buttons::Ok, 0,
            {platform::PathForText(path_), platform::PathForText(copy), rc});
    }
    return Status::Failure(kWhere, Fault::Handler, rc, true);
}

Result<std::uint32_t> Catalogue::findMatchingArticles(const SearchCriteria& criteria,
                                                      recordlists::RecordList& results) {
    Result<std::uint32_t> found = internal::MatchArticles(baseFile(), criteria, results);
    // A failure nobody has reported yet is reported here as a lack of memory, so the caller always
    // gets a status that has been shown.
    if (!found.status.ok() && !found.status.reported)
        found.status = internal::NoMemory("FindMatchingArticles");
    return found;
}

std::vector<std::string> Catalogue::verify() {
    return VerifyCatalogue(baseFile());
}

// Checks a file by path, without a Catalogue object, using the file numbers that belong to `slot`.
std::vector<std::string> Catalogue::VerifyFile(const std::string& path, int slot) {
    TABRIX_ASSERT(slot >= 0 && slot < kMaxCatalogues);
    return VerifyCatalogueFile(path, slot * kFilesPerCatalogue);
}

// ---------------------------------------------------------------------------

Transaction::Transaction(Catalogue& catalogue, std::string_view where, Nesting nesting,
                         resources::StringId errorText)
    : catalogue_(catalogue), where_(where), nesting_(nesting), errorText_(errorText) {
    begin();
}

// Leaving the scope without a commit undoes the changes; after a commit there is nothing running
// and abort() does nothing.
Transaction::~Transaction() {
    abort();
}

std::size_t Transaction::bytes() const {
    return running_ ? tabrixdb::TransactionBytes(catalogue_.baseFile()) : 0;
}

bool Transaction::bulk() const {
    return running_ && tabrixdb::InBulkTransaction(catalogue_.baseFile());
}

// Also used by commit() to start the next transaction. While one is running it does nothing and
// succeeds.
Status Transaction::begin() {
    if (running_)
        return {};
    const int rc = tabrixdb::BeginTransaction(
        catalogue_.baseFile(), nesting_ == Nesting::Bulk    ? tabrixdb::kTransactionBulk
                               : nesting_ == Nesting::Group ? tabrixdb::kTransactionGroup
                               : nesting_ == Nesting::LargeGroup
                                   ? tabrixdb::kTransactionGroup | tabrixdb::kTransactionLarge
                                   : 0);
    begun_ = rc != 0 ? Status::Failure(where_, Fault::Handler, rc, false) : Status{};
    running_ = rc == 0;
    // The mark that undone() compares with to see whether anything was announced since.
    toldAtBegin_ = catalogue_.told_;
    return begun_;
}

// With `again`, a new transaction follows at once and the status returned is that of its start.
// When none is running, also after a failed begin, this succeeds without writing, so the outcome
// of the begin has to be checked separately.
Status Transaction::commit(bool again) {
    if (!running_)
        return {};
    // Cleared first, so that the destructor does not abort a transaction whose commit has already
    // failed.
    running_ = false;
    const int rc = tabrixdb::CommitTransaction(catalogue_.baseFile());
    if (rc != 0) {
        undone();
        return internal::OperationError(where_, errorText_, rc);
    }
    return again ? begin() : Status{};
}

// Lets `pump` run while the handler is writing. The hook is a single one for the whole program and
// holds this object's address, so only one such object should exist at a time and it must not
// move.
WhileCommitting::WhileCommitting(std::function<void()> pump) : pump_(std::move(pump)) {
    tabrixdb::SetWritingHook(&WhileCommitting::Call, this);
}

WhileCommitting::~WhileCommitting() {
    tabrixdb::SetWritingHook(nullptr, nullptr);
}

namespace {

// A depth rather than a flag: if a pump leads to another one, the inner return takes it from 2 to
// 1 and Writing() stays true.
int g_pumping = 0;

}  // namespace

bool WhileCommitting::Writing() {
    return g_pumping > 0;
}

void WhileCommitting::Call(void* self) {
    auto* me = static_cast<WhileCommitting*>(self);
    // An empty function is allowed and simply not called.
    if (me->pump_) {
        ++g_pumping;
        me->pump_();
        --g_pumping;
    }
}

void Transaction::abort() {
    if (running_) {
        tabrixdb::AbortTransaction(catalogue_.baseFile());
        // Told after the handler has rolled back, so that watchers who read the catalogue now see
        // its restored contents.
        undone();
    }
    running_ = false;
}

// Watchers are told once, and only if changes were announced to them or counted since the begin.
void Transaction::undone() {
    if (catalogue_.told_ == toldAtBegin_)
        return;
    // The counter moves on instead of going back: begun at 10 and with three articles added, it
    // goes from 13 to 14. An enclosing transaction's mark thus still differs.
    ++catalogue_.told_;
    for (ArticleWatcher* w : catalogue_.watchers_) w->changesUndone();
}

}  // namespace store
