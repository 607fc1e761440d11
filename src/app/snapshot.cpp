/*
 * Packs the machine's whole state into a block of bytes and puts it back, for files on disk and
 * for snapshots kept in memory. The table called sections drives both directions: a row has a
 * write, a read and an apply function for one part of the machine. A restore checks the header and
 * directory, reads each section into the shared object staged, and applies them only when all have
 * passed, so refused bytes leave the running machine as it was. Because staged and the two with_
 * flags are shared, one capture or restore must end before the next begins.
 */
#include "app/snapshot.h"
#include "app/snapshot_sections.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/crc32.h"
#include "app/files.h"
#include "app/output_file.h"
#include "app/rewind.h"
#include "app/rom_images.h"
#include "app/text.h"
#include "app/thumbnail.h"
#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "app/image_file.h"
#include "devices/keyboard.h"
#include "devices/memo5.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "video/palette.h"
#include "video/screen.h"
#include "app/sound_voice.h"
#include "app/frame_loop.h"

namespace {

constexpr char magic[8] = {'M', 'O', '6', 'S', 'N', 'A', 'P', '\n'};
// The bytes after the letters are zero, and all eight are compared when a snapshot is read.
constexpr char machine_name[8] = {'M', 'O', '6'};
constexpr std::size_t name_size = 8;
// 8 + 4 + 8 + 4 = 24 bytes: magic, version, machine name and number of sections. With the
// checksum, a snapshot has at least 28.
constexpr std::size_t header_size = sizeof magic + 4 + sizeof machine_name + 4;
constexpr std::size_t checksum_size = 4;

// Everything a snapshot restores, read into here first: the machine is
// touched only once every section has been read without fault.
struct Staged {
    CpuState cpu;
    std::uint32_t frame_cycles;
    std::vector<std::uint8_t> ram, io_cells, cartridge_cells;
    // The page table holds pointers, which mean nothing in another run, so each of its 16 entries
    // is kept as a bank number and a page within that bank.
    std::array<std::uint8_t, 16> page_bank, page_index;
    std::array<bool, 16> video_pages;
    std::uint8_t system_register, window_bank_value;
    IoState io;
    PaletteState palette;
    std::array<PcColour, palette_table_size> shown_colours;
    ScreenState screen;
    std::uint64_t sample_number;
    MouseState mouse;
    SoundState sound;
    TapeState tape;
    // False when the snapshot was made without media; apply_tape then keeps the image that is
    // inserted now.
    bool tape_image_included;
    CartridgeState cartridge;
    FrameState frame;
    std::uint32_t tick_count;
    std::vector<std::pair<std::string, std::uint32_t>> roms;  // name and CRC-32
    Thumbnail thumbnail;
};
// This object outlives a restore, so a reader must overwrite or clear what an earlier snapshot
// left in it, as read_tape and read_roms do with their lists.
Staged staged;

// The images the last restored snapshot was made with other contents of.
std::string other_roms;

// Page table entries as bank and page: banks 0..7 RAM, 8..11 ROM, 12 the
// cartridge, 13 the I/O page, 14..15 the monitor.
constexpr int bank_count = 16;
// These numbers are stored in snapshots, so a change to the mapping would send the page table
// entries of existing files to other memory. id must lie in 0 to 15.
cell* bank_base(int id)
{
    if (id < 8)
        return memory.ram_bank[id];
    if (id < 12)
        return memory.rom_bank[id - 8];
    if (id == 12)
        return memory.cartridge_bank;
    if (id == 13)
        return memory.io_page;
    return memory.monitor_bank[id - 14];
}
// One page for the I/O page and the monitor banks, a full bank's worth for the others.
// write_memory searches within this size and read_memory uses it as the limit for the page number.
std::uint32_t bank_pages(int id) { return id >= 13 ? 1 : bank_cells / page_cells; }

// ---- the sections, each over its subsystem's struct ----

void write_cpu(SnapshotWriter& w)
{
    // The flags must be gathered into CC before it is written, or the snapshot could hold an old
    // value. apply_cpu does the reverse with unpack_cc.
    pack_cc();
    const CpuState& c = cpu_state;
    for (std::uint32_t r : {c.PC, c.A, c.B, c.X, c.Y, c.U, c.S, c.DP, c.CC})
        w.u16(r);
    w.u32(frame_cycles);
}

void read_cpu(SnapshotReader& r)
{
    CpuState& c = staged.cpu;
    // Fields that are not in the file get their defaults instead of what an earlier restore left.
    c = CpuState{};
    for (std::uint32_t* reg : {&c.PC, &c.A, &c.B, &c.X, &c.Y, &c.U, &c.S, &c.DP, &c.CC})
        *reg = r.u16();
    // All nine registers are stored at the same width, but these four are a byte wide, so they get
    // a second check: 0x00FF fits and 0x0100 does not.
    for (std::uint32_t* reg : {&c.A, &c.B, &c.DP, &c.CC})
        *reg = r.below(0x100, *reg);
    staged.frame_cycles = r.below(2 * cycles_per_frame, r.u32());
}

void write_memory(SnapshotWriter& w)
{
    for (cell* bank : memory.ram_bank)
        w.cells(bank, bank_cells);
    w.cells(memory.io_page, page_cells);
    // For each entry the bank that contains the pointer is searched, and the distance from the
    // bank's start, divided by page_cells, gives the page. A pointer 2 * page_cells into
    // memory.rom_bank[1] is written as bank 9, page 2.
    for (int p = 0; p < 16; ++p) {
        int id = 0;
        std::uint32_t index = 0;
        for (; id < bank_count; ++id) {
            const cell* base = bank_base(id);
            if (memory.page_table[p] >= base && memory.page_table[p] < base + bank_pages(id) * page_cells) {
                index = static_cast<std::uint32_t>(memory.page_table[p] - base) / page_cells;
                break;
            }
        }
        w.u8(static_cast<std::uint32_t>(id));
        w.u8(index);
    }
    for (bool flag : memory.video_page_flag)
        w.u8(flag);
    w.u8(memory.system_register);
    w.u8(memory.window_bank_value);
}

void read_memory(SnapshotReader& r)
{
    // The eight banks lie one after another here, bank b starting at b * bank_cells, which is how
    // apply_memory finds them.
    staged.ram.resize(8 * bank_cells);
    r.copy(staged.ram.data(), staged.ram.size());
    staged.io_cells.resize(page_cells);
    r.copy(staged.io_cells.data(), page_cells);
    for (int p = 0; p < 16; ++p) {
        const std::uint32_t id = r.below(bank_count, r.u8());
        staged.page_bank[p] = static_cast<std::uint8_t>(id);
        // The limit depends on the bank just read, so the bank has to be checked first.
        // apply_memory makes a pointer from the two numbers without another test.
        staged.page_index[p] = static_cast<std::uint8_t>(r.below(bank_pages(static_cast<int>(id)), r.u8()));
    }
    for (bool& flag : staged.video_pages)
        flag = r.below(2, r.u8());
    staged.system_register = static_cast<std::uint8_t>(r.u8());
    staged.window_bank_value = static_cast<std::uint8_t>(r.u8());
}

void write_pia(SnapshotWriter& w, const Pia& p)
{
    // The order of this list is the order in the file, and read_pia has to name the registers in
    // the same one.
    for (std::uint8_t v : {p.ORA, p.DDRA, p.CRA, p.ORB, p.DDRB, p.CRB})
        w.u8(v);
}

void read_pia(SnapshotReader& r, Pia& p)
{
    for (std::uint8_t* v : {&p.ORA, &p.DDRA, &p.CRA, &p.ORB, &p.DDRB, &p.CRB})
        *v = static_cast<std::uint8_t>(r.u8());
}

void write_io(SnapshotWriter& w)
{
    write_pia(w, io_state.system_pia);
    write_pia(w, io_state.game_pia);
    w.u8(io_state.a7cb_value);
    w.u8(io_state.a7e6_value);
}

void read_io(SnapshotReader& r)
{
    read_pia(r, staged.io.system_pia);
    read_pia(r, staged.io.game_pia);
    staged.io.a7cb_value = static_cast<std::uint8_t>(r.u8());
    staged.io.a7e6_value = static_cast<std::uint8_t>(r.u8());
}

void write_colour(SnapshotWriter& w, PcColour c) { w.u8(c.r), w.u8(c.g), w.u8(c.b); }
PcColour read_colour(SnapshotReader& r)
{
    PcColour c;
    // A component runs from 0 to 63, the range of six bits.
    c.r = static_cast<std::uint8_t>(r.below(64, r.u8()));
    c.g = static_cast<std::uint8_t>(r.below(64, r.u8()));
    c.b = static_cast<std::uint8_t>(r.below(64, r.u8()));
    return c;
}

// The colours shown as well as the gate array's bytes: until a program
// writes a colour, the picture shows the start-up table, which no palette
// byte gives.
void write_palette(SnapshotWriter& w)
{
    w.bytes(palette_state.bytes.data(), palette_state.bytes.size());
    w.u8(palette_state.pointer);
    w.u8(palette_state.border);
    for (PcColour c : palette_state.table)
        write_colour(w, c);
    // Asked of get_pc_colour and not taken from palette_state.table, because the two can differ.
    // restore_with passes these to restore_picture.
    for (int i = 0; i < palette_table_size; ++i)
        write_colour(w, get_pc_colour(i));
}

void read_palette(SnapshotReader& r)
{
    PaletteState& p = staged.palette;
    r.copy(p.bytes.data(), p.bytes.size());
    p.pointer = static_cast<std::uint8_t>(r.below(32, r.u8()));
    p.border = static_cast<std::uint8_t>(r.below(16, r.u8()));
    for (PcColour& c : p.table)
        c = read_colour(r);
    for (PcColour& c : staged.shown_colours)
        c = read_colour(r);
}

void write_screen(SnapshotWriter& w)
{
    w.u8(screen_state.display_mode);
    w.u8(static_cast<std::uint32_t>(screen_state.picture_kind));
}

void read_screen(SnapshotReader& r)
{
    staged.screen.display_mode = static_cast<std::uint8_t>(r.u8());
    // The debugger's text screen is never current between frames.
    staged.screen.picture_kind = static_cast<ScreenKind>(r.below(2, r.u8()));
}

void write_keyboard(SnapshotWriter& w) { w.u64(keyboard.sample_number); }
void read_keyboard(SnapshotReader& r) { staged.sample_number = r.u64(); }

void write_mouse(SnapshotWriter& w)
{
    w.u8(static_cast<std::uint32_t>(mouse.buttons));
    w.u64(mouse.press_sample[0]);
    w.u64(mouse.press_sample[1]);
}

void read_mouse(SnapshotReader& r)
{
    staged.mouse.buttons = static_cast<int>(r.below(4, r.u8()));
    staged.mouse.press_sample[0] = r.u64();
    staged.mouse.press_sample[1] = r.u64();
}

void write_sound(SnapshotWriter& w)
{
    const SoundState& s = sound;
    for (std::uint32_t e : s.events)
        w.u16(e);
    w.bytes(s.samples.data(), s.samples.size());
    // read_sound takes these seven values one by one in this order; a value added or moved here
    // must be added or moved there too.
    for (int v : {s.write_block, s.buzzer_level, s.buzzer_idle, s.converter_level, s.converter_idle,
                  s.buzzer_cursor, s.converter_cursor})
        w.u8(static_cast<std::uint32_t>(v));
    for (int h : s.buzzer_history)
        w.u8(static_cast<std::uint32_t>(h));
    for (int h : s.converter_history)
        w.u8(static_cast<std::uint32_t>(h));
}

void read_sound(SnapshotReader& r)
{
    SoundState& s = staged.sound;
    for (std::uint32_t& e : s.events)
        e = r.u16();
    r.copy(s.samples.data(), s.samples.size());
    s.write_block = static_cast<int>(r.below(sound_blocks, r.u8()));
    // The levels have the same limits as their histories below, 32 for the buzzer and 64 for the
    // converter. An idle count may reach 200, hence the 201.
    s.buzzer_level = static_cast<int>(r.below(32, r.u8()));
    s.buzzer_idle = static_cast<int>(r.below(201, r.u8()));
    s.converter_level = static_cast<int>(r.below(64, r.u8()));
    s.converter_idle = static_cast<int>(r.below(201, r.u8()));
    s.buzzer_cursor = static_cast<int>(r.below(8, r.u8()));
    s.converter_cursor = static_cast<int>(r.below(2, r.u8()));
    for (int& h : s.buzzer_history)
        h = static_cast<int>(r.below(32, r.u8()));
    for (int& h : s.converter_history)
        h = static_cast<int>(r.below(64, r.u8()));
}

// Set by capture_with for the length of one capture, because a row's write function is given
// nothing but the writer.
bool with_media_images = true;

// A medium's name is its file's base name, only ever shown: at most a file
// name's length, no '/' and no control byte. The writer keeps to that for
// names made of any bytes (a newline is legal in a file name); the reader
// refuses a file that does not.
constexpr std::size_t medium_name_limit = 255;

bool is_medium_name_byte(char c)
{
    // Made unsigned first: where char is signed, a byte such as 0xE9 would be negative and fail
    // the test, and accented names would be refused.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F && c != '/';
}

std::string medium_name_to_write(const std::string& name)
{
    // Cutting comes first, and each bad byte is then replaced by exactly one other, so the result
    // stays within the limit: "a\nb" becomes "a_b".
    std::string kept = name.substr(0, medium_name_limit);
    std::replace_if(kept.begin(), kept.end(), [](char c) { return !is_medium_name_byte(c); }, '_');
    return kept;
}

std::string read_medium_name(SnapshotReader& r)
{
    std::string name = r.text();
    // A bad name only sets the flag. restore_with looks at it once the section's read function has
    // returned, and refuses the snapshot then.
    if (name.size() > medium_name_limit || !std::all_of(name.begin(), name.end(), is_medium_name_byte))
        r.bad = true;
    return name;
}

void write_tape(SnapshotWriter& w)
{
    w.u8(tape.inserted);
    w.text(medium_name_to_write(tape.name));
    w.u32(static_cast<std::uint32_t>(tape.position));
    w.u8(tape.current_byte);
    w.u8(tape.bit_mask);
    // Written in both cases, as it tells read_tape whether a size and the image's bytes follow.
    w.u8(with_media_images);
    if (with_media_images) {
        w.u32(static_cast<std::uint32_t>(tape.image.size()));
        w.bytes(tape.image.data(), tape.image.size());
    }
}

void read_tape(SnapshotReader& r)
{
    TapeState& t = staged.tape;
    t.inserted = r.below(2, r.u8());
    t.name = read_medium_name(r);
    t.position = r.u32();
    t.current_byte = static_cast<std::uint8_t>(r.u8());
    t.bit_mask = static_cast<std::uint8_t>(r.u8());
    // At most one bit may be set. 0x10 & 0x0F is 0 and passes; 0x18 & 0x17 is 0x10 and is refused.
    // A mask of zero passes as well.
    if (t.bit_mask & (t.bit_mask - 1))
        r.bad = true;
    staged.tape_image_included = r.below(2, r.u8());
    // Without an image in the snapshot, the position is measured against the tape inserted now.
    std::size_t size = tape.image.size();
    t.image.clear();
    if (staged.tape_image_included) {
        size = r.below(static_cast<std::uint32_t>(tape_size_limit) + 1, r.u32());
        if (const std::uint8_t* image = r.bytes(size))
            t.image.assign(image, image + size);
    }
    // A position equal to the size is accepted: it is the end of the tape.
    if (t.position > size)
        r.bad = true;
}

void write_cartridge(SnapshotWriter& w)
{
    w.u8(cartridge.loaded);
    w.text(medium_name_to_write(cartridge.name));
    // The cells are written whether or not a cartridge is loaded, and with_media_images does not
    // leave them out, so read_cartridge can always expect memo5_size of them.
    w.cells(memory.cartridge_bank, memo5_size);
}

void read_cartridge(SnapshotReader& r)
{
    staged.cartridge.loaded = r.below(2, r.u8());
    staged.cartridge.name = read_medium_name(r);
    staged.cartridge_cells.resize(memo5_size);
    r.copy(staged.cartridge_cells.data(), memo5_size);
}

void write_frame(SnapshotWriter& w)
{
    w.u8(frame_state.stop_flag);
    w.u8(frame_state.redraw_pending);
    w.u8(frame_state.sync_register);
    w.u32(frame_state.wide_switch_tick);
    w.u32(tick_count.load(std::memory_order_relaxed));
}

void read_frame(SnapshotReader& r)
{
    FrameState& f = staged.frame;
    // This field is not stored, so a restore clears whatever request was pending.
    f.menu_request = 0;
    f.stop_flag = r.below(2, r.u8());
    f.redraw_pending = r.below(2, r.u8());
    f.sync_register = static_cast<std::uint8_t>(r.u8());
    f.wide_switch_tick = r.u32();
    staged.tick_count = r.u32();
}

// The ROM images are the user's files, read at every start, never part of
// the machine's state: the section only names them with their CRC-32, so
// that a snapshot loaded over other images can say which.
constexpr std::uint32_t rom_name_limit = 32;

void write_roms(SnapshotWriter& w)
{
    w.u8(static_cast<std::uint32_t>(rom_image_files.size()));
    for (std::size_t i = 0; i < rom_image_files.size(); ++i) {
        w.text(rom_image_files[i].name);
        w.u32(rom_image_crcs[i]);
    }
}

void read_roms(SnapshotReader& r)
{
    staged.roms.clear();
    // A snapshot may name fewer images than the program has, but not more. The loop also ends at
    // the first fault, so a damaged section is not read to its full count.
    const std::uint32_t count = r.below(rom_image_files.size() + 1, r.u8());
    for (std::uint32_t n = 0; n < count && !r.bad; ++n) {
        std::string name = r.text();
        // A name has 1 to 32 characters from '!' to '~', so blanks, control bytes and anything
        // beyond ASCII are refused.
        if (name.empty() || name.size() > rom_name_limit ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; }))
            r.bad = true;
        staged.roms.emplace_back(std::move(name), r.u32());
    }
}

