/*
 * Builds the installer's Qt dialogs, and the QtInstallerUi that shows them and hands their answers
 * back. A dialog first creates its widgets with script references or stock texts, then has
 * SetUpDialog replace the references, and after that puts in values such as paths and messages, so
 * that these are never looked up. The questions run modally through exec(), while the progress
 * dialog is modeless, shows itself and sends exit requests through the event loop. Text passes to
 * and from the installer as UTF-8 by way of ToScript and FromScript.
 */
#include "InstallWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "install/Text.h"
#include "resources/StringIds.h"

namespace install::qt {
namespace {

// Gives back the text itself when dialogText() returns it unchanged, so a text that is no
// reference stays as it was.
QString Replaced(const Installer& installer, const QString& text) {
    std::string raw = ToScript(text);
    std::string value = installer.dialogText(raw);
    return value == raw ? text : FromScript(value);
}

QString Text(resources::StringId id) {
    return FromScript(InstallText(id));
}

QPushButton* Button(resources::StringId id, QWidget* parent) {
    return new QPushButton(Text(id), parent);
}

QLabel* Label(resources::StringId id, QWidget* parent) {
    auto* label = new QLabel(Text(id), parent);
    label->setWordWrap(true);
    return label;
}

// Holds the replacement for Qt's folder dialog that SetFolderChooser() installs. While it is
// empty, the Browse buttons open Qt's own dialog.
FolderChooser& Chooser() {
    static FolderChooser chooser;
    return chooser;
}

// A Browse button that puts the folder chosen into `edit`.
QPushButton* BrowseButton(QWidget* dialog, QLineEdit* edit) {
    QPushButton* browse = Button(resources::kInstBrowse, dialog);
    browse->setObjectName(QStringLiteral("browseButton"));
    // The dialog is the connection's context, so the handler goes away with it. The edit is a
    // plain pointer and must live as long; the callers here pass a child of the same dialog.
    QObject::connect(browse, &QPushButton::clicked, dialog, [dialog, edit]() {
        const QString start = edit->text().trimmed();
        // The chooser is looked up at the click, so one installed after the dialog was built still
        // takes effect.
        const QString chosen = Chooser() ? Chooser()(dialog, start)
                                         : QFileDialog::getExistingDirectory(
                                               dialog, Text(resources::kInstChooseFolder),
                                               start.isEmpty() ? QDir::homePath() : start);
        // An empty result means the choice was cancelled, and the folder typed before stays.
        if (!chosen.isEmpty()) {
            edit->setText(QDir::toNativeSeparators(chosen));
            edit->setFocus();
        }
    });
    return browse;
}

// Asks for the exit from the event loop, as a posted exit command would: the
// dialog may be destroyed by the answer.
void PostExitRequest(Installer& installer) {
    // The installer is captured by reference and must still exist when the event loop next runs.
    // The zero delay lets the current handler return first.
    QTimer::singleShot(0, qApp, [&installer]() { installer.requestExit(); });
}

}  // namespace

QIcon InstallerIcon() {
    QIcon icon;
    // Sizes without a resource are skipped, so an icon can be added or dropped without touching
    // the others.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/icons/tabrix-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

void SetFolderChooser(FolderChooser chooser) {
    Chooser() = std::move(chooser);
}

// Passes the length along, so a zero byte inside the text does not cut it short.
QString FromScript(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToScript(const QString& text) {
    return text.toUtf8().toStdString();
}

// Puts a zero-width space after each slash of a word longer than longWord, giving a label places
// to break a path. With longWord 10, "see /usr/share/doc" keeps "see" as it is, while the
// 14-character path gets three break points. The result is for display: read back as a path, it
// would carry the invisible characters along.
QString WrappablePaths(const QString& text, int longWord) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype wordStart = 0;
    // Runs one step past the end, so that the last word is written out too though no space follows
    // it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        const QStringView word = QStringView(text).mid(wordStart, i - wordStart);
        if (word.size() > longWord) {
            for (QChar c : word) {
                out += c;
                if (c == QLatin1Char('/'))
                    out += QChar(0x200B);
            }
        } else {
            out += word;
        }
        if (i < text.size())
            out += text[i];
        wordStart = i + 1;
    }
    return out;
}

// Centres the dialog across and leaves a third of the spare height above it. On a 1920 by 1080
// area a 600 by 300 dialog lands at x = 1320 / 2 = 660 and y = 780 / 3 = 260.
void DialogOrigin(int screenWidth, int screenHeight, int width, int height, int& x, int& y) {
    x = (screenWidth - width) / 2;
    y = (screenHeight - height) / 3;
}

void PlaceDialog(QWidget* dialog) {
    // The size must be settled first, since the position is worked out from it.
    dialog->adjustSize();
    if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        int x = 0, y = 0;
        DialogOrigin(area.width(), area.height(), dialog->width(), dialog->height(), x, y);
        // The area's own corner is added because a second screen, or one with a panel at its top
        // or left, does not start at 0,0.
        dialog->move(area.left() + x, area.top() + y);
    }
}

