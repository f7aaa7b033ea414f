#include "store/Changes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Hash.h"
#include "Ops.h"
#include "Report.h"
#include "Spool.h"
#include "Stored.h"
#include "platform/Assert.h"
#include "platform/Cp1252.h"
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
    // Copies the whole field, padding included, so article.location must be at least as long as
    // l.name.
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
    // Callers decode into the same record again and again, so it is reset first and no field of
    // the previous article can remain.
    record = ArticleRecord{};
    return DecodeArticleRecord(form.data(), form.size(), &record);
}

// A probe for searches in name order: only the name is filled in, and the other fields keep their
// defaults.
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
    // Spellings that give the same name key share one map entry. Without the first byte, a keyword
    // and a location could be taken for the same record.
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

// Orders spellings as their name keys order them ('K' keywords before 'L'
// locations; the text upper-cased and padded with blanks; then a location's
// issue in the key's order), without making the keys.
int KeyOrder(const RecordSpelling& a, const RecordSpelling& b) {
    if (a.location != b.location)
        return a.location ? 1 : -1;
    for (std::size_t i = 0; i < kKeyTextWidth; ++i) {
        const auto ca = i < a.name.size()
                            ? platform::AnsiUpperChar(static_cast<unsigned char>(a.name[i]))
                            : static_cast<unsigned char>(' ');
        const auto cb = i < b.name.size()
                            ? platform::AnsiUpperChar(static_cast<unsigned char>(b.name[i]))
                            : static_cast<unsigned char>(' ');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (!a.location)
        return 0;
    const std::uint8_t ia[5] = {a.volumeMajor, a.volumeMinor, a.year, a.month, a.day};
    const std::uint8_t ib[5] = {b.volumeMajor, b.volumeMinor, b.year, b.month, b.day};
    return std::memcmp(ia, ib, 5);
}

// A spelling as a few bytes: flags (1 location, 2 present), the issue, the
// name's length and the name.
void PutSpelling(const RecordSpelling& s, bool present, std::vector<std::uint8_t>* out) {
    out->push_back(static_cast<std::uint8_t>((s.location ? 1 : 0) | (present ? 2 : 0)));
    out->insert(out->end(), {s.month, s.day, s.year, s.volumeMajor, s.volumeMinor});
    out->push_back(static_cast<std::uint8_t>(s.name.size()));
    out->insert(out->end(), s.name.begin(), s.name.end());
}

// Reads what PutSpelling wrote at `p`; returns its length.
std::size_t GetSpelling(const std::uint8_t* p, RecordSpelling* s, bool* present) {
    s->location = (p[0] & 1) != 0;
    *present = (p[0] & 2) != 0;
    s->month = p[1];
    s->day = p[2];
    s->year = p[3];
    s->volumeMajor = p[4];
    s->volumeMinor = p[5];
    s->name.assign(reinterpret_cast<const char*>(p + 7), p[6]);
    return 7u + p[6];
}

// A table of numbers (entries of some list) found by a 64-bit hash; the
// caller tells equal entries apart. Open addressing, at most half full.
class HashedIndex {
  public:
    // Calls `same(entry)` for each entry of `hash` until it returns true;
    // returns whether one did.
    template <typename Same>
    bool find(std::uint64_t hash, Same same) const {
        if (slots_.empty())
            return false;
        const std::size_t mask = slots_.size() - 1;
        const auto h = static_cast<std::uint32_t>(hash);
        for (std::size_t i = h & mask; slots_[i].entry != kEmpty; i = (i + 1) & mask)
            if (slots_[i].hash == h && same(slots_[i].entry))
                return true;
        return false;
    }
    void insert(std::uint64_t hash, std::uint32_t entry) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        place(static_cast<std::uint32_t>(hash), entry);
        ++count_;
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // 32 bits of the hash pick the slot and tell entries apart (the caller
    // compares those that agree): 8 bytes a slot.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = kEmpty;
    };
    void place(std::uint32_t hash, std::uint32_t entry) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
        slots_[i] = {hash, entry};
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.entry != kEmpty)
                place(s.hash, s.entry);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// The keyword and location records a change's articles touch, each once:
