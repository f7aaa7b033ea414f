// The table of formats, the readers and writers by format, and the texts of
// the notes on entries.
#include <cerrno>
#include <cstring>

#include "BibTexFormat.h"
#include "Bibliography.h"
#include "OtherFormats.h"
#include "TabFormat.h"
#include "exchange/ArticleFormat.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace exchange {

namespace {

// Names and extensions must be in lower case, because the lookups lower only what they are given.
// The first entry is also what FormatOf falls back to, and an extension listed twice would go to
// the earlier format.
const std::vector<FormatInfo> kFormats = {
    {FormatId::Tab, "tab", "Tabrix exchange", {"txt", "tab"}},
    {FormatId::BibTeX, "bibtex", "BibTeX", {"bib", "bibtex"}},
    {FormatId::Ris, "ris", "RIS", {"ris"}},
    {FormatId::CslJson, "csl-json", "CSL-JSON", {"json", "csl"}},
    {FormatId::Csv, "csv", "CSV", {"csv"}},
};

// Other names --format takes.
const std::pair<std::string_view, FormatId> kAliases[] = {
    {"biblatex", FormatId::BibTeX}, {"json", FormatId::CslJson}, {"csljson", FormatId::CslJson},
    {"text", FormatId::Tab},        {"txt", FormatId::Tab},      {"bib", FormatId::BibTeX}};

}  // namespace

const std::vector<FormatInfo>& Formats() {
    return kFormats;
}

// An id that is not in the table gives the first entry, the tab format, so the reference is valid
// for every input.
const FormatInfo& FormatOf(FormatId id) {
    for (const FormatInfo& format : kFormats)
        if (format.id == id)
            return format;
    return kFormats.front();
}

// Case is ignored for ASCII letters, and the formats' own names are tried before the aliases:
// "RIS" matches the table directly, while "JSON" is lowered to "json", found as an alias and gives
// CSL-JSON. Null means no such format. The pointer leads into the constant table, so the caller
// must not free it.
const FormatInfo* FormatNamed(std::string_view name) {
    const std::string lower = biblio::LowerAscii(name);
    for (const FormatInfo& format : kFormats)
        if (format.name == lower)
            return &format;
    for (const auto& [alias, id] : kAliases)
        if (alias == lower)
            return &FormatOf(id);
    return nullptr;
}

// Only the path is looked at, not the file's content. "/data/v1.2/Refs.BIB" is cut to "Refs.BIB",
// whose extension "bib" gives BibTeX; without the cut at the slash, "/data/v1.2/refs" would seem
// to have the extension "2/refs".
const FormatInfo* FormatOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".bib" gives null, as does a
    // name without a dot.
    if (dot == std::string_view::npos || dot == 0)
        return nullptr;
    const std::string extension = biblio::LowerAscii(file.substr(dot + 1));
    for (const FormatInfo& format : kFormats)
        for (std::string_view known : format.extensions)
            if (known == extension)
                return &format;
    return nullptr;
}

// On null the reason is in failure->error, so failure must point to a real object. The tab format
// is opened here; the others have open functions of their own that are handed the same options and
// failure.
std::unique_ptr<ArticleReader> OpenReader(FormatId format, const std::string& path,
                                          const ReadOptions& options, OpenFailure* failure) {
    switch (format) {
        case FormatId::Tab: {
            std::unique_ptr<ExchangeInput> in = ExchangeInput::Open(path);
            if (!in) {
                // Open leaves its reason in errno, which has to be taken before another call
                // changes it. It may be kNotRegularFile instead of a system error.
                failure->error = errno;
                return nullptr;
            }
            // This must come before any byte is read, as skipPrefix works only at position 0. The
            // mark is skipped even when the options name an encoding, or it would become part of
            // the first article's name.
            const bool marked = in->skipPrefix(kUtf8Bom);
            // An encoding set in the options wins over the mark; without one, a marked file is
            // read as UTF-8 and an unmarked one as code page 1252.
            const TextEncoding encoding =
                options.encoding.value_or(marked ? TextEncoding::Utf8 : TextEncoding::Cp1252);
            return std::make_unique<TabReader>(std::move(in), encoding);
        }
        case FormatId::BibTeX:
            return OpenBibTexReader(path, options, failure);
        case FormatId::Ris:
            return OpenRisReader(path, options, failure);
        case FormatId::CslJson:
            return OpenCslJsonReader(path, options, failure);
        case FormatId::Csv:
            return OpenCsvReader(path, options, failure);
    }
    failure->error = EINVAL;
    return nullptr;
}

