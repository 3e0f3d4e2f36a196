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

}  // namespace

std::string scheduler_file_text(const std::string& path, std::string bytes) {
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes, ByteOrder::little);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes, ByteOrder::big);
    if (looks_like_utf16(bytes))
        throw SchedulerFileError(path + ": the file looks like UTF-16 text without a byte-order mark; "
                                        "save it as UTF-8 or as UTF-16 with a byte-order mark");
    return bytes;
}

}  // namespace tallomar
