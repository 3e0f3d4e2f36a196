// The scheduler file reader, the week computation and the conflict analysis
// on arbitrary file content.  Run times must be sorted and inside the week,
// and the conflict marks must agree with the starts they describe.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>

#include "fuzz_support.h"
#include "schedule/scheduler_controller.h"
#include "source/config.h"
#include "source/database.h"
#include "util/errors.h"

using namespace tallomar;

namespace {

void check_runtimes(const RunTimeList& runtimes, DateTime week_start, DateTime week_end) {
    std::map<DateTime, std::int64_t> starts;
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        const RunTime& runtime = *runtimes[i];
        fuzz::check(runtime.start >= week_start && runtime.start <= week_end, "a run time outside the week");
        if (i > 0) fuzz::check(runtimes[i - 1]->start <= runtime.start, "run times not sorted by start");
        ++starts[runtime.start];
    }
    for (const RunTimePtr& runtime : runtimes) {
        const std::int64_t sharing = starts[runtime->start];
        fuzz::check(runtime->conflict == (sharing > 1), "conflict flag disagrees with the starts");
        fuzz::check(runtime->conflict_count == (sharing > 1 ? sharing : 0), "conflict count disagrees");
        fuzz::check(static_cast<std::int64_t>(runtime->conflict_events.size()) == (sharing > 1 ? sharing - 1 : 0),
                    "wrong number of conflicting run times");
        for (const RunTime* other : runtime->conflict_events)
            fuzz::check(other != runtime.get() && other->start == runtime->start, "a conflict with another start");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("Admin.sdl");
    fuzz::write_bytes(path, data, size);
    Settings settings = Settings{};
    settings.admin_sdl = path;
    std::ostringstream report;
    std::ostringstream warnings;  // the code page of content that is not UTF-8, among others
    EventList events;
    try {
        events = Database(settings, warnings).load_events();
    } catch (const SchedulerFileError&) {
        return 0;  // not text (UTF-16 without a byte-order mark, UTF-32, NULs), or no event section
    }
    SchedulerController controller(std::move(events), fuzz::fixed_now, report, warnings);
    try {
        const RunTimeList runtimes = controller.refresh();
        check_runtimes(runtimes, *controller.engine.week_start, *controller.engine.week_end);
    } catch (const ScheduleError&) {
        // An event whose timing the week computation cannot use.
    }
    return 0;
}