void apply_roms()
{
    other_roms.clear();
    for (std::size_t i = 0; i < rom_image_files.size(); ++i) {
        const auto made_with = std::find_if(staged.roms.begin(), staged.roms.end(),
                                            [&](const auto& rom) { return rom.first == rom_image_files[i].name; });
        // An image the snapshot does not name is passed over, as there is no CRC-32 to compare
        // with. Other contents do not stop the restore; the names are joined with ", " and
        // snapshot_other_rom_images returns them.
        if (made_with == staged.roms.end() || made_with->second == rom_image_crcs[i])
            continue;
        if (!other_roms.empty())
            other_roms += ", ";
        other_roms += rom_image_files[i].name;
    }
}

// A file from before the record: nothing to compare.
void absent_roms() { other_roms.clear(); }

// The picture as the file was saved, for the lists of saves: the machine
// never takes it back (its own memory redraws the screen). A snapshot kept
// in memory (the rewind ring, unsealed) carries none: nobody looks at it,
// and it would cost a pass over the picture every few frames.
bool with_thumbnail = true;
// Without a picture an empty thumbnail is still written, because restore_with refuses a snapshot
// that lacks a section its version should have.
void write_thumb(SnapshotWriter& w) { write_thumbnail(w, with_thumbnail ? picture_thumbnail() : Thumbnail{}); }
void read_thumb(SnapshotReader& r) { staged.thumbnail = read_thumbnail(r); }
// An empty function and not a null pointer, since restore_with calls apply on each section present
// without testing it.
void apply_thumb() {}
// rows_are_sound demands a function here for a row added after version 1, even when there is
// nothing to do.
void absent_thumb() {}

