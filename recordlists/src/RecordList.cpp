#include "recordlists/RecordList.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Assert.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace recordlists {
namespace {

// Invariants of the pool:
//  1. A slot is in use exactly when its RecNum is not 0; its bit in `used`
//     is then set, and inUse counts such slots.
//  2. Every slot in use belongs to exactly one list, reached from its Head
//     along Next; the last element's Next is 0. Prev is the reverse link
//     (0 for the first element).
//  3. Slot 0 is never used; link 0 ends every list.
//  4. Every list that is not empty has a ListRecord under its Head: its last
//     element, its length, how many of its elements repeat a position that
//     an earlier element holds, and a hash that finds the first element
//     holding each of its positions.
//  5. No slot below lowestFree is free.
//  6. The pool exists only while a slot is in use, or after a ListAdd,
//     ListAppend or ListRemove until the next ListFree.
struct ListSlot {
    std::uint32_t RecNum;
    ListLink Next;
    ListLink Prev;
};

// The hash of one list: open addressing with linear probing, a table of
// links (0 = empty) whose size is a power of two, filled to at most 70 %.
// The key of a link is its slot's RecNum.
class PositionHash {
  public:
    std::size_t entries() const { return entries_; }
    std::size_t bytes() const { return table_.capacity() * sizeof(ListLink); }

    ListLink find(const std::vector<ListSlot>& slots, std::uint32_t RecNum) const {
        if (table_.empty())
            return 0;
        for (std::size_t i = Home(RecNum);; i = (i + 1) & mask_) {
            const ListLink l = table_[i];
            if (l == 0 || slots[l].RecNum == RecNum)
                return l;
        }
    }
    // Makes room for `more` entries; may throw std::bad_alloc, and then
    // nothing has changed.
    void reserve(const std::vector<ListSlot>& slots, std::size_t more) {
        const std::size_t want = entries_ + more;
        std::size_t size = table_.empty() ? 8 : table_.size();
        while (want * 10 > size * 7) size *= 2;
        if (size == table_.size())
            return;
        std::vector<ListLink> bigger(size, 0);
        const std::vector<ListLink> old = std::move(table_);
        table_ = std::move(bigger);
        mask_ = size - 1;
        bits_ = std::countr_zero(size);
        for (const ListLink l : old)
            if (l != 0)
                place(slots, l);
    }
    // Requires room (reserve) and that no entry holds the link's RecNum.
    void insert(const std::vector<ListSlot>& slots, ListLink link) {
        place(slots, link);
        ++entries_;
    }
    void erase(const std::vector<ListSlot>& slots, ListLink link) {
        std::size_t i = Home(slots[link].RecNum);
        while (table_[i] != link) i = (i + 1) & mask_;
        // Backward shift: entries after the hole that would no longer be
        // found from their home move into it.
        for (std::size_t j = (i + 1) & mask_; table_[j] != 0; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots[table_[j]].RecNum);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!between) {
                table_[i] = table_[j];
                i = j;
            }
        }
        table_[i] = 0;
        --entries_;
    }

  private:
    std::size_t Home(std::uint32_t RecNum) const {
        return static_cast<std::size_t>((RecNum * 0x9E3779B1u) >> (32 - bits_)) & mask_;
    }
    void place(const std::vector<ListSlot>& slots, ListLink link) {
        std::size_t i = Home(slots[link].RecNum);
        while (table_[i] != 0) i = (i + 1) & mask_;
        table_[i] = link;
    }

    std::vector<ListLink> table_;
    std::size_t mask_ = 0;
    int bits_ = 1;
    std::size_t entries_ = 0;
};

struct ListRecord {
    ListLink tail = 0;
    std::uint32_t count = 0;
    std::uint32_t repeats = 0;
    PositionHash hash;
};

struct ListPool {
    std::vector<ListSlot> ListElement = std::vector<ListSlot>(1, ListSlot{0, 0, 0});
    std::vector<std::uint64_t> used = std::vector<std::uint64_t>(1, 1);  // slot 0: never free
    std::size_t inUse = 0;
    std::size_t lowestFree = 1;
    std::unordered_map<ListLink, ListRecord> lists;  // by Head
};

ListPool* hList = nullptr;
ListPoolFault g_fault = ListPoolFault::None;
std::size_t g_limit = 0;

// The pool stays put while the program runs; "locking" is where a lock
// failure would surface, and where the test seam makes it fail.
ListPool* Lock() {
    return g_fault == ListPoolFault::Lock ? nullptr : hList;
}

