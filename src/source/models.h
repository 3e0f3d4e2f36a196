// The two records shared across the program: a scheduler event as read from
// the scheduler file, and one start of an event within a computed week.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/date_time.h"

namespace tallomar {

// Keys and values in order of first appearance; setting a present key replaces
// its value in place.  An index beside the order finds a key in constant time,
// so a section of many keys is read in linear time.
class OrderedStringMap {
public:
    using Item = std::pair<std::string, std::string>;

    void set(const std::string& key, const std::string& value);
    const std::string* find(const std::string& key) const;
    const std::vector<Item>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool operator==(const OrderedStringMap& other) const { return items_ == other.items_; }

private:
    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;  // key -> position in items_
};

// One section of the scheduler file as the file has it: its lines, a view into
// the file's text, which every section read from that file shares and keeps.
// An event keeps its section so, and reading a file copies only the fields;
// the section's keys and values are read from its lines when asked for.
class Section {
public:
    Section() = default;
    Section(std::shared_ptr<const std::string> text, std::string_view lines)
        : text_(std::move(text)), lines_(lines) {}
    // A section of these lines alone, such as "Seconds=60\n".
    explicit Section(std::string lines)
        : text_(std::make_shared<const std::string>(std::move(lines))), lines_(*text_) {}

    std::string_view lines() const { return lines_; }
    // Every key of the section with its value, by the reading rules of the file.
    OrderedStringMap map() const;

private:
    std::shared_ptr<const std::string> text_;  // holds what lines_ views
    std::string_view lines_;
};

// One scheduler event.  Created once by the loader and never changed.
struct Event {
    std::string id;
    std::string name;
    std::string filename;
    std::string group;
    bool enabled = false;
    std::string datetime;
    bool use_date = false;
    bool every_year = false;
    bool use_days_of_week = false;
    std::string days;
    std::string hours;
    std::string minutes;
    std::int64_t seconds = 0;
    std::int64_t time_type = 0;
    bool immediately = false;
    std::int64_t repeat = 0;
    std::int64_t repeat_period = 0;
    std::int64_t repeat_count = 0;
    std::int64_t repeat_limit = 0;
    std::string back_color;
    std::string font_color;
    std::int64_t priority = 0;
    std::string description;
    Section raw_data;  // every key and value of the section: raw_data.map()
};

// Events are shared, never copied: every run time refers to its event.
using EventPtr = std::shared_ptr<const Event>;
using EventList = std::vector<EventPtr>;

struct RunTime;

// The other run times of a list that start at the same second as one run time,
// in the analyser's order.  All members of a same-second group share one list
// of the group, and each member's view only leaves out its own place: a group
// of k run times costs k pointers, not k * (k - 1).
class ConflictEvents {
public:
    using value_type = const RunTime*;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const RunTime*;
        using difference_type = std::ptrdiff_t;
        using pointer = const RunTime* const*;
        using reference = const RunTime* const&;

        iterator() = default;
        reference operator*() const { return *at_; }
        iterator& operator++() {
            if (++at_ == skip_) ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        friend class ConflictEvents;
        iterator(pointer at, pointer skip) : at_(at), skip_(skip) {}
        pointer at_ = nullptr;
        pointer skip_ = nullptr;
    };
    using const_iterator = iterator;

    ConflictEvents() = default;
    // The group `members` (group_size run times, shared by all of them) as
    // seen from its member at `own_place`.
    ConflictEvents(std::shared_ptr<const RunTime* const> members, std::uint32_t group_size, std::uint32_t own_place)
        : members_(std::move(members)), group_size_(group_size), own_place_(own_place) {}

    std::size_t size() const { return group_size_ > 0 ? group_size_ - 1 : 0; }
    bool empty() const { return size() == 0; }
    const RunTime* operator[](std::size_t i) const { return members_.get()[i < own_place_ ? i : i + 1]; }
    const RunTime* front() const { return (*this)[0]; }
    iterator begin() const {
        if (empty()) return end();
        return {members_.get() + (own_place_ == 0 ? 1 : 0), members_.get() + own_place_};
    }
    iterator end() const { return {members_.get() + group_size_, nullptr}; }
    void clear() { *this = ConflictEvents(); }

private:
    std::shared_ptr<const RunTime* const> members_;
    // A week's run times stay far below 2^32 (that many records would take
    // hundreds of GB), so the view keeps its record small.
    std::uint32_t group_size_ = 0;
    std::uint32_t own_place_ = 0;
};

// One start of an event within the computed week.
struct RunTime {
    RunTime(EventPtr event, DateTime start, DateTime end) : event(std::move(event)), start(start), end(end) {}

    EventPtr event;
    DateTime start;
    DateTime end;

    // Conflict marks, written only by the analyser.  The count is the size
    // of the same-second group, which stays below 2^32 like the whole list;
    // with it the record fills one 64-byte cache line.
    bool conflict = false;
    std::uint32_t conflict_count = 0;
    // The other run times of the same list with the same start; they belong to
    // the same list, so they live exactly as long as this record does.
    ConflictEvents conflict_events;
};
// A week can hold millions of records, and every pass over them is a trip
// through memory.
static_assert(sizeof(void*) != 8 || sizeof(RunTime) == 64, "a run-time record fills one cache line");

// Run times have identity: lists hold shared records, so copies of a list (a
// view's sorted order, a tab's kept week) refer to the very same records.  The
// week computation puts all records of a list into one shared block, so the
// handles cost no allocation of their own.
using RunTimePtr = std::shared_ptr<RunTime>;
using RunTimeList = std::vector<RunTimePtr>;

}  // namespace tallomar