// a few bytes for each, found again by the hash of its name key.
class Touched {
  public:
    void add(const RecordSpelling& s) {
        const std::vector<std::uint8_t> key = KeyOf(s);
        const std::uint64_t hash = internal::HashBytes(key.data(), key.size());
        RecordSpelling other;
        bool present = false;
        if (index_.find(hash, [&](std::uint32_t e) {
                GetSpelling(bytes_.data() + offsets_[e], &other, &present);
                return KeyOf(other) == key;
            }))
            return;
        index_.insert(hash, static_cast<std::uint32_t>(offsets_.size()));
        offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        PutSpelling(s, false, &bytes_);
    }
    // The records of an article: its location and each distinct keyword.
    void addArticle(const ArticleRecord& a) {
        add(LocationSpelling(LocationOf(a)));
        std::vector<std::size_t> slots;
        DistinctKeywordKeys(a, &slots);
        for (const std::size_t slot : slots) add(KeywordSpelling(TextOf(a.keywords[slot])));
    }
    // Each record, in the order of the name keys.
    template <typename Visit>
    bool each(Visit visit) {
        index_ = HashedIndex();
        RecordSpelling a, b;
        bool present = false;
        std::sort(offsets_.begin(), offsets_.end(), [&](std::uint32_t x, std::uint32_t y) {
            GetSpelling(bytes_.data() + x, &a, &present);
            GetSpelling(bytes_.data() + y, &b, &present);
            return KeyOrder(a, b) < 0;
        });
        for (const std::uint32_t at : offsets_) {
            GetSpelling(bytes_.data() + at, &a, &present);
            if (!visit(a))
                return false;
        }
        return true;
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> offsets_;
    HashedIndex index_;
};

// The positions of a change's old articles, found by position, each with
// the number of its article in the set. Positions are never 0.
class PositionIndex {
  public:
    // The article number at `position`, or -1.
    long find(RecPos position) const {
        long found = -1;
        index_.find(internal::Mix(position), [&](std::uint32_t e) {
            if (entries_[e].first != position)
                return false;
            found = static_cast<long>(entries_[e].second);
            return true;
        });
        return found;
    }
    void insert(RecPos position, std::size_t article) {
        index_.insert(internal::Mix(position), static_cast<std::uint32_t>(entries_.size()));
        entries_.emplace_back(position, static_cast<std::uint32_t>(article));
    }

  private:
    std::vector<std::pair<RecPos, std::uint32_t>> entries_;
    HashedIndex index_;
};

ChangeSteps& DefaultSteps() {
    // One instance is shared by the calls that bring no steps of their own; its add and remove
    // keep no state between calls.
    static ChangeSteps steps;
    return steps;
}

}  // namespace

ChangeSet::ChangeSet()
    : entries_(std::make_unique<internal::Spool>()), forms_(std::make_unique<internal::Spool>()) {}
ChangeSet::~ChangeSet() = default;
ChangeSet::ChangeSet(ChangeSet&&) noexcept = default;
ChangeSet& ChangeSet::operator=(ChangeSet&&) noexcept = default;

ChangeSet::Spellings::Spellings() : bytes_(std::make_unique<internal::Spool>()) {}
ChangeSet::Spellings::~Spellings() = default;
ChangeSet::Spellings::Spellings(Spellings&&) noexcept = default;
ChangeSet::Spellings& ChangeSet::Spellings::operator=(Spellings&&) noexcept = default;

void ChangeSet::Spellings::add(const RecordSpelling& spelling, bool present) {
    std::vector<std::uint8_t> bytes;
    PutSpelling(spelling, present, &bytes);
    bytes_->append(bytes.data(), bytes.size());
    ++count_;
}

std::uint64_t ChangeSet::Spellings::read(std::uint64_t at, RecordSpelling* spelling,
                                         bool* present) const {
    std::uint8_t head[7];
    bytes_->read(at, head, sizeof head);
    std::uint8_t bytes[7 + 255];
    std::memcpy(bytes, head, sizeof head);
    bytes_->read(at + sizeof head, bytes + sizeof head, head[6]);
    const std::uint64_t next = at + GetSpelling(bytes, spelling, present);
    return next < bytes_->size() ? next : 0;
}

