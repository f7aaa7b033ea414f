// An in-memory catalogue for the editor and the search dialog: articles by
// record position, adds and edits that succeed or end as told, and a search
// that hands back the positions it is given; and the fixture of the two
// dialogs' tests over it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "articles/ArticleWindow.h"
#include "articles/DialogCatalogue.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "shell/RecordingWindowHost.h"

namespace articles::test {

class FakeDialogCatalogue : public EditorCatalogue, public SearchCatalogue {
  public:
    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        auto it = records.find(position);
        if (it == records.end())
            return store::Status::Failure("ReadArticleRecord", 29, true);
        record = it->second;
        return {};
    }
    store::Result<store::RecPos> add(const store::ArticleRecord& record) override {
        ++adds;
        if (refuseAdd)
            return {0, store::Status::Failure("AddArticleRecord", 2, true)};
        const store::RecPos position = nextPosition++;
        records[position] = record;
        return {position, {}};
    }
    // Ends as `editEnd` says.
    store::Result<store::Edit> edit(store::RecPos old,
                                    const store::ArticleRecord& record) override {
        edits.push_back(old);
        switch (editEnd) {
            case store::EditEnd::Replaced:
                records.erase(old);
                records[nextPosition] = record;
                return {{nextPosition++, store::EditEnd::Replaced}, {}};
            case store::EditEnd::Unchanged:
                return {{old, store::EditEnd::Unchanged},
                        store::Status::Failure("DeleteLocationRecord", -1, true)};
        }
        return {};
    }
    store::Result<std::uint32_t> search(const store::SearchCriteria& criteria,
                                        recordlists::RecordList& results) override {
        searched.push_back(criteria);
        std::size_t appended = 0;
        results.append(matches, &appended);
        return {found ? found : static_cast<std::uint32_t>(matches.size()), {}};
    }

    std::map<store::RecPos, store::ArticleRecord> records;
    store::RecPos nextPosition = 100;
    bool refuseAdd = false;
    int adds = 0;
    store::EditEnd editEnd = store::EditEnd::Replaced;
    std::vector<store::RecPos> edits;
    // What search hands back, and the number of matches it says (0: as many
    // as `matches` holds).
    std::vector<std::uint32_t> matches;
    std::uint32_t found = 0;
    std::vector<store::SearchCriteria> searched;
};

// A window's state and host over the fake catalogue, with recorded message
// boxes; no record list may outlive a test.
class DialogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        state.nBaseFile = 0;
        host.menuSource = [this] { return ArticleMenuState(state, program); };
    }
    void TearDown() override {
        state.selection.clear();
        state.results.clear();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    FakeDialogCatalogue catalogue;
    ArticleWindowState state;
    shell::ProgramState program;
    shell::RecordingWindowHost host{800, 400, 8, 16};
    platform::ScopedRecordingMessages messages;
};

}  // namespace articles::test
