#include "recordlists/RecordList.h"

#include <new>
#include <string>

#include "platform/Assert.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace recordlists {
namespace {

// Invariants of the pool:
//  1. A slot is in use exactly when its RecNum is not 0; inUse counts them.
//  2. Every slot in use belongs to exactly one list, reached from its Head
//     along Next; the last element's Next is 0.
//  3. Slot 0 is never used; link 0 ends every list.
//  4. The pool exists only while a slot is in use, or after a ListAdd,
//     ListAppend or ListRemove until the next ListFree.
struct ListSlot {
    std::uint32_t RecNum;
    std::uint16_t Next;
};

struct ListPool {
    ListSlot ListElement[ListSlots];
    int inUse = 0;  // slots whose RecNum is not 0
};

ListPool* hList = nullptr;
ListPoolFault g_fault = ListPoolFault::None;

// The pool stays put while the program runs; "locking" is where a lock
// failure would surface, and where the test seam makes it fail.
ListPool* Lock() {
    return g_fault == ListPoolFault::Lock ? nullptr : hList;
}

ListSlot& Slot(ListPool* pList, ListLink hLink) {
    TABRIX_ASSERT(hLink < ListSlots);
    return pList->ListElement[hLink];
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
        if (g_fault != ListPoolFault::Allocate)
            hList = new (std::nothrow) ListPool();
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

}  // namespace

bool ListAdd(ListLink* Head, std::uint32_t RecNum) {
    TABRIX_ASSERT(RecNum != 0);
    ListPool* pList = PoolToAddTo("ListAdd");
    if (pList == nullptr)
        return false;
    ListLink Index = 1;
    while (Index < ListSlots && pList->ListElement[Index].RecNum != 0) ++Index;
    if (Index == ListSlots) {
        platform::OutOfMemoryBox();
        return false;
    }
    pList->ListElement[Index] = {RecNum, 0};
    ++pList->inUse;
    if (*Head == 0) {
        *Head = Index;
    } else {
        ListLink Last = *Head;
        while (Slot(pList, Last).Next != 0) Last = pList->ListElement[Last].Next;
        pList->ListElement[Last].Next = Index;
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
    ListLink last = *Head;
    while (last != 0 && Slot(pList, last).Next != 0) last = pList->ListElement[last].Next;
    ListLink free = 1;
    for (std::size_t i = 0; i < count; ++i) {
        TABRIX_ASSERT(positions[i] != 0);
        while (free < ListSlots && pList->ListElement[free].RecNum != 0) ++free;
        if (free == ListSlots)
            break;
        pList->ListElement[free] = {positions[i], 0};
        ++pList->inUse;
        if (last == 0) {
            *Head = free;
        } else {
            pList->ListElement[last].Next = free;
        }
        last = free;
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
    for (ListLink l = *Head; l != 0; l = Slot(pList, l).Next) {
        if (pList->ListElement[l].RecNum == RecNum)
            return true;
    }
    return false;
}

std::uint32_t ListData(ListLink hLink) {
    if (hList == NULL) {
        ListError("ListData", resources::kListNoPool);
        return 0;
    }
    if (hLink > ListMaxElements) {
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
    if (pList == nullptr) {
        LockError("ListNext");
        return 0;
    }
    return Slot(pList, hLink).Next;
}

int ListNum(ListLink start) {
    if (hList == NULL)
        return 0;
    ListPool* pList = Lock();
    if (pList == nullptr) {
        LockError("ListNum");
        return 0;
    }
    int count = 0;
    for (ListLink l = start; l != 0; l = Slot(pList, l).Next) ++count;
    return count;
}

ListLink ListPrev(ListLink Head, ListLink hLink) {
    if (Head == 0 || hLink == Head)
        return 0;
    ListLink previous = Head;
    ListLink current = ListNext(Head);
    while (current != hLink && current != 0) {
        previous = current;
        current = ListNext(current);
    }
    return current != 0 ? previous : 0;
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
    ListLink LastIndex = 0;
    ListLink Index = *Head;
    while (Index != 0 && Slot(pList, Index).RecNum != RecNum) {
        LastIndex = Index;
        Index = pList->ListElement[Index].Next;
    }
    if (Index == 0)
        return false;
    const ListLink Next = pList->ListElement[Index].Next;
    pList->ListElement[Index] = {0, 0};
    --pList->inUse;
    if (LastIndex == 0) {
        *Head = Next;
    } else {
        TABRIX_ASSERT(pList->ListElement[LastIndex].Next == Index);
        pList->ListElement[LastIndex].Next = Next;
    }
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
        ListSlot& slot = Slot(pList, l);
        l = slot.Next;
        slot = {0, 0};
        --pList->inUse;
    }
    if (ListSlotsInUse() == 0) {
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

int ListSlotsInUse() {
    return hList == NULL ? 0 : hList->inUse;
}

void SetListPoolFault(ListPoolFault fault) {
    g_fault = fault;
}

// ---------------------------------------------------------------------------

RecordList::~RecordList() {
    ListFree(&head_);
}

RecordList::RecordList(RecordList&& other) noexcept : head_(other.head_) {
    other.head_ = 0;
}

RecordList& RecordList::operator=(RecordList&& other) noexcept {
    if (this != &other) {
        ListFree(&head_);
        head_ = other.head_;
        other.head_ = 0;
    }
    return *this;
}

RecordList RecordList::Adopt(ListLink head) {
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
    return ListCheck(&head_, position) || ListAdd(&head_, position);
}

bool RecordList::append(std::span<const std::uint32_t> positions, std::size_t* appended) {
    return ListAppend(&head_, positions.data(), positions.size(), appended);
}

bool RecordList::contains(std::uint32_t position) const {
    return ListCheck(&head_, position);
}

bool RecordList::remove(std::uint32_t position) {
    if (head_ == 0 || position == 0)
        return false;
    return ListRemove(&head_, position);
}

bool RecordList::clear() {
    return ListFree(&head_);
}

std::size_t RecordList::size() const {
    return static_cast<std::size_t>(ListNum(head_));
}

std::uint32_t RecordList::front() const {
    return head_ != 0 ? ListData(head_) : 0;
}

}  // namespace recordlists
