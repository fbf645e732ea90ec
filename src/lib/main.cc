#include "lib/startup.h"

// All startup work happens in desktop_main; main only calls it.
int main() { tallyvane::lib::desktop_main(); }
