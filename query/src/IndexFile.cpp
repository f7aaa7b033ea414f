// The word index in a file, so that a large catalogue opened again need not
// be read whole before its first find.
//
// Layout (integers little-endian):
//
//   off  width  content
//     0    8    "TABRIXWI"
//     8    4    format version (1)
//    12    4    mark length m
//    16    m    mark: what the index was made from (the Finder's: the
//               catalogue's full path and the identity of its file)
//  16+m    8    body length in bytes
//  24+m    8    body checksum
//  32+m    8    header checksum (of the bytes before it)
//  40+m         body: sections, each a 64-bit count and that many values:
//                 article positions (32 bits), issues (7 bytes: month, day,
//                 year, volume major, volume minor, page), the words' text
//                 (bytes), word starts (32 bits), posting starts (32 bits),
//                 posting articles (32 bits), posting places (16 bits), the
//                 name order (32 bits), articles by position (two 32-bit
//                 values each)
//
// Everything read is checked before it is used: both checksums, then every
// offset, article number and order against the others.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "query/WordIndex.h"

namespace query {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the index file holds its numbers little-endian, as they are in memory");

constexpr char kMagic[8] = {'T', 'A', 'B', 'R', 'I', 'X', 'W', 'I'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kIssueBytes = 7;

// A fast checksum for finding damage (not an adversary's change): 64-bit
// words mixed by multiplication.
class Checksum {
  public:
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n > 0 && fill_ > 0; --n) put(*p++);
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
        for (; n > 0; --n) put(*p++);
    }
    std::uint64_t value() const {
        std::uint64_t h = h_ ^ (pending_ * 0x9E3779B97F4A7C15ull) ^ (length_ << 1);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

  private:
    void put(unsigned char c) {
        pending_ |= static_cast<std::uint64_t>(c) << (8 * fill_);
        if (++fill_ == 8) {
            const std::uint64_t w = pending_;
            pending_ = 0;
            fill_ = 0;
            mix(w);
        }
    }
    void mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
        ++length_;
    }
    std::uint64_t h_ = 0xCBF29CE484222325ull;
    std::uint64_t pending_ = 0;
    std::uint64_t length_ = 0;
    unsigned fill_ = 0;
};

