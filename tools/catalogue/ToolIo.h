// The command-line side of tabrix-tool: message boxes on standard error,
// UTF-8 output of catalogue text, and reading arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"

namespace tool {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command did not do what was asked
inline constexpr int kExitUsage = 2;   // the command line was wrong

// Writes every box to standard error as "caption: text" in UTF-8, with the
// answer given when the box asks a question, and answers with the box's
// default button (so "does not exist. Create it?" is answered Cancel).
class StderrBoxes : public platform::MessageBoxService {
  public:
    platform::Answer show(const platform::MessageBoxRequest& request) override;
};

// Catalogue text (code page 1252) to UTF-8 for output.
std::string Utf8(std::string_view cp1252);
// A command-line argument (UTF-8) as catalogue text. Fails, with a message on
// standard error naming `what`, when a character has no place in code page
// 1252.
std::optional<std::string> CatalogueText(std::string_view utf8, const char* what);

// Writes "tabrix-tool: " and the message to standard error.
void Fail(const std::string& message);

// A whole decimal number from `low` to `high`; nullopt when the text is not a
// number in full or lies outside.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

}  // namespace tool
