// A printer's document: the device context its pages are drawn through and
// the calls of a print job, in the order a job makes them:
//
//   setAbortProc   the function called after each page is sent; it may let
//                  the program handle its events and returns false to stop
//   startDoc       begins the document (a result > 0 means it began)
//   newFrame       ends the page drawn so far; the next drawing starts a new
//                  page. A negative result means the job failed or was
//                  stopped by the abort function; nothing more is printed.
//   endDoc         ends the document: it is printed (or written)
//   abortDoc       drops the document instead (after a failure or a cancel)
//
// Coordinates are device pixels, from the top-left corner of the device's
// printable area. The printer in the program and the command-line tool
// (QPrinter, a PDF file), and a recording device in tests implement it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/DeviceContext.h"

namespace platform {

// The device's capabilities: the printable area's width and height in
// pixels (HORZRES, VERTRES) and its resolution in pixels per inch
// (LOGPIXELSX, LOGPIXELSY).
struct PageCaps {
    int horzRes = 0;
    int vertRes = 0;
    int logPixelsX = 0;
    int logPixelsY = 0;
    bool operator==(const PageCaps&) const = default;
};

// Results of newFrame.
inline constexpr int kSpError = -1;      // the device failed
inline constexpr int kSpUserAbort = -3;  // the abort function stopped the job

class PrintDevice {
  public:
    virtual ~PrintDevice() = default;

    virtual DeviceContext& dc() = 0;
    virtual PageCaps caps() const = 0;

    void setAbortProc(std::function<bool()> proc) { abortProc_ = std::move(proc); }
    virtual int startDoc(std::string_view name) = 0;
    // Ends the page, then asks the abort function whether to go on.
    int newFrame() {
        const int result = endPage();
        if (result < 0)
            return result;
        ++pages_;
        if (abortProc_ && !abortProc_())
            return kSpUserAbort;
        return result;
    }
    virtual int endDoc() = 0;
    virtual void abortDoc() = 0;

    // The pages ended so far.
    int pageCount() const { return pages_; }

  protected:
    // Ends the page drawn so far; > 0 on success, negative on failure.
    virtual int endPage() = 0;

  private:
    std::function<bool()> abortProc_;
    int pages_ = 0;
};

}  // namespace platform
