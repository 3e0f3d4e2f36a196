#include "source/models.h"

namespace tallomar {

void OrderedStringMap::set(const std::string& key, const std::string& value) {
    const auto [it, added] = index_.try_emplace(key, items_.size());
    if (added) items_.emplace_back(key, value);
    else items_[it->second].second = value;
}

const std::string* OrderedStringMap::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it != index_.end() ? &items_[it->second].second : nullptr;
}

}  // namespace tallomar
