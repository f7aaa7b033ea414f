/*
 * Answers help requests by showing topics from a help file in a single viewer window, and keeps a
 * log of the requests. A request is logged first, then the viewer is created if none is open,
 * filled with a topic or message page, and finally placed and raised. The viewer loads its help
 * file once, when constructed; if that fails, it still opens and explains the failure. The log,
 * the viewer pointer and the help mode flag are function-local statics shared by the free
 * functions.
 */
#include "shell/Help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/Cp1252Text.h"
#include "resources/HelpFile.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/HelpViewer.h"
#include "shell/Texts.h"
#include "shell/Workspace.h"

namespace shell {

namespace {

std::vector<HelpRequest>& Log() {
    static std::vector<HelpRequest> log;
    return log;
}

// The guarded pointer becomes null by itself when the viewer is destroyed, so a window closed by
// the user never leaves a dangling pointer here.
QPointer<HelpViewer>& Viewer() {
    static QPointer<HelpViewer> viewer;
    return viewer;
}

bool& HelpModeFlag() {
    static bool on = false;
    return on;
}

// Closing deletes the viewer, so the next request builds a new one, which reads the help file
// again and starts with an empty history.
HelpViewer* EnsureViewer() {
    if (!Viewer()) {
        Viewer() = new HelpViewer(App().helpFile);
        Viewer()->setAttribute(Qt::WA_DeleteOnClose);
    }
    return Viewer();
}

void Present(HelpViewer* viewer) {
    // Help asked for from a modal dialog must be usable while that dialog is
    // open: the viewer then stands above it as a modal window of its own
    // until it is closed; otherwise it is an ordinary window.
    QWidget* modal = QApplication::activeModalWidget();
    // If the viewer is itself the active modal window, it keeps its modality; otherwise a repeated
    // request from within it would be judged as if another dialog were open.
    const Qt::WindowModality wanted = modal == viewer ? viewer->windowModality()
                                      : modal         ? Qt::ApplicationModal
                                                      : Qt::NonModal;
    // Qt applies a changed modality only when a window is next shown, so a visible viewer has to
    // be hidden first. Hiding it also makes the placement step below run again.
    if (viewer->windowModality() != wanted) {
        viewer->hide();
        viewer->setWindowModality(wanted);
    }
    if (!viewer->isVisible()) {
        // Over the window it was asked from, wholly on that window's screen
        // (a dialog near the bottom of the screen would leave it hanging).
        QWidget* from = modal ? modal : QApplication::activeWindow();
        if (from && from != viewer) {
            QRect r = viewer->frameGeometry();
            r.moveCenter(from->frameGeometry().center());
            viewer->move(r.topLeft());
        }
        KeepOnScreen(viewer, from && from != viewer ? from : nullptr);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace

// The page is filled before the window is presented, so it appears with its content. The log keeps
// the context number for Context requests only; the other commands record 0.
void WinHelp(HelpCommand command, int context) {
    Log().push_back({command, command == HelpCommand::Context ? context : 0});
    switch (command) {
        case HelpCommand::Context:
            EnsureViewer()->showContext(context);
            Present(Viewer());
            break;
        case HelpCommand::Contents:
            EnsureViewer()->showContents();
            Present(Viewer());
            break;
        case HelpCommand::HelpOnHelp:
            EnsureViewer()->showHelpOnHelp();
            Present(Viewer());
            break;
        case HelpCommand::Quit:
            if (Viewer()) {
                Viewer()->close();
                // With delete-on-close, close() only schedules the deletion. Deleting here
                // destroys the viewer at once, so CurrentHelpViewer() returns null as soon as Quit
                // has been handled.
                delete Viewer();
            }
            break;
    }
}

// Returns the live log, not a copy: later WinHelp calls add to it and ClearHelpLog empties it.
const std::vector<HelpRequest>& HelpLog() {
    return Log();
}

void ClearHelpLog() {
    Log().clear();
}

bool HelpMode() {
    return HelpModeFlag();
}

void SetHelpMode(bool on) {
    // Override cursors form a stack in Qt. Skipping calls that change nothing keeps one push
    // matched by one restore; otherwise switching on twice and off once would leave the help
    // cursor showing.
    if (on == HelpModeFlag()) {
        return;
    }
    HelpModeFlag() = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

std::string HelpFileFor(const std::string& programPath, const std::string& extension) {
    const std::size_t slash = programPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = programPath.rfind('.');
    // Only a dot inside the file name, and not as its first character, starts an extension. With
    // ".hlp", "/opt/tool.exe" gives "/opt/tool.hlp", while "/opt/app.d/tool" gives
    // "/opt/app.d/tool.hlp" because its dot belongs to a directory.
    if (dot != std::string::npos && dot > nameStart) {
        return programPath.substr(0, dot) + extension;
    }
    return programPath + extension;
}

HelpViewer* CurrentHelpViewer() {
    return Viewer();
}

HelpViewer::HelpViewer(const std::string& helpFile) : path_(helpFile) {
    setObjectName(QStringLiteral("helpViewer"));
    setWindowFlag(Qt::Window);
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton(Text(resources::kTextHelpContentsButton), this);
    contents->setObjectName(QStringLiteral("contentsButton"));
    backButton_ = new QPushButton(Text(resources::kTextHelpBackButton), this);
    backButton_->setObjectName(QStringLiteral("backButton"));
    auto* howTo = new QPushButton(Text(resources::kTextHelpOnHelpButton), this);
    howTo->setObjectName(QStringLiteral("helpOnHelpButton"));
    buttons->addWidget(contents);
    buttons->addWidget(backButton_);
    buttons->addWidget(howTo);
    buttons->addStretch();
    auto* searchLabel = new QLabel(Text(resources::kTextHelpSearchLabel), this);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("searchEdit"));
    searchEdit_->setClearButtonEnabled(true);
    searchLabel->setBuddy(searchEdit_);
    buttons->addWidget(searchLabel);
    buttons->addWidget(searchEdit_, 1);
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { search(searchEdit_->text()); });
    layout->addLayout(buttons);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("topicBrowser"));
    // The browser must not follow links itself: topic links are turned into context numbers below
    // and go through showContext, which keeps the history and title right. A link that parses to 0
    // is ignored.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_);
    connect(contents, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(backButton_, &QPushButton::clicked, this, &HelpViewer::back);
    connect(howTo, &QPushButton::clicked, this, &HelpViewer::showHelpOnHelp);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (const int context = resources::ParseHelpHref(url.toString().toStdString())) {
            showContext(context);
        }
    });