ListSlot& Slot(ListPool* pList, ListLink hLink) {
    TABRIX_ASSERT(hLink < pList->ListElement.size());
    return pList->ListElement[hLink];
}

ListRecord* RecordOf(ListPool* pList, ListLink Head) {
    const auto it = pList->lists.find(Head);
    return it == pList->lists.end() ? nullptr : &it->second;
}

// An error box captioned with the operation, the text string `id`.
void ListError(const char* operation, resources::StringId id) {
    platform::ErrorBox(operation, "%s", platform::LoadText(id).c_str());
}

void LockError(const char* operation) {
    ListError(operation, resources::kListLockError);
}

// The pool, locked, for adding to it: made on first use; nullptr after the
// out-of-memory box (it cannot be made) or the lock error of `operation`.
ListPool* PoolToAddTo(const char* operation) {
    if (hList == NULL) {
        if (g_fault != ListPoolFault::Allocate) {
            try {
                hList = new ListPool();
            } catch (const std::bad_alloc&) {
                hList = nullptr;
            }
        }
        if (hList == NULL) {
            platform::OutOfMemoryBox();
            return nullptr;
        }
    }
    ListPool* pList = Lock();
    if (pList == nullptr)
        LockError(operation);
    return pList;
}

// The lowest free slot, the pool grown by one slot when none is free; 0 when
// the pool may not or cannot grow (nothing changed). The slot stays free
// until Take.
ListLink FreeSlot(ListPool* pList) {
    if (g_limit != 0 && pList->inUse >= g_limit)
        return 0;
    std::vector<std::uint64_t>& used = pList->used;
    for (std::size_t w = pList->lowestFree / 64; w < used.size(); ++w) {
        if (used[w] == ~std::uint64_t{0})
            continue;
        const std::size_t slot = w * 64 + static_cast<std::size_t>(std::countr_one(used[w]));
        if (slot < pList->ListElement.size()) {
            pList->lowestFree = slot;
            return static_cast<ListLink>(slot);
        }
        break;
    }
    const std::size_t slot = pList->ListElement.size();
    pList->lowestFree = slot;
    if (slot > ListMaxElements)
        return 0;
    try {
        if (slot / 64 >= used.size())
            used.push_back(0);
        pList->ListElement.push_back({0, 0, 0});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return static_cast<ListLink>(slot);
}

void Take(ListPool* pList, ListLink link, std::uint32_t RecNum) {
    pList->ListElement[link] = {RecNum, 0, 0};
    pList->used[link / 64] |= std::uint64_t{1} << (link % 64);
    ++pList->inUse;
    pList->lowestFree = link + 1;
}

void Release(ListPool* pList, ListLink link) {
    pList->ListElement[link] = {0, 0, 0};
    pList->used[link / 64] &= ~(std::uint64_t{1} << (link % 64));
    --pList->inUse;
    if (link < pList->lowestFree)
        pList->lowestFree = link;
}

// Appends one position to the list of *Head (record `rec`, null for the
// empty list); false, with nothing changed, when there is no room.
bool AddOne(ListPool* pList, ListLink* Head, ListRecord*& rec, std::uint32_t RecNum) {
    const ListLink link = FreeSlot(pList);
    if (link == 0)
        return false;
    const ListLink repeated = rec != nullptr ? rec->hash.find(pList->ListElement, RecNum) : 0;
    try {
        if (rec == nullptr) {
            ListRecord fresh;
            fresh.hash.reserve(pList->ListElement, 1);
            rec = &pList->lists.emplace(link, std::move(fresh)).first->second;
        } else if (repeated == 0) {
            rec->hash.reserve(pList->ListElement, 1);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    Take(pList, link, RecNum);
    if (rec->count == 0) {
        *Head = link;
    } else {
        pList->ListElement[rec->tail].Next = link;
        pList->ListElement[link].Prev = rec->tail;
    }
    rec->tail = link;
    ++rec->count;
    if (repeated != 0)
        ++rec->repeats;
    else
        rec->hash.insert(pList->ListElement, link);
    return true;
}

// The record of the list named by *Head, or null for the empty list. A Head
// that names no list is a programming error.
ListRecord* ListOf(ListPool* pList, ListLink Head) {
    if (Head == 0)
        return nullptr;
    ListRecord* rec = RecordOf(pList, Head);
    TABRIX_ASSERT(rec != nullptr);
    return rec;
}

}  // namespace

bool ListAdd(ListLink* Head, std::uint32_t RecNum) {
    TABRIX_ASSERT(RecNum != 0);
    ListPool* pList = PoolToAddTo("ListAdd");
    if (pList == nullptr)
        return false;
    ListRecord* rec = ListOf(pList, *Head);
    if (!AddOne(pList, Head, rec, RecNum)) {
        platform::OutOfMemoryBox();
        return false;
    }
    return true;
}

bool ListAppend(ListLink* Head, const std::uint32_t* positions, std::size_t count,
                std::size_t* appended) {
    *appended = 0;
    if (count == 0)
        return true;
    ListPool* pList = PoolToAddTo("ListAppend");
    if (pList == nullptr)
        return false;
    ListRecord* rec = ListOf(pList, *Head);
    // Room for all of them at once where memory allows; one by one otherwise.
    try {
        pList->ListElement.reserve(std::max(pList->ListElement.size(), pList->inUse + count + 1));
        if (rec != nullptr)
            rec->hash.reserve(pList->ListElement, count);
    } catch (const std::bad_alloc&) {
    }
    for (std::size_t i = 0; i < count; ++i) {
        TABRIX_ASSERT(positions[i] != 0);
        if (!AddOne(pList, Head, rec, positions[i]))
            break;
        if (i == 0 && count > 1) {
            try {
                rec->hash.reserve(pList->ListElement, count - 1);
            } catch (const std::bad_alloc&) {
            }
        }
        ++*appended;
    }
    return true;
}

bool ListCheck(const ListLink* Head, std::uint32_t RecNum) {
    if (hList == NULL || *Head == 0)
        return false;
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListCheck");
        return false;
    }
    const ListRecord* rec = ListOf(pList, *Head);
    return rec->hash.find(pList->ListElement, RecNum) != 0;
}

std::uint32_t ListData(ListLink hLink) {
    if (hList == NULL) {
        ListError("ListData", resources::kListNoPool);
        return 0;
    }
    if (hLink >= hList->ListElement.size()) {
        ListError("ListData", resources::kListIndexTooLarge);
        return 0;
    }
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListData");
        return 0;
    }
    return pList->ListElement[hLink].RecNum;
}

