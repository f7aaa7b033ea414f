/*
 * Shows a modal dialog for walking directories and picking or typing one file name; the setup
 * passed to the constructor decides the texts, the pattern and whether there is a name field.
 * RunFileListDialog calls start, which fills the lists from the process's current directory,
 * before it runs the dialog. The two lists share one selection, so OK can tell whether to enter a
 * directory or hand on a file name. OK closes the dialog only when setup_.choose returns a
 * non-empty result, and that result becomes the path.
 */
#include "shell/FileListDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/Cp1252Text.h"
#include "resources/StringIds.h"
#include "shell/Texts.h"

namespace shell {

// The base class is initialized first, so setup.helpContext is read before the next initializer
// moves setup away.
FileListDialog::FileListDialog(QWidget* owner, FileListDialogSetup setup)
    : HelpDialog(owner, setup.helpContext),
      setup_(std::move(setup)),
      directory_(std::make_unique<QDir>()) {
    setObjectName(setup_.objectName);
    setWindowTitle(setup_.title);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The labels name their fields, whose mnemonics they carry.
    auto label = [this](resources::StringId id, QWidget* buddy) {
        auto* l = new QLabel(Text(id), this);
        l->setBuddy(buddy);
        return l;
    };
    // nameEdit_ is made only when the setup has a default name; the rest of the code tests the
    // pointer to tell the two forms apart.
    if (setup_.defaultNameId) {
        nameEdit_ = new QLineEdit(this);
        nameEdit_->setObjectName(QStringLiteral("nameEdit"));
        grid->addWidget(label(resources::kTextFileNameLabel, nameEdit_), row, 0);
        grid->addWidget(nameEdit_, row++, 1);
    }
    grid->addWidget(new QLabel(Text(resources::kTextDirectoryLabel), this), row, 0);
    dirLabel_ = new QLabel(this);
    dirLabel_->setObjectName(QStringLiteral("directoryLabel"));
    grid->addWidget(dirLabel_, row++, 1);
    fileList_ = new QListWidget(this);
    fileList_->setObjectName(QStringLiteral("fileList"));
    dirList_ = new QListWidget(this);
    dirList_->setObjectName(QStringLiteral("directoryList"));
    grid->addWidget(label(resources::kTextFilesLabel, fileList_), row, 0);
    grid->addWidget(label(resources::kTextDirectoriesLabel, dirList_), row++, 1);
    grid->addWidget(fileList_, row, 0);
    grid->addWidget(dirList_, row++, 1);
    // Left empty here: addCheckBox fills this row later, between the lists and the buttons.
    checks_ = new QVBoxLayout;
    grid->addLayout(checks_, row++, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(setup_.acceptText, QDialogButtonBox::AcceptRole);
    okButton_->setObjectName(setup_.acceptName);
    okButton_->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    grid->addWidget(buttons, row, 0, 1, 2);

    // OK does not go straight to QDialog::accept, since with a directory selected it has to enter
    // it and stay open.
    QObject::connect(okButton_, &QPushButton::clicked, this, [this] { accept_(); });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, this, &HelpDialog::showHelp);
    if (nameEdit_) {
        QObject::connect(nameEdit_, &QLineEdit::textChanged, this,
                         [this](const QString& text) { okButton_->setEnabled(!text.isEmpty()); });
    }
    // A selection counts however it was made, with the mouse or the keys.
    QObject::connect(dirList_, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing a selection raises this signal as well; the test keeps the two lists from
        // clearing each other in turn.
        if (!dirList_->selectedItems().isEmpty()) {
            fileList_->clearSelection();
            okButton_->setEnabled(true);
        }
    });
    QObject::connect(dirList_, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { changeDirectory(item); });
    QObject::connect(fileList_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = fileList_->selectedItems();
        if (!selected.isEmpty()) {
            fileChosen(selected.constFirst());
        }
    });
    QObject::connect(fileList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Runs first, so that accept_ finds no directory selected and the name in place.
        fileChosen(item);
        accept_();
    });
}

FileListDialog::~FileListDialog() = default;

QCheckBox* FileListDialog::addCheckBox(const QString& objectName, const QString& text,
                                       bool checked) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(objectName);
    box->setChecked(checked);
    checks_->addWidget(box);
    return box;
}

void FileListDialog::start() {
    pattern_ = Text(setup_.patternId);
    const QString defaultName = setup_.defaultNameId ? Text(*setup_.defaultNameId) : QString();
    *directory_ = QDir::current();
    fill();
    if (nameEdit_) {
        nameEdit_->setText(defaultName);
        nameEdit_->selectAll();
        nameEdit_->setFocus();
    } else {
        // Without a name field there is nothing to accept until a file or directory is selected.
        okButton_->setEnabled(false);
    }
    CenterOverFrame(this);
}

void FileListDialog::fill() {
    dirLabel_->setText(directory_->absolutePath());
    fileList_->clear();
    dirList_->clear();
    // Read-only files are listed as well; patterns match without regard to
    // case.
    QStringList files = directory_->entryList({pattern_}, QDir::Files | QDir::Readable,
                                              QDir::Name | QDir::IgnoreCase);
    files.sort(Qt::CaseInsensitive);
    fileList_->addItems(files);
    QStringList dirs;
    // The root has no parent to go up to.
    if (!directory_->isRoot()) {
        dirs << QStringLiteral("[..]");
    }
    for (const QString& d :
         directory_->entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        dirs << QStringLiteral("[%1]").arg(d);
    }
    dirList_->addItems(dirs);
}

void FileListDialog::changeDirectory(QListWidgetItem* item) {
    QString name = item->text();
    // Takes off the brackets that fill put on: "[docs]" has 6 characters, so mid(1, 4) gives
    // "docs", and "[..]" gives "..", the parent.
    name = name.mid(1, name.size() - 2);
    if (directory_->cd(name)) {
        // The process moves along, so the next start opens in this directory.
        QDir::setCurrent(directory_->absolutePath());
        // This deletes item with the old list entries; only the copied name may be used from here
        // on.
        fill();
    }
    okButton_->setEnabled(false);
}

void FileListDialog::fileChosen(QListWidgetItem* item) {
    dirList_->clearSelection();
    if (nameEdit_) {
        nameEdit_->setText(item->text());
    }
    okButton_->setEnabled(!item->text().isEmpty());
}

void FileListDialog::accept_() {
    // An item can stay current after its selection was cleared, so isSelected has to be asked too.
    if (QListWidgetItem* dir = dirList_->currentItem(); dir && dir->isSelected()) {
        changeDirectory(dir);
        return;
    }
    QString name;
    if (nameEdit_) {
        name = nameEdit_->text();
    } else if (QListWidgetItem* file = fileList_->currentItem(); file && file->isSelected()) {
        name = file->text();
    }
    if (name.isEmpty() || !setup_.choose) {
        return;
    }
    result_ = setup_.choose(platform::qt::ToPath(directory_->absolutePath()), name);
    // An empty result leaves the dialog open for another choice.
    if (!result_.empty()) {
        accept();
    }
}

// On Cancel the function returns false and leaves *path as it was.
bool RunFileListDialog(FileListDialog& dialog, std::string* path) {
    dialog.start();
    if (RunModal(&dialog) != QDialog::Accepted) {
        return false;
    }
    *path = dialog.result();
    return !path->empty();
}

}  // namespace shell