// The staged sections into the machine, one subsystem at a time.
void apply_cpu()
{
    cpu_state = staged.cpu;
    unpack_cc(staged.cpu.CC);
    frame_cycles = staged.frame_cycles;
}

void apply_memory()
{
    const Staged& s = staged;
    for (int b = 0; b < 8; ++b)
        for (std::uint32_t i = 0; i < bank_cells; ++i)
            memory.ram_bank[b][i] = s.ram[b * bank_cells + i];
    for (std::uint32_t i = 0; i < page_cells; ++i)
        memory.io_page[i] = s.io_cells[i];
    // Turns bank and page back into a pointer. For a ROM bank it leads into the images loaded in
    // this run, as the snapshot has none of their contents.
    for (int p = 0; p < 16; ++p)
        memory.page_table[p] = bank_base(s.page_bank[p]) + s.page_index[p] * page_cells;
    memory.video_page_flag = s.video_pages;
    memory.system_register = s.system_register;
    memory.window_bank_value = s.window_bank_value;
}

void apply_io() { io_state = staged.io; }
void apply_palette() { palette_state = staged.palette; }
void apply_screen() { screen_state = staged.screen; }
void apply_keyboard() { keyboard.sample_number = staged.sample_number; }

void apply_mouse()
{
    mouse.buttons = staged.mouse.buttons;
    mouse.press_sample = staged.mouse.press_sample;
    // An event still waiting belongs to the machine as it was before the restore, so it is
    // dropped.
    mouse.pending = PendingEvent{};
}

