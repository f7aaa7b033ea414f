// The program's own file dialogs, used when the common-dialog module is not
// there: a name edit (when the dialog makes a file), the current directory,
// the files of that directory matching a pattern of the string table, its
// subdirectories ("[..]" and "[name]"), check boxes of the caller's, and the
// buttons to accept, Cancel and Help. Create Database and Open Database are
// built on it, and so are the article window's Export and Import dialogs.
//
// A file chosen from the list goes into the edit (or is the choice, without
// an edit); a directory chosen (double click, or accept while it is
// selected) becomes the current directory. Accepting hands the directory and
// the name to the dialog's `choose`, which gives the path, or "" to keep the
// dialog open (after a question answered No, say).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "resources/StringIds.h"
#include "shell/Dialogs.h"

class QCheckBox;
class QDir;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

namespace shell {

struct FileListDialogSetup {
    QString objectName;  // "CreateFiles", "ArticleExportSelect" ...
    QString title;
    int helpContext = 0;
    QString acceptText;  // "&Create", "&Export" ...
    QString acceptName;  // the accept button's object name: "createButton" ...
    // String id of the file pattern ("*.DAT").
    resources::StringId patternId = resources::kCatalogueFilePattern;
    // String id of the edit's first text ("TABRIX"); none: the dialog has no
    // name edit and the file is chosen from the list.
    std::optional<resources::StringId> defaultNameId;
    // The path of the choice: the current directory (the file system's
    // bytes) and the name typed or chosen. "" keeps the dialog open.
    std::function<std::string(const std::string& directory, const QString& name)> choose;
};

class FileListDialog : public HelpDialog {
  public:
    FileListDialog(QWidget* owner, FileListDialogSetup setup);
    ~FileListDialog() override;

    // A check box below the lists, before start().
    QCheckBox* addCheckBox(const QString& objectName, const QString& text, bool checked);

    // Loads the pattern and the first name and fills the lists from the
    // current directory.
    void start();

    // The chosen path (the file system's bytes) once accepted.
    const std::string& result() const { return result_; }

  private:
    void fill();
    void changeDirectory(QListWidgetItem* item);
    void fileChosen(QListWidgetItem* item);
    void accept_();

    FileListDialogSetup setup_;
    QString pattern_;
    std::unique_ptr<QDir> directory_;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* dirLabel_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QListWidget* dirList_ = nullptr;
    QVBoxLayout* checks_ = nullptr;
    QPushButton* okButton_ = nullptr;
    std::string result_;
};

// Runs the dialog (RunModal, so that tests can drive it); true with *path
// set when a file was chosen.
bool RunFileListDialog(FileListDialog& dialog, std::string* path);

}  // namespace shell
