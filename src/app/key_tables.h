#pragma once
// The keyboard's tables from the user's remapping file.

// Defaults, then "remap.key" from the current directory when it opens
// (apply_remap_text reads its entries). Only the first megabyte of the file
// is read. The machine's keyboard_hooks.load_tables.
void load_key_tables();
void load_key_tables(const char* path);
