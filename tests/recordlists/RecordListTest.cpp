#include "recordlists/RecordList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace recordlists {
namespace {

using platform::Buttons;
using platform::Icon;
using platform::MessageBoxRequest;
using platform::Owner;

// Every test frees its lists, so that no pool is left behind; that is also
// checked after each test.
class RecordListTest : public testing::Test {
  protected:
    void TearDown() override {
        SetListPoolFault(ListPoolFault::None);
        SetListPoolLimit(0);
        EXPECT_FALSE(ListPoolExists()) << "a test left a list in the pool";
    }

    // The loop tests for 0 before each call because ListNext(0) is a failed assertion. An empty
    // list therefore gives an empty vector even without a pool.
    static std::vector<std::uint32_t> Walk(ListLink head) {
        std::vector<std::uint32_t> out;
        for (ListLink l = head; l != 0; l = ListNext(l)) out.push_back(ListData(l));
        return out;
    }
    static std::vector<ListLink> Links(ListLink head) {
        std::vector<ListLink> out;
        for (ListLink l = head; l != 0; l = ListNext(l)) out.push_back(l);
        return out;
    }
    const std::vector<MessageBoxRequest>& Shown() { return messages_->shown(); }
    // The ASSERT leaves just this helper, not the test, and keeps an index past the end from being
    // used. The index counts from the first box of the test, not from the last call.
    void ExpectErrorBox(std::size_t index, const char* caption, const char* text) {
        ASSERT_LT(index, Shown().size());
        EXPECT_EQ(Shown()[index].caption, caption);
        EXPECT_EQ(Shown()[index].text, text);
        EXPECT_EQ(Shown()[index].owner, Owner::None);
        EXPECT_EQ(Shown()[index].icon, Icon::None);
    }
    void ExpectOutOfMemoryBox(std::size_t index) {
        ASSERT_LT(index, Shown().size());
        EXPECT_EQ(Shown()[index].icon, Icon::Stop);
        EXPECT_EQ(Shown()[index].owner, Owner::SystemModal);
        EXPECT_EQ(Shown()[index].text, "Not enough memory to perform requested action.");
    }

    platform::ScopedRecordingMessages messages_;
};

TEST_F(RecordListTest, ListKeepsInsertionOrderAndIsWalkedBothWays) {
    EXPECT_FALSE(ListPoolExists());
    ListLink head = 0;
    for (std::uint32_t r : {300u, 100u, 200u}) ASSERT_TRUE(ListAdd(&head, r));
    EXPECT_TRUE(ListPoolExists());
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{300, 100, 200}));
    EXPECT_EQ(ListNum(head), 3u);

    const auto links = Links(head);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(ListNum(links[1]), 2u);
    EXPECT_EQ(ListTail(head), links[2]);
    EXPECT_EQ(ListTail(0), 0u);
    EXPECT_EQ(ListPrev(head, links[0]), 0);
    EXPECT_EQ(ListPrev(head, links[1]), links[0]);
    EXPECT_EQ(ListPrev(head, links[2]), links[1]);
    EXPECT_EQ(ListPrev(0, links[1]), 0);

    EXPECT_TRUE(ListCheck(&head, 100));
    EXPECT_FALSE(ListCheck(&head, 101));
    EXPECT_EQ(ListFind(head, 200), links[2]);
    EXPECT_EQ(ListFind(links[2], 100), 0);  // searches only from the start link on
    EXPECT_EQ(ListFind(head, 999), 0);

    ListLink other = 0;
    ASSERT_TRUE(ListAdd(&other, 5));
    EXPECT_EQ(ListPrev(head, other), 0);  // a link of another list

    EXPECT_TRUE(ListFree(&head));
    EXPECT_EQ(head, 0u);
    EXPECT_TRUE(ListPoolExists());  // the other list still holds a slot
    EXPECT_TRUE(ListFree(&other));
    EXPECT_FALSE(ListPoolExists());
    EXPECT_TRUE(Shown().empty());
}

