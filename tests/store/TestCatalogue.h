// Shared fixture of the store tests: the file handler started once for the
// program (StartFileHandler), a temporary directory per test, recorded message boxes,
// and a new catalogue open at slot 0.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "store/Records.h"

namespace store_test {

// A temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

struct Issue {
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
};

store::ArticleRecord Article(const std::string& name, const std::string& location, Issue issue = {},
                             std::initializer_list<const char*> keywords = {},
                             const std::string& description = "");

// Texts of the boxes shown so far, "caption|text".
std::vector<std::string> Shown(const platform::RecordingMessageBoxService& service);

class StoreTest : public ::testing::Test {
  protected:
    static constexpr int kBase = 0;
    static constexpr int kArticles = kBase + store::kArticleData;
    static constexpr int kKeywords = kBase + store::kKeywordData;
    static constexpr int kLocations = kBase + store::kLocationData;

    void SetUp() override;
    void TearDown() override;

    // Adds articles, expecting success and no message.
    std::vector<store::RecPos> AddAll(const std::vector<store::ArticleRecord>& articles);
    // The stored keyword record of that keyword (count 0 and name "" if none).
    store::KeywordRecord Keyword(const std::string& name);
    store::LocationRecord Location(const std::string& name, Issue issue);
    // Expects the consistency check to find nothing.
    void ExpectConsistent();

    TempDir dir_;
    std::string path_;
    platform::ScopedRecordingMessages messages_;
    bool open_ = false;
};

}  // namespace store_test
