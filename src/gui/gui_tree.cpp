/*
 * Fills, filters and sorts the rows of the events list. A fill empties the widget, takes
 * identifiers and cell texts from the row cache in the view, inserts the run times that pass the
 * filters and repeats the last heading sort. Sorting only moves the rows that the last fill left
 * there, with keys read from the run times in _runtime_by_item rather than from the cell texts.
 * Identifier text order equals list order, which both the lookup by identifier and the breaking of
 * ties rely on.
 */
#include "gui/gui_tree.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "util/text.h"

namespace tallomar {
namespace {

// Row identifiers of a fixed width, so that their text order is their number's.
std::string _item_id(std::size_t number) {
    // Number 12 gives "I0000000012". Without the zeros "I10" would sort before "I2", and
    // ItemMap::find, which searches by halving, would miss rows.
    std::string id(11, 'I');
    put_digits(id.data() + 1, number, 10);
    return id;
}

const std::string& _group_of(const RunTime& rt) {
    static const std::string none;
    return rt.event ? rt.event->group : none;
}

const std::string& _name_of(const RunTime& rt) {
    static const std::string none;
    return rt.event ? rt.event->name : none;
}

// Whether each event's "{name} {group}" holds the search text; computed once per event.
class SearchMatcher {
public:
    // Trimming here turns a search of blanks into an empty one, which matches everything.
    explicit SearchMatcher(std::string_view search) : search_(trim(unicode_lower(search))) {}

    bool matches(const RunTime& rt) {
        if (search_.empty()) return true;
        const Event* event = rt.event.get();
        const auto [it, inserted] = cache_.try_emplace(event, false);
        // Name and group are searched as one text, so "news sport" finds an event "Evening News"
        // of group "Sport". Run times without an event share the null key.
        if (inserted) it->second = unicode_lower(_name_of(rt) + " " + _group_of(rt)).find(search_) != std::string::npos;
        return it->second;
    }

private:
    std::string search_;
    std::unordered_map<const Event*, bool> cache_;
};

// The search runs last, so rows already rejected cost no lower-casing.
bool _passes(const RunTime& rt, std::string_view group, bool only_conflicts, SearchMatcher& search) {
    if (group != "All" && _group_of(rt) != group) return false;
    if (only_conflicts && !rt.conflict) return false;
    return search.matches(rt);
}

void _clear(TreeView& view) {
    view._runtime_by_item.clear();
    view.tree.call({"delete", view.tree.call({"children", ""})});
}

// The four cell texts of a row as one Tcl list.  Events and conflict counts
// recur through a week, so their texts are made once per fill.
class CellTexts {
public:
    tk::Obj row(const RunTime& rt) {
        // The reference stays good while other texts are cached, since an unordered_map does not
        // move its elements. The list must follow the order of TREE_COLUMNS.
        const EventTexts& texts = event(rt);
        return tk::Obj::list({status(rt), start(rt.start), texts.group, texts.name});
    }

private:
    // "DD.MM.YYYY hh:mm:ss"; a week's starts come day by day, so the date's
    // part is written once per day.
    tk::Obj start(const DateTime& time) {
        // date_ is empty before the first row, so the first call writes the whole text; a row of
        // the same day then only overwrites the time.
        if (!date_ || !time.same_date(*date_)) {
            date_ = time.date();
            const std::string text = time.dotted_date_time();
            std::copy(text.begin(), text.end(), start_.begin());
        }
        // For 18:05:00 the digits go to offsets 11, 14 and 17, behind the ten characters of the
        // date and a blank; the colons stay from the full text.
        put_digits(start_.data() + 11, static_cast<std::uint64_t>(time.hour()), 2);
        put_digits(start_.data() + 14, static_cast<std::uint64_t>(time.minute()), 2);
        put_digits(start_.data() + 17, static_cast<std::uint64_t>(time.second()), 2);
        return tk::Obj(std::string_view(start_.data(), start_.size()));
    }