// Both positions have 5 in their low 16 bits, so comparing that half alone would find 0x00000005
// and would stop at the first element when asked for the second.
TEST_F(RecordListTest, RecordPositionsAreComparedInAll32Bits) {
    ListLink head = 0;
    ASSERT_TRUE(ListAdd(&head, 0x00010005u));
    ASSERT_TRUE(ListAdd(&head, 0xFFFF0005u));
    EXPECT_FALSE(ListCheck(&head, 0x00000005u));
    EXPECT_FALSE(ListCheck(&head, 0x00020005u));
    EXPECT_EQ(ListFind(head, 0xFFFF0005u), ListNext(head));
    EXPECT_EQ(ListData(ListNext(head)), 0xFFFF0005u);
    EXPECT_FALSE(ListRemove(&head, 0x00000005u));
    EXPECT_TRUE(ListRemove(&head, 0x00010005u));
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{0xFFFF0005u}));
    ListFree(&head);
}

TEST_F(RecordListTest, RemoveTakesOnlyTheFirstMatchAndMissesChangeNothing) {
    ListLink head = 0;
    for (std::uint32_t r : {7u, 8u, 7u, 9u}) ASSERT_TRUE(ListAdd(&head, r));
    const ListLink first = head;
    EXPECT_FALSE(ListRemove(&head, 42));
    EXPECT_EQ(head, first);
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{7, 8, 7, 9}));

    EXPECT_TRUE(ListRemove(&head, 7));  // the first element: Head moves on
    EXPECT_NE(head, first);
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{8, 7, 9}));
    EXPECT_TRUE(ListRemove(&head, 7));  // an inner element
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_TRUE(ListRemove(&head, 9));  // the last element
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(ListSlotsInUse(), 1u);
    ListFree(&head);
}

TEST_F(RecordListTest, RemovingTheLastElementKeepsThePoolUntilTheNextFree) {
    ListLink head = 0;
    ASSERT_TRUE(ListAdd(&head, 11));
    ASSERT_TRUE(ListRemove(&head, 11));
    EXPECT_EQ(head, 0u);
    EXPECT_TRUE(ListPoolExists());
    EXPECT_EQ(ListSlotsInUse(), 0u);
    ListLink empty = 0;
    EXPECT_TRUE(ListFree(&empty));
    EXPECT_FALSE(ListPoolExists());
}

