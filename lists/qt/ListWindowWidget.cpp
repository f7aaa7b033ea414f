/*
 * Binds the list logic, which knows nothing of Qt, to a catalogue window that shows keywords or
 * locations according to the kind given at construction. Painting, sizing, scrolling, typing and
 * clicks arrive as overridden hooks, which open a catalogue through withCatalogue and pass it on
 * with the state block and the window itself as host. The state block carries order, top row,
 * cursor and selection from one event to the next, while such a catalogue object lives for a
 * single call. Around a change of the store noteBeforeChange must run before followChange, which
 * finds the records again from the rows noted.
 */
#include "lists/ListWindowWidget.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "lists/ListPrinter.h"
#include "lists/RegisterWindows.h"
#include "platform/Cp1252.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/QPainterDeviceContext.h"
#include "resources/StringIds.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"

namespace lists::qt {

// The catalogue lives on the stack for this one call, so `work` must not keep a reference to it.
// The deduced return type has to be the same in both branches; a callback that takes a
// ListCatalogue& fits either class.
template <class Work>
auto ListWindowWidget::withCatalogue(Work&& work) {
    if (kind_.locations) {
        StoreLocationCatalogue catalogue(this->catalogue().files());
        return work(catalogue);
    }
    StoreKeywordCatalogue catalogue(this->catalogue().files());
    return work(catalogue);
}

ListWindowWidget::ListWindowWidget(const ListKind& kind, shell::OpenCatalogue& catalogue)
    : CatalogueWindow(kind.locations ? shell::WindowKind::Location : shell::WindowKind::Keyword,
                      catalogue),
      kind_(kind) {
    const shell::Preferences& prefs = shell::AppSettings().prefs;
    setObjectName(kind.locations ? QStringLiteral("TabrixLocationWndChild")
                                 : QStringLiteral("TabrixKeywordWndChild"));
    const int defaultSort = kind.locations ? prefs.defLocationSortType : prefs.defKeywordSortType;
    // Any preference other than 0 becomes 1, so a stored 5 still names one of the two orders.
    state_.sortType = static_cast<std::uint16_t>(defaultSort != 0 ? 1 : 0);
    state_.nBaseFile = static_cast<std::int16_t>(catalogue.nBaseFile());
    clientArea()->installEventFilter(this);
}

ListWindowWidget::~ListWindowWidget() = default;

std::unique_ptr<shell::ListPrinter> ListWindowWidget::listPrinter(bool onlySelected) {
    // The printer outlives this call, so it gets a catalogue of its own on the heap and not one
    // from withCatalogue.
    std::unique_ptr<ListCatalogue> records;
    if (kind_.locations)
        records = std::make_unique<StoreLocationCatalogue>(catalogue().files());
    else
        records = std::make_unique<StoreKeywordCatalogue>(catalogue().files());
    return MakeListPrinter(kind_, std::move(records), state_, onlySelected);
}

bool ListWindowWidget::command(int id) {
    // In help mode these show their help like the others.
    if (!helpMode() && tidyCommand(id))
        return true;
    return withCatalogue(
        [&](ListCatalogue& catalogue) { return ListCommand(kind_, state_, catalogue, *this, id); });
}

shell::MenuState ListWindowWidget::menuState(const shell::ProgramState& program) const {
    return ListMenuState(state_, program);
}

shell::WindowStatus ListWindowWidget::windowStatus() const {
    return {static_cast<std::uint32_t>(state_.selection.size()), false, 0};
}

QString ListWindowWidget::accessibleListName() const {
    return accessibleName(kind_.locations ? resources::kTextAccessibleLocations
                                          : resources::kTextAccessibleKeywords);
}

std::vector<shell::AccessibleRow> ListWindowWidget::accessibleRows() const {
    std::vector<shell::AccessibleRow> rows;
    const int lh = lineHeight();
    const int lines = lh > 0 ? clientHeight() / lh : 0;
    // The cast only serves to call withCatalogue, which is not const; the lambda still sees state_
    // as const.
    auto* self = const_cast<ListWindowWidget*>(this);
    self->withCatalogue([&](ListCatalogue& catalogue) {
        std::uint32_t current = state_.topRecord;
        ListRow row;
        for (int k = 1; k <= lines && current != 0; ++k) {
            if (!catalogue.read(current, &row))
                break;
            rows.push_back({platform::qt::FromAnsi(ListSpokenText(kind_, row)),
                            QRect(0, k * lh, clientWidth(), lh), state_.selection.contains(current),
                            current == state_.cursorRecord});
            current = catalogue.next(state_.sortType, current, row);
        }
    });
    return rows;
}

void ListWindowWidget::activate(bool active) {
    ActivateList(state_, *this, active);
}

void ListWindowWidget::catalogueChanged() {
    withCatalogue(
        [&](ListCatalogue& catalogue) { CatalogueChangedList(state_, catalogue, *this); });
}

void ListWindowWidget::noteBeforeChange() {
    withCatalogue([&](ListCatalogue& catalogue) { place_ = NoteListPlace(state_, catalogue); });
}

void ListWindowWidget::followChange(const store::ChangeOutcome& outcome) {
    // Only a change that was made moves records; one that was refused or
    // undone at once left them where they were.
    if (outcome.done() || outcome.end == store::ChangeEnd::Broken)
        withCatalogue(
            [&](ListCatalogue& catalogue) { FollowListChange(state_, catalogue, *this, place_); });
    // Emptied whatever the outcome, so that rows noted for one change are not used for the next.
    place_ = {};
}

std::string ListWindowWidget::placementOptions() const {
    return std::to_string(state_.sortType);
}

void ListWindowWidget::applyPlacementOptions(const std::string& text) {
    // A leading whole number, as the profile reads numbers; only 0 and 1 name
    // an order (the order picks an index), anything else keeps the default.
    const shell::Preferences& prefs = shell::AppSettings().prefs;
    const int defaultSort = kind_.locations ? prefs.defLocationSortType : prefs.defKeywordSortType;
    char* end = nullptr;
    // With no digits strtol leaves `end` at the start, which tells "abc" from a real 0. "1 abc"
    // gives 1; "7" is read but refused below.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return;
    if (value != defaultSort && (value == 0 || value == 1)) {
        state_.sortType = static_cast<std::uint16_t>(value);
        invalidate();
    }
}

void ListWindowWidget::paintClient(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, clientArea()->palette().color(QPalette::Base));
    platform::qt::QPainterDeviceContext dc(painter, clientArea()->palette());
    withCatalogue(
        [&](ListCatalogue& catalogue) { PaintList(kind_, state_, catalogue, dc, *this); });
}

