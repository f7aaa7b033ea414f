#include "query/Finder.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "FullPath.h"
#include "query/Match.h"

namespace query {

bool Matches::contains(store::RecPos position) const {
    const std::vector<store::RecPos>& s = sorted();
    return std::binary_search(s.begin(), s.end(), position);
}

const std::vector<store::RecPos>& Matches::sorted() const {
    if (!sortedMade_) {
        sorted_ = inNameOrder_;
        std::sort(sorted_.begin(), sorted_.end());
        sortedMade_ = true;
    }
    return sorted_;
}

namespace {

std::string CacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/tabrix";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.cache/tabrix";
}

// The index file of a catalogue: named by a hash of its full path (the mark
// inside holds the path itself).
std::string IndexFileOf(const std::string& fullPath) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const unsigned char c : fullPath) h = (h ^ c) * 0x100000001B3ull;
    char name[40];
    std::snprintf(name, sizeof name, "/words-%016llx.idx", static_cast<unsigned long long>(h));
    return CacheFolder() + name;
}

}  // namespace

Finder::Finder(store::Catalogue& catalogue)
    : catalogue_(catalogue),
      fullPath_(internal::FullPath(catalogue.path())),
      indexFile_(IndexFileOf(fullPath_)) {
    catalogue_.watch(this);
}

std::string Finder::markOf(const store::FileIdentity& id) const {
    // Fixed-width numbers, so that every mark of a path has one length.
    char numbers[5 * 17 + 1];
    std::snprintf(
        numbers, sizeof numbers, "%016llx %016llx %016llx %016llx %016llx",
        static_cast<unsigned long long>(id.device), static_cast<unsigned long long>(id.inode),
        static_cast<unsigned long long>(id.size), static_cast<unsigned long long>(id.modified),
        static_cast<unsigned long long>(id.changed));
    return fullPath_ + '\n' + numbers;
}

bool Finder::readKept() {
    const std::optional<store::FileIdentity>& found = catalogue_.identityAtOpen();
    if (!found || catalogue_.changesTold() != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    if (!index_.readFrom(indexFile_, markOf(*found)))
        return false;
    const store::Result<std::int32_t> count = catalogue_.recordCount(store::RecordKind::Article);
    if (!count.status.ok()) {
        index_.clear();
        return false;
    }
    countOffset_ = static_cast<long long>(count.value) - static_cast<long long>(index_.size());
    ready_ = true;
    asKept_ = true;
    ++builds_;
    lastBuild_ = BuildCost{
        index_.size(),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0, true};
    return true;
}

Finder::~Finder() {
    catalogue_.unwatch(this);
}

store::Status Finder::build() {
    if (readKept())
        return {};
    const auto start = std::chrono::steady_clock::now();
    ready_ = false;
    asKept_ = false;
    const store::Result<std::int32_t> count = catalogue_.recordCount(store::RecordKind::Article);
    if (!count.status.ok())
        return count.status;
    index_.beginBuild(static_cast<std::size_t>(std::max(count.value, 0)));
    // The articles are read here (the file handler has one thread) while a
    // second thread finds their words, batch by batch.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> batches;
    bool read = false;
    std::thread words([&] {
        for (;;) {
            std::string batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return !batches.empty() || read; });
                if (batches.empty())
                    return;
                batch = std::move(batches.front());
                batches.pop_front();
            }
            changed.notify_all();
            index_.addPackedWords(batch);
        }
    });
    const auto hand = [&](std::string& batch) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return batches.size() < 4; });
        batches.push_back(std::move(batch));
        batch.clear();
        changed.notify_all();
    };
    store::ArticleRecord article;
    store::Status failed;
    std::string batch;
    std::size_t inBatch = 0;
    const store::Status walked =
        catalogue_.walk(store::Order::ArticleName, [&](store::RecPos position) {
            failed = catalogue_.read(position, article);
            if (!failed.ok())
                return false;
            index_.noteInNameOrder(position, article);
            PackArticleTexts(article, batch);
            if (++inBatch == 2048) {
                hand(batch);
                inBatch = 0;
            }
            return true;
        });
    const auto readAll = std::chrono::steady_clock::now();
    if (!batch.empty())
        hand(batch);
    {
        std::lock_guard<std::mutex> lock(mutex);
        read = true;
    }
    changed.notify_all();
    words.join();
    index_.finishBuild();
    failed.keepFirst(walked);
    if (!failed.ok()) {
        index_.clear();
        return failed;
    }
    // The stored count of a damaged catalogue may be off; what counts is
    // that it changes with the index.
    countOffset_ = static_cast<long long>(count.value) - static_cast<long long>(index_.size());
    ready_ = true;
    ++builds_;
    lastBuild_.articles = index_.size();
    lastBuild_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lastBuild_.readingSeconds = std::chrono::duration<double>(readAll - start).count();
    return {};
}

