/*
 * Presents a catalogue window's list to assistive technology as an accessible list with one child
 * per row. Qt asks Factory for an interface when it meets a client area, and the list interface
 * built there asks the window for its rows again on each call. Row interfaces hold just an index,
 * so they follow whatever the window now shows at that place. InstallListAccessibility has to run
 * before Qt first asks about a client area; NotifyListChanged is called after the selection or the
 * current row may have moved.
 */
#include "shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <map>
#include <vector>

#include "shell/CatalogueWindow.h"

namespace shell {

namespace {

class ListInterface;

// A row of the list: what it shows is asked of the window when needed, so an
// item of a row that scrolled out of view says nothing rather than something
// stale.
class RowInterface : public QAccessibleInterface {
  public:
    RowInterface(ListInterface* list, int index) : list_(list), index_(index) {}

    bool isValid() const override;
    // A row has no QObject of its own, so events about it are raised on the client widget with the
    // row's child index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

  private:
    // Not owned: the list deletes its registered rows in its destructor, so a row does not outlive
    // the list it points to.
    ListInterface* list_;
    int index_;
};

class ListInterface : public QAccessibleWidget {
  public:
    ListInterface(QWidget* client, CatalogueWindow* window)
        : QAccessibleWidget(client, QAccessible::List), window_(window) {}
    // The rows belong to Qt's accessibility cache and point back to this list, so they have to be
    // removed here or they would be left with a dangling pointer.
    ~ListInterface() override {
        for (const auto& [index, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // Asked afresh each time and empty once the window is gone, which makes the existing rows
    // invalid instead of stale.
    std::vector<AccessibleRow> rows() const {
        return window_ ? window_->accessibleRows() : std::vector<AccessibleRow>{};
    }
    QWidget* client() const { return widget(); }

    int childCount() const override { return static_cast<int>(rows().size()); }
    // Makes a row interface on the first request and returns the same one afterwards, which the
    // pointer comparison in indexOfChild relies on. When the list shrinks from five rows to two,
    // the entry for index 4 stays in the map but is not given out until the list is long enough
    // again.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto it = rows_.find(index);
        if (it == rows_.end()) {
            auto* row = new RowInterface(const_cast<ListInterface*>(this), index);
            // Registering hands the interface to Qt's cache; only its id is kept here.
            it = rows_.emplace(index, QAccessible::registerAccessibleInterface(row)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Only rows already handed out can be found. One whose index now lies past the end of the list
    // counts as no child.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : rows_) {
            if (QAccessible::accessibleInterface(id) == child) {
                return index < childCount() ? index : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes screen coordinates, while the window gives its row rectangles in client
        // coordinates.
        const QPoint local = client()->mapFromGlobal(QPoint(x, y));
        const std::vector<AccessibleRow> all = rows();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].rect.contains(local)) {
                return child(static_cast<int>(i));
            }
        }
        return nullptr;
    }
    // The current row is returned whether or not the list has the keyboard; callers that care
    // check the focus themselves.
    QAccessibleInterface* focusChild() const override {
        const std::vector<AccessibleRow> all = rows();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].current) {
                return child(static_cast<int>(i));
            }
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && window_) {
            return window_->accessibleListName();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        s.multiSelectable = true;
        s.extSelectable = true;
        return s;
    }

  private:
    // Cleared by Qt when the window is destroyed, which may happen before this interface goes.
    QPointer<CatalogueWindow> window_;
    // Row index to interface id; mutable because child() is const but fills it on demand.
    mutable std::map<int, QAccessible::Id> rows_;
};

bool RowInterface::isValid() const {
    return list_->isValid() && index_ < list_->childCount();
}

QWindow* RowInterface::window() const {
    return list_->window();
}

QAccessibleInterface* RowInterface::parent() const {
    return list_;
}

QString RowInterface::text(QAccessible::Text t) const {
    if (t != QAccessible::Name) {
        return {};
    }
    const std::vector<AccessibleRow> rows = list_->rows();
    return index_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index_)].text
                                                  : QString();
}

QRect RowInterface::rect() const {
    const std::vector<AccessibleRow> rows = list_->rows();
    if (index_ >= static_cast<int>(rows.size())) {
        return {};
    }
    const QRect r = rows[static_cast<std::size_t>(index_)].rect;
    return QRect(list_->client()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State RowInterface::state() const {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    const std::vector<AccessibleRow> rows = list_->rows();
    if (index_ < static_cast<int>(rows.size())) {
        const AccessibleRow& row = rows[static_cast<std::size_t>(index_)];
        s.selected = row.selected;
        // The current row counts as focused only while the client area has the keyboard focus.
        s.focused = row.current && list_->client()->hasFocus();
    } else {
        s.invisible = true;
    }
    return s;
}

// Qt offers every object to the installed factories, so nullptr leaves an object to the others.
// The object name set by ClientArea and the type of its parent decide, and both must match.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->objectName() != QLatin1String("clientArea")) {
        return nullptr;
    }
    auto* window = qobject_cast<CatalogueWindow*>(widget->parentWidget());
    return window ? new ListInterface(widget, window) : nullptr;
}

}  // namespace

// Each CatalogueWindow calls this from its constructor; the flag makes the calls after the first
// do nothing.
void InstallListAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(Factory);
        installed = true;
    }
}

void NotifyListChanged(CatalogueWindow* window) {
    // Without an active accessibility client the rows need not be gathered at all.
    if (!QAccessible::isActive() || !window) {
        return;
    }
    QWidget* client = window->clientArea();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(client);
    if (!list) {
        return;
    }
    QAccessibleEvent selection(client, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&selection);
    // The focus event follows the selection event and names the current row by its index, since
    // the widget that has the real focus is the whole client area.
    if (QAccessibleInterface* current = list->focusChild(); current && client->hasFocus()) {
        QAccessibleEvent focus(client, QAccessible::Focus);
        focus.setChild(list->indexOfChild(current));
        QAccessible::updateAccessibility(&focus);
    }
}

}  // namespace shell
