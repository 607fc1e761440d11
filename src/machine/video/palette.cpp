#include "video/palette.h"

#include "memory/pages.h"


static constexpr std::array<PcColour, palette_table_size> initial_palette_table = {{
    {0, 0, 0},                                                      // border
    {63, 0, 0},   {0, 63, 0},   {0, 0, 63},   {63, 63, 0},          // colours 0..3
    {0, 63, 63},  {63, 0, 63},  {32, 0, 0},   {0, 32, 0},           // 4..7
    {0, 0, 32},   {32, 32, 0},  {0, 32, 32},  {32, 0, 32},          // 8..11
    {32, 32, 32}, {63, 63, 63}, {0, 0, 0},    {0, 0, 0},            // 12..15
    {0, 0, 0},                                                      // black, wide border
    {63, 63, 63},                                                   // white
    {0, 0, 63},   {0, 63, 63},                                      // menu colours
    {0, 0, 63},   {51, 62, 57},
}};

PaletteState palette_state{{}, 0, 0, initial_palette_table};

void reset_palette()
{
    palette_state.bytes.fill(0);
    palette_state.pointer = 0;
    palette_state.border = 0;
    palette_state.table = initial_palette_table;
}

// The debugger's text screen saved the PC palette into the table when it came
// up, and the screen_setup that ends it loads the table back: a colour that a
// program stepped in the debugger writes meanwhile must reach the table too,
// or the picture would come back with the colours of before.
static void set_shown_colour(int index, PcColour colour)
{
    set_pc_colour(index, colour);
    if (screen_kind == ScreenKind::Text)
        palette_state.table[index] = colour;
}

void set_colour(int n, std::uint32_t value)
{
    const PcColour colour{level_table[value & 0x0F], level_table[(value >> 4) & 0x0F],
                          level_table[(value >> 8) & 0x0F]};
    set_shown_colour(n + 1, colour);
    if (n == palette_state.border)
        set_shown_colour(0, colour);
}

void set_border(int n)
{
    set_shown_colour(0, get_pc_colour(n + 1));
    palette_state.border = static_cast<std::uint8_t>(n);
}

static void show_pointer()
{
    memory.io_page[0x7DB] = palette_state.pointer;
    memory.io_page[0x7DA] = palette_state.bytes[palette_state.pointer];
}

void palette_data_write(std::uint8_t value)
{
    const int p = palette_state.pointer;
    if (p & 1)
        palette_state.bytes[p] = static_cast<std::uint8_t>(0xE0 | (value & 0x0F));
    else
        palette_state.bytes[p] = value;
    const int n = p >> 1;
    set_colour(n, (palette_state.bytes[2 * n + 1] << 8) | palette_state.bytes[2 * n]);
    palette_state.pointer = static_cast<std::uint8_t>((p + 1) & 31);
    show_pointer();
}

void set_palette_pointer(std::uint8_t value)
{
    palette_state.pointer = value & 0x1F;
    show_pointer();
}

void save_palette_table(int first, int last)
{
    for (int i = first; i <= last; ++i)
        palette_state.table[i] = get_pc_colour(i);
}

void load_palette_table(int first, int last)
{
    for (int i = first; i <= last; ++i)
        set_pc_colour(i, palette_state.table[i]);
}
