// The one owner of settings.json while a program runs: it reads the file,
// hands out the typed settings, and saves a change by writing only the keys
// that change touched into the file as it is on disk at that moment, so that
// what was edited by hand in between, keys this program does not know and
// the order of all of them survive.  Whoever shows a setting hears of its
// changes from the store instead of reading the file again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "source/config.h"
#include "util/errors.h"

namespace tallomar {

// A change of the settings could not be saved: "{file} could not be saved:
// {reason}".  Nothing changed, in the file or in the store.
class SettingsSaveError : public FileError {
public:
    using FileError::FileError;
};

class SettingsStore {
public:
    // Runs after the held settings changed, with them as they were and are.
    using Listener = std::function<void(const Settings& before, const Settings& after)>;

    // Ends a listener's hearing when it ends (or is reset); may outlive the store.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class SettingsStore;
        struct Listeners;
        Subscription(std::weak_ptr<Listeners> listeners, int id) : listeners_(std::move(listeners)), id_(id) {}
        std::weak_ptr<Listeners> listeners_;
        int id_ = 0;
    };

    // The settings of `path` as load_settings reads them (and throws).
    explicit SettingsStore(std::string path = SETTINGS_FILE);
    // Settings read from `path` already (or made for it).
    explicit SettingsStore(Settings settings, std::string path = SETTINGS_FILE);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const Settings& settings() const { return settings_; }
    const std::string& path() const { return path_; }

    // Applies `edit` to a copy of the settings.  When that changes nothing,
    // nothing is written.  Otherwise the keys it set, changed or removed are
    // applied to the file as it is now (read, change, atomic replace; without
    // a file, the whole settings are written), the held settings become the
    // file's as written and the listeners hear of the change.  Throws
    // SettingsSaveError when the file cannot be read back as a JSON object or
    // cannot be written: then nothing changes.
    void save(const std::function<void(Settings&)>& edit);

    // Reads the file again: its settings replace the held ones, and the
    // listeners hear of it when anything differs.  Without a file the held
    // settings stay.  Throws what load_settings throws; nothing changes then.
    const Settings& reload();

    // `listener` hears of every change of the held settings from now on,
    // until the subscription ends.
    [[nodiscard]] Subscription subscribe(Listener listener);

private:
    void _replace(Settings next);

    std::string path_;
    Settings settings_;
    std::shared_ptr<Subscription::Listeners> listeners_;
};

}  // namespace tallomar
