// Random articles over every value a catalogue can keep (years 1901 to 2154
// and none, all month codes, days, volumes and pages, code page 1252 texts)
// go through the import and the export against a model: the export gives
// exactly the model's lines in name order, and importing it again into a new
// catalogue gives the same export. The keys of the years on both sides of the
// century line sort in year order in every index that holds an issue.
//
// TABRIX_EXCHANGE_MODEL_ARTICLES (articles per run, 500 unless given) and
// TABRIX_EXCHANGE_MODEL_SEEDS (runs, each with the next seed; 1 unless
// given) give the long form; TABRIX_EXCHANGE_MODEL_SEED the first seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/Year.h"
#include "exchange/ExchangeLine.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using store::ArticleRecord;
using store::RecPos;
using store::TextOf;

using support::EnvNumber;

[[maybe_unused]] const bool kHandler = support::UseFileHandler();

std::string KeyOf(const ArticleRecord& a) {
    const store::ArticleNameKey k = store::MakeArticleNameKey(a);
    return std::string(k.begin(), k.end());
}

class ExchangeModel : public ::testing::Test {
  protected:
    void TearDown() override {
        EXPECT_TRUE(boxes_->shown().empty());
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    std::unique_ptr<store::Catalogue> Create(int slot, const std::string& name) {
        store::Catalogue::Opened created =
            store::Catalogue::Create(slot, (dir_.path() / name).string());
        EXPECT_TRUE(created.status.ok());
        return std::move(created.value);
    }

    ImportReport Import(store::Catalogue& c, const std::string& bytes) {
        const fs::path p = dir_.path() / ("in" + std::to_string(files_++) + ".txt");
        support::WriteFile(p, bytes);
        ExchangeControl control;
        return ImportArticles(c, p.string(), control);
    }

    std::string Export(store::Catalogue& c) {
        const fs::path p = dir_.path() / ("out" + std::to_string(files_++) + ".txt");
        ExportSource source;
        source.catalogue = &c;
        ExchangeControl control;
        EXPECT_EQ(ExportArticles(source, p.string(), control).end, ExportEnd::Completed);
        return support::ReadFile(p);
    }

    support::TempDir dir_{"exchange-model"};
    int files_ = 0;
    platform::ScopedRecordingMessages boxes_;
};

// Text of code page 1252 characters a field can hold (no TAB, CR, LF or
// NUL), from 1 to `most` of them.
std::string RandomText(std::mt19937& rng, std::size_t most) {
    static const std::string kPool =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-'*"
        "\xe9\xc9\x9a\x8a\xff\x9f\xdf\xb5\x80\xe4\xd6";
    std::uniform_int_distribution<std::size_t> length(1, most);
    std::uniform_int_distribution<std::size_t> pick(0, kPool.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text) c = kPool[pick(rng)];
    return text;
}

ArticleRecord RandomArticle(std::mt19937& rng, int n) {
    auto between = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    static const char* const kLocations[] = {"Monthly Review", "MONTHLY REVIEW", "Byte", "Wired",
                                             "Caf\xe9 Quarterly"};
    ArticleRecord a;
    store::SetText(a.name, std::to_string(n) + " " + RandomText(rng, 100));
    store::SetText(a.location, between(0, 9) < 8 ? kLocations[between(0, 4)] : RandomText(rng, 63));
    a.month = static_cast<std::uint8_t>(between(0, store::kLastMonthCode));
    a.day = static_cast<std::uint8_t>(between(0, 31));
    // Every year byte that can be kept, the ends and the century line often.
    const int years[] = {0, 1, 99, 100, 254, between(0, 254), between(0, 254), between(90, 110)};
    a.year = static_cast<std::uint8_t>(years[between(0, 7)]);
    a.volumeMajor = static_cast<std::uint8_t>(between(0, 255));
    a.volumeMinor = static_cast<std::uint8_t>(between(0, 255));
    a.page = static_cast<std::int16_t>(between(0, 3) == 0 ? between(0, 1) * store::kMaxPage
                                                          : between(0, store::kMaxPage));
    if (between(0, 2) != 0)
        store::SetText(a.description, RandomText(rng, between(0, 9) == 0 ? 1023 : 80));
    const int keywords = between(0, 9) == 0 ? 100 : between(0, 5);
    for (int k = 0; k < keywords; ++k)
        store::SetText(a.keywords[static_cast<std::size_t>(k)],
                       "k" + std::to_string(k) + RandomText(rng, 40));
    return a;
}

TEST_F(ExchangeModel, RandomArticlesOverEveryValueSurviveExportAndImport) {
    const int articles = EnvNumber("TABRIX_EXCHANGE_MODEL_ARTICLES", 500);
    const int seeds = EnvNumber("TABRIX_EXCHANGE_MODEL_SEEDS", 1);
    const int firstSeed = EnvNumber("TABRIX_EXCHANGE_MODEL_SEED", 2154);
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        std::map<std::string, ArticleRecord> model;  // by name key: the export's order
        std::vector<std::string> lines;              // the file, in the order made
        for (int n = 0; static_cast<int>(model.size()) < articles; ++n) {
            const ArticleRecord a = RandomArticle(rng, n);
            if (model.emplace(KeyOf(a), a).second)
                lines.push_back(FormatExchangeLine(a));
        }
        std::string file;
        for (const std::string& line : lines) file += line;
        std::string expected;
        for (const auto& [key, a] : model) expected += FormatExchangeLine(a);

        std::unique_ptr<store::Catalogue> first = Create(0, "first.dat");
        std::unique_ptr<store::Catalogue> second = Create(1, "second.dat");
        ASSERT_TRUE(first && second);
        const ImportReport in = Import(*first, file);
        ASSERT_EQ(in.end, ImportEnd::EndOfFile) << LineFaultText(in.badLine) << " at " << in.line;
        EXPECT_EQ(in.added, model.size());
        const std::string exported = Export(*first);
        EXPECT_EQ(exported, expected);

        const ImportReport again = Import(*second, exported);
        ASSERT_EQ(again.end, ImportEnd::EndOfFile) << LineFaultText(again.badLine);
        EXPECT_EQ(Export(*second), exported);
        EXPECT_TRUE(first->verify().empty());
        EXPECT_TRUE(second->verify().empty());
        if (HasFailure())
            return;
    }
}