bool Finder::fits() {
    const store::Result<std::int32_t> count = catalogue_.recordCount(store::RecordKind::Article);
    if (!count.status.ok() ||
        static_cast<long long>(count.value) - static_cast<long long>(index_.size()) != countOffset_)
        return false;
    return index_.settleOrder(
        [&](const store::ArticleNameKey& key) -> std::optional<std::uint32_t> {
            const store::Result<std::int32_t> ordinal = catalogue_.ordinalOf(key);
            if (!ordinal.status.ok() || ordinal.value < 0)
                return std::nullopt;
            return static_cast<std::uint32_t>(ordinal.value);
        });
}

store::Status Finder::prepare() {
    if (ready_ && fits())
        return {};
    return build();
}

store::Result<Matches> Finder::find(const Query& query) {
    if (const store::Status prepared = prepare(); !prepared.ok())
        return {Matches(), prepared};
    return {Matches(PositionsOf(MatchDocs(query.root(), index_), index_)), {}};
}

store::Result<Matches> Finder::inNameOrder(const std::vector<store::RecPos>& positions) {
    if (const store::Status prepared = prepare(); !prepared.ok())
        return {Matches(), prepared};
    std::vector<Doc> docs;
    docs.reserve(positions.size());
    for (const store::RecPos p : positions) {
        if (const std::optional<Doc> d = index_.docOf(p))
            docs.push_back(*d);
    }
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
    return {Matches(PositionsOf(docs, index_)), {}};
}

void Finder::articleAdded(store::RecPos position, const store::ArticleRecord& article) {
    asKept_ = false;
    if (!ready_)
        return;
    // A large import into a catalogue whose index is made: the articles
    // waiting for their place in the name order hold their name keys (197
    // bytes each); past a share of the catalogue, making the index again at
    // the next find costs less than keeping them.
    if (index_.awaitingOrder() >= std::max<std::size_t>(50000, index_.size() / 2)) {
        ready_ = false;
        index_.clear();
        return;
    }
    index_.add(position, article);
}

void Finder::articleRemoved(store::RecPos position) {
    asKept_ = false;
    if (ready_ && !index_.remove(position))
        ready_ = false;  // it did not hold what the catalogue held
}

void Finder::changesUndone() {
    asKept_ = false;
    ready_ = false;
    index_.clear();
}

void Finder::catalogueClosing() {
    // The order is settled while the catalogue can still be asked.
    keep_ = ready_ && fits() && index_.size() >= keepFrom_;
}

void Finder::catalogueClosed() {
    const std::optional<store::FileIdentity> now = store::IdentityOf(catalogue_.path());
    const std::optional<store::FileIdentity>& found = catalogue_.identityAtOpen();
    bool kept = false;
    if (now && (keep_ || catalogue_.changesTold() == 0)) {
        // An index read from its file and not changed since, or not made
        // at all while the catalogue did not change: the file keeps its
        // body under the catalogue's new identity.
        if ((asKept_ || !ready_) && found && catalogue_.changesTold() == 0)
            kept = WordIndex::Remark(indexFile_, markOf(*found), markOf(*now));
        if (!kept && keep_) {
            std::error_code ec;
            std::filesystem::create_directories(CacheFolder(), ec);
            kept = index_.writeTo(indexFile_, markOf(*now));
        }
    }
    if (!kept)
        ::unlink(indexFile_.c_str());  // it no longer fits the catalogue
    ready_ = false;
    asKept_ = false;
    index_.clear();
}

}  // namespace query
