#include "dialog_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>

static DialogScript* active = nullptr;

static int scripted_run(DialogId id)
{
    active->runs.push_back(id);
    if (active->dialogs.empty()) {
        ADD_FAILURE() << "a dialog ran that the script did not expect";
        return -1;
    }
    DialogStep step = active->dialogs.front();
    active->dialogs.erase(active->dialogs.begin());
    EXPECT_EQ(static_cast<int>(step.expected), static_cast<int>(id));
    if (step.user)
        step.user();
    return step.result;
}

static bool scripted_choose(const char* title, char* path, std::size_t size, const char* ext)
{
    active->openings.push_back({title, path, ext});
    if (active->choices.empty()) {
        ADD_FAILURE() << "the file chooser opened unexpectedly";
        return false;
    }
    ChooserStep step = active->choices.front();
    active->choices.erase(active->choices.begin());
    if (!step.confirm)
        return false;
    EXPECT_LT(step.path.size(), size);
    std::strncpy(path, step.path.c_str(), size - 1);
    path[size - 1] = '\0';
    return true;
}

ScriptedDialogs::ScriptedDialogs(DialogScript& script)
{
    active = &script;
    run_dialog = scripted_run;
    choose_file = scripted_choose;
}

ScriptedDialogs::~ScriptedDialogs()
{
    EXPECT_TRUE(active->dialogs.empty()) << "scripted dialogs left over";
    EXPECT_TRUE(active->choices.empty()) << "scripted choices left over";
    use_library_dialogs();
    active = nullptr;
}

InDirectory::InDirectory(const std::string& dir)
{
    std::array<char, 4096> cwd{};
    if (getcwd(cwd.data(), cwd.size()))
        previous = cwd.data();
    EXPECT_EQ(chdir(dir.c_str()), 0);
}

InDirectory::~InDirectory()
{
    if (!previous.empty() && chdir(previous.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous;
}
