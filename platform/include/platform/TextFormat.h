// Putting values into the program's texts. The string table holds patterns
// with printf-style fields; FormatText fills them in order:
//   %s  a text (code page 1252, inserted as it stands)
//   %d  a signed whole number        %u  an unsigned whole number
//   %%  a single "%"
// A field with no argument left stays as it is written; arguments beyond the
// fields are ignored. Nothing is cut: the result is as long as it needs to be.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "resources/StringIds.h"

namespace platform {

class TextArg {
  public:
    TextArg(std::string_view text) : text_(text), isText_(true) {}
    TextArg(const std::string& text) : text_(text), isText_(true) {}
    TextArg(const char* text) : text_(text ? text : ""), isText_(true) {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
    TextArg(T value) : number_(static_cast<std::int64_t>(value)) {}

    bool isText() const { return isText_; }
    std::string_view text() const { return text_; }
    std::int64_t number() const { return number_; }

  private:
    std::string_view text_;
    std::int64_t number_ = 0;
    bool isText_ = false;
};

std::string FormatText(std::string_view pattern, std::initializer_list<TextArg> args);

// The string-table text `id` with its fields filled in.
std::string FormatTextId(resources::StringId id, std::initializer_list<TextArg> args);

}  // namespace platform