TEST_F(RecordListTest, FreedSlotsAreReusedFirstFitByAnyList) {
    ListLink a = 0, b = 0;
    for (std::uint32_t r : {1u, 2u, 3u}) ASSERT_TRUE(ListAdd(&a, r));  // slots 1, 2, 3
    ASSERT_TRUE(ListAdd(&b, 10));                                      // slot 4
    EXPECT_EQ(Links(a), (std::vector<ListLink>{1, 2, 3}));
    ASSERT_TRUE(ListRemove(&a, 2));
    ASSERT_TRUE(ListRemove(&a, 1));
    ASSERT_TRUE(ListAdd(&b, 20));  // slot 1
    ASSERT_TRUE(ListAdd(&b, 30));  // slot 2
    ASSERT_TRUE(ListAdd(&b, 40));  // slot 5
    // The order is that of Next, not of the slots.
    EXPECT_EQ(Links(b), (std::vector<ListLink>{4, 1, 2, 5}));
    EXPECT_EQ(Walk(b), (std::vector<std::uint32_t>{10, 20, 30, 40}));
    EXPECT_EQ(ListPrev(b, 1), 4);
    EXPECT_EQ(ListPrev(b, 5), 2);

    // Freeing one list leaves the other one whole.
    EXPECT_TRUE(ListFree(&b));
    EXPECT_EQ(Walk(a), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(ListSlotsInUse(), 1u);
    ASSERT_TRUE(ListAdd(&a, 4));
    EXPECT_EQ(Links(a), (std::vector<ListLink>{3, 1}));
    ListFree(&a);
}

// The pool grows past the old platform's 9,999 elements. Where it cannot
// grow any further (memory runs out: here the test's limit), ListAdd shows
// the out-of-memory box and leaves every list as it was, and one slot freed
// anywhere makes room for one element anywhere.
TEST_F(RecordListTest, ThePoolGrowsUntilMemoryRunsOut) {
    ListLink a = 0, b = 0, c = 0;
    for (std::uint32_t r = 1; r <= 30000; ++r) ASSERT_TRUE(ListAdd(&a, r));
    for (std::uint32_t r = 1; r <= 20000; ++r) ASSERT_TRUE(ListAdd(&b, 100000 + r));
    EXPECT_EQ(ListSlotsInUse(), 50000u);
    EXPECT_EQ(ListNum(a), 30000u);
    EXPECT_EQ(ListData(ListTail(b)), 120000u);
    ASSERT_TRUE(Shown().empty());

    SetListPoolLimit(50000);
    EXPECT_FALSE(ListAdd(&a, 77777));
    EXPECT_FALSE(ListAdd(&c, 88888));
    ASSERT_EQ(Shown().size(), 2u);
    ExpectOutOfMemoryBox(0);
    ExpectOutOfMemoryBox(1);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(ListNum(a), 30000u);
    EXPECT_EQ(ListNum(b), 20000u);
    EXPECT_FALSE(ListCheck(&a, 77777));
    EXPECT_EQ(ListData(ListTail(a)), 30000u);

    ASSERT_TRUE(ListRemove(&a, 2500));
    EXPECT_TRUE(ListAdd(&c, 88888));
    EXPECT_EQ(c, 2500u);
    EXPECT_FALSE(ListAdd(&c, 88889));

    ListFree(&a);
    ListFree(&b);
    EXPECT_TRUE(ListPoolExists());
    ListFree(&c);
    EXPECT_FALSE(ListPoolExists());
}

// Random adds, removes and frees over three lists, with repeated positions,
// against plain vectors: every query answers as a walk of the list would,
// and every list keeps its order.
TEST_F(RecordListTest, EveryOperationAgreesWithAModelOfTheLists) {
    std::uint32_t seed = 12345;
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    ListLink heads[3] = {0, 0, 0};
    std::vector<std::uint32_t> model[3];
    auto check = [&](int i) {
        ASSERT_EQ(Walk(heads[i]), model[i]);
        ASSERT_EQ(ListNum(heads[i]), model[i].size());
        const std::vector<ListLink> links = Links(heads[i]);
        ASSERT_EQ(ListTail(heads[i]), links.empty() ? 0 : links.back());
        for (std::size_t k = 0; k < links.size(); ++k) {
            ASSERT_EQ(ListPrev(heads[i], links[k]), k == 0 ? 0 : links[k - 1]);
            const std::uint32_t r = model[i][k];
            const auto first = std::find(model[i].begin(), model[i].end(), r) - model[i].begin();
            ASSERT_EQ(ListFind(heads[i], r), links[static_cast<std::size_t>(first)]);
        }
        for (int j = 0; j < 3; ++j) {
            if (j != i && !links.empty() && heads[j] != 0) {
                ASSERT_EQ(ListPrev(heads[j], links.back()), 0u) << "a link of another list";
            }
        }
    };
    for (int step = 0; step < 6000; ++step) {
        const int i = static_cast<int>(random(3));
        const std::uint32_t r = 1 + random(200);  // repeats are frequent
        const std::uint32_t op = random(100);
        if (op < 55) {
            ASSERT_TRUE(ListAdd(&heads[i], r));
            model[i].push_back(r);
        } else if (op < 97) {
            const auto it = std::find(model[i].begin(), model[i].end(), r);
            if (heads[i] != 0) {
                ASSERT_EQ(ListRemove(&heads[i], r), it != model[i].end());
            }
            if (it != model[i].end())
                model[i].erase(it);
        } else {
            ASSERT_TRUE(ListFree(&heads[i]));
            model[i].clear();
        }
        ASSERT_EQ(ListCheck(&heads[i], r),
                  std::find(model[i].begin(), model[i].end(), r) != model[i].end());
        if (step % 97 == 0)
            for (int j = 0; j < 3; ++j) check(j);
    }
    for (int j = 0; j < 3; ++j) {
        check(j);
        ListFree(&heads[j]);
    }
    EXPECT_TRUE(Shown().empty());
}

// A list of a million: what the windows do with a selection or a result
// (add each unless held, find an element and step from it, count, remove)
// takes the same time per element at any length, so this stays short; a
// walk per call would not end.
TEST_F(RecordListTest, AListOfAMillionIsAsQuickPerElementAsAShortOne) {
    constexpr std::uint32_t n = 1000000;
    RecordList list;
    for (std::uint32_t r = 1; r <= n; ++r) ASSERT_TRUE(list.addUnique(r * 7));
    EXPECT_EQ(list.size(), n);
    EXPECT_EQ(list.back(), n * 7);
    ListLink link = 0;
    for (std::uint32_t r = n; r >= 1; r -= 997) {
        link = ListFind(list.head(), r * 7);
        ASSERT_NE(link, 0u);
        ASSERT_EQ(ListData(ListPrev(list.head(), link)), r == 1 ? 0 : (r - 1) * 7);
        ASSERT_TRUE(list.contains(r * 7));
        ASSERT_TRUE(list.remove(r * 7));
        ASSERT_FALSE(list.contains(r * 7));
        if (r < 997)
            break;
    }
    EXPECT_EQ(list.size(), n - 1004);
    // About 20 bytes an element.
    EXPECT_LT(ListPoolBytes(), std::size_t{n} * 32);
}

TEST_F(RecordListTest, LinkZeroAndNoPool) {
    ListLink head = 0;
    // Without a pool the queries answer quietly, except ListData.
    EXPECT_FALSE(ListCheck(&head, 1));
    EXPECT_EQ(ListFind(0, 1), 0);
    EXPECT_EQ(ListFind(3, 1), 0u);
    EXPECT_EQ(ListNum(3), 0u);
    EXPECT_EQ(ListPrev(0, 0), 0u);
    EXPECT_TRUE(ListFree(&head));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ListData(3), 0u);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectErrorBox(0, "ListData", "No list");

    ASSERT_TRUE(ListAdd(&head, 1));
    EXPECT_EQ(ListData(0), 0u);
    EXPECT_EQ(ListFind(0, 1), 0u);
    EXPECT_EQ(ListNum(0), 0u);
    EXPECT_EQ(ListPrev(head, 0), 0u);
    ASSERT_TRUE(ListAdd(&head, 2));
    ASSERT_TRUE(ListRemove(&head, 2));
    EXPECT_EQ(ListData(2), 0u);  // a free slot
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(ListData(3), 0u);  // beyond the slots the pool has made
    ASSERT_EQ(Shown().size(), 2u);
    ExpectErrorBox(1, "ListData", "List index too large");
    ListFree(&head);
}

