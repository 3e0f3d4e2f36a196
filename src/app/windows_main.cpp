// tallomar.exe: the program without a console window of its own.
#include "app/scheduler.h"
#include "app/windows_console.h"

int main() {
    return tallomar::windows::run_windowed([] { return tallomar::main(tallomar::windows::utf8_arguments()); },
                                           L"Tallomar");
}
