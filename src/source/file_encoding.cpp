#include "source/file_encoding.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>

#include <unicode/ucnv.h>

#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

enum class ByteOrder { little, big };

// A multiple of four, so the limit never cuts through a UTF-16 pair or a UTF-32 group.
constexpr std::size_t kSniffedBytes = 4096;

// Does not check for surrogates or values above 0x10FFFF; the caller must keep them out, as
// decode_utf16 does.
void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        // Five bits, then six: U+0416 gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96.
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
    // The mark takes two bytes, and the division drops a last odd one: 7 bytes give (7 - 2) / 2 =
    // 2 units.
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
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step below skips the low half just used.
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (!high && !low) {
            // A surrogate without its partner reaches neither branch and is dropped, since
            // encoding it would make the UTF-8 ill-formed.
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
        // A pair that is NUL in both halves counts for neither side.
        if (first && !second) ++nul_first;
        if (second && !first) ++nul_second;
    }
    // ASCII has its NUL second in little-endian text and first in big-endian, so the larger count
    // decides. Half the pairs are enough, because letters such as U+0416 have no NUL half: of 10
    // pairs, 5 must match.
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
                // Takes the most significant byte first in either order, so the shift below serves
                // both.
                const auto byte = static_cast<unsigned char>(bytes[4 * i + (order == ByteOrder::big ? b : 3 - b)]);
                value = (value << 8) | byte;
            }
            // The upper limit keeps ASCII in UTF-16 out: the bytes 41 00 3D 00 read as 0x003D0041
            // or 0x41003D00, both above 0x10FFFF.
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
    // Without this an empty file would count as mostly NUL, as 0 >= 0 holds.
    if (sniffed < 4) return false;
    const auto nuls = static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + sniffed, '\0'));
    return nuls * 4 >= sniffed;
}

// What a file that is not well-formed UTF-8 holds, counted in one pass.
struct Utf8Damage {
    std::size_t characters = 0;  // well-formed sequences of two bytes or more
    std::size_t places = 0;      // runs of bytes that begin no sequence
    std::size_t bytes = 0;       // in those runs
    std::size_t first_line = 0;  // of the first run, counted from 1
};

Utf8Damage count_damage(const std::string& bytes) {
    Utf8Damage damage;
    std::size_t line = 1;
    bool in_run = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const char c = bytes[pos];
        if (c == '\n' || (c == '\r' && (pos + 1 == bytes.size() || bytes[pos + 1] != '\n'))) ++line;
        const std::size_t length = utf8_sequence_length(std::string_view(bytes).substr(pos));
        if (length == 0) {
            if (!in_run && damage.places++ == 0) damage.first_line = line;
            ++damage.bytes;
            in_run = true;
            ++pos;
            continue;
        }
        if (length > 1) ++damage.characters;
        in_run = false;
        pos += length;
    }
    return damage;
}

// Text in a legacy code page has letters outside ASCII that seldom happen to
// form UTF-8: the Bulgarian, Russian, French and German samples of the tests
// in windows-1251, windows-1252 or KOI8-R have at most one such accident in
// every fifty damaged places (KOI8-R's "щё" is one), in DOS's 866 one in
// nine.  Damaged
// UTF-8 (a pasted name, a file cut mid-character) keeps most of its
// characters.  A file is taken for damaged UTF-8 when it has at least twice
// as many characters as damaged places.
bool damaged_utf8(const Utf8Damage& damage) {
    return damage.characters > 0 && damage.characters >= 2 * damage.places;
}

// Lets the smart pointer close an ICU converter on every way out, exceptions included.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const std::string& name) {
    if (name.empty()) return nullptr;  // ICU would take that for its default converter
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// Asks ICU's alias table without opening a converter, so a name can be known here although its
// conversion tables are absent. code_page_state depends on that difference.
bool known_name(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    return !name.empty() && ucnv_countAliases(name.c_str(), &status) > 0 && U_SUCCESS(status);
}

// The code page a file that is not UTF-8 is read in, and why that one.
struct CodePageChoice {
    std::string name;
    // A noun phrase, set between commas in the error and at the end of the warning.
    std::string reason;
    bool chosen = false;  // by the setting
};

// An empty setting counts as none, so the system's code page still gets its turn.
CodePageChoice choose_code_page(const SchedulerFileReading& reading) {
    if (reading.encoding && !reading.encoding->empty())
        return {*reading.encoding, "the code page admin_sdl_encoding names", true};
    if (reading.system_code_page) return {*reading.system_code_page, "the system's code page"};
    return {DEFAULT_CODE_PAGE, "the default code page"};
}

