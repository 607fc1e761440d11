#pragma once
// The --tape and --cart flags: the tape inserted and the cartridge loaded at
// start exactly as the menu choices do.

// Called once, after the ROM images are loaded. A file that cannot be opened
// is a one-line error on the error stream and exit status 2: a flag the user
// typed deserves an answer, unlike the silent menu path.
void insert_start_media();
