#pragma once
// Scripted dialogs for the menu and device tests: each dialog run takes the
// next scripted result (and may first act as the user would, for instance by
// choosing a radio), and the file chooser returns scripted choices, recording
// where it started. Nothing of the GUI library runs.
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

struct DialogStep {
    DialogId expected;
    int result;                           // the closing object, -1 for Escape
    std::function<void()> user = nullptr; // what the user does before closing
};

struct ChooserStep {
    bool confirm;
    std::string path; // the file the user picks
};

struct DialogScript {
    std::vector<DialogStep> dialogs;
    std::vector<ChooserStep> choices;
    // What the chooser was opened with, in order.
    struct Opening {
        std::string title, start, ext;
    };
    std::vector<Opening> openings;
    std::vector<DialogId> runs;
};

// Installs the script for the hooks of ui/dialogs.h; the destructor of the
// guard puts the library's hooks back.
struct ScriptedDialogs {
    explicit ScriptedDialogs(DialogScript& script);
    ~ScriptedDialogs();
};

// Sets the current directory for the guard's lifetime (the choosers'
// default paths are relative to it).
struct InDirectory {
    explicit InDirectory(const std::string& dir);
    ~InDirectory();
    std::string previous;
};
