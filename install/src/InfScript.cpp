/*
 * Turns the text of an install script into one buffer of zero-terminated lines and answers lookups
 * in it by section, key and field. A line is a bare pointer into that buffer, so it is valid only
 * while its script lives, and walking on means stepping over a terminator. A lookup finds the
 * section header, then follows the lines until an empty line, a header or the end marker.
 * Functions that take a script fall back to the one registered through SetInfScript when they get
 * null.
 */
#include "install/InfScript.h"

#include <fstream>
#include <iterator>
#include <limits>

namespace install {
namespace {

const InfScript* g_script = nullptr;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The prefix must hold at least `length` characters. The text may be shorter: its terminator ends
// the comparison with false before anything behind it is read.
bool SameTextPrefix(const char* text, const char* prefix, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0' || Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// True when the line continues past `end` with no more lines of the section:
// an empty line (the gap before the next header or the end) or a header.
bool EndsSection(InfLine line) {
    return line == nullptr || *line == '\0' || *line == '[' || *line == '\x1a';
}

// Offset of the first separator ("," or "=") outside double quotes, or npos.
size_t FindSeparator(const std::string& text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == '='))
            return i;
    }
    return std::string::npos;
}

// Quotes go first and blanks second, so blanks just inside the quotes are trimmed too: `" Disk 1
// "` becomes `Disk 1`.
std::string StripField(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '"')
            out += c;
    }
    size_t first = 0;
    while (first < out.size() && IsBlank(out[first])) ++first;
    size_t last = out.size();
    while (last > first && IsBlank(out[last - 1])) --last;
    return out.substr(first, last - first);
}

// Unlike StripField this trims only the two ends and keeps inner quotes: `"a "b" c"` becomes `a
// "b" c`.
std::string StripValue(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && (IsBlank(text[first]) || text[first] == '"')) ++first;
    size_t last = text.size();
    while (last > first && (IsBlank(text[last - 1]) || text[last - 1] == '"')) --last;
    return text.substr(first, last - first);
}

}  // namespace

// Blanks survive only inside quotes, and empty lines and comments vanish. `[Disks]`, then ` 1 = .,
// "Disk 1"` on the next line, becomes `[Disks]`, zero, `1=.,"Disk 1"`, two zeros and the end
// marker.
InfScript CondenseInfScript(const std::string& text) {
    std::vector<char> out;
    out.reserve(text.size() + 16);
    bool quoted = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '\r') {
            ++i;
        } else if (IsBlank(c)) {
            if (quoted)
                out.push_back(c);
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            out.push_back(c);
            ++i;
        } else if (c == ';') {
            // The line break itself is left for the next round, where it ends the line that stood
            // before the comment.
            while (i < n && text[i] != '\n' && text[i] != '\r' && text[i] != '\0' &&
                   text[i] != '\x1a')
                ++i;
        } else if (c == '\n') {
            ++i;
            while (i < n && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n')) ++i;
            // A quote left open ends with its line and cannot change how the next one is read.
            quoted = false;
            // A line break at the very end ends the last line through the
            // end marker below.
            if (i < n && text[i] != ';') {
                out.push_back('\0');
                // The second zero makes an empty line before the header, which is what closes the
                // section above it.
                if (text[i] == '[')
                    out.push_back('\0');
            }
        } else {
            out.push_back(c);
            ++i;
        }
    }
    // The first zero ends the last line and the second gives the empty line that closes its
    // section. The marker has no zero after it, so a walk must test for it before measuring a
    // line.
    out.push_back('\0');
    out.push_back('\0');
    out.push_back('\x1a');
    return InfScript(std::move(out));
}

std::unique_ptr<InfScript> ReadInfScript(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return nullptr;
    return std::make_unique<InfScript>(CondenseInfScript(text));
}

// Only the pointer is kept. The owner has to clear it before the script is destroyed, as the
// Installer destructor does.
void SetInfScript(const InfScript* script) {
    g_script = script;
}

const InfScript* CurrentInfScript() {
    return g_script;
}

