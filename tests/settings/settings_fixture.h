// A private settings folder per test: XDG_CONFIG_HOME points at a fresh
// temporary folder for the length of the test and is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "files/settings.h"

namespace dvx::test {

// The saver captures an environment variable when constructed and puts it back when destroyed. The
// fixture holds one for XDG_CONFIG_HOME as a member, so saving happens before SetUp redirects the
// variable and restoring happens after TearDown. In between, the settings functions find their
// file under root_.
class SavedEnvironmentVariable {
public:
    explicit SavedEnvironmentVariable(const char* name) : name_(name) {
        // An unset variable leaves saved_ without a value, so the destructor can tell it from one
        // set to an empty string.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~SavedEnvironmentVariable() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }
    SavedEnvironmentVariable(const SavedEnvironmentVariable&) = delete;
    SavedEnvironmentVariable& operator=(const SavedEnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why root_ is taken from the
        // string afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "dravex-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }

    const std::filesystem::path& root() const { return root_; }
    // SetUp creates neither this folder nor the file, so each test starts with both missing.
    std::filesystem::path folder() const { return root_ / "dravex"; }
    std::filesystem::path file() const { return folder() / "dravex.ini"; }

    void writeFile(const std::string& text) {
        std::filesystem::create_directories(folder());
        std::ofstream out(file(), std::ios::binary);
        out << text;
    }
    std::string fileText() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    SavedEnvironmentVariable savedXdg_{"XDG_CONFIG_HOME"};
    std::filesystem::path root_;
};

}  // namespace dvx::test
