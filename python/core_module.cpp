// dravex._core: the facade's calls for the Python package (dravex/__init__.py
// builds the classes users see on top of them).
//
// Runs release the interpreter's lock. While one is in progress, every
// other call of the module (from another thread) fails with dravex.Error
// rather than touching the core under the run's feet.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <variant>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "python/dravex_facade.h"

namespace py = pybind11;
using namespace dvx::facade;

namespace {

// Set while run or optimize is inside the core. It changes only while the interpreter's lock is
// held, as BusyScope is built before that lock is released and destroyed after it is taken back.
std::atomic<bool> runBusy{false};

// A check without a claim is enough for the short calls: they keep the interpreter's lock from
// this test to their return, so no run can start in between. It has to come before the facade call
// it guards.
void refuseWhileBusy() {
    if (runBusy.load()) throw Failure("a run of the diagram is in progress in another thread");
}

// Claims the core for one run. The compare-and-exchange makes test and claim one step, so of two
// threads starting a run one gets a Failure. The constructor throws before the object exists, so
// the loser's destructor never clears the winner's flag.
class BusyScope {
public:
    BusyScope() {
        bool expected = false;
        if (!runBusy.compare_exchange_strong(expected, true))
            throw Failure("a run of the diagram is in progress in another thread");
    }
    ~BusyScope() { runBusy.store(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Copies the table into a new row-major array, so 3 rows of 2 columns are 6 doubles in one block.
// This relies on values holding rows times columns entries, which parseExportText ensures by
// padding short rows.
py::array_t<double> toArray(const Table& t) {
    py::array_t<double> a({static_cast<py::ssize_t>(t.rows()), static_cast<py::ssize_t>(t.columns)});
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!t.values.empty()) std::memcpy(a.mutable_data(), t.values.data(), t.values.size() * sizeof(double));
    return a;
}

// One column for each trace and as many rows as the longest trace has samples; shorter ones are
// filled up with NaN. Traces of 3 and 2 samples give a 3 by 2 array whose out[2 * 2 + 1] is NaN.
py::array_t<double> plotArray(const PlotSamples& p) {
    std::size_t rows = 0;
    for (const auto& trace : p.traces) rows = std::max(rows, trace.size());
    const std::size_t columns = p.traces.size();
    py::array_t<double> a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    double* out = a.mutable_data();
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t r = 0; r < rows; ++r)
            out[r * columns + c] = r < p.traces[c].size() ? p.traces[c][r] : std::numeric_limits<double>::quiet_NaN();
    return a;
}

// Returns a reference into the run, valid as long as the outcome lives. The first export of that
// name wins; a failure lists the known names to help the caller.
const ExportFile& exportNamed(const RunOutcome& run, const std::string& name) {
    for (const ExportFile& e : run.exports)
        if (e.name == name) return e;
    std::string known;
    for (const ExportFile& e : run.exports) known += (known.empty() ? "\"" : ", \"") + e.name + "\"";
    throw Failure("no export block named \"" + name + "\" in the diagram" +
                  (known.empty() ? std::string(" (it has none)") : " (export blocks: " + known + ")"));
}

// A plot by its path, or by its block id (plots are often unnamed).
const PlotSamples& plotNamed(const RunOutcome& run, const std::variant<int, std::string>& block) {
    // Keeps the first match but counts on, so that a name shared by two plots is refused below
    // instead of silently giving one of them.
    const PlotSamples* found = nullptr;
    int matches = 0;
    for (const PlotSamples& p : run.plots) {
        const bool match = std::holds_alternative<int>(block) ? p.id == std::get<int>(block)
                                                              : p.name == std::get<std::string>(block);
        if (match && ++matches == 1) found = &p;
    }
    const std::string what = std::holds_alternative<int>(block) ? "with id " + std::to_string(std::get<int>(block))
                                                                : "named \"" + std::get<std::string>(block) + "\"";
    if (matches > 1)
        throw Failure(std::to_string(matches) + " plot blocks are " + what + "; give the block's id instead");
    if (found) return *found;
    std::string known;
    for (const PlotSamples& p : run.plots)
        known += (known.empty() ? "" : ", ") + std::to_string(p.id) + " \"" + p.name + "\"";
    throw Failure("no plot block " + what + " in the diagram" +
                  (known.empty() ? std::string(" (it has none)") : " (plot blocks: " + known + ")"));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The Dravex core, one diagram per process (use the dravex package, not this module).";
    // A Failure thrown in a bound call reaches Python as _core.Error, so the lambdas below need no
    // handlers of their own.
    py::register_exception<Failure>(m, "Error");

    // Holds copies of the results, so its accessors need no busy check and still work after the
    // diagram is closed or replaced. List members are converted anew on each access; changing the
    // Python list leaves the outcome as it was.
    py::class_<RunOutcome>(m, "RunOutcome")
        .def_readonly("exit_code", &RunOutcome::exitCode)
        .def_readonly("interrupted", &RunOutcome::interrupted)
        .def_readonly("messages", &RunOutcome::messages)
        .def_property_readonly("export_names",
                               [](const RunOutcome& r) {
                                   std::vector<std::string> names;
                                   for (const auto& e : r.exports) names.push_back(e.name);
                                   return names;
                               })
        .def_property_readonly("plot_names",
                               [](const RunOutcome& r) {
                                   std::vector<std::string> names;
                                   for (const auto& p : r.plots) names.push_back(p.name);
                                   return names;
                               })
        .def("export_path", [](const RunOutcome& r, const std::string& name) { return exportNamed(r, name).path; })
        .def("export", [](const RunOutcome& r, const std::string& name) {
            const ExportFile& e = exportNamed(r, name);
            // An export block without a readable file is still listed in export_names; the
            // difference shows here, as an error instead of an empty array.
            if (!e.written) throw Failure("export \"" + name + "\": the run left no file at " + e.path);
            return toArray(parseExportText(e.text));
        })
        .def("plot_inputs",
             [](const RunOutcome& r, const std::variant<int, std::string>& block) { return plotNamed(r, block).inputs; })
        .def("plot", [](const RunOutcome& r, const std::variant<int, std::string>& block) {
            return plotArray(plotNamed(r, block));
        });

    m.def("open", [](const std::string& path) { refuseWhileBusy(); return openDiagram(path); });
    m.def("close", [](int h) { refuseWhileBusy(); closeDiagram(h); });
    m.def("file", [](int h) { refuseWhileBusy(); return diagramFile(h); });
    m.def("blocks", [](int h) {
        refuseWhileBusy();
        py::list out;
        // The order of the tuple is a contract with the Python side, which gets no field names;
        // the same holds for the tuples of settings and optimize.
        for (const BlockInfo& b : blocks(h))
            out.append(py::make_tuple(b.id, b.name, b.path, b.compound, b.type, b.parameters));
        return out;
    });
    m.def("set", [](int h, const std::string& text) { refuseWhileBusy(); setParameter(h, text); });
    m.def("settings", [](int h) {
        refuseWhileBusy();
        const SettingsValues s = settings(h);
        return py::make_tuple(s.start, s.end, s.step, s.seed, s.method);
    });
    // An argument left at None becomes an empty optional, which changeSettings takes as "keep the
    // present value".
    m.def(
        "change_settings",
        [](int h, std::optional<double> start, std::optional<double> end, std::optional<double> step,
           std::optional<double> seed, std::optional<int> method) {
            refuseWhileBusy();
            changeSettings(h, SettingsChange{start, end, step, seed, method});
        },
        py::arg("handle"), py::arg("start") = py::none(), py::arg("end") = py::none(), py::arg("step") = py::none(),
        py::arg("seed") = py::none(), py::arg("method") = py::none());
    // This call, method_name and parse_export_text take no handle and make no busy check, so they
    // also answer during a run.
    m.def("method_code", [](const std::string& name) { return methodCodeNamed(name); });
    m.def("method_name", [](int code) { return std::string(methodName(code)); });
    m.def(
        "run",
        [](int h, std::optional<std::string> outputDir, bool catchInterrupt, bool compiled) {
            // Order matters: the flag is claimed before the lock is released. On return or on a
            // Failure the lock is taken back first, then the flag is cleared, so the exception is
            // translated with the lock held.
            BusyScope busy;
            py::gil_scoped_release unlocked;
            return run(h, outputDir, catchInterrupt, compiled);
        },
        py::arg("handle"), py::arg("output_dir"), py::arg("catch_interrupt"), py::arg("compiled") = false);
    // No argument names are declared, so Python must pass the three arguments by position.
    m.def("optimize", [](int h, std::optional<std::string> outputDir, bool catchInterrupt) {
        // Lives outside the inner block, because the Python list and tuples below may be built
        // only once that block has taken the interpreter's lock back.
        OptimizationResult r;
        {
            BusyScope busy;
            py::gil_scoped_release unlocked;
            r = optimize(h, outputDir, catchInterrupt);
        }
        py::list parameters;
        for (const auto& [name, value] : r.parameters) parameters.append(py::make_tuple(name, value));
        return py::make_tuple(r.converged, parameters, r.cost, r.run);
    });
    m.def("save", [](int h, const std::string& path) { refuseWhileBusy(); save(h, path); });
    m.def("take_messages", [] { refuseWhileBusy(); return takeMessages(); });
    m.def("parse_export_text", [](const std::string& text) { return toArray(parseExportText(text)); });
    m.def("shutdown", [] { refuseWhileBusy(); shutDown(); });
}