void ListWindowWidget::sizeClient(const QSize&) {
    withCatalogue([&](ListCatalogue& catalogue) { SizeList(kind_, state_, catalogue, *this); });
}

void ListWindowWidget::vScroll(shell::ScrollCode code, int thumb) {
    withCatalogue(
        [&](ListCatalogue& catalogue) { VScrollList(state_, catalogue, *this, code, thumb); });
}

void ListWindowWidget::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Only the context menu is left to the widget. It is opened after withCatalogue has returned,
    // so this catalogue object is gone by then.
    const shell::KeyOutcome outcome = withCatalogue([&](ListCatalogue& catalogue) {
        return ListKeyDown(state_, catalogue, *this, shell::ListKeyOf(key, modifiers),
                           (modifiers & Qt::ShiftModifier) != 0);
    });
    if (outcome == shell::KeyOutcome::ContextMenu) {
        // The right button's menu at the keyboard cursor; no row is pressed,
        // so the selection made with the keys stays as it is.
        QMenu* menu = contextMenu(QPoint(0, -1));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        popupMenu(menu, clientArea()->mapToGlobal(cursorPoint()));
    }
}

bool ListWindowWidget::textTyped(const QString& text) {
    constexpr qint64 kTypingPauseMs = 1000;
    // "a" and then "b" 400 ms later looks for "ab"; after 1200 ms it looks for "b" alone.
    const bool going =
        !typed_.isEmpty() && lastTyped_.isValid() && lastTyped_.elapsed() < kTypingPauseMs;
    if (!going)
        typed_.clear();
    if (text == QStringLiteral(" ") && typed_.isEmpty())
        return false;  // Space selects
    if (!platform::FitsCp1252(text.toUtf8().toStdString()))
        return false;
    // The text is kept after a miss too: "x" typed soon after a failed "ab" looks for "abx".
    typed_ += text;
    lastTyped_.start();
    const bool found = withCatalogue([&](ListCatalogue& catalogue) {
        return FindTyped(state_, catalogue, *this, platform::qt::ToAnsi(typed_));
    });
    if (!found)
        QApplication::beep();
    return true;
}

QPoint ListWindowWidget::cursorPoint() const {
    const int lh = lineHeight();
    int line = 1;
    // The order test comes before the subtraction, which could otherwise wrap; the limit of 1000
    // keeps the cast and line * lh small.
    if (state_.cursorRecord != 0 && state_.cursorIndex >= state_.topIndex &&
        state_.cursorIndex - state_.topIndex < 1000)
        line = 1 + static_cast<int>(state_.cursorIndex - state_.topIndex);
    return QPoint(2 * charWidth(), std::min(line * lh, std::max(clientHeight() - lh, 0)) + lh / 2);
}

void ListWindowWidget::clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    withCatalogue([&](ListCatalogue& catalogue) {
        ClickList(kind_, state_, catalogue, *this, pos.y(), shell::ClickKeysOf(modifiers));
    });
}

}  // namespace lists::qt

namespace lists {

void RegisterWindows() {
    // The window keeps only a reference to its kind, so the object passed here must outlive it.
    shell::SetWindowFactory(shell::WindowKind::Keyword, [](shell::OpenCatalogue& catalogue) {
        return new qt::ListWindowWidget(kKeywordKind, catalogue);
    });
    shell::SetWindowFactory(shell::WindowKind::Location, [](shell::OpenCatalogue& catalogue) {
        return new qt::ListWindowWidget(kLocationKind, catalogue);
    });
}

}  // namespace lists
