/*
 * Runs a print job by putting a page-starting wrapper around the painter's device context.
 * startDoc opens the painter and builds both contexts, so dc() is valid only after it has
 * succeeded. Ending a page merely sets pageEnded_; the wrapper's next drawing call asks the device
 * for the new page. A failure there sets failed_, which silences later drawing and makes endPage
 * and endDoc report an error.
 */
#include "platform/qt/PagedPrintDevice.h"

#include <QPagedPaintDevice>
#include <QPalette>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/qt/QPainterDeviceContext.h"

namespace platform::qt {

// The device context of the pages: the painter's, starting the device's next
// page before the first drawing after a page ended.
class PagedPrintDevice::PageContext : public DeviceContext {
  public:
    explicit PageContext(PagedPrintDevice& owner) : owner_(owner) {}

    int averageCharWidth() const override { return inner().averageCharWidth(); }
    int charHeight() const override { return inner().charHeight(); }
    int externalLeading() const override { return inner().externalLeading(); }
    int textWidth(std::string_view text) const override { return inner().textWidth(text); }
    std::vector<std::string_view> wrapLines(std::string_view text, int width,
                                            bool breakWords) const override {
        return inner().wrapLines(text, width, breakWords);
    }
    void setTextColor(SystemColor color) override { inner().setTextColor(color); }
    void setBackgroundColor(SystemColor color) override { inner().setBackgroundColor(color); }
    void setBackgroundOpaque(bool opaque) override { inner().setBackgroundOpaque(opaque); }
    void fillRect(const Rect& rect, SystemColor color) override {
        if (page())
            inner().fillRect(rect, color);
    }
    void textOut(int x, int y, TextAlign align, std::string_view text) override {
        if (page())
            inner().textOut(x, y, align, text);
    }
    int drawText(const Rect& rect, std::string_view text, unsigned flags) override {
        // A measuring call must not start a page, so the flag is tested before page(). When the
        // page cannot be started, the text is only measured and the caller still gets its height.
        if (!(flags & kDtCalcRect) && !page())
            flags |= kDtCalcRect;
        return inner().drawText(rect, text, flags);
    }

  private:
    QPainterDeviceContext& inner() const { return *owner_.inner_; }
    // Starts the next page when the last one ended; false when the device
    // failed to.
    bool page() {
        if (owner_.pageEnded_) {
            // Cleared before the attempt, so the device is asked once for each new page and not
            // again by every drawing on it.
            owner_.pageEnded_ = false;
            if (!owner_.device_.newPage())
                owner_.failed_ = true;
        }
        return !owner_.failed_;
    }
    PagedPrintDevice& owner_;
};

PagedPrintDevice::PagedPrintDevice(QPagedPaintDevice& device, const QFont& font)
    : device_(device), font_(font) {}

PagedPrintDevice::~PagedPrintDevice() {
    // A job neither ended nor aborted is dropped here; after endDoc the painter is inactive and
    // nothing happens.
    if (painter_.isActive())
        abortDoc();
}

DeviceContext& PagedPrintDevice::dc() {
    Q_ASSERT(dc_);
    return *dc_;
}

PageCaps PagedPrintDevice::caps() const {
    return {device_.width(), device_.height(), device_.logicalDpiX(), device_.logicalDpiY()};
}

int PagedPrintDevice::startDoc(std::string_view name) {
    const QString title = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (auto* writer = dynamic_cast<QPdfWriter*>(&device_))
        writer->setTitle(title);
    else if (auto* printer = dynamic_cast<QPrinter*>(&device_))
        printer->setDocName(title);
    if (!painter_.begin(&device_))
        return kSpError;
    // The font must be set before inner_ is made, because that context copies the painter's font
    // and metrics in its constructor.
    painter_.setFont(font_);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    inner_ = std::make_unique<QPainterDeviceContext>(painter_, palette);
    dc_ = std::make_unique<PageContext>(*this);
    return 1;
}

int PagedPrintDevice::endPage() {
    if (failed_ || !painter_.isActive())
        return kSpError;
    // With three pages that are each drawn on, newPage runs twice: before the first drawing of
    // page two and of page three.
    pageEnded_ = true;
    return 1;
}

void PagedPrintDevice::finishPainting() {
    if (painter_.isActive())
        painter_.end();
}

int PagedPrintDevice::endDoc() {
    // Painting ends first, since the output is complete only then and keep_ may move or hand on
    // the file. A failed job returns before keep_ and does not call drop_, which is left to
    // abortDoc.
    finishPainting();
    if (failed_)
        return kSpError;
    if (keep_ && !keep_(pageCount()))
        return kSpError;
    return 1;
}

void PagedPrintDevice::abortDoc() {
    // Does nothing when the painter never began, so drop_ also runs for a job whose startDoc
    // failed.
    finishPainting();
    if (drop_)
        drop_();
}

void PagedPrintDevice::setEnd(std::function<bool(int)> keep, std::function<void()> drop) {
    keep_ = std::move(keep);
    drop_ = std::move(drop);
}

}  // namespace platform::qt
