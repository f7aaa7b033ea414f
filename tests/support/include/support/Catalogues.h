// Article records and catalogues for tests, and the file handler started for
// a whole test program.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/Catalogue.h"
#include "store/Records.h"

namespace support {

// Starts the store's file handler before the program's first test and stops
// it after the last (a GoogleTest environment, registered once however often
// this is called). Call it at namespace scope in each file whose tests use
// the handler:
//     [[maybe_unused]] const bool kHandler = support::UseFileHandler();
// A test that stops the handler starts it again before it ends.
bool UseFileHandler();

// The issue fields of an article or location record.
struct Issue {
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
};

// An article record of these fields (the keywords in the slots from the
// first); the page and every other field zero.
store::ArticleRecord Article(std::string_view name, std::string_view location, Issue issue = {},
                             std::initializer_list<std::string_view> keywords = {},
                             std::string_view description = "");

// Adds the articles in one transaction; one that is refused fails the test.
void AddArticles(store::Catalogue& catalogue, const std::vector<store::ArticleRecord>& articles);

// A new catalogue at `path` in `slot` of the running handler, holding
// `articles` (added in one transaction). A catalogue that cannot be made or
// filled fails the test; then the result may be null.
std::unique_ptr<store::Catalogue> NewCatalogue(
    int slot, const std::string& path, const std::vector<store::ArticleRecord>& articles = {});

// Makes a catalogue file at `path` with `fill` and closes it, with a handler
// state of its own: the handler of a running program, its state and its open
// catalogues stay as they are.
void MakeCatalogueFile(const std::string& path, const std::function<void(store::Catalogue&)>& fill);
void MakeCatalogueFile(const std::string& path, const std::vector<store::ArticleRecord>& articles);

// `count` articles "Article 1" ... "Article COUNT" of "Magazine", each with
// the keyword "Keyword".
std::vector<store::ArticleRecord> NumberedArticles(int count);

}  // namespace support
