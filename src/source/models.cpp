/*
 * Keeps string pairs in order of first setting, with a hash index beside them, and builds such a
 * map from a section's lines on request.
 */
#include "source/models.h"

#include "source/parser.h"

namespace tallomar {

void OrderedStringMap::set(const std::string& key, const std::string& value) {
    // The position offered is the one a new key's item is about to take.
    const auto [it, added] = index_.try_emplace(key, items_.size());
    if (added) items_.emplace_back(key, value);
    else items_[it->second].second = value;
}

const std::string* OrderedStringMap::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it != index_.end() ? &items_[it->second].second : nullptr;
}

OrderedStringMap Section::map() const {
    OrderedStringMap map;
    read_key_lines(lines_, [&](std::string_view key, std::string_view value) { map.set(std::string(key), std::string(value)); });
    return map;
}

}  // namespace tallomar
