#!/usr/bin/env python3
"""The Python module against the batch program, in one sitting.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [BUILD_DIR] [--sweep-runs N]

1. A run of examples/oscillator.dvx from Python (Diagram.run) against the
   same run inside the batch program (bench_batch_road_bench: the core
   started as `dravex -re` starts it, Go timed in the process); a run 100
   times as long (end time 2000) the same way, and against `dravex -re`
   itself with the process start taken out (its run to 2000 less its run
   to 0; the machine's load shows most in this figure).
2. Opening the oscillator from Python (dravex.open) against the batch
   program's open (openDiagramFile, as -re opens the named diagram).
3. A 1,000-run sweep of the tank study on every core: dravex.sweep against
   dravex-sweep (GNU parallel) on the same plan.
Prints the figures and their ratios; nothing is compared against a fixed
time.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def median_seconds(fn, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def batch_road(build, diagram, opens, runs):
    out = subprocess.run([str(build / "bin" / "bench_batch_road_bench"), str(diagram), str(opens), str(runs)],
                         capture_output=True, text=True, check=True, cwd=diagram.parent).stdout
    values = dict(line.split("=") for line in out.split())
    return float(values["open_seconds"]), float(values["run_seconds"])


def program_run(build, diagram, end, repeats):
    """dravex -re's run to `end` with the process start taken out."""
    def once(*options):
        return median_seconds(lambda: subprocess.run([str(build / "bin" / "dravex"), "-re", *options, str(diagram)],
                                                     cwd=diagram.parent, check=True, capture_output=True), repeats)
    return once("--end", str(end)) - once("--end", "0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"))
    parser.add_argument("--sweep-runs", type=int, default=1000)
    args = parser.parse_args()
    build = Path(args.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import dravex

    work = Path(tempfile.mkdtemp(prefix="dvx-python-bench-"))
    try:
        os.environ["XDG_CONFIG_HOME"] = str(work / "config")
        for name in ("oscillator.dvx", "tank_study.dvx"):
            shutil.copy(ROOT / "examples" / name, work / name)
        oscillator = work / "oscillator.dvx"

        batch_open, batch_run = batch_road(build, oscillator, 400, 40)
        d = dravex.open(oscillator)
        d.run()
        python_run = median_seconds(d.run, 40)
        print(f"oscillator run:  Python {python_run * 1e3:.3f} ms, inside dravex -re {batch_run * 1e3:.3f} ms "
              f"(ratio {python_run / batch_run:.3f})")
        long = work / "oscillator_long.dvx"
        long.write_text(oscillator.read_text().replace("\nPE=20", "\nPE=2000"))
        _, batch_long = batch_road(build, long, 1, 11)
        program_long = program_run(build, oscillator, 2000, 11)
        d.settings.end = 2000
        warnings.simplefilter("ignore", dravex.DravexWarning)   # the export widens its interval
        python_long = median_seconds(d.run, 11)
        print(f"oscillator run to 2000 s: Python {python_long * 1e3:.1f} ms, inside dravex -re "
              f"{batch_long * 1e3:.1f} ms (ratio {python_long / batch_long:.3f}); dravex -re less its start "
              f"{program_long * 1e3:.1f} ms (ratio {python_long / program_long:.3f})")
        python_open = median_seconds(lambda: dravex.open(oscillator), 400)
        print(f"oscillator open: Python {python_open * 1e6:.1f} us, inside dravex -re {batch_open * 1e6:.1f} us "
              f"(ratio {python_open / batch_open:.3f})")

        runs = args.sweep_runs
        values = [1 + 9 * i / (runs - 1) for i in range(runs)]
        start = time.perf_counter()
        table = dravex.sweep(work / "tank_study.dvx", {"Kp": values}, processes=os.cpu_count())
        python_sweep = time.perf_counter() - start
        assert len(table) == runs and (table["exit_code"] == 0).all()
        study = work / "study"
        start = time.perf_counter()
        subprocess.run([str(build / "bin" / "dravex-sweep"), "run", str(work / "tank_study.dvx"),
                        "--grid", f"Kp=1:10:{runs}", "--study", str(study), "--jobs", str(os.cpu_count())],
                       check=True, capture_output=True, cwd=work)
        program_sweep = time.perf_counter() - start
        print(f"{runs}-run tank sweep on {os.cpu_count()} cores: dravex.sweep {python_sweep:.2f} s, "
              f"dravex-sweep {program_sweep:.2f} s (dravex.sweep is {program_sweep / python_sweep:.1f}x as fast)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
