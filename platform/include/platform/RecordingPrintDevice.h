// A print device for tests: a RecordingDeviceContext with fixed metrics, the
// capabilities a test chooses, and a record of the job's calls and of where
// each page ends, so that a test can look at the texts of every page.
#pragma once

#include <string>
#include <vector>

#include "platform/PrintDevice.h"
#include "platform/RecordingDeviceContext.h"

namespace platform {

class RecordingPrintDevice : public PrintDevice {
  public:
    using Op = RecordingDeviceContext::Op;

    explicit RecordingPrintDevice(PageCaps caps, int charWidth = 8, int charHeight = 14,
                                  int externalLeading = 2);

    DeviceContext& dc() override { return dc_; }
    PageCaps caps() const override { return caps_; }
    int startDoc(std::string_view name) override;
    int endDoc() override;
    void abortDoc() override;

    // What the next calls answer: startDoc's result, and the page whose end
    // fails (1 = the first; 0 = none).
    void setStartResult(int result) { startResult_ = result; }
    void failAtPage(int page) { failAtPage_ = page; }

    RecordingDeviceContext& recording() { return dc_; }
    bool started() const { return started_; }
    bool ended() const { return ended_; }
    bool aborted() const { return aborted_; }
    const std::string& docName() const { return docName_; }

    // The ops of each ended page, and the ops drawn after the last end.
    std::vector<std::vector<Op>> pages() const;
    std::vector<Op> unfinishedPage() const;
    // The texts (TextOut, and each line of a DrawText) of an ended page, in
    // drawing order.
    std::vector<Op> pageTexts(int page) const;

  protected:
    int endPage() override;

  private:
    RecordingDeviceContext dc_;
    PageCaps caps_;
    int startResult_ = 1;
    int failAtPage_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool aborted_ = false;
    std::string docName_;
    std::vector<std::size_t> pageEnds_;  // op counts at each page end
};

}  // namespace platform
