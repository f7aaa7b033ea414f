#include "platform/TextFormat.h"

#include "platform/MessageBox.h"

namespace platform {

std::string FormatText(std::string_view pattern, std::initializer_list<TextArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    const TextArg* next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const char field = pattern[i + 1];
        if (field == '%') {
            out += '%';
            ++i;
            continue;
        }
        // With an unknown letter or no argument left, just the percent sign is copied; the letter
        // follows as an ordinary character in the next round, so "%x" stays "%x".
        if ((field != 's' && field != 'd' && field != 'u') || next == args.end()) {
            out += c;
            continue;
        }
        const TextArg& arg = *next++;
        if (arg.isText()) {
            out += arg.text();
        } else if (field == 'u' && arg.number() < 0) {
            // The wrap to 64 bits makes -1 come out as 18446744073709551615.
            out += std::to_string(static_cast<std::uint64_t>(arg.number()));
        } else {
            out += std::to_string(arg.number());
        }
        ++i;
    }
    return out;
}

std::string FormatTextId(resources::StringId id, std::initializer_list<TextArg> args) {
    return FormatText(LoadText(id), args);
}

}  // namespace platform