// 1901, 1999, 2000 and 2154 of one location, added out of order: every index
// that carries an issue keeps them in year order, and so do the searches.
TEST_F(ExchangeModel, KeysOfTheCenturyLineSortInYearOrder) {
    std::unique_ptr<store::Catalogue> c = Create(0, "years.dat");
    ASSERT_TRUE(c);
    const std::vector<std::uint8_t> added = {100, 254, 99, 1};
    for (std::uint8_t year : added) {
        ArticleRecord a;
        store::SetText(a.name, "Same name");
        store::SetText(a.location, "Wired");
        a.month = 6;
        a.year = year;
        store::SetText(a.keywords[0], "net");
        ASSERT_NE(c->addArticle(a).value, 0u);
    }
    const std::vector<int> inOrder = {1901, 1999, 2000, 2154};

    std::vector<int> byName;  // ArticleNameKey
    ArticleRecord a;
    for (RecPos p = c->first(store::Order::ArticleName).position; p != 0;
         p = c->findNext(a).position) {
        ASSERT_TRUE(c->read(p, a).ok());
        byName.push_back(display::YearOfByte(a.year));
    }
    EXPECT_EQ(byName, inOrder);

    for (store::LocationOrder order :
         {store::LocationOrder::ByName, store::LocationOrder::ByUsage}) {
        std::vector<int> locations;  // LocationNameKey, LocationUsageKey
        store::LocationRecord l;
        for (RecPos p = c->first(store::OrderOf(order)).position; p != 0;
             p = c->findNext(order, l).position) {
            ASSERT_TRUE(c->read(p, l).ok());
            locations.push_back(display::YearOfByte(l.year));
        }
        EXPECT_EQ(locations, inOrder) << static_cast<int>(order);
    }

    // ArticleLocationKey: a search for any year walks it.
    store::SearchCriteria any;
    any.location = "Wired";
    any.month = 6;
    any.year = store::kAnyValue;
    recordlists::RecordList found;
    c->findMatchingArticles(any, found);
    std::vector<int> byLocation;
    for (RecPos p : found) {
        ASSERT_TRUE(c->read(p, a).ok());
        byLocation.push_back(display::YearOfByte(a.year));
    }
    EXPECT_EQ(byLocation, inOrder);
}

}  // namespace
}  // namespace exchange