// Call it once the child widgets exist and before any value is filled in: it passes the text of
// every label, button and line edit below the dialog to the installer, and would treat a path or
// an error message as a possible reference.
void SetUpDialog(QWidget* dialog, const Installer& installer) {
    dialog->setWindowTitle(Replaced(installer, dialog->windowTitle()));
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setText(Replaced(installer, label->text()));
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        button->setText(Replaced(installer, button->text()));
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        edit->setText(Replaced(installer, edit->text()));
    // A script without a caption: the installer's own title, not the
    // reference.
    if (dialog->windowTitle() == QStringLiteral("dialog.caption"))
        dialog->setWindowTitle(FromScript(InstallTitle()));
    // Sized and placed once its texts are in.
    PlaceDialog(dialog);
}

InstallDialog::InstallDialog(Installer& installer, const std::string& defaultDir, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("dialog.caption"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label(resources::kInstDlgHeading, this));
    layout->addWidget(Label(resources::kInstDlgWhere, this));
    layout->addWidget(Label(resources::kInstDlgOther, this));
    layout->addWidget(Label(resources::kInstDlgBegin, this));
    auto* row = new QHBoxLayout;
    QLabel* folderLabel = Label(resources::kInstDlgCopyTo, this);
    // Label() turns wrapping on; this caption shares a row with the edit and should stay on one
    // line.
    folderLabel->setWordWrap(false);
    row->addWidget(folderLabel);
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(255);
    // Wide enough for a path under the home folder.
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 44);
    folderLabel->setBuddy(edit_);
    row->addWidget(edit_, 1);
    browse_ = BrowseButton(this, edit_);
    row->addWidget(browse_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    continue_ = Button(resources::kInstDlgContinue, this);
    continue_->setDefault(true);
    cancel_ = Button(resources::kInstDlgCancel, this);
    buttons->addWidget(continue_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    SetUpDialog(this, installer);
    // The default directory is set after the set-up: it is a value, never a
    // reference to replace.
    edit_->setText(FromScript(defaultDir));
    edit_->setObjectName(QStringLiteral("directoryEdit"));
    edit_->setFocus();
    edit_->end(false);
    // The directory is taken over here alone, trimmed, so directory() has the user's answer after
    // an accepted exec() and not before.
    connect(continue_, &QPushButton::clicked, this, [this]() {
        directory_ = ToScript(edit_->text().trimmed());
        accept();
    });
    // Connected to the override below, so that the button asks for confirmation just as Escape
    // does.
    connect(cancel_, &QPushButton::clicked, this, &InstallDialog::reject);
}

// Showing a dialog can select the text of the focused edit, and the first key typed would then
// replace the whole path. Clearing the selection has to come after the base class call; the cursor
// goes to the end, ready for a subfolder.
void InstallDialog::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible) {
        edit_->deselect();
        edit_->end(false);
    }
}

// Cancel, Escape and closing the window all arrive here. Without a yes from ConfirmExit() the
// dialog stays open with its text untouched.
void InstallDialog::reject() {
    if (ConfirmExit())
        QDialog::reject();
}

