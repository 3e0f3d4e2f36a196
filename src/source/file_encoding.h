// The scheduler file's bytes as UTF-8 text.  Windows tools save text as UTF-16
// with a byte-order mark; such a file is decoded before it is parsed.
#pragma once

#include <string>

namespace tallomar {

// UTF-16 LE or BE text (starting with its byte-order mark) decoded to UTF-8;
// unpaired surrogates and a last odd byte are dropped, as invalid UTF-8 is.
// Any other text is returned unchanged.  Throws SchedulerFileError naming
// `path` for a file that is not text: UTF-32 (with or without its mark),
// UTF-16 without a mark (a NUL in every other byte), or a start of which a
// quarter or more are NUL bytes.  Each of these would otherwise read as a file
// without events.
std::string scheduler_file_text(const std::string& path, std::string bytes);

}  // namespace tallomar
