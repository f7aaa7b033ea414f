// The message-box service of the program: QMessageBox over the widget that
// stands for the box's owner. A system-modal box is application-modal here.
#pragma once

#include <functional>

#include "platform/MessageBox.h"
#include "platform/qt/Cp1252Text.h"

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

}  // namespace platform::qt
