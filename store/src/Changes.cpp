#include "store/Changes.h"

#include <cstring>
#include <set>
#include <unordered_map>

#include "Ops.h"
#include "Report.h"
#include "Stored.h"
#include "platform/Assert.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::FileMessageId;

RecordSpelling KeywordSpelling(std::string_view name) {
    RecordSpelling s;
    s.name = std::string(name);
    return s;
}

RecordSpelling LocationSpelling(const LocationRecord& location) {
    RecordSpelling s;
    s.location = true;
    s.name = std::string(TextOf(location.name));
    s.month = location.month;
    s.day = location.day;
    s.year = location.year;
    s.volumeMajor = location.volumeMajor;
    s.volumeMinor = location.volumeMinor;
    return s;
}

LocationRecord LocationOf(const ArticleRecord& article) {
    LocationRecord l;
    std::memcpy(l.name, article.location, sizeof l.name);
    l.month = article.month;
    l.day = article.day;
    l.year = article.year;
    l.volumeMajor = article.volumeMajor;
    l.volumeMinor = article.volumeMinor;
    return l;
}

namespace {

std::vector<std::uint8_t> Encoded(const ArticleRecord& record) {
    return EncodeArticleRecord(record);
}

bool Decode(const std::vector<std::uint8_t>& form, ArticleRecord& record) {
    record = ArticleRecord{};
    return DecodeArticleRecord(form.data(), form.size(), &record);
}

KeywordRecord KeywordNamed(std::string_view name) {
    KeywordRecord k;
    SetText(k.name, name);
    return k;
}

LocationRecord LocationNamed(const RecordSpelling& s) {
    LocationRecord l;
    SetText(l.name, s.name);
    l.month = s.month;
    l.day = s.day;
    l.year = s.year;
    l.volumeMajor = s.volumeMajor;
    l.volumeMinor = s.volumeMinor;
    return l;
}

// The record's name key, with a first byte that tells the kinds apart.
std::vector<std::uint8_t> KeyOf(const RecordSpelling& s) {
    std::vector<std::uint8_t> key{static_cast<std::uint8_t>(s.location ? 'L' : 'K')};
    if (s.location) {
        const LocationNameKey k =
            MakeLocationNameKey(s.name, s.month, s.day, s.year, s.volumeMajor, s.volumeMinor);
        key.insert(key.end(), k.begin(), k.end());
    } else {
        const KeywordNameKey k = MakeKeywordNameKey(s.name);
        key.insert(key.end(), k.begin(), k.end());
    }
    return key;
}

// The keyword and location records an article counts in.
void TouchedBy(const ArticleRecord& a, std::map<std::vector<std::uint8_t>, RecordSpelling>& out) {
    const RecordSpelling location = LocationSpelling(LocationOf(a));
    out.emplace(KeyOf(location), location);
    std::vector<std::size_t> slots;
    DistinctKeywordKeys(a, &slots);
    for (const std::size_t slot : slots) {
        const RecordSpelling keyword = KeywordSpelling(TextOf(a.keywords[slot]));
        out.emplace(KeyOf(keyword), keyword);
    }
}

ChangeSteps& DefaultSteps() {
    static ChangeSteps steps;
    return steps;
}

}  // namespace

void ChangeSet::replace(const ArticleRecord& before, const ArticleRecord& after) {
    articles_.push_back({Encoded(before), Encoded(after)});
}

void ChangeSet::add(const ArticleRecord& article) {
    articles_.push_back({{}, Encoded(article)});
}

void ChangeSet::remove(const ArticleRecord& article) {
    articles_.push_back({Encoded(article), {}});
}

void ChangeSet::respell(const RecordSpelling& spelling) {
    respell_.push_back(spelling);
}

void ChangeSet::append(ChangeSet&& later) {
    TABRIX_ASSERT(made_ == later.made_);
    articles_.insert(articles_.end(), std::make_move_iterator(later.articles_.begin()),
                     std::make_move_iterator(later.articles_.end()));
    respell_.insert(respell_.end(), later.respell_.begin(), later.respell_.end());
    // Before: the earlier change's spelling of a record both touch; after:
    // the later one's.
    spellingBefore_.merge(later.spellingBefore_);
    for (auto& [key, spelling] : later.spellingAfter_) spellingAfter_[key] = std::move(spelling);
}

Result<RecPos> ChangeSteps::add(Catalogue& catalogue, const ArticleRecord& record,
                                const std::vector<std::uint8_t>& stored) {
    return internal::AddArticle(catalogue, record, &stored);
}

Result<bool> ChangeSteps::remove(Catalogue& catalogue, RecPos position) {
    return catalogue.deleteArticle(position);
}

