#include "platform/host.h"

Host host{};
