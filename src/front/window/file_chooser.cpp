// The tape and cartridge chooser: a dialog of the library's own objects (a
// text field, a list, two buttons), run in the frame of the menus, so it is
// drawn into the picture in their font and colours and scaled with it. The
// library's file_select_ex cannot be made to do this: its dialog and list
// are its own, it centres itself on the real screen, lists a folder anew
// only after Enter, and has no room for recent media. Here the list follows
// the text as it is typed: a folder typed with its '/' is listed at once,
// the letters after it narrow the list to the names they start.
#include <allegro.h>

#include <strings.h>

#include <array>
#include <cstring>
#include <string>

#include "app/host.h"
#include "app/image_file.h"
#include "app/key_recorder.h"
#include "app/key_script.h"
#include "app/recent_media.h"
#include "front/window/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"

namespace {

struct Chooser {
    std::array<char, path_size> text{};  // the text field's own buffer
    std::string listed_text;              // the text the list was made for
    const char* extension = "";
    std::vector<std::string> recent;
    FileList list;
};
Chooser chooser;

int edit_proc(int msg, DIALOG* d, int c);
int list_proc(int msg, DIALOG* d, int c);
int ok_proc(int msg, DIALOG* d, int c);
const char* list_getter(int index, int* size);

// The library takes texts as void*; it never writes them.
void* text(const char* s) { return const_cast<char*>(s); }

constexpr int fg = 19, bg = 20;
enum : int { chooser_frame, chooser_title, chooser_box, chooser_edit, chooser_list, chooser_ok, chooser_cancel };

// clang-format off
DIALOG chooser_dialog[] = {
    // proc              x    y    w    h    fg  bg  key flags       d1 d2 dp
    {d_shadow_box_proc,  8,   4, 304, 192, fg, bg, 0,  D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {d_ctext_proc,     160,  10,   0,   0, fg, bg, 0,  0,          0, 0, nullptr, nullptr, nullptr},
    {d_box_proc,        14,  22, 292,  12, fg, bg, 0,  D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {edit_proc,         16,  24, 288,   8, fg, bg, 0,  D_EXIT,     0, 0, nullptr, nullptr, nullptr},
    {list_proc,         14,  40, 292, 132, fg, bg, 0,  D_EXIT,     0, 0, reinterpret_cast<void*>(list_getter), nullptr, nullptr},
    {ok_proc,          122, 176,  88,  16, fg, bg, 0,  D_EXIT,     0, 0, text("OK"), nullptr, nullptr},
    {d_button_proc,    218, 176,  88,  16, fg, bg, 0,  D_EXIT,     0, 0, nullptr, nullptr, nullptr},
    {d_yield_proc,       0,   0,   0,   0, 0,  0,  0,  0,          0, 0, nullptr, nullptr, nullptr},
    {nullptr,            0,   0,   0,   0, 0,  0,  0,  0,          0, 0, nullptr, nullptr, nullptr},
};
// clang-format on

const char* list_getter(int index, int* size)
{
    const auto& entries = chooser.list.entries;
    if (index < 0) {
        *size = static_cast<int>(entries.size());
        return nullptr;
    }
    return static_cast<std::size_t>(index) < entries.size() ? entries[index].label.c_str() : nullptr;
}

void relist()
{
    chooser.listed_text = chooser.text.data();
    chooser.list = list_for_text(chooser.listed_text, chooser.extension, chooser.recent);
    chooser_dialog[chooser_list].d1 = 0;
    chooser_dialog[chooser_list].d2 = 0;
}

// Puts s in the text field, the cursor at its end; false when it does not
// fit.
bool set_text(const std::string& s)
{
    if (s.size() >= chooser.text.size())
        return false;
    std::memcpy(chooser.text.data(), s.c_str(), s.size() + 1);
    chooser_dialog[chooser_edit].d2 = static_cast<int>(s.size());
    return true;
}

void redraw_field_and_list()
{
    object_message(&chooser_dialog[chooser_edit], MSG_DRAW, 0);
    object_message(&chooser_dialog[chooser_list], MSG_DRAW, 0);
}

void enter_folder(const std::string& folder)
{
    if (!set_text(folder))
        return;
    relist();
    redraw_field_and_list();
}

// Enter in the field, or OK: a folder is moved into; a name closes the
// chooser with it.
int confirm_text()
{
    const std::string typed = chooser.text.data();
    if (typed.empty())
        return D_O_K;
    if (is_folder(typed)) {
        enter_folder(typed.back() == '/' ? typed : typed + "/");
        return D_O_K;
    }
    return D_CLOSE;
}

int edit_proc(int msg, DIALOG* d, int c)
{
    const int result = d_edit_proc(msg, d, c);
    if (result & D_CLOSE)
        return (result & ~D_CLOSE) | confirm_text();
    if (chooser.listed_text != chooser.text.data()) {
        relist();
        object_message(&chooser_dialog[chooser_list], MSG_DRAW, 0);
    }
    return result;
}

int list_proc(int msg, DIALOG* d, int c)
{
    const int before = d->d1;
    const int result = d_list_proc(msg, d, c);
    const auto& entries = chooser.list.entries;
    if (d->d1 < 0 || static_cast<std::size_t>(d->d1) >= entries.size())
        return result & ~D_CLOSE;
    const FileEntry entry = entries[d->d1];
    const bool folder = entry.kind == FileEntry::Kind::Folder || entry.kind == FileEntry::Kind::Parent;
    if (result & D_CLOSE) {
        if (!folder)
            return set_text(entry.path) ? result : result & ~D_CLOSE;
        enter_folder(entered_folder(chooser.list.folder, entry));
        return result & ~D_CLOSE;
    }
    // A choice in the list shows in the field without listing anew: the
    // list stays as it is while the user moves in it.
    if (d->d1 != before && msg != MSG_START &&
        set_text(folder ? entered_folder(chooser.list.folder, entry) : entry.path)) {
        chooser.listed_text = chooser.text.data();
        object_message(&chooser_dialog[chooser_edit], MSG_DRAW, 0);
    }
    return result;
}

int ok_proc(int msg, DIALOG* d, int c)
{
    const int result = d_button_proc(msg, d, c);
    if (result & D_CLOSE)
        return (result & ~D_CLOSE) | confirm_text();
    return result;
}

// A headless run takes the files of the script's "file" lines, in order,
// and cancels without one.
bool headless_choose_file(char* path, std::size_t size)
{
    std::string chosen;
    if (!chooser_take_queued_file(chosen) || chosen.empty() || chosen.size() >= size)
        return false;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

} // namespace

bool library_choose_file(const char* title, char* path, std::size_t size, const char* ext)
{
    if (size == 0)
        return false;
    if (host.headless)
        return headless_choose_file(path, size);
    chooser.extension = ext;
    chooser.recent = existing_recent(strcasecmp(ext, "K7") == 0 ? MediumKind::Tape : MediumKind::Cartridge);
    set_text(chooser_start_text(path));
    relist();
    chooser_dialog[chooser_title].dp = text(title);
    chooser_dialog[chooser_cancel].dp = text(chooser_cancel_text());
    chooser_dialog[chooser_edit].dp = chooser.text.data();
    chooser_dialog[chooser_edit].d1 = static_cast<int>(chooser.text.size()) - 1;

    const int closed_by = run_picture_dialog(chooser_dialog, chooser_edit);
    const bool ok = (closed_by == chooser_ok || closed_by == chooser_edit || closed_by == chooser_list) &&
                    !host.quit_requested();
    const bool fits = std::strlen(chooser.text.data()) < size;
    if (ok && fits)
        std::strcpy(path, chooser.text.data());
    record_chosen_file(ok && fits ? path : nullptr);
    return ok && fits;
}