    resources::HelpLoadResult loaded = resources::LoadHelpFile(path_);
    if (loaded.file) {
        file_ = std::move(loaded.file);
    } else {
        error_ = loaded.error;
        if (loaded.errorLine > 0) {
            error_ += " (line " + std::to_string(loaded.errorLine) + ")";
        }
    }
    backButton_->setEnabled(false);
}

QString HelpViewer::currentTitle() const {
    return windowTitle();
}

void HelpViewer::showContext(int context) {
    if (!file_) {
        showPage(Text(resources::kTextHelpTitle),
                 Text(resources::kTextHelpUnavailable,
                      {platform::qt::ToAnsi(platform::qt::FromPath(path_).toHtmlEscaped()),
                       platform::qt::ToAnsi(QString::fromStdString(error_).toHtmlEscaped())}));
        return;
    }
    if (const resources::HelpTopic* topic = file_->Find(context)) {
        showTopic(*topic, true);
        return;
    }
    showPage(Text(resources::kTextHelpTitle), Text(resources::kTextHelpNoTopic, {context}));
}

void HelpViewer::showContents() {
    if (file_) {
        showTopic(file_->contents(), true);
    } else {
        // Without a file, showContext shows the unavailable page whatever the number, so 0 is only
        // a filler.
        showContext(0);
    }
}

void HelpViewer::showHelpOnHelp() {
    if (file_) {
        showTopic(file_->helpOnHelp(), true);
        return;
    }
    // The viewer's own help does not need the help file.
    showPage(Text(resources::kTextHelpOnHelpTitle), Text(resources::kTextHelpOnHelpPage));
}

void HelpViewer::search(const QString& query) {
    // A blank query leaves the current page and the history untouched.
    if (!file_ || query.trimmed().isEmpty())
        return;
    const std::string words = query.trimmed().toStdString();
    const std::vector<const resources::HelpTopic*> found =
        resources::SearchHelpTopics(*file_, words);
    showPage(Text(resources::kTextHelpSearchHeading, {platform::qt::ToAnsi(query.trimmed())}),
             QString::fromStdString(resources::HelpSearchToHtml(
                 words, found, Text(resources::kTextHelpSearchHeading).toStdString(),
                 Text(resources::kTextHelpSearchNone).toStdString())));
}

// Leaving a topic for a different one records the old one; showing the same topic again adds
// nothing. A current_ of 0 means a message or search page is displayed, which has no context to
// return to.
void HelpViewer::showTopic(const resources::HelpTopic& topic, bool remember) {
    if (remember && current_ != 0 && current_ != topic.context) {
        history_.push_back(current_);
    }
    current_ = topic.context;
    const QString fileTitle = QString::fromStdString(file_->title());
    const QString title = QString::fromStdString(topic.title);
    setWindowTitle(fileTitle.isEmpty() ? title : QStringLiteral("%1 - %2").arg(fileTitle, title));
    browser_->setHtml(QString::fromStdString(resources::HelpTopicToHtml(topic)));
    backButton_->setEnabled(!history_.empty());
}

// Shows a page that is not a topic. The topic being left is recorded, but the page itself never
// is: from topic 5, a search and then topic 7 leave only 5 in the history, so back skips the
// results.
void HelpViewer::showPage(const QString& title, const QString& html) {
    if (current_ != 0) {
        history_.push_back(current_);
    }
    current_ = 0;
    setWindowTitle(title);
    browser_->setHtml(html);
    backButton_->setEnabled(!history_.empty());
}

void HelpViewer::back() {
    if (history_.empty() || !file_) {
        return;
    }
    const int context = history_.back();
    history_.pop_back();
    if (const resources::HelpTopic* topic = file_->Find(context)) {
        // Passing false keeps the topic being left out of the history. After 1, 2, 3 the history
        // is 1, 2; going back shows 2 and leaves 1. Recording 3 here would make back swing between
        // 2 and 3.
        showTopic(*topic, false);
    }
}

}  // namespace shell
