// A catalogue written by an earlier build of Tabrix (data/older.dat, with the
// exchange file that build exported from it, data/older.txt, and every
// record in the order of every index as that build read them,
// data/older.dump) still reads, exports and sorts exactly as it did. Its
// years are those older files hold (0 to 99); it also holds what older
// imports let through (a month code above 16, a negative page).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "exchange/Export.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using store::RecPos;
using store::TextOf;

const fs::path kData = fs::path(TABRIX_EXCHANGE_TEST_DATA);

using support::ReadFile;

[[maybe_unused]] const bool kHandler = support::UseFileHandler();

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += ' ' + std::to_string(v);
    return out;
}

// Every record as its bytes say, in the order of each index: articles by
// name (A3) and by location (A4, through the location search of each
// location record), keywords by name (K7) and usage (K8), locations by name
// (L10) and usage (L11), then the three counts.
std::string RawDump(store::Catalogue& c) {
    std::ostringstream out;
    store::ArticleRecord a;
    for (RecPos p = c.first(store::Order::ArticleName).position; p != 0;
         p = c.findNext(a).position) {
        if (!c.read(p, a).ok())
            return "read failed";
        out << "A3 " << TextOf(a.name) << '|' << TextOf(a.location)
            << Bytes({a.month, a.day, a.year, a.volumeMajor, a.volumeMinor, a.page}) << " |"
            << TextOf(a.description) << '|';
        for (const auto& k : a.keywords) out << TextOf(k) << '|';
        out << '\n';
    }
    for (store::KeywordOrder order : {store::KeywordOrder::ByName, store::KeywordOrder::ByUsage}) {
        store::KeywordRecord k;
        for (RecPos p = c.first(store::OrderOf(order)).position; p != 0 && c.read(p, k).ok();
             p = c.findNext(order, k).position)
            out << 'K' << 7 + static_cast<int>(order) << ' ' << TextOf(k.name) << ' ' << k.count
                << '\n';
    }
    for (store::LocationOrder order :
         {store::LocationOrder::ByName, store::LocationOrder::ByUsage}) {
        store::LocationRecord l;
        for (RecPos p = c.first(store::OrderOf(order)).position; p != 0 && c.read(p, l).ok();
             p = c.findNext(order, l).position) {
            out << 'L' << 10 + static_cast<int>(order) << ' ' << TextOf(l.name)
                << Bytes({l.month, l.day, l.year, l.volumeMajor, l.volumeMinor, l.count}) << '\n';
            if (order != store::LocationOrder::ByName)
                continue;
            // The articles of this issue, as a location search finds them.
            store::SearchCriteria criteria;
            criteria.location = TextOf(l.name);
            criteria.month = l.month;
            criteria.day = l.day;
            criteria.year = l.year;
            criteria.volumeMajor = l.volumeMajor;
            criteria.volumeMinor = l.volumeMinor;
            recordlists::RecordList found;
            c.findMatchingArticles(criteria, found);
            for (RecPos f : found) {
                store::ArticleRecord match;
                if (c.read(f, match).ok())
                    out << "A4   " << TextOf(match.name) << '\n';
            }
        }
    }
    out << "N " << c.recordCount(store::RecordKind::Article).value << ' '
        << c.recordCount(store::RecordKind::Keyword).value << ' '
        << c.recordCount(store::RecordKind::Location).value << '\n';
    return out.str();
}

class OlderCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opened for reading only: the fixture itself stays as it is.
        store::Catalogue::Opened opened =
            store::Catalogue::Open(0, (kData / "older.dat").string(), store::Access::ReadOnly);
        ASSERT_TRUE(opened.status.ok());
        catalogue_ = std::move(opened.value);
    }

    void TearDown() override {
        catalogue_.reset();
        EXPECT_TRUE(boxes_->shown().empty());
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    support::TempDir dir_{"older-catalogue"};
    std::unique_ptr<store::Catalogue> catalogue_;
    platform::ScopedRecordingMessages boxes_;
};

TEST_F(OlderCatalogue, ReadsAndSortsAsBefore) {
    EXPECT_EQ(RawDump(*catalogue_), ReadFile(kData / "older.dump"));
    EXPECT_TRUE(catalogue_->verify().empty());
}

TEST_F(OlderCatalogue, ExportsAsBefore) {
    const fs::path out = dir_.path() / "out.txt";
    ExportSource source;
    source.catalogue = catalogue_.get();
    ExchangeControl control;
    ASSERT_EQ(ExportArticles(source, out.string(), control).end, ExportEnd::Completed);
    EXPECT_EQ(ReadFile(out), ReadFile(kData / "older.txt"));
}

}  // namespace
}  // namespace exchange
