#include "ToolIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/Cp1252.h"

namespace tool {

namespace {

const char* AnswerName(platform::Answer a) {
    switch (a) {
        case platform::Answer::Ok:
            return "OK";
        case platform::Answer::Cancel:
            return "Cancel";
        case platform::Answer::Abort:
            return "Abort";
        case platform::Answer::Retry:
            return "Retry";
        case platform::Answer::Ignore:
            return "Ignore";
        case platform::Answer::Yes:
            return "Yes";
        case platform::Answer::No:
            return "No";
    }
    return "";
}

}  // namespace

platform::Answer StderrBoxes::show(const platform::MessageBoxRequest& request) {
    const platform::Answer answer = platform::DefaultAnswer(request);
    std::string line;
    if (!request.caption.empty()) {
        line = Utf8(request.caption) + ": ";
    }
    line += Utf8(request.text);
    if (request.buttons != platform::Buttons::Ok) {
        line += std::string(" [answered ") + AnswerName(answer) + "]";
    }
    std::cout.flush();
    std::cerr << line << '\n';
    return answer;
}

std::string Utf8(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

std::optional<std::string> CatalogueText(std::string_view utf8, const char* what) {
    std::string out;
    if (!platform::Utf8ToCp1252(utf8, &out)) {
        Fail(std::string("the ") + what + " \"" + std::string(utf8) +
             "\" holds a character that a catalogue cannot hold (code page 1252)");
        return std::nullopt;
    }
    return out;
}

void Fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "tabrix-tool: " << message << '\n';
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    std::string s(text);
    if (s.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

}  // namespace tool
