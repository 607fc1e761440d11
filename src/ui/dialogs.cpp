// The dialog arrays, object by object. Texts are Latin-1 (the dialogs run
// with the library's 8-bit text format) with "&" before the shortcut letter,
// which the key field repeats in lower case. Every object is drawn in
// palette index 19 on index 20; disabled objects (the frames, the disk
// button) in the GUI's middle colour, index 8. The d_yield_proc object at
// the end of each array lets an idle dialog give the processor away.
#include <allegro.h>

#include "ui/dialog_arrays.h"

#include <iterator>

#include "ui/dialogs.h"
#include "ui/slot_list.h"

namespace {

// The library takes texts as void*; it never writes them.
constexpr void* text(const char* s)
{
    return const_cast<char*>(s);
}

constexpr int fg = 19, bg = 20;
constexpr const char* title = "MO6BOX " MO6_VERSION;

} // namespace

// clang-format off
DIALOG main_dialog[] = {
    // proc               x    y    w    h    fg  bg  key  flags       d1 d2 dp
    {d_shadow_box_proc,  20,  10, 280, 180, fg, bg, 0,   D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {d_ctext_proc,      160,  20,   0,   0, fg, bg, 0,   0,          0, 0, text(title), nullptr, nullptr},
    {d_ctext_proc,      160,  30,   0,   0, fg, bg, 0,   0,          0, 0, text("\xC9mulateur de l'ordinateur MO6"), nullptr, nullptr},
    {d_ctext_proc,      160,  40,   0,   0, fg, bg, 0,   0,          0, 0, text("Logiciel libre sur Allegro 4"), nullptr, nullptr},
    {d_button_proc,      30,  60, 260,  16, fg, bg, 'd', D_DISABLED, 0, 0, text("&Disquettes..."), nullptr, nullptr},
    {d_button_proc,      30,  84, 260,  16, fg, bg, 'k', D_EXIT,     0, 0, text("&K7..."), nullptr, nullptr},
    {d_button_proc,      30, 108, 260,  16, fg, bg, 'm', D_EXIT,     0, 0, text("&M\xE9mo 5..."), nullptr, nullptr},
    {d_button_proc,      30, 148, 260,  16, fg, bg, 'o', D_EXIT,     0, 0, text("&Options && RESET..."), nullptr, nullptr},
    {d_button_proc,      30, 170, 126,  16, fg, bg, 'q', D_EXIT,     0, 0, text("&QUITTER"), nullptr, nullptr},
    {d_button_proc,     164, 170, 126,  16, fg, bg, 0,   D_EXIT,     0, 0, text("RETOUR"), nullptr, nullptr},
    {d_button_proc,      30, 128, 260,  16, fg, bg, 'j', D_EXIT,     0, 0, text("\xC9&jecter la M\xE9mo 5"), nullptr, nullptr},
    {d_yield_proc,        0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
    {nullptr,             0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
};

DIALOG options_dialog[] = {
    // proc               x    y    w    h    fg  bg  key  flags       d1 d2 dp
    {d_shadow_box_proc,  20,  10, 280, 180, fg, bg, 0,   D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {d_ctext_proc,      160,  20,   0,   0, fg, bg, 0,   0,          0, 0, text(title), nullptr, nullptr},
    {d_ctext_proc,      160,  30,   0,   0, fg, bg, 0,   0,          0, 0, text("Menu des comm/options avanc\xE9" "es"), nullptr, nullptr},
    {d_button_proc,      30,  40, 260,  16, fg, bg, 'r', D_EXIT,     0, 0, text("&R\xE9initialiser le MO6"), nullptr, nullptr},
    {d_button_proc,      30,  64, 260,  16, fg, bg, 'h', D_EXIT,     0, 0, text("RESET &hard"), nullptr, nullptr},
    {d_radio_proc,       30,  88, 126,  16, fg, bg, 'e', 0,          1, 0, text("Vitesse &exacte"), nullptr, nullptr},
    {d_radio_proc,      166,  88, 126,  16, fg, bg, 'd', 0,          1, 0, text("a &donf..."), nullptr, nullptr},
    {d_radio_proc,       30, 112, 126,  16, fg, bg, 's', 0,          2, 0, text("&son"), nullptr, nullptr},
    {d_radio_proc,      166, 112, 126,  16, fg, bg, 'p', 0,          2, 0, text("&pas de son"), nullptr, nullptr},
    {d_button_proc,     164, 170, 126,  16, fg, bg, 0,   D_EXIT,     0, 0, text("RETOUR"), nullptr, nullptr},
    {d_radio_proc,       30, 136, 126,  16, fg, bg, 'k', 0,          3, 0, text("&K7 rapide"), nullptr, nullptr},
    {d_radio_proc,      166, 136, 126,  16, fg, bg, 'n', 0,          3, 0, text("K7 &normale"), nullptr, nullptr},
    {d_text_proc,        30, 158,   0,   0, fg, bg, 0,   0,          0, 0, text("&Volume"), nullptr, nullptr},
    {d_slider_proc,      90, 156, 200,  10, fg, bg, 'v', 0,         20, 20, nullptr, nullptr, nullptr},
    {d_yield_proc,        0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
    {nullptr,             0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
};

DIALOG cassette_dialog_objects[] = {
    // proc               x    y    w    h    fg  bg  key  flags       d1 d2 dp
    {d_shadow_box_proc,  20,  10, 280, 180, fg, bg, 0,   D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {d_ctext_proc,      160,  30,   0,   0, fg, bg, 0,   0,          0, 0, text("Gestion des cassettes"), nullptr, nullptr},
    {d_button_proc,      30,  50, 260,  16, fg, bg, 'l', D_EXIT,     0, 0, text("Mettre une K7 en &lecture"), nullptr, nullptr},
    {d_button_proc,      30,  74, 260,  16, fg, bg, 'r', D_EXIT,     0, 0, text("&Rembobiner la K7 en lecture"), nullptr, nullptr},
    {d_button_proc,      30, 122, 260,  16, fg, bg, 'e', D_EXIT,     0, 0, text("Mettre une K7 en &enregistrement"), nullptr, nullptr},
    {d_button_proc,     164, 170, 126,  16, fg, bg, 0,   D_EXIT,     0, 0, text("RETOUR"), nullptr, nullptr},
    {d_button_proc,      30,  98, 260,  16, fg, bg, 'j', D_EXIT,     0, 0, text("\xC9&jecter la K7"), nullptr, nullptr},
    {d_yield_proc,        0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
    {nullptr,             0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
};
// clang-format on

// The English wording of every French text, object by object, with its
// shortcut; the French stays in the arrays above, put back by
// set_dialog_language(false).
struct Wording {
    DIALOG* dialog;
    int object;
    const char* text;
    int key;
};

static const Wording english[] = {
    {main_dialog, 2, "Emulator of the MO6 computer", 0},
    {main_dialog, 3, "Free software on Allegro 4", 0},
    {main_dialog, 4, "&Disks...", 'd'},
    {main_dialog, 5, "&Tapes (K7)...", 't'},
    {main_dialog, 6, "&Memo5 cartridge...", 'm'},
    {main_dialog, 7, "&Options && reset...", 'o'},
    {main_dialog, 8, "&Quit", 'q'},
    {main_dialog, 9, "Back", 0},
    {main_dialog, 10, "&Eject the cartridge", 'e'},
    {options_dialog, 2, "Advanced commands and options", 0},
    {options_dialog, 3, "&Reset the MO6", 'r'},
    {options_dialog, 4, "&Hard reset", 'h'},
    {options_dialog, 5, "&Exact speed", 'e'},
    {options_dialog, 6, "&Fast...", 'f'},
    {options_dialog, 7, "&Sound", 's'},
    {options_dialog, 8, "&No sound", 'n'},
    {options_dialog, 9, "Back", 0},
    {options_dialog, 10, "Fast t&ape", 'a'},
    {options_dialog, 11, "Normal &tape", 't'},
    {cassette_dialog_objects, 1, "Tapes", 0},
    {cassette_dialog_objects, 2, "&Play a tape", 'p'},
    {cassette_dialog_objects, 3, "&Rewind the tape", 'r'},
    {cassette_dialog_objects, 4, "Put a tape in to re&cord", 'c'},
    {cassette_dialog_objects, 5, "Back", 0},
    {cassette_dialog_objects, 6, "&Eject the tape", 'e'},
    {slot_dialog, slots_load, "&Load", 'l'},
    {slot_dialog, slots_select, "&Select for F7", 's'},
    {slot_dialog, slots_back, "Back", 0},
};

static bool english_now = false;

void set_dialog_language(bool in_english)
{
    struct Kept {
        void* text;
        int key;
    };
    static Kept french[std::size(english)];
    static bool kept = false;
    if (!kept) {
        for (std::size_t i = 0; i < std::size(english); ++i)
            french[i] = {english[i].dialog[english[i].object].dp, english[i].dialog[english[i].object].key};
        kept = true;
    }
    for (std::size_t i = 0; i < std::size(english); ++i) {
        DIALOG& o = english[i].dialog[english[i].object];
        o.dp = in_english ? text(english[i].text) : french[i].text;
        o.key = in_english ? english[i].key : french[i].key;
    }
    english_now = in_english;
}

const char* tape_chooser_title() { return english_now ? "Choose your tape" : "Choisissez votre K7"; }
const char* cartridge_chooser_title() { return english_now ? "Choose your MEMO5 cartridge" : "Choisissez votre MEMO5"; }
const char* chooser_cancel_text() { return english_now ? "Cancel" : "Annuler"; }

int first_enabled_object(DialogId id)
{
    // The slot list opens on the slot F7 and F8 use.
    if (id == DialogId::Slots)
        return slots_first + slot_list_view.current - 1;
    const DIALOG* d = dialog_of(id);
    for (int i = 0; d[i].proc; ++i)
        if ((d[i].proc == d_button_proc || d[i].proc == d_radio_proc) && !(d[i].flags & D_DISABLED))
            return i;
    return -1;
}

DIALOG* dialog_of(DialogId id)
{
    switch (id) {
    case DialogId::Main:
        return main_dialog;
    case DialogId::Options:
        return options_dialog;
    case DialogId::Cassette:
        return cassette_dialog_objects;
    case DialogId::Slots:
        return slot_dialog;
    }
    return main_dialog;
}

bool object_selected(DialogId id, int object)
{
    return dialog_of(id)[object].flags & D_SELECTED;
}

void select_object(DialogId id, int object, bool on)
{
    dialog_of(id)[object].flags = on ? D_SELECTED : 0;
}

int slider_value(DialogId id, int object) { return dialog_of(id)[object].d2; }
void set_slider_value(DialogId id, int object, int value) { dialog_of(id)[object].d2 = value; }
