// The help viewer: a window of its own that shows the topics of the help
// file by context number, its contents, and how to use help.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "resources/HelpFile.h"

class QTextBrowser;
class QPushButton;
class QLineEdit;

namespace shell {

class HelpViewer : public QWidget {
    Q_OBJECT
  public:
    explicit HelpViewer(const std::string& helpFile);

    // Shows the topic with this context; a context the file lacks, or a file
    // that cannot be read, shows a page that says so.
    void showContext(int context);
    void showContents();
    void showHelpOnHelp();
    // The topics with every word of `query` (the search field does this on
    // Enter): a page of links to them, or one that says none was found.
    void search(const QString& query);

    // The context of the topic shown; 0 for the viewer's own pages.
    int currentContext() const { return current_; }
    QString currentTitle() const;
    bool fileLoaded() const { return file_.has_value(); }

  private:
    void showTopic(const resources::HelpTopic& topic, bool remember);
    void showPage(const QString& title, const QString& html);
    void back();

    std::string path_;
    std::optional<resources::HelpFile> file_;
    std::string error_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    std::vector<int> history_;
    int current_ = 0;
};

}  // namespace shell
