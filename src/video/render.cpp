#include "video/render.h"

// The display modes are decoded here.
void render_position(std::uint32_t) {}
