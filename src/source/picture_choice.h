// A picture chosen for a program or for the station: the file it was chosen
// from and the SHA-256 of its bytes then.
#pragma once

#include <string>

namespace tallomar {

// Stored as {"source": ..., "sha256": ...}; the hash in lower-case hex.
struct PictureChoice {
    std::string source;
    std::string sha256;
    bool empty() const { return source.empty(); }
    bool operator==(const PictureChoice&) const = default;
};

}  // namespace tallomar
