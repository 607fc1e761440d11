#include "devices/cassette.h"

void cassette_read_bit() {}