// The encoding matters to the tab format alone; the other writers are made without it. An id
// outside the enumeration gives null.
std::unique_ptr<ArticleWriter> MakeWriter(FormatId format, TextEncoding encoding) {
    switch (format) {
        case FormatId::Tab:
            return std::make_unique<TabWriter>(encoding);
        case FormatId::BibTeX:
            return MakeBibTexWriter();
        case FormatId::Ris:
            return MakeRisWriter();
        case FormatId::CslJson:
            return MakeCslJsonWriter();
        case FormatId::Csv:
            return MakeCsvWriter();
    }
    return nullptr;
}

// These names are also what ArticleFieldNamed accepts, so changing one changes the accepted input.
// The two volume parts go by "volume" and "number".
std::string_view ArticleFieldName(ArticleField field) {
    switch (field) {
        case ArticleField::Name:
            return "name";
        case ArticleField::Location:
            return "location";
        case ArticleField::Month:
            return "month";
        case ArticleField::Day:
            return "day";
        case ArticleField::Year:
            return "year";
        case ArticleField::VolumeMajor:
            return "volume";
        case ArticleField::VolumeMinor:
            return "number";
        case ArticleField::Page:
            return "page";
        case ArticleField::Keywords:
            return "keywords";
        case ArticleField::Authors:
            return "authors";
        case ArticleField::Description:
            return "description";
    }
    return {};
}

std::optional<ArticleField> ArticleFieldNamed(std::string_view name) {
    const std::string lower = biblio::LowerAscii(name);
    // Walks the enumeration by value, which relies on the fields being numbered from 0 without
    // gaps and on kArticleFieldCount keeping pace with them.
    for (int i = 0; i < kArticleFieldCount; ++i) {
        const auto field = static_cast<ArticleField>(i);
        if (ArticleFieldName(field) == lower)
            return field;
    }
    return std::nullopt;
}

// The first pair for a field wins if it is listed twice. Null means the field has no column;
// otherwise the pointer leads into this map and holds only while its columns stay unchanged.
const std::string* ColumnMap::find(ArticleField field) const {
    for (const auto& [f, column] : columns)
        if (f == field)
            return &column;
    return nullptr;
}

// A missing title or location has a fixed text; for the other kinds the note's detail is set into
// the pattern, so whoever makes such a note should fill it in.
std::string NoteText(const EntryNote& note) {
    using namespace resources;
    switch (note.kind) {
        case NoteKind::NotAnArticle:
            return platform::FormatTextId(kNoteNotAnArticle, {note.detail});
        case NoteKind::NoTitle:
            return platform::LoadText(kNoteNoTitle);
        case NoteKind::NoLocation:
            return platform::LoadText(kNoteNoLocation);
        case NoteKind::Unreadable:
            return platform::FormatTextId(kNoteUnreadable, {note.detail});
        case NoteKind::TextCut:
            return platform::FormatTextId(kNoteTextCut, {note.detail});
        case NoteKind::KeywordsLeftOut:
            return platform::FormatTextId(kNoteKeywordsLeftOut, {note.detail});
        case NoteKind::NotCp1252:
            return platform::FormatTextId(kNoteNotCp1252, {note.detail});
        case NoteKind::ValueLeftOut:
            return platform::FormatTextId(kNoteValueLeftOut, {note.detail});
        case NoteKind::NoCrossref:
            return platform::FormatTextId(kNoteNoCrossref, {note.detail});
        case NoteKind::ParserWarning:
            return platform::FormatTextId(kNoteParserWarning, {note.detail});
    }
    return {};
}

std::string PlaceText(const EntryPlace& place) {
    using namespace resources;
    std::string text = place.line != 0 ? platform::FormatTextId(kPlaceLine, {place.line})
                                       : platform::FormatTextId(kPlaceEntry, {place.entry});
    if (!place.key.empty())
        text += " (" + place.key + ")";
    return text;
}

}  // namespace exchange