TEST_F(RecordListTest, PoolThatCannotBeAllocated) {
    SetListPoolFault(ListPoolFault::Allocate);
    ListLink head = 0;
    EXPECT_FALSE(ListAdd(&head, 1));
    EXPECT_EQ(head, 0u);
    EXPECT_FALSE(ListPoolExists());
    ASSERT_EQ(Shown().size(), 1u);
    ExpectOutOfMemoryBox(0);
}

TEST_F(RecordListTest, PoolThatCannotBeLockedNamesTheOperation) {
    ListLink head = 0;
    ASSERT_TRUE(ListAdd(&head, 1));
    ASSERT_TRUE(ListAdd(&head, 2));
    const ListLink before = head;
    SetListPoolFault(ListPoolFault::Lock);

    EXPECT_FALSE(ListAdd(&head, 3));
    EXPECT_FALSE(ListCheck(&head, 1));
    EXPECT_EQ(ListFind(head, 1), 0u);
    EXPECT_EQ(ListNext(head), 0u);
    EXPECT_EQ(ListNum(head), 0u);
    EXPECT_EQ(ListData(head), 0u);
    EXPECT_FALSE(ListRemove(&head, 1));
    EXPECT_FALSE(ListFree(&head));
    const char* captions[] = {"ListAdd", "ListCheck", "ListFind", "ListNext",
                              "ListNum", "ListData",  "ListData", "ListData"};
    ASSERT_EQ(Shown().size(), std::size(captions));
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        SCOPED_TRACE(i);
        ExpectErrorBox(i, captions[i], "GlobalLock Error");
        EXPECT_EQ(Shown()[i].buttons, Buttons::Ok);
    }

    // The list is as it was.
    SetListPoolFault(ListPoolFault::None);
    EXPECT_EQ(head, before);
    EXPECT_EQ(Walk(head), (std::vector<std::uint32_t>{1, 2}));
    ListFree(&head);
}

