// tallomar-website.exe: the stand-alone page generator, a console program.
#include "app/windows_console.h"
#include "app/website_command.h"

int main() {
    tallomar::windows::use_utf8_console();
    return tallomar::website_main(tallomar::windows::utf8_arguments());
}
