// Watching what a program asks of a widget: the widget's command is renamed
// and a command of the widget's name takes its place, sees every call first,
// then passes it on.  The widget behaves as before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/tk/interpreter.h"

namespace tallomar::testing {

// `before` sees the words after the widget's path ("delete", "all"); what it
// throws fails the call, as an error of the widget would.
inline void spy_on_widget(tk::Interpreter& interp, const std::string& path,
                          std::function<void(const std::vector<tk::Obj>& args)> before) {
    const std::string real = path + "_watched";
    interp.call({"rename", path, real});
    interp.create_command(path, [&interp, real, before = std::move(before)](const std::vector<tk::Obj>& args) {
        before(args);
        std::vector<tk::Obj> words{real};
        words.insert(words.end(), args.begin(), args.end());
        return interp.call(words);
    });
}

}  // namespace tallomar::testing