namespace internal {

// The record at a find's position, or nullopt.
template <typename Record>
Result<std::optional<Record>> ReadFound(Catalogue& catalogue, const Found& found) {
    if (!found)
        return {std::nullopt, found.status};
    Record stored;
    const Status read = catalogue.read(found.position, stored);
    if (!read.ok())
        return {std::nullopt, read};
    return {stored, {}};
}

Result<std::optional<KeywordRecord>> StoredKeyword(Catalogue& catalogue, std::string_view name) {
    return ReadFound<KeywordRecord>(catalogue,
                                    catalogue.find(KeywordOrder::ByName, KeywordNamed(name)));
}

Result<std::optional<LocationRecord>> StoredLocation(Catalogue& catalogue,
                                                     const LocationRecord& probe) {
    return ReadFound<LocationRecord>(catalogue, catalogue.find(LocationOrder::ByName, probe));
}

}  // namespace internal

Result<std::optional<RecordSpelling>> StoredSpelling(Catalogue& catalogue,
                                                     const RecordSpelling& key) {
    if (key.location) {
        const auto stored = internal::StoredLocation(catalogue, LocationNamed(key));
        if (!stored.value)
            return {std::nullopt, stored.status};
        return {LocationSpelling(*stored.value), {}};
    }
    const auto stored = internal::StoredKeyword(catalogue, key.name);
    if (!stored.value)
        return {std::nullopt, stored.status};
    return {KeywordSpelling(TextOf(stored.value->name)), {}};
}

// Applies one direction of a change set; see the steps in Changes.h.
struct ChangeApplier {
    using Spellings = std::map<std::vector<std::uint8_t>, std::optional<RecordSpelling>>;

    Catalogue& catalogue;
    ChangeSet& set;
    Direction direction;
    ChangeSteps& steps;

    const std::vector<std::uint8_t>& from(std::size_t i) const {
        return direction == Direction::Forward ? set.articles_[i].before : set.articles_[i].after;
    }
    const std::vector<std::uint8_t>& to(std::size_t i) const {
        return direction == Direction::Forward ? set.articles_[i].after : set.articles_[i].before;
    }

    ChangeOutcome refuse(const Status& status) { return {ChangeEnd::Refused, status, {}}; }

