// tallomar-website.exe: the stand-alone page generator, a console program.
#include "app/windows_console.h"
#include "public/website_generator.h"

int main() {
    tallomar::windows::use_utf8_console();
    return tallomar::PublicCalendarWebsiteGenerator::main(tallomar::windows::utf8_arguments());
}
