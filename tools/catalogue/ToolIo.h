// The command-line side of tabrix-tool: message boxes on standard error,
// UTF-8 output of catalogue text, and reading arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageBox.h"

namespace tool {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // the command did not do what was asked
inline constexpr int kExitUsage = 2;      // the command line was wrong
inline constexpr int kExitNotClosed = 3;  // check: sound, but not closed properly
// import: ended by a signal (SIGTERM, SIGINT, SIGHUP) after its last commit,
// the catalogue closed properly; the status is this plus the signal's
// number, as a shell gives for a program that the signal ended (143, 130,
// 129).
inline constexpr int kExitSignalled = 128;

// Writes every box to standard error as "caption: text" in UTF-8, with the
// answer given when the box asks a question, and answers with the box's
// default button (so "does not exist. Create it?" is answered Cancel).
//
// Paths in the boxes are written as the file system's own bytes: the boxes
// carry them as code page 1252 text (letters the code page lacks turned into
// '?', names that are not UTF-8 as they stand), so each path named with
// AddMessagePath is put back as it was given.
class StderrBoxes : public platform::MessageBoxService {
  public:
    platform::Answer show(const platform::MessageBoxRequest& request) override;
};

// A path of the command line that boxes may name (a catalogue, a text file).
void AddMessagePath(const std::string& path);
// A box's text as written: UTF-8, with the paths as given.
std::string BoxOutputText(std::string_view text);

// Catalogue text (code page 1252) to UTF-8 for output.
std::string Utf8(std::string_view cp1252);
// A command-line argument (UTF-8) as catalogue text. Fails, with a message on
// standard error naming `what`, when a character has no place in code page
// 1252.
std::optional<std::string> CatalogueText(std::string_view utf8, const char* what);

// Writes the program's name ("tabrix-tool: " unless SetProgramName says
// another), then the message to standard error.
void Fail(const std::string& message);
void SetProgramName(const char* name);

// Says "FILE: no such catalogue" and gives true when nothing is at the path,
// so that a command that works on an existing catalogue neither asks to
// create one nor answers its own question.
bool NoSuchCatalogue(const std::string& path);

// A whole decimal number from `low` to `high`; nullopt when the text is not a
// number in full or lies outside.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

// Gives the handler (started) the index cache size that the environment
// variable TABRIX_CACHE_MB names, in MiB; nothing when it is not set. False,
// with a message, when it is no number from 1 to 4096.
bool TakeCacheSize();

}  // namespace tool