    // Step 1: every old article stands as expected, and no new one would
    // duplicate an article that stays. Fills the old articles' positions and,
    // on the first making, the records the articles touch.
    ChangeOutcome check(std::vector<RecPos>& fromPositions,
                        std::map<std::vector<std::uint8_t>, RecordSpelling>* touched) {
        const std::size_t n = set.articles_.size();
        fromPositions.assign(n, 0);
        std::unordered_map<RecPos, std::size_t> removedAt;  // position -> change index
        ArticleRecord expected, stored;
        for (std::size_t i = 0; i < n; ++i) {
            if (from(i).empty())
                continue;
            Decode(from(i), expected);
            if (touched)
                TouchedBy(expected, *touched);
            const Found found = catalogue.find(expected);
            if (!found.status.ok())
                return refuse(found.status);
            if (found.position != 0) {
                const Status read = catalogue.read(found.position, stored);
                if (!read.ok())
                    return refuse(read);
            }
            if (found.position == 0 || !(stored == expected) ||
                removedAt.count(found.position) != 0) {
                FileMessageId(resources::kChangeStale, platform::Buttons::Ok, 0,
                              {TextOf(expected.name)});
                return refuse(Status::Failure("ApplyChanges", Fault::Stale, 0, true));
            }
            fromPositions[i] = found.position;
            removedAt.emplace(found.position, i);
        }
        std::set<ArticleNameKey> added;
        ArticleRecord coming;
        for (std::size_t i = 0; i < n; ++i) {
            if (to(i).empty())
                continue;
            Decode(to(i), coming);
            if (touched)
                TouchedBy(coming, *touched);
            const Found found = catalogue.find(coming);
            if (!found.status.ok())
                return refuse(found.status);
            // The name may be taken by an article that goes before this one
            // comes, and by no other.
            const auto going = removedAt.find(found.position);
            const bool taken =
                found.position != 0 && (going == removedAt.end() || going->second > i);
            if (taken || !added.insert(MakeArticleNameKey(coming)).second) {
                FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                              {TextOf(coming.name)});
                return refuse(
                    Status::Failure("ApplyChanges", Fault::Duplicate, tabrixdb::kKeyExists, true));
            }
        }
        return {};
    }

    // Gives each record that exists the spelling it is to have.
    Status spell(const Spellings& spellings) {
        for (const auto& [key, spelling] : spellings) {
            if (!spelling)
                continue;
            const auto stored = StoredSpelling(catalogue, *spelling);
            if (!stored.status.ok())
                return stored.status;
            if (stored.value && !(*stored.value == *spelling)) {
                const Status respelled = Respell(catalogue, *spelling);
                if (!respelled.ok())
                    return respelled;
            }
        }
        return {};
    }

    Result<Spellings> read(const std::map<std::vector<std::uint8_t>, RecordSpelling>& touched) {
        Spellings out;
        for (const auto& [key, spelling] : touched) {
            auto stored = StoredSpelling(catalogue, spelling);
            if (!stored.status.ok())
                return {{}, stored.status};
            out.emplace(key, std::move(stored.value));
        }
        return {std::move(out), {}};
    }

    ChangeOutcome run() {
        TABRIX_ASSERT(direction == Direction::Forward || set.made_);
        if (catalogue.readOnly())
            return refuse(internal::RefuseChange(catalogue, "ApplyChanges"));
        const bool first = direction == Direction::Forward && !set.made_;
        std::vector<RecPos> fromPositions;
        std::map<std::vector<std::uint8_t>, RecordSpelling> touched;
        ChangeOutcome checked = check(fromPositions, first ? &touched : nullptr);
        if (!checked.done())
            return checked;
        if (first) {
            for (const RecordSpelling& s : set.respell_) touched.emplace(KeyOf(s), s);
            Result<Spellings> before = read(touched);
            if (!before.status.ok())
                return refuse(before.status);
            set.spellingBefore_ = std::move(before.value);
        }
        // Every step joins one transaction: the change reaches the disk whole
        // at the commit, and a failure anywhere undoes all of it.
        Transaction transaction(catalogue, "ApplyChanges");
        if (!transaction.running())
            return refuse(internal::OperationError("ApplyChanges", resources::kGroupedWritesError,
                                                   transaction.begun().error));
        const std::size_t n = set.articles_.size();
        // A step that says it failed without saying why.
        const Status unexplained = Status::Failure("ApplyChanges", Fault::Other, 0, true);
        Status failure;
        std::vector<RecPos> positions(n, 0);
        ArticleRecord record;
        for (std::size_t i = 0; i < n && failure.ok(); ++i) {
            if (fromPositions[i] != 0) {
                const Result<bool> deleted = steps.remove(catalogue, fromPositions[i]);
                if (!deleted.status.ok() || !deleted.value)
                    failure = deleted.status.ok() ? unexplained : deleted.status;
            }
            if (failure.ok() && !to(i).empty()) {
                // The stored form goes with the record, so that the add
                // does not make it again.
                Decode(to(i), record);
                const Result<RecPos> put = steps.add(catalogue, record, to(i));
                if (!put.status.ok() || put.value == 0)
                    failure = put.status.ok() ? unexplained : put.status;
                positions[i] = put.value;
            }
        }
        if (failure.ok()) {
            // The spellings, once the articles stand.
            if (first) {
                for (const RecordSpelling& s : set.respell_) {
                    failure = Respell(catalogue, s);
                    if (!failure.ok())
                        break;
                }
                if (failure.ok()) {
                    Result<Spellings> after = read(touched);
                    failure = after.status;
                    set.spellingAfter_ = std::move(after.value);
                }
            } else {
                failure = spell(direction == Direction::Forward ? set.spellingAfter_
                                                                : set.spellingBefore_);
            }
        }
        if (failure.ok()) {
            // A commit that fails has undone the transaction and said so.
            failure = transaction.commit();
            if (failure.ok()) {
                if (first)
                    set.made_ = true;
                return {ChangeEnd::Done, {}, std::move(positions)};
            }
        } else {
            transaction.abort();
            // Damage that a step met: refused and undone, as its message said.
            if (failure.is(Fault::Damaged))
                return {ChangeEnd::RolledBack, failure, {}};
        }
        // A full catalogue, told now that the change is undone.
        if (failure.is(Fault::Full))
            return {ChangeEnd::RolledBack, internal::ReportFull(catalogue, failure), {}};

        // The transaction has put back what the steps changed, unless the
        // handler has lost track of the file (a write that failed while the
        // commit wrote, or a read that failed while the undo read the file
        // back): then the journal puts it back at the next open.
        const bool undone = internal::Sound(catalogue.baseFile());
        FileMessageId(undone ? resources::kChangeUndone : resources::kChangeBroken,
                      platform::Buttons::Ok, 0);
        return {undone ? ChangeEnd::RolledBack : ChangeEnd::Broken, failure, {}};
    }
};

ChangeOutcome ApplyChanges(Catalogue& catalogue, ChangeSet& change, Direction direction,
                           ChangeSteps* steps) {
    ChangeApplier applier{catalogue, change, direction, steps ? *steps : DefaultSteps()};
    return applier.run();
}

}  // namespace store
