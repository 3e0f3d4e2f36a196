#include "source/file_encoding.h"

#include <algorithm>
#include <cstdint>

#include "util/errors.h"

namespace tallomar {
namespace {

enum class ByteOrder { little, big };

constexpr std::size_t kSniffedBytes = 4096;

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The UTF-16 text after the byte-order mark, as UTF-8.
std::string decode_utf16(const std::string& bytes, ByteOrder order) {
    const std::size_t units = (bytes.size() - 2) / 2;
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
        return order == ByteOrder::little ? first | (second << 8) : (first << 8) | second;
    };
    std::string out;
    out.reserve(units * 3 / 2);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (!high && !low) {
            append_utf8(out, u);
        }
    }
    return out;
}

// A NUL in the same half of at least every other pair of bytes at the start.
bool looks_like_utf16(const std::string& bytes) {
    const std::size_t pairs = std::min(bytes.size(), kSniffedBytes) / 2;
    if (pairs < 2) return false;
    std::size_t nul_first = 0;
    std::size_t nul_second = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool first = bytes[2 * i] == '\0';
        const bool second = bytes[2 * i + 1] == '\0';
        if (first && !second) ++nul_first;
        if (second && !first) ++nul_second;
    }
    return std::max(nul_first, nul_second) * 2 >= pairs;
}

// Every group of four bytes at the start, read in one byte order, is a
// character other than NUL: text in UTF-32 without its mark.  Checked before
// UTF-16, which such text also resembles.
bool looks_like_utf32(const std::string& bytes) {
    const std::size_t groups = std::min(bytes.size(), kSniffedBytes) / 4;
    if (groups < 2) return false;
    const auto all_characters = [&](ByteOrder order) {
        for (std::size_t i = 0; i < groups; ++i) {
            std::uint32_t value = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                const auto byte = static_cast<unsigned char>(bytes[4 * i + (order == ByteOrder::big ? b : 3 - b)]);
                value = (value << 8) | byte;
            }
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        }
        return true;
    };
    return all_characters(ByteOrder::little) || all_characters(ByteOrder::big);
}

// A quarter or more of the bytes at the start are NUL: no text looks so, in
// any encoding this reader takes.
bool mostly_nul(const std::string& bytes) {
    const std::size_t sniffed = std::min(bytes.size(), kSniffedBytes);
    if (sniffed < 4) return false;
    const auto nuls = static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + sniffed, '\0'));
    return nuls * 4 >= sniffed;
}

}  // namespace

std::string scheduler_file_text(const std::string& path, std::string bytes) {
    constexpr const char* kSaveAs = "; save it as UTF-8 or as UTF-16 with a byte-order mark";
    const std::string_view utf32_little_mark("\xFF\xFE\0\0", 4);
    const std::string_view utf32_big_mark("\0\0\xFE\xFF", 4);
    if (bytes.starts_with(utf32_little_mark) || bytes.starts_with(utf32_big_mark))
        throw SchedulerFileError(path + ": the file is UTF-32 text, which is not read" + kSaveAs);
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes, ByteOrder::little);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes, ByteOrder::big);
    if (looks_like_utf32(bytes))
        throw SchedulerFileError(path + ": the file looks like UTF-32 text, which is not read" + kSaveAs);
    if (looks_like_utf16(bytes))
        throw SchedulerFileError(path + ": the file looks like UTF-16 text without a byte-order mark" + kSaveAs);
    if (mostly_nul(bytes))
        throw SchedulerFileError(path + ": the file is not text (a quarter or more of its first bytes are NUL)");
    return bytes;
}

}  // namespace tallomar
