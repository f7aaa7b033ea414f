// The print device over a Qt paged paint device: a QPrinter (a printer, a
// PDF file, the page of a print preview) or a QPdfWriter. Pages are drawn
// with a QPainter in the device's pixels, with the printer's font, black on
// white, through the same QPainterDeviceContext the windows paint with.
//
// startDoc begins painting; newFrame ends a page, and the device's next
// page is started only when something is drawn after it, so that no empty
// page follows the last. endDoc and abortDoc end painting and then call the
// functions given with setEnd: the device's output can then be kept (a
// file renamed into place, a job handed to the printing system) or dropped.
#pragma once

#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>

#include "platform/PrintDevice.h"

class QPagedPaintDevice;

namespace platform::qt {

class QPainterDeviceContext;

class PagedPrintDevice : public PrintDevice {
  public:
    // The device must outlive this object.
    PagedPrintDevice(QPagedPaintDevice& device, const QFont& font);
    ~PagedPrintDevice() override;

    // Valid once startDoc has begun the document.
    DeviceContext& dc() override;
    PageCaps caps() const override;
    int startDoc(std::string_view name) override;
    int endDoc() override;
    void abortDoc() override;

    // After endDoc: `keep` with the number of pages (false when keeping
    // failed; endDoc then gives kSpError). After abortDoc: `drop`.
    void setEnd(std::function<bool(int pages)> keep, std::function<void()> drop);

  protected:
    int endPage() override;

  private:
    class PageContext;
    void finishPainting();

    QPagedPaintDevice& device_;
    QFont font_;
    QPainter painter_;
    std::unique_ptr<QPainterDeviceContext> inner_;
    std::unique_ptr<PageContext> dc_;
    bool pageEnded_ = false;  // the next drawing starts a new page
    bool failed_ = false;
    std::function<bool(int)> keep_;
    std::function<void()> drop_;
};

}  // namespace platform::qt
