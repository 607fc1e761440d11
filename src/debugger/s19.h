#pragma once
// The debugger's loader of Motorola S-record files. Only S1 records (data
// with a 16-bit address) are loaded; every other record type is passed over.
// Each byte goes through the processor's own store, so screen memory shows
// it, I/O registers take it and ROM pages drop it. Checksums are neither
// stored nor checked. The record and its bytes are printed at the console's
// cursor as they load.

// 0 when the file was read, -1 when it cannot be used: not there, not a
// regular file, larger than any S-record file of 64 KB could be, or a read
// error. The reason is printed with the name.
int load_s19(const char* file_name);