void ChangeSet::put(const std::vector<std::uint8_t>& before,
                    const std::vector<std::uint8_t>& after) {
    const std::uint64_t offset = forms_->append(before.data(), before.size());
    forms_->append(after.data(), after.size());
    std::uint8_t e[kEntryBytes];
    for (int b = 0; b < 8; ++b) e[b] = static_cast<std::uint8_t>(offset >> (8 * b));
    for (int b = 0; b < 2; ++b) {
        e[8 + b] = static_cast<std::uint8_t>(before.size() >> (8 * b));
        e[10 + b] = static_cast<std::uint8_t>(after.size() >> (8 * b));
    }
    entries_->append(e, sizeof e);
    ++count_;
}

ChangeSet::Entry ChangeSet::entry(std::size_t i) const {
    std::uint8_t b[kEntryBytes];
    entries_->read(static_cast<std::uint64_t>(i) * kEntryBytes, b, sizeof b);
    Entry e;
    for (int k = 7; k >= 0; --k) e.offset = (e.offset << 8) | b[k];
    e.before = static_cast<std::uint16_t>(b[8] | b[9] << 8);
    e.after = static_cast<std::uint16_t>(b[10] | b[11] << 8);
    return e;
}

std::vector<std::uint8_t> ChangeSet::form(std::size_t i, bool after) const {
    const Entry e = entry(i);
    std::vector<std::uint8_t> bytes(after ? e.after : e.before);
    forms_->read(e.offset + (after ? e.before : 0), bytes.data(), bytes.size());
    return bytes;
}

ChangeSet::Article ChangeSet::article(std::size_t i) const {
    return {form(i, false), form(i, true)};
}

void ChangeSet::replace(const ArticleRecord& before, const ArticleRecord& after) {
    put(Encoded(before), Encoded(after));
}

void ChangeSet::add(const ArticleRecord& article) {
    put({}, Encoded(article));
}

void ChangeSet::remove(const ArticleRecord& article) {
    put(Encoded(article), {});
}

void ChangeSet::respell(const RecordSpelling& spelling) {
    respell_.push_back(spelling);
}

namespace {

// The entries of two lists in key order, each key once: for a key both
// have, the one of `first` when `firstWins`, else the one of `second`.
ChangeSet::Spellings Merged(const ChangeSet::Spellings& first, const ChangeSet::Spellings& second,
                            bool firstWins) {
    ChangeSet::Spellings out;
    RecordSpelling a, b;
    bool pa = false, pb = false;
    std::uint64_t ia = 0, ib = 0;
    bool haveA = first.size() > 0, haveB = second.size() > 0;
    if (haveA)
        ia = first.read(0, &a, &pa);
    if (haveB)
        ib = second.read(0, &b, &pb);
    while (haveA || haveB) {
        const int order = !haveA ? 1 : !haveB ? -1 : KeyOrder(a, b);
        if (order < 0 || (order == 0 && firstWins))
            out.add(a, pa);
        else
            out.add(b, pb);
        if (order <= 0) {
            haveA = ia != 0;
            if (haveA)
                ia = first.read(ia, &a, &pa);
        }
        if (order >= 0) {
            haveB = ib != 0;
            if (haveB)
                ib = second.read(ib, &b, &pb);
        }
    }
    return out;
}

}  // namespace

