#include "exchange/ExchangeLine.h"

#include <cstdio>
#include <optional>

#include "display/Year.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace exchange {

using store::ArticleRecord;
using store::TextOf;

void AppendExchangeLine(const ArticleRecord& record, std::string& out) {
    out.append(TextOf(record.name));
    out.push_back('\t');
    out.append(TextOf(record.location));
    // "\t%d" six times and a TAB, without the formatting machinery.
    char numbers[64];
    char* p = numbers;
    for (int v : {int{record.month}, int{record.day}, display::WrittenYear(record.year),
                  int{record.volumeMajor}, int{record.volumeMinor}, int{record.page}}) {
        *p++ = '\t';
        if (v < 0) {
            *p++ = '-';
            v = -v;
        }
        char digits[8];
        int d = 0;
        do {
            digits[d++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (d > 0) *p++ = digits[--d];
    }
    *p++ = '\t';
    out.append(numbers, static_cast<std::size_t>(p - numbers));
    std::string_view description = TextOf(record.description);
    out.append(description.empty() ? std::string_view(" ") : description);
    bool anyKeyword = false;
    for (const auto& slot : record.keywords) {
        if (slot[0] == '\0')
            continue;  // most of the hundred slots
        std::string_view keyword = TextOf(slot);
        if (!keyword.empty()) {
            out.push_back('\t');
            out.append(keyword);
            anyKeyword = true;
        }
    }
    // A line that ends after its description is passed over by the import, so
    // an article without keywords gets one empty keyword field: the line then
    // imports as the same article.
    if (!anyKeyword) {
        out.push_back('\t');
    }
    out.append("\r\n");
}

void AppendExchangeLine(const ArticleRecord& record, TextEncoding encoding, std::string& out) {
    if (encoding == TextEncoding::Cp1252) {
        AppendExchangeLine(record, out);
        return;
    }
    std::string line;
    AppendExchangeLine(record, line);
    out += platform::Cp1252ToUtf8(line);
}

std::string FormatExchangeLine(const ArticleRecord& record) {
    std::string line;
    line.reserve(256);
    AppendExchangeLine(record, line);
    return line;
}

namespace {

// Bytes a text field may take in UTF-8: every character code page 1252
// holds takes at most three.
constexpr std::size_t kMaxUtf8FieldBytes = 3 * kMaxFieldLength;

bool IsText(ExchangeFieldId id) {
    return id == ExchangeFieldId::Name || id == ExchangeFieldId::Location ||
           id == ExchangeFieldId::Description || id == ExchangeFieldId::Keyword;
}

// Reads the line's next field; notes its first fault.
class LineReader {
  public:
    LineReader(ExchangeInput& in, LineOutcome& outcome, TextEncoding encoding)
        : in_(in), outcome_(outcome), encoding_(encoding) {}

    FieldStatus read(ExchangeFieldId id, int keyword = 0) {
        const bool utf8 = encoding_ == TextEncoding::Utf8 && IsText(id);
        FieldStatus status =
            ReadExchangeField(in_, field_, utf8 ? kMaxUtf8FieldBytes : kMaxFieldLength);
        if (field_.hasNul) {
            fault(LineFault::NulByte, id, keyword);
        } else if (field_.tooLong) {
            fault(LineFault::TooLong, id, keyword);
        } else if (utf8) {
            convert(id, keyword);
        }
        return status;
    }

    // A NUL byte ends the reading of its line at once.
    bool stopped() const { return outcome_.fault == LineFault::NulByte; }

    // Tests the text just read against a field of N bytes (N - 1 characters)
    // and stores it.
    template <std::size_t N>
    void takeText(char (&dst)[N], ExchangeFieldId id, int keyword = 0) {
        if (field_.text.size() >= N) {
            fault(LineFault::TooLong, id, keyword);
        } else {
            store::SetText(dst, field_.text);
        }
    }

    // The number just read; a field that is not one makes the line bad.
    std::optional<std::int64_t> number(ExchangeFieldId id) {
        const std::optional<std::int64_t> value = ReadExchangeNumber(field_.text);
        if (!value)
            fault(LineFault::NotANumber, id, 0);
        return value;
    }

    // The number just read, 0 to `high`; anything else makes the line bad
    // and gives 0.
    std::int64_t takeNumber(std::int64_t high, ExchangeFieldId id) {
        const std::optional<std::int64_t> value = number(id);
        if (!value)
            return 0;
        if (*value < 0 || *value > high) {
            fault(LineFault::OutOfRange, id, 0);
            return 0;
        }
        return *value;
    }

    std::uint8_t takeByte(int high, ExchangeFieldId id) {
        return static_cast<std::uint8_t>(takeNumber(high, id));
    }

    // A year as display::ByteOfYear takes it: 0 to 99 as ever, 1901 to 2154.
    std::uint8_t takeYear(ExchangeFieldId id) {
        const std::optional<std::int64_t> value = number(id);
        if (!value)
            return 0;
        const std::optional<std::uint8_t> byte = display::ByteOfYear(*value);
        if (!byte) {
            fault(LineFault::OutOfRange, id, 0);
            return 0;
        }
        return *byte;
    }

    bool emptyField() const { return field_.text.empty(); }

    void fault(LineFault f, ExchangeFieldId id, int keyword) {
        if (outcome_.fault == LineFault::None) {
            outcome_.fault = f;
            outcome_.field = id;
            outcome_.keyword = keyword;
        }
    }

  private:
    // The field's UTF-8 text as code page 1252; the field is then tested as
    // if it had been read so.
    void convert(ExchangeFieldId id, int keyword) {
        if (ScanText(field_.text) == FileText::Other) {
            fault(LineFault::NotUtf8, id, keyword);
            return;
        }
        std::string text;
        if (!platform::Utf8ToCp1252(field_.text, &text)) {
            fault(LineFault::NotCp1252, id, keyword);
            return;
        }
        if (text.size() > kMaxFieldLength) {
            fault(LineFault::TooLong, id, keyword);
            text.resize(kMaxFieldLength);
        }
        field_.text = std::move(text);
    }

    ExchangeInput& in_;
    LineOutcome& outcome_;
    TextEncoding encoding_;
    ExchangeField field_;
};

LineEnd EndOf(FieldStatus status) {
    return status == FieldStatus::FileEnd ? LineEnd::FileEnded : LineEnd::Short;
}

}  // namespace

LineOutcome ReadExchangeLine(ExchangeInput& in, ArticleRecord& record, TextEncoding encoding) {
    record = ArticleRecord{};
    LineOutcome outcome;
    LineReader reader(in, outcome, encoding);
    using F = ExchangeFieldId;

    FieldStatus status = reader.read(F::Name);
    reader.takeText(record.name, F::Name);
    if (reader.stopped()) {
        outcome.end = LineEnd::Short;
        return outcome;
    }

    // The fixed fields after the name, each read only while the one before
    // ended with a TAB.
    static constexpr F kFixed[] = {F::Location,    F::Month,       F::Day,  F::Year,
                                   F::VolumeMajor, F::VolumeMinor, F::Page, F::Description};
    for (F id : kFixed) {
        if (status != FieldStatus::MoreFields) {
            outcome.end = EndOf(status);
            return outcome;
        }
        status = reader.read(id);
        if (reader.stopped()) {
            outcome.end = LineEnd::Short;
            return outcome;
        }
        switch (id) {
            case F::Location:
                reader.takeText(record.location, id);
                break;
            case F::Month:
                record.month = reader.takeByte(store::kLastMonthCode, id);
                break;
            case F::Day:
                record.day = reader.takeByte(31, id);
                break;
            case F::Year:
                record.year = reader.takeYear(id);
                break;
            case F::VolumeMajor:
                record.volumeMajor = reader.takeByte(255, id);
                break;
            case F::VolumeMinor:
                record.volumeMinor = reader.takeByte(255, id);
                break;
            case F::Page:
                record.page = static_cast<std::int16_t>(reader.takeNumber(store::kMaxPage, id));
                break;
            case F::Description:
                reader.takeText(record.description, id);
                break;
            default:
                break;
        }
    }
    if (status != FieldStatus::MoreFields) {
        outcome.end = EndOf(status);
        return outcome;
    }

    for (std::size_t slot = 0; slot < store::kKeywordSlots; ++slot) {
        const int keyword = static_cast<int>(slot) + 1;
        status = reader.read(F::Keyword, keyword);
        if (reader.stopped()) {
            outcome.end = LineEnd::Short;
            return outcome;
        }
        reader.takeText(record.keywords[slot], F::Keyword, keyword);
        if (status != FieldStatus::MoreFields) {
            break;
        }
    }
    outcome.end = LineEnd::Complete;
    // Fields after the 100th keyword: empty ones (a TAB that ends the line,
    // as some programs write) hold no keyword and are passed over; the first
    // that holds text is a keyword more than an article has slots for.
    // Read as the next line, such fields would add junk articles.
    for (int keyword = static_cast<int>(store::kKeywordSlots) + 1;
         status == FieldStatus::MoreFields; ++keyword) {
        status = reader.read(F::Keyword, keyword);
        if (reader.stopped()) {
            outcome.end = LineEnd::Short;
            return outcome;
        }
        if (!reader.emptyField()) {
            reader.fault(LineFault::TooManyKeywords, F::Keyword, keyword);
            return outcome;
        }
    }

    // Stored, an empty name or location would vanish between the TABs of the
    // article text and every later field would read back one place early.
    if (record.name[0] == '\0') {
        reader.fault(LineFault::Empty, F::Name, 0);
    } else if (record.location[0] == '\0') {
        reader.fault(LineFault::Empty, F::Location, 0);
    }
    return outcome;
}

std::string FieldName(ExchangeFieldId field) {
    using F = ExchangeFieldId;
    switch (field) {
        case F::None:
            return {};
        case F::Name:
            return platform::LoadText(resources::kExchangeFieldName);
        case F::Location:
            return platform::LoadText(resources::kExchangeFieldLocation);
        case F::Month:
            return platform::LoadText(resources::kExchangeFieldMonth);
        case F::Day:
            return platform::LoadText(resources::kExchangeFieldDay);
        case F::Year:
            return platform::LoadText(resources::kExchangeFieldYear);
        case F::VolumeMajor:
            return platform::LoadText(resources::kExchangeFieldVolumeMajor);
        case F::VolumeMinor:
            return platform::LoadText(resources::kExchangeFieldVolumeMinor);
        case F::Page:
            return platform::LoadText(resources::kExchangeFieldPage);
        case F::Description:
            return platform::LoadText(resources::kExchangeFieldDescription);
        case F::Keyword:
            return platform::LoadText(resources::kExchangeFieldKeyword);
    }
    return {};
}

std::string FaultText(LineFault fault) {
    switch (fault) {
        case LineFault::None:
            return {};
        case LineFault::TooLong:
            return platform::LoadText(resources::kFaultTooLong);
        case LineFault::OutOfRange:
            return platform::LoadText(resources::kFaultOutOfRange);
        case LineFault::Empty:
            return platform::LoadText(resources::kFaultEmpty);
        case LineFault::NulByte:
            return platform::LoadText(resources::kFaultNulByte);
        case LineFault::TooManyKeywords:
            return platform::LoadText(resources::kFaultTooManyKeywords);
        case LineFault::NotUtf8:
            return platform::LoadText(resources::kFaultNotUtf8);
        case LineFault::NotCp1252:
            return platform::LoadText(resources::kFaultNotCp1252);
        case LineFault::NotANumber:
            return platform::LoadText(resources::kFaultNotANumber);
    }
    return {};
}

namespace {

// The pattern of the message about a bad line with this fault; none for a
// line that is not bad.
std::optional<resources::StringId> LineFaultPattern(LineFault fault) {
    switch (fault) {
        case LineFault::None:
            return std::nullopt;
        case LineFault::TooLong:
            return resources::kLineFaultTooLong;
        case LineFault::OutOfRange:
            return resources::kLineFaultOutOfRange;
        case LineFault::Empty:
            return resources::kLineFaultEmpty;
        case LineFault::NulByte:
            return resources::kLineFaultNulByte;
        case LineFault::TooManyKeywords:
            return resources::kLineFaultTooManyKeywords;
        case LineFault::NotUtf8:
            return resources::kLineFaultNotUtf8;
        case LineFault::NotCp1252:
            return resources::kLineFaultNotCp1252;
        case LineFault::NotANumber:
            return resources::kLineFaultNotANumber;
    }
    return std::nullopt;
}

}  // namespace

std::string LineFaultText(const LineOutcome& outcome) {
    const std::optional<resources::StringId> pattern = LineFaultPattern(outcome.fault);
    if (!pattern)
        return {};
    // One pattern per fault; the one for too many keywords names no field.
    std::string field = FieldName(outcome.field);
    if (outcome.field == ExchangeFieldId::Keyword)
        field += " " + std::to_string(outcome.keyword);
    return platform::FormatTextId(*pattern, {field});
}

}  // namespace exchange