    struct EventTexts {
        tk::Obj group, name;
    };
    const tk::Obj& status(const RunTime& rt) {
        // -1 stands for OK, so that a conflict with a count of 0 keeps a text of its own.
        const std::int64_t key = rt.conflict ? std::int64_t{rt.conflict_count} : -1;
        auto it = statuses_.find(key);
        if (it == statuses_.end()) it = statuses_.emplace(key, tk::Obj(_status_text(rt))).first;
        return it->second;
    }
    const EventTexts& event(const RunTime& rt) {
        auto it = events_.find(rt.event.get());
        if (it == events_.end()) it = events_.emplace(rt.event.get(), EventTexts{_group_of(rt), _name_of(rt)}).first;
        return it->second;
    }
    std::unordered_map<std::int64_t, tk::Obj> statuses_;
    std::unordered_map<const Event*, EventTexts> events_;
    std::optional<DateTime> date_;
    std::array<char, 19> start_{};
};

// Compares the pointers, not the records, so a repeated fill costs one pass over the list; a
// record changed in place counts as the same.
bool _same_list(const RunTimeList& a, const RunTimeList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The identifiers and cell texts of this list, made anew only for another list.
const RowCache& _rows_of(TreeView& view, const RunTimeList& runtimes) {
    RowCache& rows = view._rows;
    if (_same_list(rows.runtimes, runtimes)) return rows;
    rows = RowCache{};
    CellTexts cells;
    rows.ids.reserve(runtimes.size());
    rows.id_objs.reserve(runtimes.size());
    rows.values.reserve(runtimes.size());
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        rows.ids.push_back(_item_id(i + 1));
        rows.id_objs.emplace_back(rows.ids.back());
        rows.values.push_back(cells.row(*runtimes[i]));
    }
    // Set last: if making a text throws, the cache does not claim a list whose rows are only half
    // made.
    rows.runtimes = runtimes;
    return rows;
}

using Row = std::pair<const std::string*, const RunTime*>;
using RowOrder = std::function<bool(const Row&, const Row&)>;

// Key order of one column, equal keys by identifier.
RowOrder _row_order(std::string_view column) {
    // std::sort may swap equal elements, so every order ends with the identifier, which is unique;
    // refills then give the same sequence each time.
    const auto by_id = [](const Row& a, const Row& b) { return *a.first < *b.first; };
    if (column == "Start")
        return [by_id](const Row& a, const Row& b) {
            if (a.second->start != b.second->start) return a.second->start < b.second->start;
            return by_id(a, b);
        };
    if (column == "Status")
        return [by_id](const Row& a, const Row& b) {
            // Counts 10, none and 2 sort as 2, 10, none: a conflict goes before an OK row, and
            // counts are compared only between two conflicts.
            if (a.second->conflict != b.second->conflict) return a.second->conflict;
            if (a.second->conflict && a.second->conflict_count != b.second->conflict_count)
                return a.second->conflict_count < b.second->conflict_count;
            return by_id(a, b);
        };
    if (column == "Group" || column == "Event") {
        const auto text = column == "Group" ? &_group_of : &_name_of;
        return [by_id, text](const Row& a, const Row& b) {
            const int order = text(*a.second).compare(text(*b.second));
            return order != 0 ? order < 0 : by_id(a, b);
        };
    }
    throw std::invalid_argument("the events list has no column \"" + std::string(column) + "\"");
}

}  // namespace

std::string _status_text(const RunTime& rt) {
    if (!rt.conflict) return "\u2713 OK";
    return "\u26A0 Possible conflict (" + std::to_string(rt.conflict_count) + ")";
}

void populate_tree(TreeView& view, const RunTimeList& runtimes, std::string_view group, bool only_conflicts,
                   std::string_view search) {
    _clear(view);
    const RowCache& rows = _rows_of(view, runtimes);
    SearchMatcher matcher(search);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < runtimes.size(); ++i)
        if (_passes(*runtimes[i], group, only_conflicts, matcher)) shown.push_back(i);

    view._runtime_by_item.reserve(shown.size());
    // Indexes rise, so the identifiers do too, as ItemMap needs; a filter just leaves gaps, as in
    // rows 1, 4 and 6.
    for (const std::size_t i : shown) view._runtime_by_item.push_back(rows.ids[i], runtimes[i]);
    // Rows go in last to first, each at the top: appending at the end would
    // walk the whole list of rows for every row.
    const tk::Obj conflict_tags = tk::Obj::list({"conflict"});
    const tk::Obj no_tags = tk::Obj::list({});
    // One command is reused for all rows: slots 5, 7 and 9 hold the values of -id, -values and
    // -tags, and the 0 in slot 3 is the top position.
    std::vector<tk::Obj> words{view.tree.path(), "insert", "", 0, "-id", "", "-values", "", "-tags", ""};
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        words[5] = rows.id_objs[*it];
        words[7] = rows.values[*it];
        words[9] = runtimes[*it]->conflict ? conflict_tags : no_tags;
        view.tree.interpreter().call(words);
    }
    // Searching and filtering keep the order of the last heading click.
    if (!view.sorted_column.empty()) sort_column(view, view.sorted_column, view.sorted_reverse);
    // An empty list says why.
    tk::Interpreter& interp = view.tree.interpreter();
    if (shown.empty()) {
        view.empty_note.configure({{"-text", runtimes.empty() ? "No starts this week" : "No starts match the filters"}});
        interp.call({"place", view.empty_note.path(), "-in", view.tree.path(), "-relx", 0.5, "-y", 60, "-anchor", "n"});
    } else {
        interp.call({"place", "forget", view.empty_note.path()});
    }
}

RunTimeList filtered_runtimes(const RunTimeList& runtimes, std::string_view group, bool only_conflicts,
                              std::string_view search) {
    SearchMatcher matcher(search);
    RunTimeList shown;
    for (const RunTimePtr& rt : runtimes)
        if (_passes(*rt, group, only_conflicts, matcher)) shown.push_back(rt);
    return shown;
}

void sort_column(TreeView& view, std::string_view column, bool reverse) {
    const RowOrder order = _row_order(column);
    std::vector<Row> rows;
    rows.reserve(view._runtime_by_item.size());
    for (const auto& [id, rt] : view._runtime_by_item) rows.emplace_back(&id, rt.get());
    std::sort(rows.begin(), rows.end(), order);
    if (reverse) std::reverse(rows.begin(), rows.end());

    std::vector<tk::Obj> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows) ids.emplace_back(*row.first);
    // Giving the root its children anew moves the rows in one call. Tk detaches items that the
    // list leaves out, so it has to name every row.
    view.tree.call({"children", "", tk::Obj::list(ids)});
    // After an ascending sort the next click gets 1, after a descending one 0; the other headings
    // keep their commands.
    if (!view.sort_command.empty())
        view.tree.call({"heading", column,
                        "-command", tk::Obj::list({view.sort_command, column, reverse ? 0 : 1})});
    // The sorted heading shows the direction.
    view.sorted_column = std::string(column);
    view.sorted_reverse = reverse;
    for (const char* name : view.columns)
        view.tree.call({"heading", name, "-text",
                        std::string(name) + (name == column ? (reverse ? " \u25BC" : " \u25B2") : "")});
}

}  // namespace tallomar
