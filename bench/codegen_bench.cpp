// The compiled program against the simulator on the engine benchmark's
// `chain` diagram: 200 first-order lags y' = u - y in series fed by a
// sinusoid (402 blocks), h = 1e-2 for 100 s, with an export block recording
// the last lag so that the program has work to show. For Euler and RK2:
// the simulator's run (goCommand, best of 3) against the generated program
// built with the run-time library (cc -std=gnu17, without and with -O2),
// timed as a whole process (best of 3), as time per step and the ratio
// simulator / program.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "blocks/data_file.h"
#include "codegen/code_generator.h"
#include "engine/integration.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"

namespace {

using namespace dvx;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Node* make(const char* name) {
    const BlockType* t = findBlockType(name);
    return createBlock(t, 0, 0, t->inputCount, t->outputCount);
}
void wire(Node* from, Node* to, int port = 1) { connectWarts(outputWart(from, 1), inputWart(to, port)); }

void buildChain(const fs::path& exportFile) {
    Node* previous = make("sinusoid");
    for (int i = 0; i < 200; ++i) {
        Node* sum = make("summingJunction");
        Node* y = make("integrator");
        wire(previous, sum, 1);
        wire(y, sum, 2);
        inputWart(sum, 2)->label = '-';
        wire(sum, y);
        previous = y;
    }
    Node* out = make("export");
    setBlockName(out, exportFile.c_str());
    if (DataFileRecord* r = dataFileRecord(out)) r->maxDataPoints = 0;   // every step
    wire(previous, out);
}

template <typename F>
double bestOf(int n, F f) {
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

fs::path programFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

int main() {
    installCore();
    initModel();
    shellState().startupFlags |= kNoEndMessage;
    const fs::path dir = fs::temp_directory_path() / ("dravex_codegen_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"cgen.h", "cgen.c"}) fs::copy_file(programFolder() / f, dir / f, fs::copy_options::overwrite_existing);
    buildChain(dir / "chain.dat");
    const double steps = 10001;
    struct Method { int code; const char* name; };
    for (const Method m : {Method{kMethodEuler, "Euler"}, Method{kMethodRK2, "RK2"}}) {
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 100;
        s.stepSize = 1e-2;
        s.method = m.code;
        const double simulator = bestOf(3, [] { goCommand(); });
        const std::string source = (dir / "chain.c").string();
        if (!generateCode(source)) return 1;
        std::printf("chain, %s: simulator %.2f us per step", m.name, simulator / steps * 1e6);
        for (const char* flags : {"", "-O2"}) {
            const std::string build = "cd '" + dir.string() + "' && cc -std=gnu17 " + flags +
                                      " chain.c cgen.c -lm -o chain 2>/dev/null";
            if (std::system(build.c_str()) != 0) {
                std::printf("\n  cannot compile the generated program\n");
                return 1;
            }
            const std::string runLine = "cd '" + dir.string() + "' && ./chain";
            const double program = bestOf(3, [&] { (void)std::system(runLine.c_str()); });
            std::printf("; program%s%s %.2f us per step (simulator / program %.2f)", *flags ? " " : "", flags,
                        program / steps * 1e6, simulator / program);
        }
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
