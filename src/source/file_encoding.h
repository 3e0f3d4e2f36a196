// The scheduler file's bytes as UTF-8 text.  Windows tools save text as UTF-16
// with a byte-order mark, or in the system's ANSI code page (Windows-1251 on a
// Bulgarian system); such a file is decoded before it is parsed.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "util/errors.h"

namespace tallomar {

// The code page of a file that is not UTF-8, when nothing else names one.
inline constexpr const char* DEFAULT_CODE_PAGE = "windows-1252";

// The system's ANSI code page (GetACP) on Windows; nothing elsewhere.
std::optional<unsigned> system_ansi_code_page();

// The name the converters know code page `number` by: "windows-<n>", else
// "cp<n>", else "windows-<n>" all the same (so that a message names it).
std::string code_page_name(unsigned number);

// The name of the system's ANSI code page; nothing where there is none, or
// where it is UTF-8 (a file that is not UTF-8 is then read as the default).
std::optional<std::string> system_code_page_name();

// Whether a code page can be read here: its tables are in the converters'
// data, the name is one the converters know but this build lacks the tables
// of (the Windows programs carry only those offered_code_pages lists), or the
// name is no encoding's at all.
enum class CodePageState { available, not_available, unknown };
CodePageState code_page_state(const std::string& name);

// How a scheduler file that is not UTF-8 is read.
struct SchedulerFileReading {
    // The setting admin_sdl_encoding; absent or empty when not chosen.
    std::optional<std::string> encoding{};
    // Taken when no encoding is chosen; DEFAULT_CODE_PAGE when there is none.
    std::optional<std::string> system_code_page = system_code_page_name();
    // Where the line naming the code page used goes, unless the setting
    // chose it.
    std::ostream* warnings = standard_error();
    // When given: set to the code page the text was decoded from, or to ""
    // for UTF-8 and UTF-16 text.
    std::string* code_page_used = nullptr;
};

// The code pages an operator may choose for a scheduler file that is not
// UTF-8, in the order offered: windows-1250 to windows-1258, ISO-8859-1, -2,
// -5, -7, -9 and -15, KOI8-R, KOI8-U and IBM866, those that this build can
// read (code_page_state available).
std::vector<std::string> offered_code_pages();

// `bytes` decoded from the code page `name` as UTF-8 text (characters the
// code page lacks become the converter's substitute).  Throws
// SchedulerFileError naming `path` when the code page cannot be read here.
std::string decode_code_page_text(const std::string& path, const std::string& bytes, const std::string& name);

// The file's bytes as well-formed UTF-8 text:
// - UTF-16 LE or BE text (starting with its byte-order mark) is decoded;
//   unpaired surrogates and a last odd byte are dropped;
// - UTF-8 text is returned unchanged;
// - UTF-8 text with a few damaged bytes (it starts with the UTF-8 byte-order
//   mark, or it holds at least twice as many characters outside ASCII as
//   places with bytes that are not UTF-8) has those bytes dropped, and one
//   line on reading.warnings says how many and the line of the first;
// - any other text is decoded in a code page (the chosen encoding, else the
//   system's code page, else DEFAULT_CODE_PAGE), and one line on
//   reading.warnings says which was used unless the setting chose it.
// Throws SchedulerFileError naming `path` for a file that is not text: UTF-32
// (with or without its mark), UTF-16 without a mark (a NUL in every other
// byte), or a start of which a quarter or more are NUL bytes; and for a code
// page that this build cannot read.  Each of these would otherwise read as a
// file without events.
std::string scheduler_file_text(const std::string& path, std::string bytes, const SchedulerFileReading& reading = {});

}  // namespace tallomar
