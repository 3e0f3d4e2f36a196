#include "app/scheduler.h"

int main() { return tallomar::main(); }
