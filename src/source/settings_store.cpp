#include "source/settings_store.h"

#include <utility>
#include <vector>

#include "util/file_io.h"

namespace tallomar {

struct SettingsStore::Subscription::Listeners {
    int next_id = 1;
    std::map<int, Listener> entries;
};

namespace {

using Json = nlohmann::ordered_json;

// Into `file`: the keys `after` sets to other values than `before` (in their
// place when the file has them, else at its end), without the keys `before`
// had and `after` has not.  Every other key of the file stays as it is.
void apply_changed_keys(Json& file, const Json& before, const Json& after) {
    for (const auto& [key, value] : after.items()) {
        const auto was = before.find(key);
        if (was == before.end() || *was != value) file[key] = value;
    }
    for (const auto& [key, value] : before.items())
        if (!after.contains(key)) file.erase(key);
}

// The reason of a failed read or write, without the file's name in front
// where the message starts with it.
std::string reason_of(const std::exception& error, const std::string& path) {
    const std::string message = error.what();
    const std::string prefix = path + ": ";
    return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

}  // namespace

SettingsStore::Subscription::Subscription(Subscription&& other) noexcept
    : listeners_(std::move(other.listeners_)), id_(std::exchange(other.id_, 0)) {}

SettingsStore::Subscription& SettingsStore::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void SettingsStore::Subscription::reset() {
    if (const std::shared_ptr<Listeners> listeners = listeners_.lock()) listeners->entries.erase(id_);
    listeners_.reset();
    id_ = 0;
}

SettingsStore::SettingsStore(std::string path) : SettingsStore(load_settings(path), path) {}

SettingsStore::SettingsStore(Settings settings, std::string path)
    : path_(std::move(path)), settings_(std::move(settings)),
      listeners_(std::make_shared<Subscription::Listeners>()) {}

void SettingsStore::save(const std::function<void(Settings&)>& edit) {
    Settings updated = settings_;
    edit(updated);
    const Json before = settings_.to_json();
    const Json after = updated.to_json();
    if (before == after) return;
    Json file;
    try {
        std::optional<Json> on_disk = read_settings_document(path_);
        file = on_disk ? std::move(*on_disk) : before;
        if (!file.is_object()) throw ConfigurationError("the top level is not a JSON object");
        apply_changed_keys(file, before, after);
        write_file_atomic(path_, settings_file_text(file));
    } catch (const std::exception& error) {
        throw SettingsSaveError(path_ + " could not be saved: " + reason_of(error, path_));
    }
    try {
        updated = Settings::from_json(file);
    } catch (const ConfigurationError&) {
        // A value edited by hand that no start would take stays in the file
        // for its own error there; held are the settings with the change.
    }
    _replace(std::move(updated));
}

const Settings& SettingsStore::reload() {
    if (path_exists(path_)) _replace(load_settings(path_));
    return settings_;
}

SettingsStore::Subscription SettingsStore::subscribe(Listener listener) {
    const int id = listeners_->next_id++;
    listeners_->entries.emplace(id, std::move(listener));
    return Subscription(listeners_, id);
}

void SettingsStore::_replace(Settings next) {
    const Settings before = std::exchange(settings_, std::move(next));
    if (before == settings_) return;
    // A listener may end its own or another's subscription while it runs.
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners_->entries) ids.push_back(id);
    for (const int id : ids) {
        const auto found = listeners_->entries.find(id);
        if (found == listeners_->entries.end()) continue;
        const Listener listener = found->second;
        listener(before, settings_);
    }
}

}  // namespace tallomar
