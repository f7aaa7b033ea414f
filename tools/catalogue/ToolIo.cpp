/*
 * Carries text between the user and the store: messages to standard error, conversion between
 * UTF-8 and the catalogue's code page 1252, and the reading of numbers and the cache setting.
 * Paths registered with AddMessagePath are shared state that BoxOutputText uses to give them back
 * as typed, so they must be added before a message can name them. Messages flush standard output
 * first, which keeps them in order with the rows.
 */
#include "ToolIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <sys/stat.h>

#include "platform/Cp1252.h"
#include "platform/PathText.h"
#include "store/FileHandler.h"

namespace tool {

platform::Answer StderrBoxes::show(const platform::MessageBoxRequest& request) {
    // Nobody is asked: the request's default answer is taken at once, and printed with the message
    // when the box offered more than OK.
    const platform::Answer answer = platform::DefaultAnswer(request);
    std::string line;
    if (!request.caption.empty()) {
        line = Utf8(request.caption) + ": ";
    }
    line += BoxOutputText(request.text);
    if (request.buttons != platform::Buttons::Ok) {
        line += std::string(" [answered ") + platform::AnswerName(answer) + "]";
    }
    std::cout.flush();
    std::cerr << line << '\n';
    return answer;
}

namespace {

std::vector<std::string>& MessagePaths() {
    static std::vector<std::string> paths;
    return paths;
}

}  // namespace

void AddMessagePath(const std::string& path) {
    MessagePaths().push_back(path);
}

std::string BoxOutputText(std::string_view text) {
    // Each path as the box holds it, and as it was given; the longest first,
    // so that a path is not taken for the folder it lies in.
    std::vector<std::pair<std::string, const std::string*>> forms;
    for (const std::string& path : MessagePaths()) {
        // An empty path would match at every position without moving forward, and the loop below
        // would not end.
        if (!path.empty()) {
            forms.emplace_back(platform::PathForText(path), &path);
            forms.emplace_back(path, &path);
        }
    }
    std::sort(forms.begin(), forms.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string out, pending;
    // Text outside the paths gathers in pending and is converted from code page 1252; a path is
    // copied as given, since converting it again would garble its non-ASCII characters. For
    // "Cannot open X." with X registered, "Cannot open " is converted, X copied and "." converted
    // at the end.
    for (std::size_t at = 0; at < text.size();) {
        const auto form = std::find_if(forms.begin(), forms.end(), [&](const auto& f) {
            return text.compare(at, f.first.size(), f.first) == 0;
        });
        if (form == forms.end()) {
            pending += text[at++];
            continue;
        }
        out += Utf8(pending);
        pending.clear();
        out += *form->second;
        at += form->first.size();
    }
    return out + Utf8(pending);
}

std::string Utf8(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

// Nothing is replaced or dropped: one character outside the code page refuses the whole text,
// after a message that names it by `what`.
std::optional<std::string> CatalogueText(std::string_view utf8, const char* what) {
    std::string out;
    if (!platform::Utf8ToCp1252(utf8, &out)) {
        Fail(std::string("the ") + what + " \"" + std::string(utf8) +
             "\" holds a character that a catalogue cannot hold (code page 1252)");
        return std::nullopt;
    }
    return out;
}

namespace {

const char* g_programName = "tabrix-tool";

}  // namespace

// Keeps the pointer and not a copy, so the name must live as long as messages may be written.
void SetProgramName(const char* name) {
    g_programName = name;
}

void Fail(const std::string& message) {
    std::cout.flush();
    std::cerr << g_programName << ": " << message << '\n';
}

bool NoSuchCatalogue(const std::string& path) {
    struct stat st;
    // Only "no such file" and "a part of the path is not a folder" count as missing.
    if (::stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
        return false;  // there is something, or the store says why it cannot be read
    }
    Fail(path + ": no such catalogue");
    return true;
}

bool TakeCacheSize() {
    const char* text = std::getenv("TABRIX_CACHE_MB");
    // Without the variable the store's own cache size stays as it is.
    if (text == nullptr)
        return true;
    const std::optional<int> mib = WholeNumber(text, 1, store::kMaxCacheMiB);
    if (!mib) {
        Fail("TABRIX_CACHE_MB must be a number of MiB from 1 to " +
             std::to_string(store::kMaxCacheMiB));
        return false;
    }
    store::SetCacheSize(*mib);
    return true;
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    // strtol needs a terminating zero, which a string_view does not promise.
    std::string s(text);
    if (s.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // errno catches numbers too large for long, and the end pointer anything left over: "12x"
    // stops at the x and is refused. The range is tested as long, so the cast to int loses
    // nothing.
    if (errno != 0 || *end != '\0' || v < low || v > high) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

}  // namespace tool
