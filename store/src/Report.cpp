#include "Report.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store::internal {

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

platform::Answer FileMessage(const std::string& text, platform::Buttons buttons,
                             int defaultButton) {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::MdiClient;
    request.caption = platform::LoadText(kProgramNameText);
    request.text = text;
    request.icon = platform::Icon::Stop;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return platform::Messages().show(request);
}

std::optional<platform::Answer> FileMessageId(int id, platform::Buttons buttons, int defaultButton,
                                              ...) {
    bool ok = false;
    const std::string format = platform::LoadText(id, &ok);
    if (!ok)
        return std::nullopt;
    va_list args;
    va_start(args, defaultButton);
    // The formats are the program's own string-table texts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::string text = FormatV(format.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    return FileMessage(text, buttons, defaultButton);
}

namespace {

// The resource header by which GETRES finds "NumRecs": type, number, name.
std::vector<std::uint8_t> NumRecsHeader() {
    std::vector<std::uint8_t> header(kNumRecsResourceLength, 0);
    const std::uint32_t type = kNumRecsResourceType;
    const std::uint32_t number = kResourceNumber;
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(type >> (8 * i));
        header[4 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    std::memcpy(&header[8], "NumRecs", 7);
    return header;
}

}  // namespace

int ReadNumRecs(int dataFile, std::int32_t* count) {
    const std::vector<std::uint8_t> header = NumRecsHeader();
    std::uint8_t buffer[kNumRecsResourceLength] = {};
    if (tabrixdb::GETRES(dataFile, header.data(), buffer, sizeof buffer,
                         tabrixdb::kResFindByTypeAndNumber) == 0) {
        const int error = tabrixdb::uerr_cod();
        return error != 0 ? error : tabrixdb::kResourceNotFound;
    }
    const std::uint8_t* p = buffer + kResourceHeaderLength;
    *count = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                       std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    return 0;
}

int CountNumRecs(int dataFile, int delta) {
    const std::vector<std::uint8_t> header = NumRecsHeader();
    std::uint8_t buffer[kNumRecsResourceLength] = {};
    if (tabrixdb::GETRES(dataFile, header.data(), buffer, sizeof buffer,
                         tabrixdb::kResFindByTypeAndNumber) == 0) {
        return tabrixdb::uerr_cod();
    }
    std::uint8_t* p = buffer + kResourceHeaderLength;
    std::uint32_t count = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                          std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    count += static_cast<std::uint32_t>(delta);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(count >> (8 * i));
    return tabrixdb::UPDRES(dataFile, buffer, sizeof buffer);
}

}  // namespace store::internal
