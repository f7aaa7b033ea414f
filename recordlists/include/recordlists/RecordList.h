// Record lists: ordered lists of record positions, all kept in one pool of
// 10000 slots shared by every window of the program. A list is named by the
// link (slot number) of its first element, its Head, which the owner keeps;
// a Head of 0 is the empty list. Slot 0 is never used, so all lists together
// hold at most 9999 elements. The pool comes into being with the first
// ListAdd and goes with the ListFree that leaves no slot in use.
//
// Walking a list:
//     for (ListLink l = head; l != 0; l = ListNext(l)) use(ListData(l));
//
// Failures are reported here, once, with ErrorBox or OutOfMemoryBox; callers
// give up quietly. Broken preconditions (noted below) are programming errors
// and end the program through an assertion.
//
// Single-threaded: every call comes from the one GUI thread (or one test).
#pragma once

#include <cstdint>

namespace recordlists {

using ListLink = std::uint16_t;

inline constexpr int ListSlots = 10000;
inline constexpr int ListMaxElements = ListSlots - 1;

// Appends RecNum to the list. FALSE when the pool cannot be had or all 9999
// slots are in use (out-of-memory box; the list is unchanged). Takes the
// lowest free slot, so freed slots are reused by any list.
// Requires RecNum != 0: 0 marks a free slot.
bool ListAdd(ListLink* Head, std::uint32_t RecNum);
// TRUE when an element of the list holds RecNum.
bool ListCheck(const ListLink* Head, std::uint32_t RecNum);
// The record position in that slot; 0 for link 0. Error box and 0 when there
// is no pool ("No list") or the link is above 9999 ("List index too large").
std::uint32_t ListData(ListLink hLink);
// The first element from `start` on that holds RecNum; 0 if none.
ListLink ListFind(ListLink start, std::uint32_t RecNum);
// The following element; 0 after the last. Requires a pool and hLink != 0.
ListLink ListNext(ListLink hLink);
// The number of elements from `start` to the end of its list.
int ListNum(ListLink start);
// The element before hLink; 0 when hLink is the first element, is not in the
// list, or Head is 0.
ListLink ListPrev(ListLink Head, ListLink hLink);
// Removes the first element that holds RecNum; FALSE when there is none.
// Requires a pool, *Head != 0 and RecNum != 0. Never releases the pool.
bool ListRemove(ListLink* Head, std::uint32_t RecNum);
// Frees the list's slots and sets *Head to 0; releases the pool when no slot
// is left in use. FALSE only when the pool cannot be locked (list unchanged).
bool ListFree(ListLink* Head);

// At exit: every owner has freed its lists, so the pool must be gone.
// Asserts "hList == NULL".
void ListAssertReleased();

// Whether the pool exists, and how many of its slots are in use.
bool ListPoolExists();
int ListSlotsInUse();

// Test seam: makes every allocation of the pool, or every lock of it, fail
// until reset with None.
enum class ListPoolFault { None, Allocate, Lock };
void SetListPoolFault(ListPoolFault fault);

}  // namespace recordlists
