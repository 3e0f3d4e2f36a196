#include "source/models.h"

#include <algorithm>

namespace tallomar {

void OrderedStringMap::set(const std::string& key, const std::string& value) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.first == key; });
    if (it != items_.end()) it->second = value;
    else items_.emplace_back(key, value);
}

const std::string* OrderedStringMap::find(const std::string& key) const {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.first == key; });
    return it != items_.end() ? &it->second : nullptr;
}

}  // namespace tallomar