void apply_sound() { sound = staged.sound; }

void apply_tape()
{
    // The inserted image has to be moved out before the next line overwrites tape, or it would be
    // lost with the old state. It is put back when the snapshot brought no image of its own.
    std::vector<std::uint8_t> image = staged.tape_image_included ? staged.tape.image : std::move(tape.image);
    tape = staged.tape;
    tape.image = std::move(image);
}

void apply_cartridge()
{
    cartridge = staged.cartridge;
    for (int i = 0; i < memo5_size; ++i)
        memory.cartridge_bank[i] = staged.cartridge_cells[i];
}

void apply_frame()
{
    frame_state = staged.frame;
    tick_count.store(staged.tick_count, std::memory_order_relaxed);
}

// One row per section, in file order. Every row of version 1 is in every
// file, so it needs no default; a row a later version adds must have one.
constexpr std::array<SnapshotSection, 13> sections = {{
    {"cpu", 1, write_cpu, read_cpu, apply_cpu, nullptr},
    {"memory", 1, write_memory, read_memory, apply_memory, nullptr},
    {"io", 1, write_io, read_io, apply_io, nullptr},
    {"palette", 1, write_palette, read_palette, apply_palette, nullptr},
    {"screen", 1, write_screen, read_screen, apply_screen, nullptr},
    {"keyboard", 1, write_keyboard, read_keyboard, apply_keyboard, nullptr},
    {"mouse", 1, write_mouse, read_mouse, apply_mouse, nullptr},
    {"sound", 1, write_sound, read_sound, apply_sound, nullptr},
    {"tape", 1, write_tape, read_tape, apply_tape, nullptr},
    {"cart", 1, write_cartridge, read_cartridge, apply_cartridge, nullptr},
    {"frame", 1, write_frame, read_frame, apply_frame, nullptr},
    {"roms", 2, write_roms, read_roms, apply_roms, absent_roms},
    {"thumb", 3, write_thumb, read_thumb, apply_thumb, absent_thumb},
}};

