/*
 * Lists code pages, each with event names decoded from the file's bytes, and stores the picked one
 * in the settings. Opening reads the file, fills rows_ and builds the window from them; accept()
 * saves the selected row's id and closes. The Tk window comes and goes while the object stays:
 * window_ and list_ hold fixed paths, and Tk is asked each time whether the window exists.
 */
#include "gui/encoding_dialog.h"

#include "source/code_page_preview.h"
#include "source/file_encoding.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {
namespace {

constexpr const char* kNoEvents = "(no events)";
// The names each row shows.
constexpr std::size_t kPreviewNames = 3;

// The toplevel "." must become an empty prefix, since its child is ".encoding" and not
// "..encoding"; below a toplevel ".main" the result is ".main.encoding".
std::string window_path(const tk::Widget& widget) {
    const std::string top = widget.interpreter().call({"winfo", "toplevel", widget.path()}).text();
    return (top == "." ? "" : top) + ".encoding";
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " \u00b7 ") + one_line(name);
    return out.empty() ? kNoEvents : out;
}

}  // namespace

EncodingDialog::EncodingDialog(const tk::Widget& owner, SettingsStore& settings, tk::Dialogs& dialogs)
    : owner_(owner),
      settings_(settings),
      dialogs_(dialogs),
      window_(owner.interpreter(), window_path(owner)),
      list_(owner.interpreter(), window_.path() + ".body.list") {}

// Once the main window is gone its children are gone with it, so nothing is left to close. Errors
// from Tk are dropped here, because an exception leaving a destructor ends the program.
EncodingDialog::~EncodingDialog() {
    try {
        if (owner_.interpreter().main_window_exists()) close();
    } catch (const std::exception&) {
    }
}

bool EncodingDialog::is_open() const {
    return owner_.interpreter().call({"winfo", "exists", window_.path()}).to_bool();
}

void EncodingDialog::open(const std::string& path, const std::string& current) {
    tk::Interpreter& interp = owner_.interpreter();
    if (!is_open()) {
        std::string bytes;
        try {
            // Read before anything is built: a failure leaves no half-made window and keeps rows_
            // as they were.
            bytes = read_file(path);
        } catch (const std::exception& error) {
            dialogs_.show_error(ENCODING_WINDOW_TITLE, "The scheduler file could not be read.\n\n" + describe_error(error));
            return;
        }
        // Must be filled before _build_window(), which takes both the list's height and its items
        // from rows_.
        rows_.clear();
        for (const std::string& code_page : offered_code_pages())
            rows_.emplace_back(code_page, joined(first_event_names(path, bytes, code_page, kPreviewNames)));
        _build_window(path);
        select(current);
    }
    interp.call({"wm", "deiconify", window_.path()});
    interp.call({"raise", window_.path()});
    interp.call({"focus", list_.path()});
}

void EncodingDialog::_build_window(const std::string& path) {
    tk::Interpreter& interp = owner_.interpreter();
    interp.call({"toplevel", window_.path()});
    interp.call({"wm", "withdraw", window_.path()});
    interp.call({"wm", "title", window_.path(), ENCODING_WINDOW_TITLE});
    interp.call({"wm", "transient", window_.path(), interp.call({"winfo", "toplevel", owner_.path()})});
    const tk::Widget body = tk::Widget::create(window_, "ttk::frame", "body", {{"-padding", 12}});
    body.pack({{"-fill", "both"}, {"-expand", 1}});
    tk::Widget::create(body, "ttk::label", "intro",
                       {{"-text", one_line(path) + " is not UTF-8 text. Choose the code page in which its names "
                                                    "read as words:"},
                        {"-wraplength", 560}})
        .pack({{"-fill", "x"}, {"-pady", tk::Obj::list({0, 8})}});
    // Packed before the list, so the buttons get their space first and a window made smaller
    // shrinks the list instead.
    const tk::Widget buttons = tk::Widget::create(body, "ttk::frame", "buttons");
    buttons.pack({{"-side", "bottom"}, {"-fill", "x"}, {"-pady", tk::Obj::list({8, 0})}});
    interp.call({"ttk::treeview", list_.path(), "-columns", tk::Obj::list({"names"}), "-show", "tree headings",
                 "-selectmode", "browse", "-height", static_cast<std::int64_t>(rows_.size())});
    list_.call({"heading", "#0", "-text", "Code page"});
    list_.call({"heading", "names", "-text", "The first events read as"});
    list_.call({"column", "#0", "-width", 130, "-stretch", 0});
    list_.call({"column", "names", "-width", 440});
    // The code page doubles as the item's id, which is how select() names a row and selected()
    // gets the code page back without a lookup.
    for (const auto& [code_page, preview] : rows_)
        list_.call({"insert", "", "end", "-id", code_page, "-text", code_page, "-values", tk::Obj::list({preview})});
    list_.pack({{"-fill", "both"}, {"-expand", 1}});
    const std::string cancel = window_.command([this] { close(); });
    const std::string use = window_.command([this] { accept(); });
    tk::Widget::create(buttons, "ttk::button", "cancel", {{"-text", "Cancel"}, {"-command", cancel}})
        .pack({{"-side", "right"}});
    tk::Widget::create(buttons, "ttk::button", "use", {{"-text", "Use This Code Page"}, {"-command", use}})
        .pack({{"-side", "right"}, {"-padx", 6}});
    list_.bind("<Double-Button-1>", [this] { accept(); });
    interp.call({"wm", "protocol", window_.path(), "WM_DELETE_WINDOW", cancel});
    window_.bind("<Escape>", [this] { close(); });
    window_.bind("<Return>", [this] { accept(); });
    interp.call({"::tk::PlaceWindow", window_.path(), "widget", interp.call({"wm", "transient", window_.path()})});
}

// Case is ignored in the comparison, but the row's own spelling is selected: asked for "CP1251", a
// row "cp1251" is chosen and selected() gives "cp1251". The focus item is set too, so that the
// arrow keys start from this row.
void EncodingDialog::select(const std::string& code_page) {
    for (const auto& [name, preview] : rows_) {
        if (unicode_lower(name) != unicode_lower(code_page)) continue;
        list_.call({"selection", "set", tk::Obj::list({name})});
        list_.call({"focus", name});
        list_.call({"see", name});
        return;
    }
}

std::string EncodingDialog::selected() const {
    // The list exists only while the window does, so a closed window has to be answered before Tk
    // is asked for the selection.
    if (!is_open()) return "";
    const std::vector<tk::Obj> selection = list_.call({"selection"}).elements();
    return selection.empty() ? "" : selection.front().text();
}

// Closing comes last: without a selection, or when saving fails, the window stays open for another
// try.
bool EncodingDialog::accept() {
    const std::string code_page = selected();
    if (code_page.empty()) return false;
    try {
        settings_.save([&](Settings& settings) { settings.admin_sdl_encoding = code_page; });
    } catch (const SettingsSaveError& error) {
        dialogs_.show_error(ENCODING_WINDOW_TITLE,
                            "The code page could not be saved in settings.json.\n\n" + describe_error(error));
        return false;
    }
    close();
    return true;
}

void EncodingDialog::close() {
    if (is_open()) window_.destroy();
}

}  // namespace tallomar
