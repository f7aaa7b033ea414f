/*
 * Keeps a print job in memory instead of printing it. Drawing goes to one recording context, and
 * ending a page merely stores how many operations the context held by then. Reading back cuts the
 * single list at those counts, so the context's list must not shrink while pages are still to be
 * read.
 */
#include "platform/RecordingPrintDevice.h"

namespace platform {

RecordingPrintDevice::RecordingPrintDevice(PageCaps caps, int charWidth, int charHeight,
                                           int externalLeading)
    : dc_(charWidth, charHeight, externalLeading), caps_(caps) {}

int RecordingPrintDevice::startDoc(std::string_view name) {
    docName_ = std::string(name);
    started_ = startResult_ > 0;
    return startResult_;
}

int RecordingPrintDevice::endPage() {
    // Pages count from 1, and 0 means no planned failure. With failAtPage_ at 3, the call made
    // after two ended pages fails and stores no count, so the third page's operations stay in
    // unfinishedPage().
    if (failAtPage_ != 0 && static_cast<int>(pageEnds_.size()) + 1 == failAtPage_)
        return kSpError;
    pageEnds_.push_back(dc_.ops().size());
    return 1;
}

int RecordingPrintDevice::endDoc() {
    ended_ = true;
    return 1;
}

void RecordingPrintDevice::abortDoc() {
    aborted_ = true;
}

std::vector<std::vector<RecordingPrintDevice::Op>> RecordingPrintDevice::pages() const {
    std::vector<std::vector<Op>> result;
    std::size_t from = 0;
    for (std::size_t end : pageEnds_) {
        // With stored counts 4 and 9, page 1 takes operations 0 to 3 and page 2 takes 4 to 8. Two
        // equal counts in a row give an empty page.
        result.emplace_back(dc_.ops().begin() + static_cast<std::ptrdiff_t>(from),
                            dc_.ops().begin() + static_cast<std::ptrdiff_t>(end));
        from = end;
    }
    return result;
}

std::vector<RecordingPrintDevice::Op> RecordingPrintDevice::unfinishedPage() const {
    const std::size_t from = pageEnds_.empty() ? 0 : pageEnds_.back();
    return {dc_.ops().begin() + static_cast<std::ptrdiff_t>(from), dc_.ops().end()};
}

std::vector<RecordingPrintDevice::Op> RecordingPrintDevice::pageTexts(int page) const {
    std::vector<Op> texts;
    const auto all = pages();
    if (page < 1 || page > static_cast<int>(all.size()))
        return texts;
    for (const Op& op : all[static_cast<std::size_t>(page - 1)])
        if (op.kind == Op::Text)
            texts.push_back(op);
    return texts;
}

}  // namespace platform
