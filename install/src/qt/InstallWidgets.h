// The installer's Qt dialogs: the install dialog, the disk prompt, the copy
// error dialog and the modeless progress dialog with its bar and status
// lines. They show and forward; the run, the copy and the progress state are
// in the installer library.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QProgressBar>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "install/Installer.h"
#include "install/Progress.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace install::qt {

// Where a dialog goes: centred across, a third of the way down.
void DialogOrigin(int screenWidth, int screenHeight, int width, int height, int& x, int& y);
// Sizes a dialog to its contents and positions it.
void PlaceDialog(QWidget* dialog);
// Replaces the texts of a dialog (its title and those of its labels, buttons
// and edit fields) that are script references by their values, then sizes
// and positions it.
void SetUpDialog(QWidget* dialog, const Installer& installer);

// Script text, paths and the installer's texts are UTF-8 (the file system's
// encoding).
QString FromScript(const std::string& text);
std::string ToScript(const QString& text);
// A message whose long paths may wrap: a break opportunity (a zero-width
// space) after every "/" of a word longer than `longWord` characters.
QString WrappablePaths(const QString& text, int longWord = 30);

// The program's icon, for every window of the installer.
QIcon InstallerIcon();

// How Browse chooses a folder: the parent, the folder to start in; the
// folder chosen, or "" for none. A file dialog unless a test sets another
// (nullptr: the file dialog again).
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
void SetFolderChooser(FolderChooser chooser);

class InstallDialog : public QDialog {
  public:
    InstallDialog(Installer& installer, const std::string& defaultDir, QWidget* parent = nullptr);
    QLineEdit* directoryEdit() const { return edit_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* browseButton() const { return browse_; }
    std::string directory() const { return directory_; }
    void reject() override;  // asks first
    // Showing the dialog focuses the field as a Tab would, which selects its
    // text; the caret goes to the end instead, nothing selected.
    void setVisible(bool visible) override;

  private:
    QLineEdit* edit_;
    QPushButton* continue_;
    QPushButton* cancel_;
    QPushButton* browse_;
    std::string directory_;
};

// The disk prompt. `problem` (why it is shown again) stands on its message
// line; OK with a folder that does not exist says so there and keeps the
// dialog open.
class DiskDialog : public QDialog {
  public:
    DiskDialog(Installer& installer, const std::string& label, const std::string& directory,
               const std::string& problem = std::string(), QWidget* parent = nullptr);
    QLineEdit* directoryEdit() const { return edit_; }
    QLabel* labelText() const { return label_; }
    QLabel* problemText() const { return problem_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* browseButton() const { return browse_; }

  private:
    QLineEdit* edit_;
    QLabel* label_;
    QLabel* problem_;
    QPushButton* ok_;
    QPushButton* browse_;
};

class CopyErrorDialog : public QDialog {
  public:
    CopyErrorDialog(Installer& installer, const std::string& text, QWidget* parent = nullptr);
    QPushButton* button(int answer) const;  // kAnswerExit, kAnswerIgnore, kAnswerRetry
    QLabel* message() const { return message_; }
    void reject() override {}  // only the three buttons end it

  private:
    QLabel* message_;
    QPushButton* buttons_[3];
};

// The percentage bar: a QProgressBar (drawn by the style, read by screen
// readers) that shows the installer's range and position.
class ProgressBar : public QProgressBar {
  public:
    explicit ProgressBar(QWidget* parent = nullptr);
    // Shows the bar at once, as the copy loop gives no time to paint later.
    void setBar(std::uint32_t range, std::uint32_t position);
    std::uint32_t range() const { return range_; }
    std::uint32_t position() const { return position_; }

  private:
    std::uint32_t range_ = 100;
    std::uint32_t position_ = 0;
};

// A status line that paints its text opaque, without erasing first, and
// repaints at once when its text changes.
class StatusLine : public QWidget {
  public:
    explicit StatusLine(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString text_;
};

class ProgressDialog : public QDialog, public ProgressView {
  public:
    explicit ProgressDialog(Installer& installer, QWidget* parent = nullptr);
    void lineChanged(int control, const std::string& text) override;
    void barChanged(std::uint32_t range, std::uint32_t position) override;
    StatusLine* line(int control) const;
    ProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }
    void reject() override;  // Esc: the exit request

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Installer& installer_;
    StatusLine* lines_[4];
    ProgressBar* bar_;
    QPushButton* cancel_;
};

class QtInstallerUi : public InstallerUi {
  public:
    std::optional<std::string> installDialog(Installer& installer,
                                             const std::string& defaultDir) override;
    std::optional<std::string> diskPrompt(Installer& installer, const std::string& label,
                                          const std::string& directory,
                                          const std::string& problem) override;
    int copyErrorDialog(Installer& installer, const std::string& text) override;
    void pumpEvents(Installer& installer) override;
    std::unique_ptr<ProgressView> makeProgressView(Installer& installer) override;
    void screenSize(int& width, int& height) override;
};

}  // namespace install::qt