class Writer {
  public:
    explicit Writer(int fd) : fd_(fd) {}
    bool write(const void* data, std::size_t n, Checksum* sum) {
        if (sum)
            sum->add(data, n);
        const auto* p = static_cast<const char*>(data);
        while (ok_ && n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok_ = false;
                break;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return ok_;
    }
    template <typename T>
    bool section(const std::vector<T>& v, Checksum& sum) {
        const std::uint64_t n = v.size();
        return write(&n, 8, &sum) && write(v.data(), v.size() * sizeof(T), &sum);
    }
    bool ok() const { return ok_; }

  private:
    int fd_;
    bool ok_ = true;
};

class Reader {
  public:
    explicit Reader(int fd) : fd_(fd) {}
    bool read(void* data, std::size_t n, Checksum* sum) {
        auto* p = static_cast<char*>(data);
        std::size_t left = n;
        while (left > 0) {
            const ssize_t r = ::read(fd_, p, left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            p += r;
            left -= static_cast<std::size_t>(r);
        }
        if (sum)
            sum->add(data, n);
        return true;
    }
    // A section of at most `most` values, read into `v`.
    template <typename T>
    bool section(std::vector<T>& v, std::uint64_t most, Checksum& sum) {
        std::uint64_t n = 0;
        if (!read(&n, 8, &sum) || n > most)
            return false;
        v.resize(static_cast<std::size_t>(n));
        return read(v.data(), v.size() * sizeof(T), &sum);
    }

  private:
    int fd_;
};

std::uint64_t FileSize(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

bool WordIndex::writeTo(const std::string& file, std::string_view mark) {
    if (!orderSettled() || builder_ != nullptr)
        return false;
    if (!recent_.empty() || live_ != position_.size())
        compact();
    std::vector<std::uint8_t> issues;
    issues.reserve(issue_.size() * kIssueBytes);
    for (const IssueValues& v : issue_) {
        const auto page = static_cast<std::uint16_t>(v.page);
        for (const std::uint8_t b :
             {v.month, v.day, v.year, v.volumeMajor, v.volumeMinor,
              static_cast<std::uint8_t>(page & 0xFF), static_cast<std::uint8_t>(page >> 8)})
            issues.push_back(b);
    }
    std::vector<std::uint32_t> byPosition;
    byPosition.reserve(mainByPosition_.size() * 2);
    for (const auto& [position, doc] : mainByPosition_) {
        byPosition.push_back(position);
        byPosition.push_back(doc);
    }
    const std::vector<char> text(mainText_.begin(), mainText_.end());

    const std::string temp = file + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    Writer out(fd);
    // The header first with the body's length and checksum left 0, then the
    // body, then the header again with them.
    const auto header = [&](std::uint64_t length, std::uint64_t body) {
        Checksum sum;
        const auto m = static_cast<std::uint32_t>(mark.size());
        out.write(kMagic, 8, &sum);
        out.write(&kVersion, 4, &sum);
        out.write(&m, 4, &sum);
        out.write(mark.data(), mark.size(), &sum);
        out.write(&length, 8, &sum);
        out.write(&body, 8, &sum);
        const std::uint64_t h = sum.value();
        return out.write(&h, 8, nullptr);
    };
    header(0, 0);
    const off_t bodyAt = ::lseek(fd, 0, SEEK_CUR);
    Checksum body;
    out.section(position_, body);
    out.section(issues, body);
    out.section(text, body);
    out.section(mainWordStart_, body);
    out.section(mainPostingStart_, body);
    out.section(mainDocList_, body);
    out.section(mainPlaces_, body);
    out.section(order_, body);
    out.section(byPosition, body);
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    bool ok = out.ok() && bodyAt > 0 && end >= bodyAt && ::lseek(fd, 0, SEEK_SET) == 0 &&
              header(static_cast<std::uint64_t>(end - bodyAt), body.value());
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool WordIndex::readFrom(const std::string& file, std::string_view mark) {
    clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Reader in(fd);
    const std::uint64_t fileSize = FileSize(fd);
    bool ok = false;
    std::vector<std::uint8_t> issues;
    std::vector<char> text;
    std::vector<std::uint32_t> byPosition;
    do {
        Checksum head;
        char magic[8];
        std::uint32_t version = 0, m = 0;
        if (!in.read(magic, 8, &head) || std::memcmp(magic, kMagic, 8) != 0 ||
            !in.read(&version, 4, &head) || version != kVersion || !in.read(&m, 4, &head) ||
            m != mark.size())
            break;
        std::string stored(m, '\0');
        std::uint64_t length = 0, bodySum = 0, headSum = 0;
        if (!in.read(stored.data(), m, &head) || stored != mark || !in.read(&length, 8, &head) ||
            !in.read(&bodySum, 8, &head) || !in.read(&headSum, 8, nullptr) ||
            headSum != head.value() || length != fileSize - (40 + m))
            break;
        // No section holds more values than the body has bytes.
        const std::uint64_t most = length;
        Checksum body;
        if (!in.section(position_, most, body) || !in.section(issues, most, body) ||
            !in.section(text, most, body) || !in.section(mainWordStart_, most, body) ||
            !in.section(mainPostingStart_, most, body) || !in.section(mainDocList_, most, body) ||
            !in.section(mainPlaces_, most, body) || !in.section(order_, most, body) ||
            !in.section(byPosition, most, body) || body.value() != bodySum)
            break;
        char extra;
        if (in.read(&extra, 1, nullptr))
            break;  // more than the body said

        // Every value against the others.
        const std::size_t docs = position_.size();
        if (docs >= std::numeric_limits<Doc>::max() || issues.size() != docs * kIssueBytes ||
            mainWordStart_.empty() || mainWordStart_.size() != mainPostingStart_.size() ||
            mainWordStart_.front() != 0 || mainPostingStart_.front() != 0 ||
            mainWordStart_.back() != text.size() ||
            mainPostingStart_.back() != mainDocList_.size() ||
            mainPlaces_.size() != mainDocList_.size() || byPosition.size() != docs * 2)
            break;
        bool fits = true;
        for (std::size_t i = 1; fits && i < mainWordStart_.size(); ++i) {
            fits = mainWordStart_[i] >= mainWordStart_[i - 1] &&
                   mainPostingStart_[i] >= mainPostingStart_[i - 1];
        }
        mainText_.assign(text.begin(), text.end());
        // Words in ascending order, each once (what the lookups rely on).
        for (std::size_t i = 1; fits && i + 1 < mainWordStart_.size(); ++i)
            fits = mainWord(i - 1) < mainWord(i);
        // Postings name articles there are, ascending within each word.
        for (std::size_t w = 0; fits && w + 1 < mainPostingStart_.size(); ++w) {
            for (std::size_t k = mainPostingStart_[w]; fits && k < mainPostingStart_[w + 1]; ++k) {
                fits = mainDocList_[k] < docs &&
                       (k == mainPostingStart_[w] || mainDocList_[k] >= mainDocList_[k - 1]);
            }
        }
        // Every article once in the name order, and by its position.
        std::vector<bool> seen(docs, false);
        for (std::size_t d = 0; fits && d < docs; ++d) fits = position_[d] != 0;
        for (std::size_t i = 0; fits && i < order_.size(); ++i) {
            fits = order_[i] < docs && !seen[order_[i]];
            if (fits)
                seen[order_[i]] = true;
        }
        fits = fits && order_.size() == docs;
        mainByPosition_.clear();
        mainByPosition_.reserve(docs);
        for (std::size_t i = 0; fits && i < docs; ++i) {
            const std::pair<store::RecPos, Doc> entry{byPosition[2 * i], byPosition[2 * i + 1]};
            fits = entry.second < docs && position_[entry.second] == entry.first &&
                   (i == 0 || mainByPosition_.back() < entry);
            mainByPosition_.push_back(entry);
        }
        if (!fits)
            break;
        issue_.resize(docs);
        for (std::size_t d = 0; d < docs; ++d) {
            const std::uint8_t* b = &issues[d * kIssueBytes];
            issue_[d] = IssueValues{b[0], b[1], b[2],
                                    b[3], b[4], static_cast<std::int16_t>(b[5] | (b[6] << 8))};
        }
        live_ = docs;
        mainDocs_ = static_cast<Doc>(docs);
        rank_.assign(docs, std::numeric_limits<std::uint32_t>::max());
        for (std::uint32_t i = 0; i < order_.size(); ++i) rank_[order_[i]] = i;
        ok = true;
    } while (false);
    ::close(fd);
    if (!ok)
        clear();
    return ok;
}

bool WordIndex::Remark(const std::string& file, std::string_view oldMark,
                       std::string_view newMark) {
    if (oldMark.size() != newMark.size())
        return false;
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t m = oldMark.size();
    std::vector<char> header(40 + m);
    Reader in(fd);
    bool ok = in.read(header.data(), header.size(), nullptr);
    std::uint32_t version = 0, length = 0;
    std::uint64_t headSum = 0;
    if (ok) {
        std::memcpy(&version, &header[8], 4);
        std::memcpy(&length, &header[12], 4);
        std::memcpy(&headSum, &header[32 + m], 8);
        Checksum sum;
        sum.add(header.data(), 32 + m);
        ok = std::memcmp(header.data(), kMagic, 8) == 0 && version == kVersion && length == m &&
             std::string_view(&header[16], m) == oldMark && sum.value() == headSum;
    }
    if (ok) {
        std::memcpy(&header[16], newMark.data(), m);
        Checksum sum;
        sum.add(header.data(), 32 + m);
        headSum = sum.value();
        std::memcpy(&header[32 + m], &headSum, 8);
        ok = ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
    }
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace query