// The owning handle: frees its list when it goes, moves transfer the list,
// and the calls keep the pool's results and boxes.
TEST_F(RecordListTest, HandleOwnsAndFreesItsList) {
    ListLink other = 0;
    ASSERT_TRUE(ListAdd(&other, 7));  // keeps the pool while the handles come and go
    {
        RecordList list;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(list.front(), 0u);
        EXPECT_FALSE(list.remove(5));  // empty: no assertion, just false
        for (std::uint32_t r : {30u, 10u, 20u}) ASSERT_TRUE(list.add(r));
        EXPECT_TRUE(list.addUnique(10));  // held already: not added again
        EXPECT_TRUE(list.addUnique(40));
        EXPECT_EQ(std::vector<std::uint32_t>(list.begin(), list.end()),
                  (std::vector<std::uint32_t>{30, 10, 20, 40}));
        EXPECT_EQ(list.size(), 4u);
        EXPECT_EQ(list.front(), 30u);
        EXPECT_TRUE(list.contains(20));
        EXPECT_FALSE(list.contains(7));  // another list's element
        EXPECT_TRUE(list.remove(10));
        EXPECT_FALSE(list.remove(10));
        EXPECT_FALSE(list.remove(0));
        EXPECT_EQ(Walk(list.head()), (std::vector<std::uint32_t>{30, 20, 40}));

        RecordList moved(std::move(list));
        EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
        EXPECT_EQ(moved.size(), 3u);
        RecordList assigned;
        ASSERT_TRUE(assigned.add(99));
        assigned = std::move(moved);  // frees 99, takes 30 20 40
        EXPECT_EQ(Walk(assigned.head()), (std::vector<std::uint32_t>{30, 20, 40}));
        EXPECT_EQ(ListSlotsInUse(), 4u);
    }
    // Every handle freed its list; only the other list is left.
    EXPECT_EQ(ListSlotsInUse(), 1u);
    {
        RecordList list;
        ASSERT_TRUE(list.add(1));
        EXPECT_TRUE(list.clear());
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(ListSlotsInUse(), 1u);
        // A Head kept by hand can be handed over and taken back.
        ListLink head = 0;
        ASSERT_TRUE(ListAdd(&head, 5));
        RecordList adopted = RecordList::Adopt(head);
        EXPECT_EQ(adopted.front(), 5u);
        head = adopted.release();
        EXPECT_TRUE(adopted.empty());
        EXPECT_EQ(Walk(head), std::vector<std::uint32_t>{5});
        ListFree(&head);
    }
    ListFree(&other);
    EXPECT_FALSE(ListPoolExists());  // the last handle's free released the pool
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordListTest, HandleReportsAFullPoolLikeListAdd) {
    RecordList all;
    for (std::uint32_t r = 1; r <= 100; ++r) ASSERT_TRUE(all.add(r));
    SetListPoolLimit(100);
    RecordList more;
    EXPECT_FALSE(more.add(1));
    EXPECT_FALSE(more.addUnique(1));
    EXPECT_TRUE(more.empty());
    ASSERT_EQ(Shown().size(), 2u);
    ExpectOutOfMemoryBox(0);
    ExpectOutOfMemoryBox(1);
    EXPECT_TRUE(all.addUnique(5));  // held: nothing to add, no box
    EXPECT_EQ(Shown().size(), 2u);
}