// A row's since must lie between 1 and the program's version, and a row later than version 1 must
// have an absent function. With snapshot_version at 3, a row marked 4 would stop the build.
constexpr bool rows_are_sound(SnapshotTable table, std::uint32_t version)
{
    for (const SnapshotSection& s : table)
        if (s.since == 0 || s.since > version || (s.since > 1 && !s.absent))
            return false;
    return true;
}
static_assert(rows_are_sound(sections, snapshot_version),
              "a section added after version 1 needs a default for older files");

std::string section_name(const std::uint8_t* p)
{
    // A short name is filled up with zeros, but "keyboard" takes all eight bytes and has no zero
    // after it in the snapshot. The fixed size is therefore copied first, and std::strlen runs on
    // the string, which has its own end.
    std::string name(reinterpret_cast<const char*>(p), name_size);
    name.resize(std::strlen(name.c_str()));
    return name;
}

std::uint32_t le32(const std::uint8_t* p)
{
    // Low byte first. The top byte is widened before the shift because 0x80 << 24 does not fit a
    // signed int. The caller must have made sure that four bytes are there.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

SnapshotTable snapshot_sections() { return sections; }

void capture_with(SnapshotTable table, std::uint32_t version, std::vector<std::uint8_t>& out, bool with_media,
                  bool sealed)
{
    // assign drops what out held before, so a caller can use one vector again and again.
    out.assign(magic, magic + sizeof magic);
    SnapshotWriter w{out};
    w.u32(version);
    w.bytes(reinterpret_cast<const std::uint8_t*>(machine_name), sizeof machine_name);
    // Counted with the same test of since as the loop below uses. If the two differed,
    // read_directory would stop too early or run past the last section.
    const std::uint32_t count = static_cast<std::uint32_t>(
        std::count_if(table.begin(), table.end(), [&](const SnapshotSection& s) { return s.since <= version; }));
    w.u32(count);
    with_media_images = with_media;
    with_thumbnail = sealed;
    for (const SnapshotSection& s : table) {
        if (s.since > version)
            continue;
        char name[name_size] = {};
        std::memcpy(name, s.name, std::min(std::strlen(s.name), name_size));
        w.bytes(reinterpret_cast<const std::uint8_t*>(name), name_size);
        const std::size_t length_at = out.size();
        // Holds the place of the length, which is known only once the section has been written,
        // and is then filled in low byte first: 300 bytes, 0x12C, become 2C 01 00 00.
        w.u32(0);
        s.write(w);
        const std::uint32_t length = static_cast<std::uint32_t>(out.size() - length_at - 4);
        for (int i = 0; i < 4; ++i)
            out[length_at + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    with_media_images = true;
    with_thumbnail = true;
    // The checksum covers everything before it. An unsealed snapshot saves that pass and has zeros
    // here, so it must be restored with sealed false, or the zeros would be compared with a
    // CRC-32.
    w.u32(sealed ? crc32_of(out.data(), out.size()) : 0);
}

namespace {

// A section's place in the snapshot: offset is where its contents begin, after the name and the
// length field.
struct Found {
    std::string name;
    std::size_t offset, length;
};

// The header and the directory of sections, checked: the file's version,
// each section's place, the checksum when asked for.
bool read_directory(std::uint32_t program_version, const std::vector<std::uint8_t>& bytes, bool sealed,
                    std::uint32_t& version, std::vector<Found>& found, std::string& error)
{
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        error = bytes.empty() ? "empty file, not a snapshot" : "not a snapshot";
        return false;
    }
    if (bytes.size() < header_size + checksum_size) {
        error = "truncated";
        return false;
    }
    const std::uint8_t* p = bytes.data();
    version = le32(p + sizeof magic);
    // Tested before the fields after it, since a later format could change any of them and the
    // message should name the version.
    if (version == 0 || version > program_version) {
        error = "snapshot format version " + std::to_string(version) + ", this program reads up to " +
                std::to_string(program_version);
        return false;
    }
    if (std::memcmp(p + sizeof magic + 4, machine_name, sizeof machine_name) != 0) {
        error = "snapshot of another machine (" + printable_text(section_name(p + sizeof magic + 4)) + ")";
        return false;
    }
    // A length running past the end means the file was cut short.
    const std::size_t body = bytes.size() - checksum_size;
    const std::uint32_t count = le32(p + sizeof magic + 4 + sizeof machine_name);
    std::size_t at = header_size;
    for (std::uint32_t n = 0; n < count; ++n) {
        // at never passes body, thanks to the size test above and to this one, so the subtractions
        // cannot wrap. The first half makes sure that name and length are there before the length
        // is read. A count too large for the file ends here too, as each round uses at least 12
        // bytes.
        if (body - at < name_size + 4 || le32(p + at + name_size) > body - at - name_size - 4) {
            error = "truncated";
            return false;
        }
        const std::uint32_t length = le32(p + at + name_size);
        found.push_back({section_name(p + at), at + name_size + 4, length});
        at += name_size + 4 + length;
    }
    // Done after the walk, so that a file cut short within its sections is reported as truncated
    // and not as having a bad checksum.
    if (sealed && crc32_of(p, body) != le32(p + body)) {
        error = "bad checksum";
        return false;
    }
    if (at != body) {
        error = "bytes after the last section";
        return false;
    }
    return true;
}

}  // namespace

bool restore_with(SnapshotTable table, std::uint32_t program_version, const std::vector<std::uint8_t>& bytes,
                  std::string& error, bool sealed)
{
    std::uint32_t version = 0;
    std::vector<Found> found;
    if (!read_directory(program_version, bytes, sealed, version, found, error))
        return false;
    const std::uint8_t* p = bytes.data();
    std::vector<bool> present(table.size());
    // index_of[k] is the table row of found[k]; the two differ when a snapshot has its sections in
    // another order than the table.
    std::vector<std::size_t> index_of;
    for (const Found& f : found) {
        std::size_t index = 0;
        while (index < table.size() && f.name != table[index].name)
            ++index;
        if (index == table.size()) {
            error = "unknown section \"" + printable_text(f.name) + "\"";
            return false;
        }
        // A second section of the same name would overwrite the first one in staged.
        if (present[index]) {
            error = "section \"" + f.name + "\" twice";
            return false;
        }
        present[index] = true;
        index_of.push_back(index);
    }
    // Required are the rows that the file's version already had. A version 1 file may lack roms
    // and thumb, and their absent functions run further down.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!present[i] && table[i].since <= version) {
            error = std::string("missing section \"") + table[i].name + "\"";
            return false;
        }
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Found& f = found[k];
        SnapshotReader r{p + f.offset, f.length};
        table[index_of[k]].read(r);
        // Bytes left over are refused as well: they mean that the section is not laid out as its
        // read function expects.
        if (r.bad || r.left != 0) {
            error = "section \"" + f.name + "\" is damaged";
            return false;
        }
    }
    // A snapshot without the tape's image keeps the inserted one, which must
    // be long enough for its position.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (present[i] && table[i].read == read_tape && !staged.tape_image_included &&
            staged.tape.position > tape.image.size()) {
            error = "section \"tape\" is damaged";
            return false;
        }
    // Nothing is refused from here on. The order is the table's, whatever it was in the snapshot.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (present[i])
            table[i].apply();
        else if (table[i].absent)
            table[i].absent();
    }
    // The colours on show are put back here, after the sections, because apply_palette restores
    // only palette_state.
    restore_picture(staged.shown_colours);
    resync_sound_voice();
    resync_frame_pacing();
    return true;
}

