// Where a setup script can have files written. Copy destinations such as
// "0:../outside", absolute paths and "~/..", and settings-file names with
// "../", were written outside the install and settings folders, and an
// unattended installation answered Yes to replacing a file anywhere (a
// script copying to the home folder replaced its .bashrc). Each case below
// is refused with its section and line and writes nothing, or lands inside
// the folder its path code names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "install/headless_installer_ui.h"
#include "install_test_support.h"

namespace dvx::install::testing {
namespace {

namespace fs = std::filesystem;

// Every file called `name` below `root` but outside `except`.
std::vector<std::string> filesNamed(const std::string& root, const std::string& name, const std::string& except) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == name && e.path().string().rfind(except + "/", 0) != 0)
            found.push_back(e.path().string());
    return found;
}

// Sets HOME for the length of one case.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& home) {
        if (const char* h = std::getenv("HOME")) old_ = h;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() { ::setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

bool saysLine(const std::vector<std::string>& messages, const std::string& where) {
    for (const auto& m : messages)
        if (m.rfind(where, 0) == 0) return true;
    return false;
}

TEST(InstallBounds, CopyDestinationsResolveInsideTheFolderTheirCodeNames) {
    struct Case {
        std::string destination;   // field 2; "@ROOT" stands for the test's folder
        std::string landsIn;       // "" when refused, else relative to the root
    };
    const Case cases[] = {
        {"0:../outside", ""},
        {"0:..\\..\\dir", ""},
        {"0:sub/../../outside", ""},
        {"@ROOT/elsewhere", ""},
        {"@:@ROOT/elsewhere", ""},
        {"~/..", ""},
        {"~/", ""},
        {"*:../outside", ""},
        {"0:link", ""},  // dst/link points at @ROOT/outside
        {"0:link/inner", ""},
        {"1:sub", ""},   // a disk's folder is the script's to choose
        {"2:", ""},
        {"0:", "dst"},
        {"0:sub/../bin", "dst/bin"},
        {"0:x\\y", "dst/x/y"},
        {"0:/abs", "dst/abs"},
        {"@ROOT/dst/plain", "dst/plain"},
        {"*:dravex", "config/dravex"},
    };
    for (const Case& c : cases) {
        TempTree t;
        HomeFolder home(t.root() + "/home/user");
        fs::create_directories(t.root() + "/home/user");
        fs::create_directories(t.root() + "/outside");
        fs::create_directories(t.dst());
        fs::create_directory_symlink(t.root() + "/outside", t.dst() + "/link");
        std::string dest = c.destination;
        if (size_t at = dest.find("@ROOT"); at != std::string::npos) dest.replace(at, 5, t.root());
        TempTree::write(t.src() + "/appsetup.inf",
                        "[disks]\n1=.,\"Disk One\"\n2=/\n[app.copy.appstuff]\n1:a.txt," + dest + "\n1:b.txt,0:\n");
        TempTree::write(t.src() + "/a.txt", "a");
        TempTree::write(t.src() + "/b.txt", "b");
        ScriptedUi ui;
        const int rc = t.install(ui);
        // The other entry is installed either way.
        EXPECT_EQ(TempTree::read(t.dst() + "/b.txt"), "b") << c.destination;
        if (c.landsIn.empty()) {
            EXPECT_EQ(rc, 3) << c.destination;
            EXPECT_TRUE(saysLine(ui.messages, "[app.copy.appstuff] line 5: the destination " + dest))
                << c.destination << "\n" << (ui.messages.empty() ? "" : ui.messages.front());
            EXPECT_EQ(filesNamed(t.root(), "a.txt", t.src()), std::vector<std::string>{}) << c.destination;
            EXPECT_TRUE(ui.questions.empty()) << c.destination;
        } else {
            EXPECT_EQ(rc, 0) << c.destination;
            EXPECT_EQ(filesNamed(t.root(), "a.txt", t.src()), std::vector<std::string>{t.root() + "/" + c.landsIn +
                                                                                         "/a.txt"})
                << c.destination;
        }
    }
}

// A file list's own entries are held to the folder too: an existing
// destination file that is a symbolic link to a file elsewhere is not
// followed, whichever section rule would replace it.
TEST(InstallBounds, ALinkedDestinationFileIsRefusedWithItsFileListLine) {
    for (const char* section : {"files", "files.update"}) {
        TempTree t;
        TempTree::write(t.root() + "/outside/victim", "precious");
        fs::create_directories(t.dst());
        fs::create_symlink(t.root() + "/outside/victim", t.dst() + "/a.txt");
        TempTree::write(t.src() + "/appsetup.inf", std::string("[disks]\n1=.\n[app.copy.appstuff]\n#") + section +
                                                       ",0:\n\n[" + section + "]\n1:b.txt\n1:a.txt\n");
        TempTree::write(t.src() + "/a.txt", "replacement");
        TempTree::write(t.src() + "/b.txt", "b");
        ScriptedUi ui;
        EXPECT_EQ(t.install(ui), 3) << section;
        EXPECT_TRUE(saysLine(ui.messages, std::string("[") + section + "] line 8: 1:a.txt")) << section;
        EXPECT_EQ(TempTree::read(t.root() + "/outside/victim"), "precious") << section;
        EXPECT_TRUE(fs::is_symlink(t.dst() + "/a.txt")) << section;
        EXPECT_EQ(TempTree::read(t.dst() + "/b.txt"), "b") << section;
    }
}

TEST(InstallBounds, ProfileNamesResolveInsideTheSettingsFolder) {
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = {
        {"../evil", false},   {"..\\evil", false}, {"sub/../../evil", false}, {"linked", false},
        {"dravex", true},     {"sub/../dravex", true},
    };
    for (const Case& c : cases) {
        TempTree t;
        HomeFolder home(t.root() + "/home");
        fs::create_directories(t.config());
        TempTree::write(t.root() + "/outside/linked.ini", "[linked]\nkey=theirs\n");
        fs::create_symlink(t.root() + "/outside/linked.ini", t.config() + "/linked.ini");
        TempTree::write(t.src() + "/appsetup.inf",
                        std::string("[app.copy.appstuff]\n[Profile]\n; the entry\n") + c.name + ",key,value\n");
        ScriptedUi ui;
        const int rc = t.install(ui);
        std::vector<std::string> inis;
        for (const auto& e : fs::recursive_directory_iterator(t.root()))
            if (e.path().extension() == ".ini" && fs::is_regular_file(fs::symlink_status(e.path())) &&
                e.path().parent_path() != t.root() + "/outside")
                inis.push_back(e.path().string());
        EXPECT_EQ(TempTree::read(t.root() + "/outside/linked.ini"), "[linked]\nkey=theirs\n") << c.name;
        if (c.written) {
            EXPECT_EQ(rc, 0) << c.name;
            EXPECT_EQ(inis, std::vector<std::string>{t.config() + "/dravex.ini"}) << c.name;
        } else {
            EXPECT_EQ(rc, 3) << c.name;
            EXPECT_TRUE(saysLine(ui.messages, std::string("[Profile] line 4: the settings file ") + c.name))
                << c.name << "\n" << (ui.messages.empty() ? "" : ui.messages.front());
            EXPECT_EQ(inis, std::vector<std::string>{}) << c.name;
        }
    }
}

// Nobody watching (--batch, or no display): an existing file outside the
// destination folder is kept even where the script's folder allows writing
// and its section or -w would replace it without a question; files inside
// the destination folder are replaced as before.
TEST(InstallBounds, AnUnattendedInstallationReplacesNoFileOutsideTheDestination) {
    for (const char* options : {"", "-w"}) {
        for (const char* section : {"files", "files.update"}) {
            TempTree t;
            TempTree::write(t.config() + "/bashrc", "the user's own");
            TempTree::write(t.dst() + "/inside.txt", "old");
            TempTree::write(t.src() + "/appsetup.inf", std::string("[disks]\n1=.\n[app.copy.appstuff]\n#") +
                                                           section + ",*:\n1:inside.txt,0:\n[" + section +
                                                           "]\n1:bashrc\n");
            TempTree::write(t.src() + "/bashrc", "from the distribution");
            TempTree::write(t.src() + "/inside.txt", "new!");
            std::FILE* out = std::tmpfile();
            HeadlessInstallerUi ui(out);
            std::vector<std::string> args;
            if (*options) args.push_back(options);
            args.push_back(t.src());
            args.push_back(t.dst());
            EXPECT_EQ(Installer(ui, t.environment()).run(args), 0) << options << section;
            EXPECT_EQ(TempTree::read(t.config() + "/bashrc"), "the user's own") << options << section;
            EXPECT_EQ(TempTree::read(t.dst() + "/inside.txt"), "new!") << options << section;
            std::rewind(out);
            std::string said;
            for (int ch; (ch = std::fgetc(out)) != EOF;) said += static_cast<char>(ch);
            std::fclose(out);
            EXPECT_NE(said.find("Kept " + t.config() + "/bashrc"), std::string::npos) << said;
        }
    }
    // With someone to ask, the question decides as before.
    TempTree t;
    TempTree::write(t.config() + "/bashrc", "the user's own");
    TempTree::write(t.src() + "/appsetup.inf", "[disks]\n1=.\n[app.copy.appstuff]\n1:bashrc,*:\n");
    TempTree::write(t.src() + "/bashrc", "from the distribution");
    ScriptedUi ui;
    EXPECT_EQ(t.install(ui), 0);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(TempTree::read(t.config() + "/bashrc"), "from the distribution");
}

}  // namespace
}  // namespace dvx::install::testing
