// How every output is written: a failure part-way leaves the file the user
// had and no fragment beside it; links, modes, pipes and devices.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "app/output_file.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// write_output_file in a child whose files may not grow past limit bytes,
// as a disk that fills up part-way: the errno it ended with, 0 on success.
int write_with_file_size_limit(const std::string& path, const std::string& bytes, rlim_t limit)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        _exit(write_output_file(path, bytes) ? 0 : errno);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(OutputFile, AWriteThatFailsPartWayLeavesTheOldFileAndNoFragment)
{
    const std::string dir = temp_dir();
    write_file(dir + "/state.m6s", std::string("the user's snapshot"));
    EXPECT_EQ(write_with_file_size_limit(dir + "/state.m6s", std::string(200000, 'x'), 65536), EFBIG);
    EXPECT_EQ(read_file(dir + "/state.m6s"), "the user's snapshot");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"state.m6s"});

    EXPECT_EQ(write_with_file_size_limit(dir + "/new.bin", std::string(200000, 'x'), 65536), EFBIG);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"state.m6s"});

    EXPECT_EQ(write_with_file_size_limit(dir + "/state.m6s", "new", 65536), 0);
    EXPECT_EQ(read_file(dir + "/state.m6s"), "new");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"state.m6s"});
}

TEST(OutputFile, ModesComeFromTheUmaskOrTheReplacedFile)
{
    const std::string dir = temp_dir();
    const mode_t old_mask = umask(027);
    EXPECT_TRUE(write_output_file(dir + "/new", "a"));
    write_file(dir + "/kept", std::string("old"));
    chmod((dir + "/kept").c_str(), 0604);
    EXPECT_TRUE(write_output_file(dir + "/kept", "b"));
    umask(old_mask);
    EXPECT_EQ(mode_of(dir + "/new"), 0640u);
    EXPECT_EQ(mode_of(dir + "/kept"), 0604u);
    EXPECT_EQ(read_file(dir + "/kept"), "b");
}

TEST(OutputFile, LinksThePathHoldsAreFollowedAndStayLinks)
{
    const std::string dir = temp_dir();
    fs::create_directory(dir + "/dotfiles");
    write_file(dir + "/dotfiles/settings.ini", std::string("old"));
    fs::create_symlink("dotfiles/settings.ini", dir + "/link");
    fs::create_symlink("link", dir + "/link2");
    fs::create_symlink(dir + "/dotfiles/missing.ini", dir + "/dangling");
    EXPECT_TRUE(write_output_file(dir + "/link2", "new"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link") && fs::is_symlink(dir + "/link2"));
    EXPECT_EQ(read_file(dir + "/dotfiles/settings.ini"), "new");
    EXPECT_TRUE(write_output_file(dir + "/dangling", "made"));
    EXPECT_EQ(read_file(dir + "/dotfiles/missing.ini"), "made");
    EXPECT_EQ(names_in(dir + "/dotfiles"), (std::set<std::string>{"missing.ini", "settings.ini"}));

    fs::create_symlink("loop", dir + "/loop");
    EXPECT_FALSE(write_output_file(dir + "/loop", "x"));
    EXPECT_EQ(errno, ELOOP);
}

// A link planted in a shared sticky directory by another user is not
// followed (the kernel's protected_symlinks rule), whatever the output;
// the user's own link there is.
TEST(OutputFile, ALinkAnotherUserPlantedInASharedDirectoryIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link owned by another user needs root";
    const std::string dir = temp_dir();
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    write_file(dir + "/victim", std::string("the user's file"));
    fs::create_symlink(dir + "/victim", shared + "/Spy.txt");
    ASSERT_EQ(lchown((shared + "/Spy.txt").c_str(), 4242, 4242), 0);
    EXPECT_FALSE(write_output_file(shared + "/Spy.txt", "overwritten"));
    EXPECT_EQ(errno, foreign_link);
    EXPECT_EQ(open_output_directly(shared + "/Spy.txt"), nullptr);
    EXPECT_EQ(errno, foreign_link);
    std::string target;
    EXPECT_FALSE(output_target(shared + "/Spy.txt", target));
    EXPECT_EQ(read_file(dir + "/victim"), "the user's file");
    EXPECT_EQ(names_in(shared), std::set<std::string>{"Spy.txt"});

    // The directory's owner's link, and the user's own, are followed.
    ASSERT_EQ(chown(shared.c_str(), 4242, 4242), 0);
    EXPECT_TRUE(write_output_file(shared + "/Spy.txt", "by the directory's owner"));
    ASSERT_EQ(chown(shared.c_str(), 0, 0), 0);
    ASSERT_EQ(lchown((shared + "/Spy.txt").c_str(), 0, 0), 0);
    EXPECT_TRUE(write_output_file(shared + "/Spy.txt", "by the user"));
    EXPECT_EQ(read_file(dir + "/victim"), "by the user");
}

TEST(OutputFile, PipesAndDevicesAreWrittenDirectly)
{
    EXPECT_TRUE(write_output_file("/dev/null", "gone"));
    EXPECT_FALSE(write_output_file("/dev/full", std::string(100000, 'x')));
    EXPECT_EQ(errno, ENOSPC);
    const std::string dir = temp_dir();
    EXPECT_FALSE(write_output_file(dir, "x"));
    EXPECT_EQ(errno, EISDIR);
}
