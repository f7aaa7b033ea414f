// Running out of memory at every allocation of a change: each ends in the
// out-of-memory box, the catalogue as it was before the change (checked
// sound), and the next change works. The program's allocations go through
// an operator new that fails once on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "../TestCatalogue.h"
#include "store/Catalogue.h"

namespace {
// Allocations left before one fails; negative: none fails.
long g_allocationsLeft = -1;
}  // namespace

void* operator new(std::size_t n) {
    if (g_allocationsLeft >= 0 && g_allocationsLeft-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace store_test {
namespace {

using store::Catalogue;

std::vector<std::string> Names(Catalogue& c) {
    std::vector<std::string> names;
    store::ArticleRecord a;
    for (store::Found f = c.first(store::Order::ArticleName); f; f = c.findNext(a)) {
        EXPECT_TRUE(c.read(f.position, a).ok());
        names.emplace_back(store::TextOf(a.name));
    }
    return names;
}

TEST(OutOfMemoryTest, EveryAllocationOfAChangeCanFail) {
    TempDir dir;
    platform::ScopedRecordingMessages messages;
    Catalogue::Opened made = Catalogue::Create(0, dir.path("CAT.DAT"));
    ASSERT_TRUE(made.status.ok());
    Catalogue& c = *made.value;
    for (const char* name : {"a", "b", "c"})
        ASSERT_NE(c.addArticle(Article(name, "Mag", {}, {"k", "m"})).value, 0u);
    const std::vector<std::string> start = Names(c);
    const std::string oom = "Not enough memory to perform requested action.";
    int failures = 0;
    // An add, a delete and an edit, each failing at its first, second ...
    // allocation until it needs no more.
    for (int kind = 0; kind < 3; ++kind) {
        for (long allocation = 0;; ++allocation) {
            SCOPED_TRACE(testing::Message() << "change " << kind << ", allocation " << allocation);
            messages->clear();
            const store::Found b = c.find(Article("b", "Mag"));
            ASSERT_TRUE(b);
            g_allocationsLeft = allocation;
            bool done = false;
            if (kind == 0)
                done = c.addArticle(Article("new", "Other", {}, {"x", "y", "z"})).value != 0;
            else if (kind == 1)
                done = c.deleteArticle(b.position).value;
            else
                done = c.editArticle(b.position, Article("b2", "Else", {}, {"q"})).value.end ==
                       store::EditEnd::Replaced;
            const bool failed = g_allocationsLeft < 0 && allocation >= 0 && !done;
            g_allocationsLeft = -1;
            if (done) {
                // Past the last allocation: undo it for the next kind.
                if (kind == 0)
                    ASSERT_TRUE(c.deleteArticle(c.find(Article("new", "Other")).position).value);
                else if (kind == 1)
                    ASSERT_NE(c.addArticle(Article("b", "Mag", {}, {"k", "m"})).value, 0u);
                else
                    ASSERT_EQ(c.editArticle(c.find(Article("b2", "Else")).position,
                                            Article("b", "Mag", {}, {"k", "m"}))
                                  .value.end,
                              store::EditEnd::Replaced);
                EXPECT_EQ(Names(c), start);
                break;
            }
            ASSERT_TRUE(failed);
            ++failures;
            bool toldOom = false;
            for (const auto& box : messages->shown()) toldOom = toldOom || box.text == oom;
            EXPECT_TRUE(toldOom) << ::testing::PrintToString(Shown(messages.service()));
            EXPECT_EQ(Names(c), start);
            EXPECT_EQ(c.verify(), std::vector<std::string>{});
        }
    }
    EXPECT_GT(failures, 30);
    std::cout << failures << " allocations failed, each undone\n";
    EXPECT_TRUE(c.close().ok());
}

}  // namespace
}  // namespace store_test
