/*
 * Carries out a scripted installation from command line to exit status. run loads appsetup.inf,
 * settles source and destination, copies the entries of "app.copy.appstuff", then creates the menu
 * groups and writes the settings files. Path codes in the script are resolved through paths_,
 * which must therefore be filled before copying starts and may change when the user names another
 * disk folder. A refused entry is reported and remembered while the work goes on, whereas an exit
 * or abort during copying ends the run before groups and settings are touched.
 */
#include "install/installer.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "install/messages.h"
#include "install/path_bounds.h"
#include "install/profile_file.h"

namespace dvx::install {

namespace {

// A variable that is set but empty counts as unset, so the fallback applies.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string currentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// An absolute, normalised folder ("disk1/../disk2" reads as ".../disk2").
std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Purely textual: ".." is folded without looking at symbolic links. The trailing slash is then
    // dropped, except for the root itself.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Tests by opening for reading, so a script that cannot be read counts as absent and the search
// moves on.
bool fileExists(const std::string& path) {
    std::ifstream in(path);
    return static_cast<bool>(in);
}

// Rank of a disk code for the pass order.
int passRank(char code) {
    if (code == '\0' || code == '1') return 0;
    if (code >= '2' && code <= '9') return code - '1';
    if (std::isalpha(static_cast<unsigned char>(code))) return 100 + std::tolower(static_cast<unsigned char>(code)) - 'a';
    return 200 + static_cast<unsigned char>(code);
}

// The message must contain "%s": without it find returns npos and replace throws. The inserted
// text is not treated as a format, so a "%" in it is harmless.
std::string formatCopying(const std::string& what) {
    std::string s = kCopyingFile;
    return s.replace(s.find("%s"), 2, what);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

InstallerEnvironment defaultEnvironment(const std::string& argv0) {
    InstallerEnvironment env;
    env.currentDirectory = currentDirectory();
    char exe[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. When the
    // link cannot be read, the folder is taken from argv0.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    env.programDirectory = n > 0 ? directoryPart(std::string(exe, static_cast<size_t>(n))) : directoryPart(argv0);
    std::string home = envOr("HOME", "/tmp");
    env.settingsFolder = envOr("XDG_CONFIG_HOME", home + "/.config");
    env.desktop = defaultDesktopFolders();
    env.installationTime = static_cast<long long>(std::time(nullptr));
    return env;
}

// Options are recognised by their second character alone, in either case: "+w" turns the overwrite
// question on and "-w" off, the last one winning. A lone "+" or "-" is an ordinary word, and words
// after the fourth are dropped.
CommandLine parseInstallerCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const auto& word : args) {
        if (word.empty()) continue;
        if ((word[0] == '+' || word[0] == '-') && word.size() >= 2) {
            char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
            if (letter == 'w') cl.askBeforeOverwriting = word[0] == '+';
            else if (letter == 'd') continue;
            else cl.unknownOptions.push_back(word);
            continue;
        }
        if (cl.words.size() < 4) cl.words.push_back(word);
    }
    return cl;
}

// The stable sort keeps script order within a disk: items on disks 2, 1, A and one without a code
// come out as 1, no code, 2, A. Thus a disk is not asked for again after a later one.
std::vector<CopyItem> inDiskPassOrder(const std::vector<CopyItem>& items) {
    std::vector<CopyItem> ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(), [](const CopyItem& a, const CopyItem& b) {
        return passRank(diskCodeOf(a.sourceSpec)) < passRank(diskCodeOf(b.sourceSpec));
    });
    return ordered;
}

// The suffixes ".update" and ".warn" must match in case, ".noUpdate" need not. The leading dot
// keeps ".noUpdate" from also counting as ".update".
SectionFlags sectionFlagsOf(const std::string& name) {
    SectionFlags f;
    f.update = endsWith(name, ".update");
    f.warn = endsWith(name, ".warn");
    f.noUpdate = name.size() >= 9 && equalsIgnoreCase(name.substr(name.size() - 9), ".noUpdate");
    return f;
}

// Text without a dot, or longer than 64 characters, is taken literally without a lookup; a
// reference the script does not define also comes back unchanged.
std::string scriptText(const SetupScript& script, const std::string& text) {
    if (text.size() > 64 || text.find('.') == std::string::npos) return text;
    auto value = script.reference(text);
    return value ? *value : text;
}

// The folder may not exist yet, so the search climbs to the nearest ancestor that can be queried:
// for "/opt/app/bin" with just "/opt" present, the answer is that of "/opt". The result is -1 when
// nothing answers, which callers must treat as unknown, not as full.
long long freeSpaceAt(const std::string& path) {
    std::string probe = path.empty() ? "." : path;
    for (;;) {
        struct statvfs vfs {};
        if (::statvfs(probe.c_str(), &vfs) == 0)
            return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
        std::string parent = directoryPart(probe);
        if (parent == probe) return -1;
        if (parent.empty()) probe = probe[0] == '/' ? "/" : ".";
        else probe = parent;
        // The root and "." have no parent left to try, so they get one last query here, which also
        // guarantees that the loop ends.
        if (probe == "/" || probe == ".") {
            struct statvfs root {};
            if (::statvfs(probe.c_str(), &root) == 0)
                return static_cast<long long>(root.f_bavail) * static_cast<long long>(root.f_frsize);
            return -1;
        }
    }
}

// Once seen, an abort stays in force: the interface is not asked again and later calls keep
// returning true.
bool Installer::aborted() {
    if (!aborted_ && ui_.abortRequested()) aborted_ = true;
    return aborted_;
}

bool Installer::loadScript(const CommandLine& cl) {
    // The current directory first, then the source directory named on the
    // command line, then the installer's own folder.
    std::vector<std::string> places = {env_.currentDirectory};
    if (!cl.words.empty()) places.push_back(nativePath(cl.words[0]));
    places.push_back(env_.programDirectory);
    // The first folder with a readable script decides; later ones are not consulted even if they
    // hold one too.
    for (const auto& dir : places) {
        std::string path = joinPath(dir, "appsetup.inf");
        if (!fileExists(path)) continue;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) {
            ui_.message(kNoMemory, kCaption);
            return false;
        }
        script_ = SetupScript::fromText(text.str());
        ui_.scriptLoaded(script_);
        return true;
    }
    ui_.message(kNoScript, kCaption);
    return false;
}

