// libFuzzer target: the study tool's inputs. The first byte picks one:
//   0  a run table (--table): parsed into a plan, whose rows then give the
//      dravex arguments of every run, and whose plan.csv reads back as the
//      same plan;
//   1  a study folder's plan.csv, as a resumed study or collect reads it:
//      every run's arguments are made;
//   2  a run's status file and a result file it wrote, as collect reads
//      them into summary.csv;
//   3  a grid axis (--grid NAME=FROM:TO:COUNT), expanded when small.
// Everything must end without a crash, a hang or memory beyond the
// input's; a refused input is a std::runtime_error.
// Run: scripts/fuzz.sh fuzz_study_inputs fuzz/corpus/fuzz_study_inputs -- -max_len=4096
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sweep/collect.h"
#include "sweep/csv.h"
#include "sweep/study.h"
#include "sweep/study_plan.h"
#include "fuzz/fuzz_scratch.h"

using namespace dvx::sweep;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "study input: %s\n", what);
    std::abort();
}

void allArguments(const StudyPlan& plan) {
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const auto args = overrideArguments(plan, i);
        if (args.size() != 2 * plan.columns.size()) fail("an argument pair is missing");
    }
}

void table(const std::string& text) {
    StudyPlan plan;
    try {
        plan = planFromTable(text);
    } catch (const std::runtime_error&) {
        return;
    }
    allArguments(plan);
    const StudyPlan again = planFromPlanCsv(planCsv(plan));
    if (again.columns != plan.columns || again.rows != plan.rows) fail("plan.csv does not read back as the plan");
}

void planFile(const std::string& text) {
    StudyPlan plan;
    try {
        plan = planFromPlanCsv(text);
    } catch (const std::runtime_error&) {
        return;
    }
    allArguments(plan);
}

const std::string& scratch() {
    static const std::string folder = dvx::fuzz::scratchPath("study");
    return folder;
}

void runFiles(const std::string& text) {
    // The status file first, up to a line "--", then the result file.
    const std::size_t cut = text.find("\n--\n");
    const std::string status = text.substr(0, cut);
    const std::string result = cut == std::string::npos ? std::string() : text.substr(cut + 4);
    Study study;
    study.folder = scratch();
    study.plan.columns = {"Kp"};
    study.plan.rows = {{"1"}};
    const std::string dir = runFolder(study, 1);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/status", std::ios::binary | std::ios::trunc) << status;
    std::ofstream(dir + "/out.dat", std::ios::binary | std::ios::trunc) << result;
    const CollectResult r = collectStudy(study);
    (void)countsLine(r, 1);
    if (parseCsv(r.summaryCsv).size() != 2) fail("summary.csv is not a header and one row");
}

void grid(const std::string& text) {
    try {
        const GridAxis axis = parseGridAxis(text);
        if (axis.count < 1) fail("a grid of no runs");
        if (axis.count <= 64) {
            const StudyPlan plan = planFromGrid({axis});
            if (plan.rows.size() != static_cast<std::size_t>(axis.count)) fail("grid rows");
            allArguments(withRepeats(plan, 2, 7));
        }
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: table(text); break;
    case 1: planFile(text); break;
    case 2: runFiles(text); break;
    default: grid(text); break;
    }
    return 0;
}
