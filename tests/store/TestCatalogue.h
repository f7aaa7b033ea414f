// Shared fixture of the store tests: the file handler started once for the
// program (support::UseFileHandler), a temporary directory per test, recorded
// message boxes, and a new catalogue open at slot 0.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace store_test {

using support::Article;
using support::Issue;
using support::TempDir;

// Texts of the boxes shown so far, "caption|text".
std::vector<std::string> Shown(const platform::RecordingMessageBoxService& service);
// The texts alone.
std::vector<std::string> Texts(const platform::RecordingMessageBoxService& service);

// The box that refuses a change which met damage of the kind `what` in the
// catalogue at `path` (no repair offered), as Shown gives it.
std::string DamageBox(const std::string& path, resources::StringId what);

class StoreTest : public ::testing::Test {
  protected:
    // The catalogue is open in slot 0; the file numbers are for the handler's
    // own calls, with which tests damage it.
    static constexpr int kBase = 0;
    static constexpr int kArticles = kBase + store::kArticleData;
    static constexpr int kKeywords = kBase + store::kKeywordData;
    static constexpr int kLocations = kBase + store::kLocationData;

    void SetUp() override;
    void TearDown() override;

    // Adds articles, expecting success and no message; their positions.
    std::vector<store::RecPos> AddAll(const std::vector<store::ArticleRecord>& articles);
    // "NumRecs" of a kind's data file.
    std::int32_t Count(store::RecordKind kind) { return cat_->recordCount(kind).value; }
    // The entries of an order's index.
    std::int32_t Entries(store::Order order) { return cat_->entryCount(order).value; }
    // The stored keyword record of that keyword (count 0 and name "" if none).
    store::KeywordRecord Keyword(const std::string& name);
    store::LocationRecord Location(const std::string& name, Issue issue);
    // Expects the consistency check to find nothing.
    void ExpectConsistent();

    // Damage made with the handler's own calls, past the store: the keyword's
    // or location's record and its entries are gone ("NumRecs" stays), or the
    // keyword's count is one higher than its articles' (its usage entry
    // moved with it).
    void DropKeywordRecord(const std::string& name);
    void DropLocationRecord(const std::string& name, Issue issue);
    void CountKeywordOnceMore(const std::string& name);

    TempDir dir_;
    std::string path_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<store::Catalogue> cat_;
};

}  // namespace store_test