bool Installer::setupLoop() {
    SetupChoice choice{nativePath(script_.reference("data.defdir").value_or(env_.currentDirectory)), ask_};
    // Base 0 lets the script write the number in decimal, in hexadecimal with "0x", or in octal
    // with a leading 0. Without the entry the need is 0 and the space test passes.
    long long needed = std::strtoll(script_.reference("needed.space.minspace").value_or("0").c_str(), nullptr, 0);
    for (;;) {
        auto answer = ui_.setupDialog(choice);
        if (!answer) {
            // Cancelling needs confirmation; if it is declined, the dialog returns with the last
            // values entered.
            if (ui_.confirmAbort(kAbortQuestion, kAbortCaption)) return false;
            continue;
        }
        // Stored before the space test so that a refused destination is shown again for editing.
        // The installer's own state changes only once the answer is accepted.
        choice = *answer;
        choice.destination = nativePath(choice.destination);
        long long free = freeSpaceAt(choice.destination);
        // A negative value means the space could not be determined, and the choice is then
        // accepted.
        if (free >= 0 && free < needed) {
            ui_.message(kNoSpace, kCaption);
            continue;
        }
        paths_.destination = choice.destination;
        ask_ = choice.askBeforeOverwriting;
        return true;
    }
}

// Must agree with the steps copyEntry advances, or the bar ends short or overruns. A "#" entry
// counts the lines of its section, or 0 if the section is missing, and another entry counts 1:
// "#lib" with 12 lines plus one file gives 13.
int Installer::countFiles() const {
    const ScriptSection* list = script_.section("app.copy.appstuff");
    if (!list) return 0;
    int count = 0;
    for (const auto& entry : list->entries) {
        std::string source = entryField(entry, 1).value_or("");
        if (!source.empty() && source[0] == '#') {
            const ScriptSection* s = script_.section(source.substr(1));
            count += s ? static_cast<int>(s->entries.size()) : 0;
        } else {
            ++count;
        }
    }
    return count;
}

