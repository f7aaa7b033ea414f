// Writing articles of a catalogue to an exchange file.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/ArticleFormat.h"
#include "exchange/ExchangeControl.h"
#include "exchange/TextEncoding.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/Status.h"

namespace exchange {

// What to export, as the article window shows it. The catalogue and the
// lists must stay while the export runs.
struct ExportSource {
    store::Catalogue* catalogue = nullptr;               // null: no catalogue, nothing is written
    bool onlySelected = false;                           // the selection, in selection order
    const recordlists::RecordList* selection = nullptr;  // null: nothing selected
    // Not null and not empty: the search result, in result order.
    const recordlists::RecordList* results = nullptr;
};

enum class ExportEnd {
    Completed,     // every article of the set was written
    Stopped,       // the stop flag ended the loop
    ReadFailed,    // an article or the next one could not be read (reported by the store)
    WriteFailed,   // writing to the file failed (`error` holds errno)
    CannotCreate,  // the file could not be created (`error` holds errno); nothing shown
    NoMemory,      // no memory for the record (out-of-memory box shown)
    Incomplete,    // the walk ended with fewer articles written than the set holds (the
                   // catalogue counts more articles than its index finds: damage)
};

struct ExportReport {
    ExportEnd end = ExportEnd::Completed;
    std::uint32_t total = 0;    // articles in the set
    std::uint32_t written = 0;  // complete lines in the file
    int error = 0;              // errno for CannotCreate and WriteFailed
    // The first failure of the store while the export ran (reported by the
    // store): a read or a step that failed (ReadFailed), or the article count
    // that could not be read (the export then writes the articles all the
    // same). Ok when the store had no failure.
    store::Status status;
    // True when the file was created and the loop ran (also after a stop or a
    // failure within the loop).
    bool ran() const { return end != ExportEnd::CannotCreate && end != ExportEnd::NoMemory; }
};

// Creates or truncates `path` and writes one line per article of the set:
//   onlySelected:      the selection, in selection order (empty: an empty file);
//   results not empty: the search result, in result order;
//   otherwise:         the whole catalogue in article name order.
// The articles are read and stepped through with store::ArticleCursor.
// After each article, control.progress gets the number written; the loop
// ends after the current article when control.stop is set. Lines written stay
// in the file whatever ends the loop. The lines are code page 1252, as the
// catalogue holds its text, or converted to UTF-8.
ExportReport ExportArticles(const ExportSource& source, const std::string& path,
                            ExchangeControl& control, TextEncoding encoding = TextEncoding::Cp1252);
// The same in any format: the writer begins the file, writes each article
// and finishes it (also after a stop or a read failure, so that the file is
// whole in its format with the articles written).
ExportReport ExportArticles(const ExportSource& source, const std::string& path,
                            ExchangeControl& control, ArticleWriter& writer);

// From the string table: "completed", "stopped", "an article could not be read" ...
std::string ExportEndText(ExportEnd end);

}  // namespace exchange
