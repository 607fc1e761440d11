#pragma once
// A file dropped onto the window, taken by its extension as a file named on
// the command line is: a tape (.k7) inserted, a cartridge (.m5) put in, a
// snapshot (.m6s) loaded, each as the menus and F8 do it, with the message
// on the picture; the choosers then start from it. Anything else is refused
// with a message, the machine as it was. True when the file was taken.
#include <string>

bool insert_dropped_file(const std::string& path);