// Field 0 of a "disks" entry is the code, compared without regard to case, and field 2 the label.
// An unknown code gives an empty label.
std::string Installer::diskLabel(char code) const {
    const ScriptSection* disks = script_.section("disks");
    if (disks)
        for (const auto& e : disks->entries)
            if (entryHasKey(e) && equalsIgnoreCase(entryField(e, 0).value_or(""), std::string(1, code)))
                return entryField(e, 2).value_or("");
    return {};
}

std::string Installer::diskPath(char code) const {
    if (code == '\0') return paths_.source;
    return resolvePath(paths_, std::string(1, code) + ":");
}

// Reports the entry and lets the installation continue; the flag makes run return 3 at the end
// instead of 0.
void Installer::refuse(const std::string& section, int line, const std::string& what) {
    refused_ = true;
    ui_.message("[" + section + "] line " + std::to_string(line) + ": " + what, kCaption);
}

// True means go on with the next item, even if this one was refused, ignored or failed to expand;
// false ends the installation.
bool Installer::copyItemWithRetries(const CopyItem& item, const std::string& destination, const std::string& bound,
                                    const SectionFlags& flags) {
    FileCopier copier(ui_, ask_);
    // With nobody to answer questions, existing files outside the destination are kept, even where
    // the script's path code names another folder.
    copier.setBounds(bound, ui_.unattended() ? paths_.destination : std::string());
    for (;;) {
        // Resolved again on each attempt, because a disk request below may have changed the source
        // folder.
        std::string source = resolvePath(paths_, item.sourceSpec);
        int rc = copier.copy(source, destination, flags);
        // Waiting here means an archive's unpacker has ended before the next item is started.
        copier.waitForUnpackers();
        if (rc == 0 || rc == kExpansionFailed) return true;
        if (rc == kOutsideBounds) {
            refuse(item.section, item.line,
                   item.sourceSpec + " would be written outside " + bound + " (through \"..\" or a symbolic link); " +
                       "it is not copied.");
            return true;
        }
        bool cancelledDisk = false;
        // Not found may mean the wrong disk, so the user is first asked for a folder. An answer
        // becomes the source for later items too; cancelling leads on to the copy error dialog.
        if (rc == 2 || rc == 3) {
            char code = diskCodeOf(item.sourceSpec);
            auto edited = ui_.diskRequest(diskLabel(code), diskPath(code));
            if (aborted()) return false;
            if (edited) {
                paths_.source = absoluteFolder(nativePath(*edited));
                continue;
            }
            cancelledDisk = true;
        }
        // A write failure concerns the file being created, so the message names that instead of
        // the source.
        std::string errPath = rc == 29 ? joinPath(destination, fileNamePart(source)) : source;
        bool lowSpace = rc == 29 && freeSpaceAt(destination) >= 0 && freeSpaceAt(destination) < 50000;
        (void)cancelledDisk;
        switch (ui_.copyError(copyErrorMessage(rc, errPath, lowSpace))) {
            case CopyErrorChoice::Retry: continue;
            case CopyErrorChoice::Ignore: return true;
            case CopyErrorChoice::Exit: return false;
        }
    }
}