DiskDialog::DiskDialog(Installer& installer, const std::string& label, const std::string& directory,
                       const std::string& problem, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("dialog.caption"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label(resources::kInstDiskNeeded, this));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("diskLabel"));
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    texts->addWidget(label_);
    texts->addWidget(Label(resources::kInstDiskFolder, this));
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("directoryEdit"));
    row->addWidget(edit_, 1);
    browse_ = BrowseButton(this, edit_);
    row->addWidget(browse_);
    layout->addLayout(row);
    // Why the prompt is shown (again), or why OK was refused.
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    problem_->setPalette(warning);
    layout->addWidget(problem_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = Button(resources::kInstDiskOk, this);
    ok_->setDefault(true);
    QPushButton* cancel = Button(resources::kInstDlgCancel, this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    SetUpDialog(this, installer);
    // Label, folder and problem are values and so come after SetUpDialog(). They change the size
    // the dialog needs, which is why it is placed a second time below.
    label_->setText(FromScript(label));
    edit_->setText(FromScript(directory));
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 40);
    problem_->setText(WrappablePaths(FromScript(problem)));
    problem_->setVisible(!problem.empty());
    PlaceDialog(this);
    connect(ok_, &QPushButton::clicked, this, [this]() {
        // A leading tilde is expanded for the check alone: with /home/user as home, "~/disk1" is
        // tested as /home/user/disk1. The edit keeps what was typed, and diskPrompt() returns
        // that.
        const QString folder = edit_->text().trimmed();
        // A folder that is not there is said here, not by the same prompt
        // shown again.
        const QString expanded =
            folder.startsWith(QLatin1Char('~')) ? QDir::homePath() + folder.mid(1) : folder;
        if (folder.isEmpty() || !QFileInfo(expanded).isDir()) {
            problem_->setText(WrappablePaths(
                FromScript(FormatInstallText(resources::kInstNoSuchFolder, {ToScript(folder)}))));
            problem_->show();
            edit_->setFocus();
            edit_->selectAll();
            return;
        }
        accept();
    });
    // Goes straight to QDialog::reject, with no question asked here; diskPrompt() then returns
    // nullopt.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QApplication::beep();
}

CopyErrorDialog::CopyErrorDialog(Installer& installer, const std::string& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Text(resources::kInstCopyErrorCaption));
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* row = new QHBoxLayout;
    buttons_[kAnswerRetry] = Button(resources::kInstCopyErrorRetry, this);
    buttons_[kAnswerIgnore] = Button(resources::kInstCopyErrorIgnore, this);
    buttons_[kAnswerExit] = Button(resources::kInstCopyErrorExit, this);
    buttons_[kAnswerRetry]->setDefault(true);
    // The answer doubles as button index and dialog result: done(answer) makes exec() return it,
    // and copyErrorDialog() passes it on unchanged.
    for (int answer : {kAnswerRetry, kAnswerIgnore, kAnswerExit}) {
        row->addWidget(buttons_[answer]);
        connect(buttons_[answer], &QPushButton::clicked, this, [this, answer]() { done(answer); });
    }
    layout->addLayout(row);
    SetUpDialog(this, installer);
    // The message holds paths and error texts, shown as they are (never as
    // script references). The dialog takes its size from it once it is in,
    // and a long path wraps at its slashes rather than widening the dialog
    // past the screen.
    message_->setTextFormat(Qt::PlainText);
    message_->setText(WrappablePaths(FromScript(text)));
    // Keeps the message between 40 and 60 average characters wide; at 8 pixels a character that is
    // 320 to 480 pixels.
    const int average = message_->fontMetrics().averageCharWidth();
    message_->setMinimumWidth(average * 40);
    message_->setMaximumWidth(average * 60);
    PlaceDialog(this);
}

QPushButton* CopyErrorDialog::button(int answer) const {
    return answer >= 0 && answer < 3 ? buttons_[answer] : nullptr;
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("progressBar"));
    setMinimumWidth(180);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setBar(range_, position_);
}

