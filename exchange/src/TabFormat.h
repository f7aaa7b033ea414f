// The tab-separated exchange format behind the reader and writer interfaces.
#pragma once

#include <memory>
#include <string>

#include "exchange/ArticleFormat.h"
#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"

namespace exchange {

// Reads the lines of an exchange file, as ReadExchangeLine reads them: a
// complete line is an Article, a bad one is Bad, a line that ends before
// its keyword fields is Blank. Entries are lines: place.line and
// place.entry are the line number.
class TabReader : public ArticleReader {
  public:
    TabReader(ExchangeInput& in, TextEncoding encoding) : in_(in), encoding_(encoding) {}
    // Owns its input.
    TabReader(std::unique_ptr<ExchangeInput> owned, TextEncoding encoding)
        : owned_(std::move(owned)), in_(*owned_), encoding_(encoding) {}

    ReadEntry next(store::ArticleRecord& record) override;
    std::uint64_t position() const override { return in_.position(); }
    std::uint64_t size() const override { return in_.size(); }
    bool countsLines() const override { return true; }
    std::uint64_t read() const override { return in_.lines(); }
    bool failed() const override { return in_.failed(); }
    bool shrank() const override { return in_.shrank(); }
    int error() const override { return in_.error(); }

  private:
    std::unique_ptr<ExchangeInput> owned_;
    ExchangeInput& in_;
    TextEncoding encoding_;
};

class TabWriter : public ArticleWriter {
  public:
    explicit TabWriter(TextEncoding encoding) : encoding_(encoding) {}
    void write(const store::ArticleRecord& record, std::string& out) override {
        AppendExchangeLine(record, encoding_, out);
    }

  private:
    TextEncoding encoding_;
};

}  // namespace exchange