// Handles one line of the copy list, either a single file or "#name", which stands for the lines
// of that section. A missing section yields no items and counts as success. False means the
// installation must end.
bool Installer::copyEntry(const CopyItem& entry, const std::string& destSpec) {
    const std::string& sourceSpec = entry.sourceSpec;
    std::string destination = resolvePath(paths_, destSpec);
    std::vector<CopyItem> items;
    SectionFlags flags;
    const ScriptSection* list = nullptr;
    if (!sourceSpec.empty() && sourceSpec[0] == '#') {
        std::string name = sourceSpec.substr(1);
        list = script_.section(name);
        // Sections for the oldest window system versions never apply here.
        if (equalsIgnoreCase(name, "win30")) {
            // The skipped lines were included by countFiles, so the bar still has to move past
            // them.
            ui_.advanceProgress(list ? static_cast<int>(list->entries.size()) : 0);
            return true;
        }
        flags = sectionFlagsOf(name);
        if (list) {
            for (size_t i = 0; i < list->entries.size(); ++i) {
                const std::string& line = list->entries[i];
                CopyItem item;
                item.sourceSpec = entryField(line, 1).value_or("");
                auto f2 = entryField(line, 2), f3 = entryField(line, 3);
                item.hasCopyingText = f2.has_value();
                item.copyingText = f2.value_or("");
                item.hasDescription = f3.has_value();
                item.description = f3.value_or("");
                item.section = list->name;
                // Each item keeps its own section and line, so a refusal points at the line that
                // caused it rather than at the "#" entry.
                item.line = list->lines[i];
                items.push_back(item);
            }
        }
    } else {
        items.push_back(entry);
    }
    // The whole entry is refused, before anything of it is copied, when its
    // destination lies outside the folder its path code names.
    const std::string bound = boundingFolder(paths_, destSpec);
    // Refusing is not fatal: the bar moves on by the whole entry, and the next entry follows
    // unless the user has aborted.
    if (!sourceSpec.empty() && sourceSpec != "#" && !liesWithin(destination, bound)) {
        refuse(entry.section, entry.line,
               "the destination " + destSpec + " (" + destination + ") lies outside " + bound +
                   "; nothing is copied for it.");
        ui_.advanceProgress(static_cast<int>(items.size()));
        return !aborted();
    }
    for (const auto& item : inDiskPassOrder(items)) {
        // The two characters of a path code are cut off first, so "2:setup.exe" is judged by
        // "setup.exe".
        std::string name = fileNamePart(item.sourceSpec.size() >= 2 && item.sourceSpec[1] == ':'
                                            ? item.sourceSpec.substr(2)
                                            : item.sourceSpec);
        // An item whose name is empty or begins with "*" is passed over, yet it still advances the
        // bar below.
        if (!name.empty() && name[0] != '*' && !item.sourceSpec.empty()) {
            if (item.hasCopyingText) ui_.setProgressText(ProgressText::File, formatCopying(item.copyingText));
            if (item.hasDescription) ui_.setProgressText(ProgressText::Description, item.description);
            if (!copyItemWithRetries(item, destination, bound, flags)) return false;
        }
        ui_.advanceProgress(1);
        if (aborted()) return false;
    }
    return true;
}

// Items join the group created last, so a group's items are added before the next group is
// created. Without a "progman.groups" section nothing happens.
void Installer::buildGroups() {
    const ScriptSection* groups = script_.section("progman.groups");
    if (!groups || groups->entries.empty()) return;
    ui_.setProgressText(ProgressText::Action, kBuildingGroups);
    ui_.setProgressRange(static_cast<int>(groups->entries.size()));
    ui_.setProgressPosition(0);
    DesktopGroups desktop(env_.desktop);
    for (const auto& entry : groups->entries) {
        std::string group = entryField(entry, 1).value_or("");
        if (group.empty()) continue;
        ui_.setProgressText(ProgressText::File, group);
        desktop.createGroup(group);
        if (const ScriptSection* items = script_.section(group)) {
            for (const auto& itemEntry : items->entries) {
                std::string title = entryField(itemEntry, 1).value_or("");
                std::string program = entryField(itemEntry, 2).value_or("");
                auto argument = entryField(itemEntry, 3);
                // A program without a path code is reduced to its file name and expected in the
                // destination folder. An argument without one is passed on literally, as it need
                // not be a path.
                std::string programPath = hasPathCode(program) ? resolvePath(paths_, program)
                                                               : joinPath(paths_.destination, fileNamePart(program));
                std::string arg;
                if (argument && !argument->empty())
                    arg = hasPathCode(*argument) ? resolvePath(paths_, *argument) : *argument;
                ui_.setProgressText(ProgressText::Description, title);
                desktop.addItem(programPath, arg, title);
            }
        }
        ui_.advanceProgress(1);
    }
    for (const auto& entry : groups->entries)
        if (entryField(entry, 2).value_or("").empty()) desktop.showGroup(entryField(entry, 1).value_or(""));
    // The first entry with a second field has its group created once more, after the others; later
    // such entries are ignored.
    for (const auto& entry : groups->entries)
        if (!entryField(entry, 2).value_or("").empty()) {
            desktop.createGroup(entryField(entry, 1).value_or(""));
            break;
        }
    // Comes last, so that a refresh of the desktop database sees the entries written above.
    desktop.exitProgramManager();
}