void ProgressBar::setBar(std::uint32_t range, std::uint32_t position) {
    range_ = range;
    position_ = position;
    const BarValue bar = ComputeBarValue(range, position);
    // The range has to be set before the value, because QProgressBar ignores a value outside its
    // current range: going from 0-100 to 0-500, a value of 300 would be lost.
    setRange(0, bar.maximum);
    setValue(bar.value);
    // The installer's own percentage (" 42%"), not QProgressBar's %p.
    setFormat(QString::fromLatin1(bar.text.c_str()));
    // Draws at once, where update() would wait for the event loop, which may not run while the
    // installer is busy.
    repaint();
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    // Promises Qt that paintEvent() covers the whole widget, so Qt does not erase it first. The
    // fill there must stay, or old text would show through the new.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(300);
    setFixedHeight(fontMetrics().height() + 2);
}

void StatusLine::setText(const QString& text) {
    text_ = text;
    repaint();
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

ProgressDialog::ProgressDialog(Installer& installer, QWidget* parent)
    : QDialog(parent), installer_(installer) {
    setWindowTitle(QStringLiteral("dialog.caption"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    for (StatusLine*& line : lines_) {
        line = new StatusLine(this);
        layout->addWidget(line);
    }
    layout->addWidget(Label(resources::kInstProgressF3, this));
    bar_ = new ProgressBar(this);
    layout->addWidget(bar_);
    cancel_ = Button(resources::kInstDlgCancel, this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    row->addStretch();
    layout->addLayout(row);
    SetUpDialog(this, installer);
    connect(cancel_, &QPushButton::clicked, this, [this]() { PostExitRequest(installer_); });
    // Shown and drawn from the constructor, so the window is up before the caller goes on working
    // without returning to the event loop.
    show();
    repaint();
}

// Null for a control outside the progress lines, which lineChanged() relies on to ignore such a
// change.
StatusLine* ProgressDialog::line(int control) const {
    if (control < kProgressLine1 || control > kProgressLine4)
        return nullptr;
    return lines_[control - kProgressLine1];
}

void ProgressDialog::lineChanged(int control, const std::string& text) {
    if (StatusLine* l = line(control))
        l->setText(FromScript(text));
}

void ProgressDialog::barChanged(std::uint32_t range, std::uint32_t position) {
    bar_->setBar(range, position);
}

// Escape and closing the window ask for the exit rather than hide the dialog; it stays up until
// its owner destroys it.
void ProgressDialog::reject() {
    PostExitRequest(installer_);
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        PostExitRequest(installer_);
        return;
    }
    // Other keys keep their usual meaning, so Escape still reaches reject().
    QDialog::keyPressEvent(event);
}

std::optional<std::string> QtInstallerUi::installDialog(Installer& installer,
                                                        const std::string& defaultDir) {
    InstallDialog dialog(installer, defaultDir);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.directory();
}

std::optional<std::string> QtInstallerUi::diskPrompt(Installer& installer, const std::string& label,
                                                     const std::string& directory,
                                                     const std::string& problem) {
    // The active window becomes the parent, which keeps the prompt above the progress dialog when
    // that is in front.
    DiskDialog dialog(installer, label, directory, problem, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ToScript(dialog.directoryEdit()->text().trimmed());
}

int QtInstallerUi::copyErrorDialog(Installer& installer, const std::string& text) {
    CopyErrorDialog dialog(installer, text, QApplication::activeWindow());
    return dialog.exec();
}

// Lets clicks, keys and the exit requests posted by the progress dialog get through while the
// installer is working; without such calls Cancel and F3 would wait.
void QtInstallerUi::pumpEvents(Installer&) {
    QCoreApplication::processEvents();
}

std::unique_ptr<ProgressView> QtInstallerUi::makeProgressView(Installer& installer) {
    return std::make_unique<ProgressDialog>(installer);
}

void QtInstallerUi::screenSize(int& width, int& height) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 640 by 480 when there is no screen. This is the full size, panels included,
    // unlike the available area PlaceDialog() uses.
    QSize size = screen ? screen->size() : QSize(640, 480);
    width = size.width();
    height = size.height();
}

}  // namespace install::qt
