#include "gui/tk/bundled_scripts.h"

namespace tallomar::tk {

// The installed Tcl and Tk find their own scripts.
void use_bundled_scripts() {}

}  // namespace tallomar::tk