// Returns the first line below the header, or null when the section is missing or has no lines.
// Case is ignored, and the first header that matches decides.
InfLine InfFindSection(const char* section, const InfScript* script) {
    if (!script)
        script = g_script;
    if (!script || !section)
        return nullptr;
    const std::vector<char>& bytes = script->bytes();
    const size_t length = std::char_traits<char>::length(section);
    size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != '\x1a') {
        const char* line = bytes.data() + pos;
        const size_t lineLength = std::char_traits<char>::length(line);
        // The bracket must follow the name directly: `Disks` has 5 characters, so `]` is expected
        // at index 6, and `[Disks2]` does not match.
        if (line[0] == '[' && lineLength > length + 1 &&
            SameTextPrefix(line + 1, section, length) && line[length + 1] == ']') {
            InfLine first = line + lineLength + 1;
            return EndsSection(first) ? nullptr : first;
        }
        pos += lineLength + 1;
    }
    return nullptr;
}

InfLine InfNextLine(InfLine line) {
    if (EndsSection(line))
        return nullptr;
    InfLine next = line + std::char_traits<char>::length(line) + 1;
    return EndsSection(next) ? nullptr : next;
}

int InfCountLines(InfLine line) {
    int count = 0;
    for (InfLine l = EndsSection(line) ? nullptr : line; l; l = InfNextLine(l)) ++count;
    return count;
}

// Fields count from 1, and field 0 exists only on a key line. `1=.,"Disk 1"` gives `1`, `.` and
// `Disk 1` for 0, 1 and 2, while `"a=b",c` has no key and gives `a=b` for 1. An empty field still
// returns true.
bool InfGetField(InfLine line, int n, std::string& out) {
    out.clear();
    if (!line || n < 0)
        return false;
    std::string text(line);
    // A key line: the first "=" or "," of the line, quotes not considered, is
    // an "=" that stands outside quotes.
    size_t firstPlain = text.find_first_of(",=");
    size_t firstOutside = FindSeparator(text);
    bool hasKey =
        firstPlain != std::string::npos && text[firstPlain] == '=' && firstOutside == firstPlain;
    int field = hasKey ? 0 : 1;
    if (n < field)
        return false;
    size_t start = 0;
    bool quoted = false;
    // The extra round at the end of the text closes the last field, even if a quote is still open.
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : '\0';
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (i == text.size() || (!quoted && (c == ',' || c == '='))) {
            if (field == n) {
                out = StripField(text.substr(start, i - start));
                return true;
            }
            ++field;
            start = i + 1;
        }
    }
    return false;
}

bool InfGetKey(const char* section, const char* key, std::string& out, const InfScript* script) {
    out.clear();
    if (!key)
        return false;
    const size_t length = std::char_traits<char>::length(key);
    for (InfLine line = InfFindSection(section, script); line; line = InfNextLine(line)) {
        // A matching prefix proves that the line has `length` characters, so the next one is at
        // worst the terminator.
        if (SameTextPrefix(line, key, length) && line[length] == '=') {
            std::string value(line + length + 1);
            // A value with several fields is returned with its quotes, since a caller needs them
            // to split it; a single value comes back stripped.
            out = FindSeparator(value) != std::string::npos ? value : StripValue(value);
            return true;
        }
    }
    return false;
}

bool InfLookup(const char* reference, std::string& out, const InfScript* script) {
    out.clear();
    if (!reference)
        return false;
    std::string text(reference);
    // The last dot divides, so a section name may hold dots: `needed.space.minspace` is key
    // `minspace` in section `needed.space`.
    size_t dot = text.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string section = text.substr(0, dot);
    std::string key = text.substr(dot + 1);
    return InfGetKey(section.c_str(), key.c_str(), out, script);
}

std::string InfLookupText(const char* reference, const InfScript* script) {
    std::string out;
    InfLookup(reference, out, script);
    return out;
}

// Reads leading digits only: `12abc` gives 12, and an empty text or a sign gives 0.
std::int64_t ParseDecimal(const std::string& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        int digit = c - '0';
        // Tested before multiplying, so the product cannot overflow; a number that is too large
        // yields the maximum.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace install
