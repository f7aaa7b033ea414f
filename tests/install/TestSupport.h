// The environment of a test's own, a scripted installer UI and a recording
// menu program for the installer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/Installer.h"
#include "install/Progman.h"
#include "support/Files.h"

namespace installtest {

// Answers the installer's dialogs from queues and records what they showed.
class ScriptedUi : public install::InstallerUi {
  public:
    std::deque<std::optional<std::string>> installAnswers;
    std::deque<std::optional<std::string>> diskAnswers;
    // An error answer, with something to do before it is given (for example
    // putting the missing file in place before a Retry).
    struct ErrorAnswer {
        int answer;
        std::function<void()> before;
    };
    std::deque<ErrorAnswer> errorAnswers;
    std::vector<std::string> defaultDirs;
    std::vector<std::pair<std::string, std::string>> diskPrompts;  // label, directory
    std::vector<std::string> diskProblems;                         // why asked again
    std::vector<std::string> errorTexts;
    int pumps = 0;
    std::function<void(install::Installer&)> onPump;

    std::optional<std::string> installDialog(install::Installer&,
                                             const std::string& defaultDir) override {
        defaultDirs.push_back(defaultDir);
        if (installAnswers.empty())
            return std::nullopt;
        auto answer = installAnswers.front();
        installAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> diskPrompt(install::Installer&, const std::string& label,
                                          const std::string& directory,
                                          const std::string& problem) override {
        diskPrompts.emplace_back(label, directory);
        diskProblems.push_back(problem);
        if (diskAnswers.empty())
            return std::nullopt;
        auto answer = diskAnswers.front();
        diskAnswers.pop_front();
        return answer;
    }
    int copyErrorDialog(install::Installer&, const std::string& text) override {
        errorTexts.push_back(text);
        if (errorAnswers.empty())
            return 0;
        ErrorAnswer answer = errorAnswers.front();
        errorAnswers.pop_front();
        if (answer.before)
            answer.before();
        return answer.answer;
    }
    void pumpEvents(install::Installer& installer) override {
        ++pumps;
        if (onPump)
            onPump(installer);
    }
};

// Points the Windows directory, the XDG directories and the socket at a
// temporary directory for the test's lifetime.
struct Environment {
    support::TempDir dir{"tabrix-install"};
    std::vector<std::unique_ptr<support::ScopedEnv>> saved;
    Environment() {
        for (const char* name :
             {"TABRIX_WINDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            std::filesystem::create_directories(dir.path() / name);
            saved.push_back(std::make_unique<support::ScopedEnv>(name, dir.path(name)));
        }
    }
    std::filesystem::path data() const { return dir.path() / "XDG_DATA_HOME"; }
    std::filesystem::path config() const { return dir.path() / "XDG_CONFIG_HOME"; }
};

// A menu program that records the commands; it can stay silent or refuse
// the commands that start with `refuse`.
struct RecordingLink : install::ProgmanLink {
    bool answers = true;
    // A prefix, not a whole command: \"[deletegroup\" refuses every delete. While it is empty,
    // nothing is refused.
    std::string refuse;
    int connects = 0;
    std::vector<std::string> sent;
    bool connect() override {
        ++connects;
        return answers;
    }
    bool execute(const std::string& command) override {
        // Recorded before the verdict, so refused commands appear in the list as well.
        sent.push_back(command);
        return refuse.empty() || command.compare(0, refuse.size(), refuse) != 0;
    }
    // The marker shares the list with the commands, which lets a test check that closing comes
    // after the last of them.
    void close() override { sent.push_back("<close>"); }
};

}  // namespace installtest
