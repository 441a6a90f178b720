// A scripted user for the installer and a temporary distribution.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/installer.h"
#include "install/progress_bar.h"

namespace dvx::install::testing {

// Lets a test run a whole installation without a person: one class answers the installer's
// questions from queues filled beforehand and records what it was shown, the other builds a
// throwaway tree and starts the installer on it. A test writes a script and its files under src(),
// queues answers, calls install(), then inspects the recorded texts and the files under dst().
// Answers are taken from the front of a queue, and an empty queue falls back to a fixed answer, so
// a test scripts just the replies it cares about.
class ScriptedUi : public InstallerUi {
public:
    std::vector<std::string> messages, copyErrors, questions, diskRequests, fileTexts;
    std::deque<OverwriteChoice> overwriteAnswers;
    std::deque<CopyErrorChoice> copyErrorAnswers;
    std::deque<std::optional<SetupChoice>> setupAnswers;
    bool abortAnswer = true;
    int abortAfterAdvances = -1;  // asks to abort once the bar reached this
    ProgressBarState bar;
    int setupShown = 0;

    void message(const std::string& text, const std::string&) override { messages.push_back(text); }
    // The question joins the ordinary messages, so a test that counts or indexes messages must
    // count abort questions too.
    bool confirmAbort(const std::string& text, const std::string&) override {
        messages.push_back(text);
        return abortAnswer;
    }
    std::optional<SetupChoice> setupDialog(const SetupChoice& initial) override {
        ++setupShown;
        // An empty queue accepts the initial choice, whereas a queued nullopt is returned as it is
        // and stands for a cancelled dialog.
        if (setupAnswers.empty()) return initial;
        auto a = setupAnswers.front();
        setupAnswers.pop_front();
        return a;
    }
    void openProgress() override {}
    void closeProgress() override {}
    void setProgressRange(int r) override { bar.setRange(r); }
    void setProgressPosition(int p) override { bar.setPosition(p); }
    void advanceProgress(int by) override { bar.advance(by); }
    void setProgressText(ProgressText which, const std::string& text) override {
        if (which == ProgressText::File) fileTexts.push_back(text);
    }
    std::optional<std::string> diskRequest(const std::string& label, const std::string& path) override {
        diskRequests.push_back(label + "|" + path);
        return std::nullopt;
    }
    CopyErrorChoice copyError(const std::string& text) override {
        copyErrors.push_back(text);
        // Exit is the fallback so that a copy error the test did not plan for ends the run instead
        // of being passed over.
        if (copyErrorAnswers.empty()) return CopyErrorChoice::Exit;
        auto a = copyErrorAnswers.front();
        copyErrorAnswers.pop_front();
        return a;
    }
    OverwriteChoice overwriteQuestion(const std::string& details) override {
        questions.push_back(details);
        if (overwriteAnswers.empty()) return OverwriteChoice::Yes;
        auto a = overwriteAnswers.front();
        overwriteAnswers.pop_front();
        return a;
    }
    bool abortRequested() override {
        if (abortAfterAdvances >= 0 && bar.position >= abortAfterAdvances) return confirmAbort("abort?", "");
        return false;
    }
};

// A temporary folder holding a distribution ("src") and a destination ("dst").
class TempTree {
public:
    // mkdtemp writes the final name into its argument, hence the writable array. Only src() is
    // created here; dst() is left for the installer or the test to make.
    TempTree() {
        char tmpl[] = "/tmp/dvxinst-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        std::filesystem::create_directories(src());
    }
    ~TempTree() { std::filesystem::remove_all(root_); }
    std::string root() const { return root_; }
    std::string src() const { return root_ + "/src"; }
    std::string dst() const { return root_ + "/dst"; }
    std::string config() const { return root_ + "/config"; }
    std::string data() const { return root_ + "/data"; }

    static void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // closed before the caller goes on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // A file that cannot be opened reads as an empty string, so a test for an empty file must
    // check separately that it exists.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void setTime(const std::string& path, time_t t) {
        struct timespec ts[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
    }
    static time_t mtime(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mtim.tv_sec;
    }

    InstallerEnvironment environment() const {
        InstallerEnvironment env;
        env.currentDirectory = src();
        env.programDirectory = root_ + "/nowhere";
        env.settingsFolder = config();
        env.desktop = {data(), config()};
        // A fixed time lets a test spell out the settings text it expects.
        env.installationTime = 0x5f5e100;
        return env;
    }

    // Runs the installer with the source and destination on its command line.
    int install(ScriptedUi& ui, std::vector<std::string> extra = {}) const {
        // Extra arguments go before the two directories.
        std::vector<std::string> args = extra;
        args.push_back(src());
        args.push_back(dst());
        return Installer(ui, environment()).run(args);
    }

private:
    std::string root_;
};

}  // namespace dvx::install::testing
