// Starts the real frame headless with a settings file of the test's own and
// a command line, in a temporary Windows directory.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "shell/CatalogueWindow.h"
#include "shell/Frame.h"
#include "shell/Startup.h"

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
    // Creates an empty catalogue file on disk (and closes it again).
    void makeCatalogue(const std::string& file);

    // Starts the frame. Answers are queued before start-up runs.
    bool start(std::vector<std::string> files = {}, bool withModules = false);
    // Closes the frame as the user would (Exit) and shuts down.
    void stop();

    shell::FrameWindow* frame() const;
    // The windows of the catalogue in a slot, or nullptr.
    shell::ArticleWindow* article(int slot) const;
    std::vector<shell::CatalogueWindow*> windows() const;
    std::vector<std::string> titles() const;

    // Opens a catalogue by name, answering OK to "does not exist. Create it?".
    void openNew(const std::string& file);

    platform::RecordingMessageBoxService& boxes() { return messages_.service(); }

    QTemporaryDir dir_;
    platform::ScopedRecordingMessages messages_;
    bool started_ = false;
    QString savedCwd_;
};