void capture_snapshot(std::vector<std::uint8_t>& out, bool with_media, bool sealed)
{
    capture_with(sections, snapshot_version, out, with_media, sealed);
}

const std::string& snapshot_other_rom_images() { return other_roms; }

bool restore_snapshot(const std::vector<std::uint8_t>& bytes, std::string& error, bool sealed)
{
    return restore_with(sections, snapshot_version, bytes, error, sealed);
}

bool save_snapshot(const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    capture_snapshot(bytes);
    if (!write_output_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
        error = file_error(path, errno);
        return false;
    }
    return true;
}

bool load_snapshot(const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!read_image(path.c_str(), snapshot_size_limit, bytes)) {
        // errno has to tell the causes apart: EFBIG gets its own wording, the rest go through
        // file_error_text.
        error = printable_text(path) + ": " + (errno == EFBIG ? std::string("too large for a snapshot") : file_error_text(errno));
        return false;
    }
    if (!restore_snapshot(bytes, error)) {
        error = printable_text(path) + ": " + error;
        return false;
    }
    // The rewind ring holds moments of the machine that has just been replaced. A refused file
    // returns before this line and leaves the ring as it was.
    rewind_clear();
    return true;
}

bool snapshot_thumbnail(const std::vector<std::uint8_t>& bytes, Thumbnail& thumbnail, std::string& error)
{
    // The picture is read straight into the caller's object, so neither staged nor the machine
    // changes and a list of saves can be drawn during a run. A version 1 or 2 file without this
    // section gives true and an empty thumbnail.
    thumbnail = Thumbnail{};
    std::uint32_t version = 0;
    std::vector<Found> found;
    if (!read_directory(snapshot_version, bytes, true, version, found, error))
        return false;
    for (const Found& f : found)
        if (f.name == "thumb") {
            SnapshotReader r{bytes.data() + f.offset, f.length};
            thumbnail = read_thumbnail(r);
            if (r.bad || r.left != 0) {
                thumbnail = Thumbnail{};
                error = "section \"thumb\" is damaged";
                return false;
            }
        }
    return true;
}
