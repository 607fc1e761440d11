#include "app/host.h"

Host host{};
