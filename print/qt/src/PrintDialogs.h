// The program's own print dialogs: Page Setup, PrintSetup (without the
// common-dialog module) and the abort dialog "Printing".
#pragma once

#include <QDialog>

#include "print/PrintSettings.h"
#include "print/PrinterOutput.h"

class QWidget;

namespace print::qt {

// Page Setup: the printer line, the four margins in the user's units as
// stored, checked as they are typed against the printer's page and font.
// OK (only while they pass) stores them as typed. Returns true for OK.
bool RunPageSetupDialog(QWidget* owner, const PrinterGeometry& geometry);

// PrintSetup: the printer line, Copies (OK only while it is a whole number
// from 1 to 32767) and Only Selected. Returns true for OK with the choice.
bool RunPrintSetupDialog(QWidget* owner, int* copies, bool* onlySelected);

// The abort dialog: modal for the whole program while it is shown; Cancel,
// Enter, Esc or closing it sets *aborted.
class AbortDialog : public QDialog {
    Q_OBJECT
  public:
    AbortDialog(QWidget* owner, bool* aborted);

  protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool* aborted_;
};

}  // namespace print::qt