ListLink ListFind(ListLink start, std::uint32_t RecNum) {
    if (hList == NULL || start == 0)
        return 0;
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListFind");
        return 0;
    }
    if (const ListRecord* rec = RecordOf(pList, start))
        return rec->hash.find(pList->ListElement, RecNum);
    for (ListLink l = start; l != 0; l = Slot(pList, l).Next) {
        if (pList->ListElement[l].RecNum == RecNum)
            return l;
    }
    return 0;
}

ListLink ListNext(ListLink hLink) {
    TABRIX_ASSERT(hList != NULL);
    TABRIX_ASSERT(hLink != 0);
    ListPool* pList = Lock();
    // A walk takes this 0 for the end of the list, so it stops early after the box.
    if (pList == nullptr) {
        LockError("ListNext");
        return 0;
    }
    return Slot(pList, hLink).Next;
}

std::uint32_t ListNum(ListLink start) {
    if (hList == NULL)
        return 0;
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListNum");
        return 0;
    }
    if (start == 0)
        return 0;
    if (const ListRecord* rec = RecordOf(pList, start))
        return rec->count;
    std::uint32_t count = 0;
    for (ListLink l = start; l != 0; l = Slot(pList, l).Next) ++count;
    return count;
}

ListLink ListPrev(ListLink Head, ListLink hLink) {
    if (Head == 0 || hLink == Head)
        return 0;
    TABRIX_ASSERT(hList != NULL);
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListNext");
        return 0;
    }
    if (hLink == 0 || hLink >= pList->ListElement.size())
        return 0;
    const ListSlot& slot = pList->ListElement[hLink];
    if (slot.RecNum == 0)
        return 0;
    // Whether the link is an element of this list: the first element that
    // holds its position, or, when positions repeat, one after it.
    const ListRecord* rec = ListOf(pList, Head);
    ListLink l = rec->hash.find(pList->ListElement, slot.RecNum);
    if (l != hLink && rec->repeats > 0) {
        while (l != 0 && l != hLink) l = pList->ListElement[l].Next;
    }
    return l == hLink ? slot.Prev : 0;
}

ListLink ListTail(ListLink Head) {
    if (hList == NULL || Head == 0)
        return 0;
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListTail");
        return 0;
    }
    return ListOf(pList, Head)->tail;
}

