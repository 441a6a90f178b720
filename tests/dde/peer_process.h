// A dde_peer process (tests/dde/dde_peer.cpp) for the exchange tests: its
// stdout read line by line; waiting for a line serves this program's
// exchange meanwhile (the peer's calls wait for our answers).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "model/util/host.h"

extern char** environ;

namespace dvx::test {

class Peer {
public:
    // `serve` runs while waiting for the peer (default: this program's
    // exchange messages, pumped directly).
    explicit Peer(const std::vector<std::string>& args, std::function<void()> serve = {})
        : serve_(serve ? std::move(serve) : [] {
              while (dvx::pumpExchange()) {
              }
          }) {
        int out[2], in[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(in), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        std::vector<std::string> all{DDE_PEER_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, DDE_PEER_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~Peer() {
        ::close(in_);  // a serving peer ends when its stdin closes
        int status = 0;
        // Its last calls (advise stop, disconnect) wait for our answers.
        for (int i = 0; i < 2000 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            serve_();
            ::usleep(1000);
        }
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        ::close(out_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The next line, or "<eof>" / "<timeout>" (10 s).
    std::string line() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            if (std::chrono::steady_clock::now() > deadline) return "<timeout>";
            serve_();
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 2) > 0) {
                char chunk[512];
                const ssize_t n = ::read(out_, chunk, sizeof chunk);
                if (n <= 0) return "<eof>";
                buffer_.append(chunk, static_cast<size_t>(n));
            }
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    std::string buffer_;
    std::function<void()> serve_;
};

}  // namespace dvx::test
