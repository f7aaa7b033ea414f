// The message-box service of the program: QMessageBox over the widget that
// stands for the box's owner. A system-modal box is application-modal here.
#pragma once

#include <functional>

#include "platform/MessageBox.h"

class QWidget;
class QString;

namespace platform::qt {

class QtMessageBoxService : public MessageBoxService {
  public:
    // ownerWidget maps an owner to the widget that stands for it (the frame,
    // the MDI client, the active window); nullptr gives a box of its own.
    explicit QtMessageBoxService(std::function<QWidget*(Owner)> ownerWidget);
    Answer show(const MessageBoxRequest& request) override;

  private:
    std::function<QWidget*(Owner)> ownerWidget_;
};

// Code page 1252 to QString and back; characters outside the code page
// become '?'.
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);

}  // namespace platform::qt