bool ListRemove(ListLink* Head, std::uint32_t RecNum) {
    TABRIX_ASSERT(hList != NULL);
    TABRIX_ASSERT(*Head != 0);
    TABRIX_ASSERT(RecNum != 0);
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListData");
        return false;
    }
    ListRecord* rec = ListOf(pList, *Head);
    std::vector<ListSlot>& slots = pList->ListElement;
    const ListLink Index = rec->hash.find(slots, RecNum);
    if (Index == 0)
        return false;
    const ListLink Next = slots[Index].Next;
    const ListLink LastIndex = slots[Index].Prev;
    rec->hash.erase(slots, Index);
    if (rec->repeats > 0) {
        // A later element with the same position is the first one now.
        for (ListLink l = Next; l != 0; l = slots[l].Next) {
            if (slots[l].RecNum == RecNum) {
                rec->hash.insert(slots, l);
                --rec->repeats;
                break;
            }
        }
    }
    if (Next != 0)
        slots[Next].Prev = LastIndex;
    else
        rec->tail = LastIndex;
    --rec->count;
    if (LastIndex == 0) {
        // The first element: the list's record moves to the new Head.
        auto node = pList->lists.extract(*Head);
        if (Next != 0) {
            node.key() = Next;
            pList->lists.insert(std::move(node));
        }
        *Head = Next;
    } else {
        TABRIX_ASSERT(slots[LastIndex].Next == Index);
        slots[LastIndex].Next = Next;
    }
    Release(pList, Index);
    return true;
}

bool ListFree(ListLink* Head) {
    if (hList == NULL) {
        *Head = 0;
        return true;
    }
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListData");
        return false;
    }
    for (ListLink l = *Head; l != 0;) {
        const ListLink next = Slot(pList, l).Next;
        Release(pList, l);
        l = next;
    }
    if (*Head != 0)
        pList->lists.erase(*Head);
    if (pList->inUse == 0) {
        delete hList;
        hList = nullptr;
    }
    *Head = 0;
    return true;
}

void ListAssertReleased() {
    TABRIX_ASSERT(hList == NULL);
}

bool ListPoolExists() {
    return hList != NULL;
}

std::size_t ListSlotsInUse() {
    return hList == NULL ? 0 : hList->inUse;
}

std::size_t ListPoolBytes() {
    if (hList == NULL)
        return 0;
    std::size_t bytes = hList->ListElement.capacity() * sizeof(ListSlot) +
                        hList->used.capacity() * sizeof(std::uint64_t);
    for (const auto& [head, rec] : hList->lists) bytes += sizeof rec + rec.hash.bytes();
    return bytes;
}

void SetListPoolFault(ListPoolFault fault) {
    g_fault = fault;
}

void SetListPoolLimit(std::size_t slots) {
    g_limit = slots;
}

// ---------------------------------------------------------------------------

RecordList::~RecordList() {
    // After a move or release() the head is 0, and no slot is freed here.
    ListFree(&head_);
}

RecordList::RecordList(RecordList&& other) noexcept : head_(other.head_) {
    // Without this, both objects would free the same slots.
    other.head_ = 0;
}

RecordList& RecordList::operator=(RecordList&& other) noexcept {
    // Assigning a list to itself would otherwise free it and leave it empty.
    if (this != &other) {
        ListFree(&head_);
        head_ = other.head_;
        other.head_ = 0;
    }
    return *this;
}

RecordList RecordList::Adopt(ListLink head) {
    // Copies only the link; the elements stay in their slots.
    return RecordList(head);
}

ListLink RecordList::release() {
    const ListLink head = head_;
    head_ = 0;
    return head;
}

bool RecordList::add(std::uint32_t position) {
    return ListAdd(&head_, position);
}

bool RecordList::addUnique(std::uint32_t position) {
    // ListAdd runs only when the position was not found.
    return ListCheck(&head_, position) || ListAdd(&head_, position);
}

bool RecordList::append(std::span<const std::uint32_t> positions, std::size_t* appended) {
    return ListAppend(&head_, positions.data(), positions.size(), appended);
}

bool RecordList::contains(std::uint32_t position) const {
    return ListCheck(&head_, position);
}

bool RecordList::remove(std::uint32_t position) {
    // A list with a head has slots in use, so the pool exists and all three assertions of
    // ListRemove hold.
    if (head_ == 0 || position == 0)
        return false;
    return ListRemove(&head_, position);
}

bool RecordList::clear() {
    return ListFree(&head_);
}

std::size_t RecordList::size() const {
    return ListNum(head_);
}

std::uint32_t RecordList::front() const {
    // The test spares an empty list the "No list" box that ListData shows when there is no pool.
    return head_ != 0 ? ListData(head_) : 0;
}

std::uint32_t RecordList::back() const {
    const ListLink tail = ListTail(head_);
    return tail != 0 ? ListData(tail) : 0;
}

}  // namespace recordlists
