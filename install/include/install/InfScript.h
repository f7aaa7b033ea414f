// The install script: a plain-text file of sections, keys and field lists,
// condensed on reading into a block of NUL-ended lines. Every lookup takes an
// optional script; nullptr means the script in use (SetInfScript).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace install {

// The condensed script: lines each ended by one NUL, an empty line before
// every section header, and NUL, NUL, 0x1A at the end.
class InfScript {
  public:
    explicit InfScript(std::vector<char> data) : data_(std::move(data)) {}
    const char* begin() const { return data_.data(); }
    const std::vector<char>& bytes() const { return data_; }

  private:
    std::vector<char> data_;
};

// Condenses script text: drops carriage returns, comments (";" to the end of
// the line, also between quotes), blank lines and blanks and tabs outside
// double quotes.
InfScript CondenseInfScript(const std::string& text);
// Reads and condenses a script file; nullptr when the file cannot be read.
std::unique_ptr<InfScript> ReadInfScript(const std::string& fileName);

// The script that lookups without a script of their own use (not owned).
void SetInfScript(const InfScript* script);
const InfScript* CurrentInfScript();

// A line is a pointer to its first character inside the script; nullptr means
// none.
using InfLine = const char*;

InfLine InfFindSection(const char* section, const InfScript* script = nullptr);
InfLine InfNextLine(InfLine line);
int InfCountLines(InfLine line);
// Field n of a line: field 0 is the key of a "key=value" line; the fields are
// separated by "," or "=" outside double quotes. An empty but present field
// counts as found.
bool InfGetField(InfLine line, int n, std::string& out);
bool InfGetKey(const char* section, const char* key, std::string& out,
               const InfScript* script = nullptr);
// "section.key", split at the last ".".
bool InfLookup(const char* reference, std::string& out, const InfScript* script = nullptr);
std::string InfLookupText(const char* reference, const InfScript* script = nullptr);

// The value of the leading decimal digits; 0 when there are none. Values past
// the 64-bit range saturate.
std::int64_t ParseDecimal(const std::string& text);

}  // namespace install