// `bytes` in the chosen code page, as UTF-8, converted piece by piece through
// a small buffer; characters the code page lacks become the converter's
// substitute.
std::string decode_code_page(const std::string& path, const std::string& bytes, const CodePageChoice& code_page) {
    const Converter source = open_converter(code_page.name);
    if (!source) {
        // Opening has just failed, so this only tells a known name without tables from an unknown
        // one.
        const bool known = code_page_state(code_page.name) == CodePageState::not_available;
        throw SchedulerFileError(path + ": the file is not UTF-8 text, and " + code_page.name + ", " +
                                 code_page.reason + ", is " +
                                 (known ? "not available in this build" : "no code page known here") +
                                 "; save the file as UTF-8");
    }
    const Converter utf8 = open_converter("UTF-8");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // ICU converts by way of UTF-16. Units already read but not yet written wait here when the
    // output buffer fills, so the pivot and its two pointers must outlive each pass of the loop.
    UChar pivot[1024];
    UChar* pivot_source = pivot;
    UChar* pivot_target = pivot;
    const char* next = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    char buffer[1 << 14];
    UErrorCode status = U_ZERO_ERROR;
    // True for the first pass alone: it makes ICU reset the converters and the pivot, which on a
    // later pass would lose characters still held there.
    bool first = true;
    do {
        // ICU calls return at once on a status that already holds a failure, so the previous
        // pass's overflow must be cleared.
        status = U_ZERO_ERROR;
        char* target = buffer;
        ucnv_convertEx(utf8.get(), source.get(), &target, buffer + sizeof buffer, &next, end, pivot, &pivot_source,
                       &pivot_target, pivot + std::size(pivot), first, true, &status);
        first = false;
        // On overflow the buffer's contents are still good output; they are kept, and the next
        // pass goes on from where `next` stopped.
        out.append(buffer, static_cast<std::size_t>(target - buffer));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    if (U_FAILURE(status))
        throw SchedulerFileError(path + ": the file could not be read in the code page " + code_page.name + ": " +
                                 u_errorName(status));
    return out;
}

}  // namespace

std::vector<std::string> offered_code_pages() {
    static constexpr const char* kOffered[] = {
        "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
        "windows-1256", "windows-1257", "windows-1258", "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",
        "ISO-8859-7",   "ISO-8859-9",   "ISO-8859-15",  "KOI8-R",       "KOI8-U",       "IBM866"};
    std::vector<std::string> offered;
    for (const char* name : kOffered)
        if (code_page_state(name) == CodePageState::available) offered.emplace_back(name);
    return offered;
}

std::string decode_code_page_text(const std::string& path, const std::string& bytes, const std::string& name) {
    return decode_code_page(path, bytes, {name, "the code page chosen", true});
}

std::string code_page_name(unsigned number) {
    for (const char* prefix : {"windows-", "cp"}) {
        const std::string name = prefix + std::to_string(number);
        if (known_name(name)) return name;
    }
    return "windows-" + std::to_string(number);
}

std::optional<std::string> system_code_page_name() {
    constexpr unsigned kUtf8 = 65001;
    const std::optional<unsigned> number = system_ansi_code_page();
    // Only bytes that failed the UTF-8 check are read by code page, so UTF-8 would be no use as
    // the answer.
    if (!number || *number == kUtf8) return std::nullopt;
    return code_page_name(*number);
}

CodePageState code_page_state(const std::string& name) {
    if (open_converter(name)) return CodePageState::available;
    return known_name(name) ? CodePageState::not_available : CodePageState::unknown;
}

std::string scheduler_file_text(const std::string& path, std::string bytes, const SchedulerFileReading& reading) {
    constexpr const char* kSaveAs = "; save it as UTF-8 or as UTF-16 with a byte-order mark";
    const std::string_view utf32_little_mark("\xFF\xFE\0\0", 4);
    const std::string_view utf32_big_mark("\0\0\xFE\xFF", 4);
    if (bytes.starts_with(utf32_little_mark) || bytes.starts_with(utf32_big_mark))
        throw SchedulerFileError(path + ": the file is UTF-32 text, which is not read" + kSaveAs);
    if (reading.code_page_used) reading.code_page_used->clear();
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes, ByteOrder::little);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes, ByteOrder::big);
    if (looks_like_utf32(bytes))
        throw SchedulerFileError(path + ": the file looks like UTF-32 text, which is not read" + kSaveAs);
    if (looks_like_utf16(bytes))
        throw SchedulerFileError(path + ": the file looks like UTF-16 text without a byte-order mark" + kSaveAs);
    if (mostly_nul(bytes))
        throw SchedulerFileError(path + ": the file is not text (a quarter or more of its first bytes are NUL)");
    if (is_valid_utf8(bytes)) return bytes;
    // A UTF-8 byte-order mark says what the text is, whatever follows it.
    const Utf8Damage damage = count_damage(bytes);
    if (bytes.starts_with("\xEF\xBB\xBF") || damaged_utf8(damage)) {
        *reading.warnings << "Warning: " << one_line(path) << " is UTF-8 text with " << damage.bytes
                          << (damage.bytes == 1 ? " damaged byte, which was" : " damaged bytes, which were")
                          << " dropped (the first on line " << damage.first_line << ").\n";
        return sanitize_utf8(bytes);
    }
    const CodePageChoice code_page = choose_code_page(reading);
    std::string text = decode_code_page(path, bytes, code_page);
    if (reading.code_page_used) *reading.code_page_used = code_page.name;
    // A code page the operator chose is no surprise.
    if (!code_page.chosen)
        *reading.warnings << one_line("Warning: " + path + " is not UTF-8 text; it was read as " + code_page.name +
                                      ", " + code_page.reason +
                                      " (admin_sdl_encoding in settings.json can name another).")
                          << "\n";
    return text;
}

}  // namespace tallomar
