// The fixture of the article window tests: a recording device context with
// 8-pixel columns and 16-pixel lines, a 1200 x 184 client area (150 columns,
// 11 window lines) and an attached in-memory catalogue.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "FakeArticleCatalogue.h"
#include "articles/ArticleWindow.h"
#include "display/Regional.h"
#include "platform/RecordingDeviceContext.h"
#include "recordlists/RecordList.h"
#include "shell/RecordingWindowHost.h"

namespace articles::test {

// Holds one catalogue, window state, device context, program state and host, which tests pass
// together to the article window's functions. paint() starts the recording afresh and repaints,
// and the helpers then search the recorded operations. A menu refresh goes from the host through
// menuSource to ArticleMenuState, so it sees state and program as they are at that moment.
class ArticleWindowTest : public ::testing::Test {
  protected:
    using Op = platform::RecordingDeviceContext::Op;

    void SetUp() override {
        // Fixed separators keep expected texts such as "1,234" independent of the machine's
        // settings.
        display::SetRegionalSettings({",", "M/d/yy", ","});
        state.nBaseFile = 0;
        host.menuSource = [this] { return ArticleMenuState(state, program); };
    }
    void TearDown() override {
        // The lists are emptied here because state outlives TearDown; a pool that still exists
        // afterwards belongs to some other list.
        state.selection.clear();
        state.results.clear();
        EXPECT_FALSE(recordlists::ListPoolExists()) << "a record list was left behind";
    }

    void paint() {
        dc.clear();
        PaintArticles(state, catalogue, dc, host);
    }
    std::vector<Op> textsOnLine(int line) const { return dc.textsAt(line * 16); }
    // Colour of the fill that covers the whole of client line `line`.
    std::optional<platform::SystemColor> fillColorOfLine(int line) const {
        // Fills are recorded in painting order, so the last one covering the line is the colour
        // that stays visible.
        std::optional<platform::SystemColor> color;
        for (const Op& op : dc.ops())
            if (op.kind == Op::Fill && op.rect.top <= line * 16 &&
                op.rect.bottom >= (line + 1) * 16)
                color = op.color;
        return color;
    }
    std::optional<Op> findOp(Op::Kind kind, int top) const {
        for (const Op& op : dc.ops())
            if (op.kind == kind && op.rect.top == top)
                return op;
        return std::nullopt;
    }
    bool hasFill(const platform::Rect& rect) const {
        for (const Op& op : dc.ops())
            if (op.kind == Op::Fill && op.rect == rect)
                return true;
        return false;
    }
    std::vector<std::uint32_t> listOf(const recordlists::RecordList& list) const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t position : list) v.push_back(position);
        return v;
    }

    FakeArticleCatalogue catalogue;
    ArticleWindowState state;
    platform::RecordingDeviceContext dc{8, 14, 2};
    shell::ProgramState program;
    shell::RecordingWindowHost host{1200, 184, 8, 16};
};

}  // namespace articles::test