// Appending many at once fills free slots first fit, behind the list's last
// element, and stops without a box when the pool cannot grow.
TEST_F(RecordListTest, AppendFillsFreeSlotsAndStopsQuietlyWhenThePoolIsFull) {
    RecordList a, b;
    for (std::uint32_t r : {1u, 2u, 3u}) ASSERT_TRUE(a.add(r));  // slots 1, 2, 3
    ASSERT_TRUE(a.remove(2));                                    // slot 2 free
    std::size_t appended = 0;
    const std::uint32_t more[] = {7, 8, 9};
    ASSERT_TRUE(a.append(more, &appended));
    EXPECT_EQ(appended, 3u);
    EXPECT_EQ(Links(a.head()), (std::vector<ListLink>{1, 3, 2, 4, 5}));
    EXPECT_EQ(Walk(a.head()), (std::vector<std::uint32_t>{1, 3, 7, 8, 9}));

    SetListPoolLimit(1000);
    std::vector<std::uint32_t> many(2000, 100);
    ASSERT_TRUE(b.append(many, &appended));
    EXPECT_EQ(appended, 995u);
    EXPECT_EQ(ListSlotsInUse(), 1000u);
    ASSERT_TRUE(b.append(more, &appended));
    EXPECT_EQ(appended, 0u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordListTest, AppendToAPoolThatCannotBeHadShowsItsBox) {
    SetListPoolFault(ListPoolFault::Allocate);
    RecordList list;
    // Starts at 7 so that the 0 below proves that append writes the count on failure too.
    std::size_t appended = 7;
    const std::uint32_t positions[] = {1, 2};
    EXPECT_FALSE(list.append(positions, &appended));
    EXPECT_EQ(appended, 0u);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(Shown().size(), 1u);
    ExpectOutOfMemoryBox(0);
}

using RecordListDeathTest = RecordListTest;

TEST_F(RecordListDeathTest, BrokenPreconditionsEndTheProgramNamingTheExpression) {
    ListLink head = 0;
    EXPECT_DEATH(ListRemove(&head, 1),
                 "Assertion failed: hList != NULL, file RecordList.cpp, line [0-9]+");
    EXPECT_DEATH(ListNext(1), "hList != NULL");
    ASSERT_TRUE(ListAdd(&head, 1));
    ListLink empty = 0;
    ListLink bogus = 77;  // names no list
    EXPECT_DEATH(ListRemove(&empty, 1), "\\*Head != 0");
    EXPECT_DEATH(ListRemove(&head, 0), "RecNum != 0");
    EXPECT_DEATH(ListNext(0), "hLink != 0");
    EXPECT_DEATH(ListNext(10000), "hLink < pList->ListElement.size\\(\\)");
    EXPECT_DEATH(ListCheck(&bogus, 1), "rec != nullptr");
    // Record position 0 marks a free slot and can never be stored.
    EXPECT_DEATH(ListAdd(&head, 0), "RecNum != 0");
    EXPECT_DEATH(ListAssertReleased(), "hList == NULL");
    ListFree(&head);
    ListAssertReleased();  // no pool: passes
}

}  // namespace
}  // namespace recordlists
