// The message-box service of the program: QMessageBox over the widget that
// stands for the box's owner. A system-modal box is application-modal here.
#pragma once

#include <functional>

#include "platform/MessageBox.h"
#include "platform/qt/Cp1252Text.h"

class QWidget;
class QString;

namespace platform::qt {

// How the caption and text of a request are encoded: code page 1252 (the
// program's texts) or UTF-8 (the installer, whose texts hold paths).
enum class BoxText { Cp1252, Utf8 };

class QtMessageBoxService : public MessageBoxService {
  public:
    // ownerWidget maps an owner to the widget that stands for it (the frame,
    // the MDI client, the active window); nullptr gives a box of its own.
    explicit QtMessageBoxService(std::function<QWidget*(Owner)> ownerWidget,
                                 BoxText encoding = BoxText::Cp1252);
    Answer show(const MessageBoxRequest& request) override;

  private:
    QString text(const std::string& text) const;

    std::function<QWidget*(Owner)> ownerWidget_;
    BoxText encoding_;
};

}  // namespace platform::qt
