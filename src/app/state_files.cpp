#include "app/state_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/files.h"
#include "app/medium_identity.h"
#include "app/options.h"
#include "app/run_control.h"
#include "app/session.h"
#include "app/snapshot.h"
#include "devices/cassette.h"
#include "app/image_file.h"
#include "devices/memo5.h"
#include "memory/pages.h"
#include "app/host.h"

[[noreturn]] static void refuse(const std::string& message)
{
    std::fprintf(stderr, "mo6box: %s\n", message.c_str());
    host.close();
    std::exit(2);
}

static void save_at_exit()
{
    std::string error;
    if (!save_snapshot(options.save_state, error)) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", error.c_str());
        report_output_failure();
    }
}

void start_state_files()
{
    if (!options.save_state.empty())
        add_exit_step(save_at_exit);
    if (options.load_state.empty())
        return;
    // What --tape and --cart put in before the snapshot replaces it.
    const std::vector<std::uint8_t> given_tape = tape.image;
    std::vector<std::uint8_t> given_cart(memo5_size);
    for (int i = 0; i < memo5_size; ++i)
        given_cart[i] = static_cast<std::uint8_t>(memory.cartridge_bank[i]);
    const CartridgeState given_cartridge = cartridge;
    const std::string given_tape_name = tape.name;

    std::string error;
    if (!load_snapshot(options.load_state, error))
        refuse(error);
    if (!snapshot_other_rom_images().empty())
        std::fprintf(stderr, "mo6box: warning: %s was made with other ROM images: %s\n", options.load_state.c_str(),
                     snapshot_other_rom_images().c_str());
    if (!options.tape.empty()) {
        if (!tape.inserted) {
            tape = TapeState{};
            tape.inserted = true;
            tape.image = given_tape;
            tape.name = given_tape_name;
        } else if (tape.image != given_tape) {
            refuse("--tape " + options.tape + ": not the tape of the snapshot " + options.load_state);
        }
    }
    if (!options.cart.empty()) {
        if (!cartridge.loaded) {
            for (int i = 0; i < memo5_size; ++i)
                memory.cartridge_bank[i] = given_cart[i];
            cartridge = given_cartridge;
        } else {
            for (int i = 0; i < memo5_size; ++i)
                if (static_cast<std::uint8_t>(memory.cartridge_bank[i]) != given_cart[i])
                    refuse("--cart " + options.cart + ": not the cartridge of the snapshot " + options.load_state);
        }
    }
}

static std::string state_directory()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/mo6box";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.local/state/mo6box";
}

// mkdir -p, for the few levels of the state directory.
static bool make_directories(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int quick_slot = 1;

std::string quick_state_path(int slot)
{
    std::string name = state_directory() + "/" + inserted_medium_identity();
    if (slot != 1)
        name += '-' + std::to_string(slot);
    return name + ".m6s";
}

std::string quick_state_path() { return quick_state_path(quick_slot); }

void choose_quick_slot(int slot)
{
    if (slot < 1 || slot > quick_slots)
        return;
    quick_slot = slot;
    show_message("slot " + std::to_string(slot));
}

// Where quick saves went before they were named by identity: the medium's
// base name itself. Loaded only when that name is a plain file name, so that
// one saved by an older mo6box is still found; never written.
static std::string former_quick_state_path()
{
    const std::string& name = cartridge.loaded ? cartridge.name : tape.inserted ? tape.name : "";
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return "";
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "";
    return state_directory() + "/" + name + ".m6s";
}

// In the window's title for a few seconds; on standard output too without
// a window.
static void tell(const std::string& text)
{
    show_message(text);
    if (host.headless)
        std::printf("mo6box: %s\n", text.c_str());
}

// The machine as it was before the last quick load, until it is undone.
static std::vector<std::uint8_t> state_before_load;

void quick_save()
{
    const std::string path = quick_state_path();
    const std::size_t slash = path.find_last_of('/');
    std::string error;
    if (!make_directories(path.substr(0, slash)))
        error = path.substr(0, slash) + ": " + std::strerror(errno);
    else if (save_snapshot(path, error))
        return tell("state saved in slot " + std::to_string(quick_slot) + ": " + path);
    tell("cannot save the state: " + error);
}

// The file F8 loads from a slot: its own, else for slot 1 an older
// mo6box's when only that one is there.
static std::string quick_load_path(int slot, bool& former_name)
{
    const std::string path = quick_state_path(slot);
    former_name = false;
    struct stat st;
    if (const std::string former = slot == 1 ? former_quick_state_path() : "";
        !former.empty() && stat(path.c_str(), &st) != 0 && errno == ENOENT && stat(former.c_str(), &st) == 0) {
        former_name = true;
        return former;
    }
    return path;
}

SlotSummary quick_slot_summary(int slot)
{
    SlotSummary s;
    s.path = quick_load_path(slot, s.former_name);
    struct stat st;
    if (stat(s.path.c_str(), &st) != 0)
        return s;
    s.saved = true;
    s.saved_at = st.st_mtime;
    std::vector<std::uint8_t> bytes;
    if (!read_image(s.path.c_str(), snapshot_size_limit, bytes))
        s.problem = errno == EFBIG ? "too large for a snapshot" : file_error_text(errno);
    else
        snapshot_thumbnail(bytes, s.thumbnail, s.problem);
    return s;
}

void quick_load_slot(int slot)
{
    if (slot < 1 || slot > quick_slots)
        return;
    quick_slot = slot;
    quick_load();
}

void quick_load()
{
    bool former_name = false;
    const std::string path = quick_load_path(quick_slot, former_name);
    // The machine as it was, for the refusal below and for one undo.
    std::vector<std::uint8_t> before;
    capture_snapshot(before);
    const std::string medium = inserted_medium_identity();
    std::string error;
    if (!load_snapshot(path, error))
        return tell("cannot load the state: " + error);
    // A file found under the medium's name may still hold another medium (an
    // older mo6box's file named after a base name alone): the medium in the
    // drive stays, as --load-state refuses one that is not the snapshot's.
    if (inserted_medium_identity() != medium) {
        const std::string other = inserted_medium_identity();
        std::string restore_error;
        restore_snapshot(before, restore_error);
        return tell("not loaded: " + path + " was saved with another medium (" + other + ")");
    }
    state_before_load = std::move(before);
    const std::string& other = snapshot_other_rom_images();
    tell("state loaded from slot " + std::to_string(quick_slot) + ": " + path + (other.empty() ? "" : " (made with other ROM images: " + other + ")"));
}

void undo_quick_load()
{
    if (state_before_load.empty())
        return tell("no load to undo");
    std::string error;
    if (!restore_snapshot(state_before_load, error))
        return tell("cannot undo the load: " + error);
    state_before_load.clear();
    tell("load undone");
}
