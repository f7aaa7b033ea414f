// Record lists: ordered lists of record positions, all kept in one pool
// shared by every window of the program. A list is named by the link (slot
// number) of its first element, its Head, which the owner keeps; a Head of 0
// is the empty list. Slot 0 is never used: link 0 ends every list. The pool
// comes into being with the first ListAdd, grows as the lists need room (a
// selection or a search result may hold every article of a catalogue), and
// goes with the ListFree that leaves no slot in use.
//
// Walking a list:
//     for (ListLink l = head; l != 0; l = ListNext(l)) use(ListData(l));
//
// Cost: each list keeps its length, its last element and a hash of its
// record positions, and each element the link of the one before it, so that
// ListAdd, ListCheck, ListFind and ListNum from a Head, ListPrev, ListRemove
// and ListTail take the same time for a list of a million elements as for
// one of ten. ListNum and ListFind from a link that is not a Head walk from
// there; ListFree walks the list it frees. An element costs 12 bytes in the
// pool and 6 to 11 in its list's hash.
//
// Failures are reported here, once, with ErrorBox or OutOfMemoryBox; callers
// give up quietly. Broken preconditions (noted below) are programming errors
// and end the program through an assertion.
//
// Single-threaded: every call comes from the one GUI thread (or one test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace recordlists {

using ListLink = std::uint32_t;

// The most elements all lists together can hold (links are 32 bits, and
// link 0 is no element). Memory runs out long before.
inline constexpr std::uint32_t ListMaxElements = 0xFFFFFFFEu;

// Appends RecNum to the list. FALSE when the pool cannot be had or cannot
// grow (out-of-memory box; the list is unchanged). Takes the lowest free
// slot, so freed slots are reused by any list.
// Requires RecNum != 0: 0 marks a free slot.
bool ListAdd(ListLink* Head, std::uint32_t RecNum);
// TRUE when an element of the list holds RecNum.
bool ListCheck(const ListLink* Head, std::uint32_t RecNum);
// The record position in that slot; 0 for link 0 and for a free slot. Error
// box and 0 when there is no pool ("No list") or the link lies beyond the
// pool ("List index too large").
std::uint32_t ListData(ListLink hLink);
// The first element from `start` on that holds RecNum; 0 if none.
ListLink ListFind(ListLink start, std::uint32_t RecNum);
// The following element; 0 after the last. Requires a pool and hLink != 0.
ListLink ListNext(ListLink hLink);
// The number of elements from `start` to the end of its list.
std::uint32_t ListNum(ListLink start);
// The element before hLink; 0 when hLink is the first element, is not in the
// list, or Head is 0.
ListLink ListPrev(ListLink Head, ListLink hLink);
// The last element of the list; 0 for the empty list.
ListLink ListTail(ListLink Head);
// Appends the `count` positions in order while the pool has room, at the
// cost of one ListAdd each. A pool that cannot grow any further is no
// failure here: *appended says how many went in, and no box is shown (the
// caller says what is missing). FALSE when the pool cannot be had or locked
// (out-of-memory or error box; nothing appended). Requires every
// position != 0.
bool ListAppend(ListLink* Head, const std::uint32_t* positions, std::size_t count,
                std::size_t* appended);
// Removes the first element that holds RecNum; FALSE when there is none.
// Requires a pool, *Head != 0 and RecNum != 0. Never releases the pool.
bool ListRemove(ListLink* Head, std::uint32_t RecNum);
// Frees the list's slots and sets *Head to 0; releases the pool when no slot
// is left in use. FALSE only when the pool cannot be locked (list unchanged).
bool ListFree(ListLink* Head);

// At exit: every owner has freed its lists, so the pool must be gone.
// Asserts "hList == NULL".
void ListAssertReleased();

// Whether the pool exists, how many of its slots are in use, and the bytes
// it takes (the slots, their hashes and the lists' records).
bool ListPoolExists();
std::size_t ListSlotsInUse();
std::size_t ListPoolBytes();

// Test seams: makes every allocation of the pool, or every lock of it, fail
// until reset with None; and lets the pool hold no more than `slots`
// elements (as if memory ran out there; 0 = no limit but memory).
enum class ListPoolFault { None, Allocate, Lock };
void SetListPoolFault(ListPoolFault fault);
void SetListPoolLimit(std::size_t slots);

// ---------------------------------------------------------------------------
// One record list and its Head, owned: the list is freed when the object goes
// (or is assigned another list). Move-only, so that exactly one owner frees
// each list. The calls are those above, with their boxes and results; the
// preconditions of ListRemove are checked here, so remove() is safe on any
// list.
class RecordList {
  public:
    RecordList() = default;
    ~RecordList();
    RecordList(RecordList&& other) noexcept;
    RecordList& operator=(RecordList&& other) noexcept;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Takes over the list named by `head` (which its old owner must forget).
    static RecordList Adopt(ListLink head);
    // Gives up the list without freeing it; the caller owns its Head now.
    ListLink release();

    // Appends a position (not 0); false when the pool cannot take it (box
    // shown, list unchanged).
    bool add(std::uint32_t position);
    // Appends a position unless the list holds it; false only when it had to
    // be added and could not.
    bool addUnique(std::uint32_t position);
    // Appends positions in order while the pool has room (ListAppend): the
    // number appended, which is less than given when the pool cannot grow
    // (no box). False after the pool's box when it cannot be had at all.
    bool append(std::span<const std::uint32_t> positions, std::size_t* appended);
    bool contains(std::uint32_t position) const;
    // Removes the first element holding `position`; false when there is none.
    bool remove(std::uint32_t position);
    // Frees the elements; the list is then empty. False only when the pool
    // cannot be locked (box shown, list unchanged).
    bool clear();
    std::size_t size() const;
    bool empty() const { return head_ == 0; }
    // The first and the last position; 0 for an empty list.
    std::uint32_t front() const;
    std::uint32_t back() const;
    // The Head link, for code that walks links itself (ListFind, ListPrev).
    ListLink head() const { return head_; }

    // Iterates over the positions in list order. The list must not change
    // while an iterator is in use.
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint32_t*;
        using reference = std::uint32_t;

        Iterator() = default;
        explicit Iterator(ListLink link) : link_(link) {}
        std::uint32_t operator*() const { return ListData(link_); }
        Iterator& operator++() {
            link_ = ListNext(link_);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const = default;
        // The element's link.
        ListLink link() const { return link_; }

      private:
        ListLink link_ = 0;
    };
    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(); }

  private:
    explicit RecordList(ListLink head) : head_(head) {}
    ListLink head_ = 0;
};

}  // namespace recordlists
