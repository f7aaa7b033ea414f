// The entries of the common-dialog module (libtabrixcommdlg.so), which the
// program loads at start-up when it lies beside the executable and resolves
// by name: GETOPENFILENAME, GETSAVEFILENAME and PRINTDLG. Without the module
// the program uses dialogs of its own. Plain C structures, so that the
// module and the program agree on nothing but this header.
#pragma once

#include <cstddef>

extern "C" {

// Options of the file dialogs.
enum : unsigned {
    // In and out: the state of the template's check box (the read-only box
    // that a template may give another text, such as "Only Selected").
    kOfnReadOnly = 0x0001,
    kOfnOverwritePrompt = 0x0002,  // ask before a chosen file is replaced
    kOfnHideReadOnly = 0x0004,     // no "open read-only" box
    kOfnShowHelp = 0x0010,         // a Help button, which calls help()
    kOfnEnableTemplate = 0x0020,   // the check box of templateCheckText
    kOfnPathMustExist = 0x0800,    // the directory of the name must exist (else said)
    kOfnFileMustExist = 0x1000,    // the file must exist
    kOfnCreatePrompt = 0x2000,     // ask before a file that does not exist is created
    // GETOPENFILENAME chooses a folder instead of a file (the filter is not
    // used; the folder's own "new folder" button makes one).
    kOfnChooseFolder = 0x4000,
};

struct TabrixOpenFileName {
    void* owner;        // QWidget* the dialog is modal over, or nullptr
    const char* title;  // UTF-8
    // Pairs of description and pattern, each NUL-terminated, ending with an
    // empty description: "Text (*.TXT)\0*.txt\0\0". Patterns match without
    // regard to case.
    const char* filter;
    int filterIndex;          // 1-based filter selected at first; on return the one chosen
    const char* initialName;  // a file name (the file system's bytes), may be empty
    char* file;               // receives the chosen path (the file system's bytes), NUL-terminated
    std::size_t maxFile;      // size of file; a longer path fails the call
    unsigned flags;
    // Called each time the dialog runs (a QFileDialog*; again after a
    // refusal), and each time a question or refusal over it runs (a QMessageBox*, "Create it?",
    // "The folder ... does not exist."); the program's test seam drives them
    // from here.
    void (*hook)(void* dialog, void* hookData);
    void* hookData;
    // Called when the Help button is pressed; the dialog stays open.
    void (*help)(void* helpData);
    void* helpData;
    // With kOfnEnableTemplate: the text of the template's check box (UTF-8,
    // "&" before the mnemonic), shown in place of the read-only box; its
    // state comes and goes in kOfnReadOnly.
    const char* templateCheckText;
};

// Returns 1 when a name was chosen, 0 when the dialog was cancelled.
typedef int (*GetOpenFileNameProc)(TabrixOpenFileName*);
typedef int (*GetSaveFileNameProc)(TabrixOpenFileName*);

enum : unsigned {
    kPdSelection = 0x0001,      // in: Selection chosen at first; out: Selection was chosen
    kPdReturnDefault = 0x0400,  // fill in the default printer, show nothing
    kPdShowHelp = 0x0800,       // a Help button, which calls help()
};

struct TabrixPrintDlg {
    void* owner;
    unsigned flags;
    // Filled by kPdReturnDefault: the default printer's device and driver
    // names, UTF-8.
    char device[128];
    char driver[128];
    char port[128];
    // Copies shown at first, and chosen.
    int copies;
    // The QPrinter* the dialog sets up (printer, page, "Print to File"), which
    // the program keeps from one use of the dialog to the next; the program
    // reads the choice from it. Not used by kPdReturnDefault.
    void* printer;
    // Called once the dialog runs (a QPrintDialog*): the program's test seam.
    void (*hook)(void* dialog, void* hookData);
    void* hookData;
    // Called when the Help button is pressed; the dialog stays open.
    void (*help)(void* helpData);
    void* helpData;
};

// Returns 1 on success (a printer was chosen or a default exists), else 0.
typedef int (*PrintDlgProc)(TabrixPrintDlg*);

}  // extern "C"