void ChangeSet::append(ChangeSet&& later) {
    TABRIX_ASSERT(made_ == later.made_);
    for (std::size_t i = 0; i < later.count_; ++i) put(later.form(i, false), later.form(i, true));
    respell_.insert(respell_.end(), later.respell_.begin(), later.respell_.end());
    // Before: the earlier change's spelling of a record both touch; after:
    // the later one's.
    spellingBefore_ = Merged(spellingBefore_, later.spellingBefore_, true);
    spellingAfter_ = Merged(spellingAfter_, later.spellingAfter_, false);
    later = ChangeSet();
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
    // An empty value has two meanings: with an ok status there is no such record, with a failed
    // one the search or the read went wrong. Callers must look at the status to tell them apart.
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

// Finds the record by the name key of `key` and returns the spelling it is stored with, which may
// differ from the one passed in. No value with an ok status means that the record does not exist.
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

namespace {

// Calls `visit` with each spelling of the list and whether its record is
// there, in order, until it returns false.
template <typename Visit>
void EachSpelling(const ChangeSet::Spellings& list, Visit visit) {
    RecordSpelling s;
    bool present = false;
    for (std::uint64_t at = 0, n = 0; n < list.size(); ++n) {
        at = list.read(at, &s, &present);
        if (!visit(s, present))
            return;
    }
}

}  // namespace

// Applies one direction of a change set; see the steps in Changes.h.
struct ChangeApplier {
    Catalogue& catalogue;
    // Not const, because the first forward run writes the recorded spellings and made_ into it.
    ChangeSet& set;
    Direction direction;
    ChangeSteps& steps;

    bool forward() const { return direction == Direction::Forward; }
    bool hasFrom(std::size_t i) const {
        const ChangeSet::Entry e = set.entry(i);
        return (forward() ? e.before : e.after) != 0;
    }
    bool hasTo(std::size_t i) const {
        const ChangeSet::Entry e = set.entry(i);
        return (forward() ? e.after : e.before) != 0;
    }
    std::vector<std::uint8_t> from(std::size_t i) const { return set.form(i, !forward()); }
    std::vector<std::uint8_t> to(std::size_t i) const { return set.form(i, forward()); }

    ChangeOutcome refuse(const Status& status) { return {ChangeEnd::Refused, status, {}, {}}; }

    // Step 1: every old article stands as expected, and no new one would
    // duplicate an article that stays. Fills the old articles' positions and,
    // on the first making, the records the articles touch.
    ChangeOutcome check(std::vector<RecPos>& fromPositions, Touched* touched) {
        const std::size_t n = set.size();
        fromPositions.assign(n, 0);
        PositionIndex removedAt;  // position -> change index
        ArticleRecord expected, stored;
        for (std::size_t i = 0; i < n; ++i) {
            if (!hasFrom(i))
                continue;
            Decode(from(i), expected);
            if (touched)
                touched->addArticle(expected);
            const Found found = catalogue.find(expected);
            if (!found.status.ok())
                return refuse(found.status);
            if (found.position != 0) {
                const Status read = catalogue.read(found.position, stored);
                if (!read.ok())
                    return refuse(read);
            }
            if (found.position == 0 || !(stored == expected) ||
                removedAt.find(found.position) >= 0) {
                FileMessageId(resources::kChangeStale, platform::Buttons::Ok, 0,
                              {TextOf(expected.name)});
                return refuse(Status::Failure("ApplyChanges", Fault::Stale, 0, true));
            }
            fromPositions[i] = found.position;
            removedAt.insert(found.position, i);
        }
        // The new articles' name keys, by hash; equal hashes are told apart
        // by the articles read again from the set.
        HashedIndex added;
        ArticleRecord coming, other;
        for (std::size_t i = 0; i < n; ++i) {
            if (!hasTo(i))
                continue;
            Decode(to(i), coming);
            if (touched)
                touched->addArticle(coming);
            const Found found = catalogue.find(coming);
            if (!found.status.ok())
                return refuse(found.status);
            // The name may be taken by an article that goes before this one
            // comes, and by no other.
            const long going = found.position != 0 ? removedAt.find(found.position) : -1;
            const bool taken =
                found.position != 0 && (going < 0 || static_cast<std::size_t>(going) > i);
            const ArticleNameKey key = MakeArticleNameKey(coming);
            const std::uint64_t hash = internal::HashBytes(key.data(), key.size());
            const bool twice = !taken && added.find(hash, [&](std::uint32_t j) {
                Decode(to(j), other);
                return MakeArticleNameKey(other) == key;
            });
            if (taken || twice) {
                FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                              {TextOf(coming.name)});
                return refuse(
                    Status::Failure("ApplyChanges", Fault::Duplicate, tabrixdb::kKeyExists, true));
            }
            added.insert(hash, static_cast<std::uint32_t>(i));
        }
        return {};
    }

    // Gives each record that exists the spelling it is to have.
    Status spell(const ChangeSet::Spellings& spellings) {
        Status failed;
        EachSpelling(spellings, [&](const RecordSpelling& spelling, bool present) {
            if (!present)
                return true;
            const auto stored = StoredSpelling(catalogue, spelling);
            if (!stored.status.ok()) {
                failed = stored.status;
                return false;
            }
            if (stored.value && !(*stored.value == spelling)) {
                const Status respelled = Respell(catalogue, spelling);
                if (!respelled.ok()) {
                    failed = respelled;
                    return false;
                }
            }
            return true;
        });
        return failed;
    }

    // The stored spelling of each record that `each` names (in key order).
    template <typename Each>
    Result<ChangeSet::Spellings> read(Each each) {
        ChangeSet::Spellings out;
        Status failed;
        each([&](const RecordSpelling& probe) {
            auto stored = StoredSpelling(catalogue, probe);
            if (!stored.status.ok()) {
                failed = stored.status;
                return false;
            }
            if (stored.value)
                out.add(*stored.value, true);
            else
                out.add(probe, false);
            return true;
        });
        return {std::move(out), failed};
    }

    ChangeOutcome run() {
        TABRIX_ASSERT(direction == Direction::Forward || set.made_);
        if (catalogue.readOnly())
            return refuse(internal::RefuseChange(catalogue, "ApplyChanges"));
        const bool first = direction == Direction::Forward && !set.made_;
        std::vector<RecPos> fromPositions;
        auto touched = first ? std::make_unique<Touched>() : nullptr;
        ChangeOutcome checked = check(fromPositions, touched.get());
        if (!checked.done())
            return checked;
        if (first) {
            for (const RecordSpelling& s : set.respell_) touched->add(s);
            Result<ChangeSet::Spellings> before =
                read([&](auto visit) { return touched->each(visit); });
            touched.reset();
            if (!before.status.ok())
                return refuse(before.status);
            set.spellingBefore_ = std::move(before.value);
        }
        // Every step joins one transaction: the change reaches the disk whole
        // at the commit, and a failure anywhere undoes all of it.
        Transaction transaction(catalogue, "ApplyChanges", Transaction::Nesting::LargeGroup);
        if (!transaction.running())
            return refuse(internal::OperationError("ApplyChanges", resources::kGroupedWritesError,
                                                   transaction.begun().error));
        const std::size_t n = set.size();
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
            if (failure.ok() && hasTo(i)) {
                // The stored form goes with the record, so that the add
                // does not make it again.
                const std::vector<std::uint8_t> stored = to(i);
                Decode(stored, record);
                const Result<RecPos> put = steps.add(catalogue, record, stored);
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
                    // The same records as before the change.
                    Result<ChangeSet::Spellings> after = read([&](auto visit) {
                        EachSpelling(set.spellingBefore_,
                                     [&](const RecordSpelling& s, bool) { return visit(s); });
                        return true;
                    });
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
                return {ChangeEnd::Done, {}, std::move(positions), std::move(fromPositions)};
            }
        } else {
            transaction.abort();
            // Damage that a step met: refused and undone, as its message said.
            if (failure.is(Fault::Damaged))
                return {ChangeEnd::RolledBack, failure, {}, {}};
        }
        // A full catalogue, told now that the change is undone.
        if (failure.is(Fault::Full))
            return {ChangeEnd::RolledBack, internal::ReportFull(catalogue, failure), {}, {}};

        // The transaction has put back what the steps changed, unless the
        // handler has lost track of the file (a write that failed while the
        // commit wrote, or a read that failed while the undo read the file
        // back): then the journal puts it back at the next open.
        const bool undone = internal::Sound(catalogue.baseFile());
        FileMessageId(undone ? resources::kChangeUndone : resources::kChangeBroken,
                      platform::Buttons::Ok, 0);
        return {undone ? ChangeEnd::RolledBack : ChangeEnd::Broken, failure, {}, {}};
    }
};

ChangeOutcome ApplyChanges(Catalogue& catalogue, ChangeSet& change, Direction direction,
                           ChangeSteps* steps) {
    ChangeApplier applier{catalogue, change, direction, steps ? *steps : DefaultSteps()};
    return applier.run();
}

}  // namespace store