// The first field names both the settings file and the section inside it: the name "app" writes
// section "app" of "app.ini". Entries lacking a name or key are skipped.
void Installer::writeProfile() {
    const ScriptSection* profile = script_.section("Profile");
    if (!profile) return;
    for (size_t i = 0; i < profile->entries.size(); ++i) {
        const std::string& entry = profile->entries[i];
        std::string name = entryField(entry, 1).value_or("");
        std::string key = entryField(entry, 2).value_or("");
        std::string value = entryField(entry, 3).value_or("");
        if (name.empty() || key.empty()) continue;
        std::string file = joinPath(env_.settingsFolder, nativePath(name) + ".ini");
        // The name comes from the script and may contain "..", so the resulting path is checked
        // before the file is read or written.
        if (!liesWithin(file, env_.settingsFolder) || resolvedPath(file) == resolvedPath(env_.settingsFolder)) {
            refuse(profile->name, profile->lines[i],
                   "the settings file " + name + ".ini (" + file + ") lies outside " + env_.settingsFolder +
                       "; the entry is not written.");
            continue;
        }
        // Reading and writing use the resolved path, so they reach the location the test above was
        // about.
        file = resolvedPath(file);
        if (value == "$T") {
            // "$T" stands for the installation time, written in hexadecimal (1000 becomes
            // "0x3e8"). A value already there is kept, so installing again does not change the
            // first time.
            if (readProfileString(file, name, key)) continue;
            char buf[32];
            std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(env_.installationTime));
            value = buf;
        }
        if (!writeProfileString(file, name, key, value))
            ui_.message("Cannot write the settings file " + file + ".", kCaption);
    }
}

// Returns 0 on success, 1 without a script, 2 when the user cancels or leaves, and 3 when it
// finished but refused something.
int Installer::run(const std::vector<std::string>& args) {
    CommandLine cl = parseInstallerCommandLine(args);
    // Unknown options are reported one by one but do not stop the installation.
    for (size_t i = 0; i < cl.unknownOptions.size(); ++i) ui_.message(kUnknownOption, kCaption);
    ask_ = cl.askBeforeOverwriting;
    if (!loadScript(cl)) return 1;

    paths_.script = &script_;
    paths_.settingsFolder = env_.settingsFolder;
    paths_.source = absoluteFolder(cl.words.empty() ? env_.currentDirectory : nativePath(cl.words[0]));
    // Without words on the command line the setup dialog supplies the destination and the
    // overwrite setting; with them it is skipped, and a missing second word falls back to the
    // script's default folder, then to the current directory.
    if (cl.words.empty()) {
        if (!setupLoop()) return 2;
    } else {
        paths_.destination = cl.words.size() >= 2
                                 ? nativePath(cl.words[1])
                                 : nativePath(script_.reference("data.defdir").value_or(env_.currentDirectory));
    }

    ui_.openProgress();
    ui_.setProgressText(ProgressText::Action, kCopying);
    ui_.setProgressRange(countFiles());
    ui_.setProgressPosition(0);
    if (const ScriptSection* list = script_.section("app.copy.appstuff")) {
        for (size_t i = 0; i < list->entries.size(); ++i) {
            CopyItem entry;
            entry.sourceSpec = entryField(list->entries[i], 1).value_or("");
            entry.section = list->name;
            entry.line = list->lines[i];
            // Files copied before an exit stay where they are; nothing is rolled back.
            if (!copyEntry(entry, entryField(list->entries[i], 2).value_or(""))) {
                ui_.closeProgress();
                return 2;
            }
        }
    }
    buildGroups();
    writeProfile();
    ui_.closeProgress();
    ui_.message(kComplete, kCaption);
    return refused_ ? 3 : 0;
}

}  // namespace dvx::install
