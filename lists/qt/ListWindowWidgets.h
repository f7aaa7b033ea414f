// The keyword and location windows: the shell's classes with the list window
// logic plugged into their hooks.
#pragma once

#include <QPainter>

#include "ShellWindowHost.h"
#include "lists/ListWindow.h"
#include "platform/qt/QPainterDeviceContext.h"
#include "shell/CatalogueWindow.h"

namespace lists::qt {

// Base supplies the state, the client area and the hooks overridden here; Catalogue is the
// ListCatalogue class to use. Base depends on a template parameter, so its members must be reached
// through `this->` to be found at all.
template <class Base, class Catalogue>
class ListWindowWidget : public Base {
  public:
    // The kind is kept as a reference and has to outlive the window.
    explicit ListWindowWidget(const ListKind& kind) : kind_(kind), host_(*this) {}

    bool command(int id) override {
        // Made anew from the state's current nBaseFile for each event, so no catalogue object is
        // kept between events.
        Catalogue catalogue(this->state().nBaseFile);
        return ListCommand(kind_, this->state(), catalogue, host_, id);
    }
    void activate(bool active) override {
        // The base class handles the change first. No catalogue is made, because ActivateList
        // works on the state and the host alone.
        Base::activate(active);
        ActivateList(this->state(), host_, active);
    }
    void catalogueChanged() override {
        Catalogue catalogue(this->state().nBaseFile);
        CatalogueChangedList(this->state(), catalogue, host_);
    }

  protected:
    void paintClient(QPainter& painter, const QRect& exposed) override {
        // Clears the exposed part first, as PaintList draws rows and not the space around them.
        painter.fillRect(exposed, this->clientArea()->palette().color(QPalette::Base));
        platform::qt::QPainterDeviceContext dc(painter, this->clientArea()->palette());
        Catalogue catalogue(this->state().nBaseFile);
        PaintList(kind_, this->state(), catalogue, dc, host_);
    }
    void sizeClient(const QSize&) override {
        Catalogue catalogue(this->state().nBaseFile);
        SizeList(kind_, this->state(), catalogue, host_);
    }
    void vScroll(shell::ScrollCode code, int thumb) override {
        Catalogue catalogue(this->state().nBaseFile);
        VScrollList(this->state(), catalogue, host_, code, thumb);
    }
    void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) override {
        Catalogue catalogue(this->state().nBaseFile);
        ClickList(kind_, this->state(), catalogue, host_, pos.y(),
                  (modifiers & Qt::ShiftModifier) != 0);
    }

  private:
    const ListKind& kind_;
    articles::qt::ShellWindowHost host_;
};

}  // namespace lists::qt
