// The stand-alone website generator: writes index.html of the current week
// into the export folder and opens it in the browser.  Takes no arguments.
#include "public/website_generator.h"

int main() { return tallomar::PublicCalendarWebsiteGenerator::main(); }
