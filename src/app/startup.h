#pragma once
// Start-up of the machine: the banner, the key wait, the banks of emulated
// memory with their initial contents and mapping, the six ROM images and the
// two patches that route the monitor's tape reading to our cassette service.
#include <string>

// Allocates (once) and initialises every bank, the initial page mapping and
// the register start values. Tests call it again to get a fresh machine.
void allocate_banks(bool announce = true);

// Reads the six images from dir; on a missing one prints the message on the
// error stream, with an account of every directory searched, and exits with
// status 1. A short image is padded with 0xFF and warned of.
void load_rom_images(const std::string& dir);

void patch_monitor();
// The banner, with the quick help and the key prompt; it names the directory
// the images are read from. Printed on standard output, and drawn in the
// window while the start-up waits for a key.
std::string banner_text(const std::string& rom_dir);
void print_banner(const std::string& banner);

// Steps 5 (tables) of start-up, for tests that want a machine without files.
void build_tables();
