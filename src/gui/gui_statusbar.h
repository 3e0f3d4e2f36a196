// The status bar: counts and dates of the shown week.
#pragma once

#include "gui/tk/widget.h"
#include "source/models.h"

namespace tallomar {

// Packs the status label at the bottom of `window`, with empty text.
tk::Widget create_statusbar(const tk::Widget& window);

// "OK: {ok}    |    Conflicts: {conflicts}    |    Events: {events}    |    RunTimes: {runtimes}    |    Week: {first} - {last}"
// and, when a note is given, "    |    {note}".
void refresh_statusbar(const tk::Widget& status, const RunTimeList& runtimes, const std::string& note = "");

}  // namespace tallomar
