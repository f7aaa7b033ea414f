// The list windows for screen readers (Orca, through Qt's accessibility
// bridge): a catalogue window's client area is painted by the program, so it
// says itself what it shows: a list named after the window, whose items are
// the rows in view, each with its text, its place, and whether it is
// selected or carries the keyboard cursor.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace shell {

class CatalogueWindow;

// One row in view, as a screen reader reads it.
struct AccessibleRow {
    QString text;
    QRect rect;  // in the client area's coordinates
    bool selected = false;
    bool current = false;  // the keyboard cursor's
};

// Makes Qt ask the program for the client areas' interfaces (once).
void InstallListAccessibility();

// Tells a screen reader that the cursor or the selection of the window
// changed (nothing happens while no screen reader listens).
void NotifyListChanged(CatalogueWindow* window);

}  // namespace shell
