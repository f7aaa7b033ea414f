// Starts the real frame headless with a settings file of the test's own and
// a command line, in a temporary Windows directory.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "articles/ArticleWindowWidget.h"
#include "lists/ListWindowWidget.h"
#include "platform/MessageBox.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "shell/Startup.h"
#include "store/Catalogue.h"
#include "support/Catalogues.h"

// The program's three kinds of window.
using ArticleWindow = articles::qt::ArticleWindowWidget;
using ListWindow = lists::qt::ListWindowWidget;

using support::MakeCatalogueFile;

// The child of `parent` of that object name; a missing one fails the test.
template <typename T>
T* Child(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Runs the event loop until `condition` holds or `ms` have passed; whether
// it holds. (Qt's QTRY_ macros return from the test quietly on a timeout,
// which GoogleTest then counts as passed: assert on this instead.)
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000);

// The text pdftotext finds in a PDF; empty when poppler-utils is missing.
QString PdfText(const std::string& file);
bool HavePdfToText();

// The other windows of a window's catalogue.
ArticleWindow* ArticleOf(const shell::CatalogueWindow* window);
ListWindow* LocationOf(const shell::CatalogueWindow* window);
ListWindow* KeywordOf(const shell::CatalogueWindow* window);

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes TABRIX.INI in the Windows directory: section -> key -> value.
    void writeIni(const std::string& text);
    std::string iniValue(const char* section, const char* key) const;
    std::string iniPath() const;

    // A path in the test's directory.
    std::string path(const std::string& name) const;
    // Creates a catalogue file on disk with `articles` articles ("Article 1"
    // ...), and closes it again.
    void makeCatalogue(const std::string& file, int articles = 0);

    // Starts the frame. Answers are queued before start-up runs.
    bool start(std::vector<std::string> files = {}, bool withModules = false);
    // Closes the frame as the user would (Exit) and shuts down.
    void stop();

    shell::FrameWindow* frame() const;
    // The catalogue in a slot and its article window, or nullptr.
    shell::OpenCatalogue* catalogue(int slot) const;
    ArticleWindow* article(int slot) const;
    std::vector<shell::CatalogueWindow*> windows() const;
    std::vector<std::string> titles() const;

    // Opens a catalogue by name, answering OK to "does not exist. Create it?".
    void openNew(const std::string& file);

    platform::RecordingMessageBoxService& boxes() { return messages_.service(); }

    std::unique_ptr<shell::Application> app_;
    QTemporaryDir dir_;
    platform::ScopedRecordingMessages messages_;
    bool started_ = false;
    QString savedCwd_;
};
