// Temporary directories, small files and a scripted installer UI for the
// installer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/Installer.h"
#include "install/Progman.h"

namespace installtest {

// Owns a fresh directory from construction to destruction; everything put below it goes away with
// the object.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tabrix-install-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer with a
        // terminating null, not the string's constant data.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path_ = ::mkdtemp(buffer.data());
    }
    ~TempDir() {
        // The error_code form keeps remove_all from throwing on a file system error, since an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Pass a relative name: joining an absolute one would discard the temporary directory and
    // return that path unchanged.
    std::string str(const std::string& sub = "") const {
        return sub.empty() ? path_.string() : (path_ / sub).string();
    }

  private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text can be read
    // back as soon as the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers the installer's dialogs from queues and records what they showed.
class ScriptedUi : public install::InstallerUi {
  public:
    // Answers are used from the front. An empty queue returns nullopt, the same as a queued
    // nullopt, so a dialog the test did not expect gets no directory instead of blocking.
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
                                          const std::string& directory) override {
        diskPrompts.emplace_back(label, directory);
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
        // The answer is copied and removed from the queue before its callback runs, so the
        // callback may queue further answers.
        ErrorAnswer answer = errorAnswers.front();
        errorAnswers.pop_front();
        if (answer.before)
            answer.before();
        return answer.answer;
    }
    void pumpEvents(install::Installer& installer) override {
        // Counted before the callback, so onPump sees a number that includes the current call and
        // can act on, say, the third one.
        ++pumps;
        if (onPump)
            onPump(installer);
    }
};

// Points the Windows directory, the XDG directories and the socket at a
// temporary directory for the test's lifetime.
struct Environment {
    // Declared first and therefore destroyed last: the variables are restored in the destructor
    // body before the directory they point to is removed.
    TempDir dir;
    // The optional tells a variable that was unset from one that was set to an empty value, so
    // that each is put back as it was.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    Environment() {
        for (const char* name :
             {"TABRIX_WINDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv runs, because the pointer from getenv may no
            // longer be valid after the variable changes. Each directory is named after its
            // variable, which is how data() and config() find theirs.
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            std::filesystem::create_directories(dir.path() / name);
            ::setenv(name, dir.str(name).c_str(), 1);
        }
    }
    ~Environment() {
        for (auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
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
