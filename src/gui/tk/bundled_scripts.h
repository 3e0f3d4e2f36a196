// Where Tcl and Tk find their own scripts (init.tcl, tk.tcl, encodings) when
// they travel with the program instead of being installed system-wide.
#pragma once

namespace tallomar::tk {

// On Windows: when lib/tcl8.6/init.tcl lies in the program's own folder, points
// Tcl there (TCL_LIBRARY) and Tk at lib/tk8.6 beside it (TK_LIBRARY), whatever
// those variables held, so the folder works wherever it is copied and never
// picks up another Tcl's scripts.  Elsewhere the installed Tcl/Tk find their
// own.  Call before Tcl starts.
void use_bundled_scripts();

}  // namespace tallomar::tk
