// The scheduler file's bytes as UTF-8 text.  Windows tools save text as UTF-16
// with a byte-order mark; such a file is decoded before it is parsed.
#pragma once

#include <string>

namespace tallomar {

// UTF-16 LE or BE text (starting with its byte-order mark) decoded to UTF-8;
// unpaired surrogates and a last odd byte are dropped, as invalid UTF-8 is.
// Any other bytes are returned unchanged.  Throws SchedulerFileError naming
// `path` when the bytes look like UTF-16 without a mark (a NUL in every other
// byte), which would otherwise read as a file without events.
std::string scheduler_file_text(const std::string& path, std::string bytes);

}  // namespace tallomar
