"""Ctrl+C during a run (SIGINT to this process) stops the run at the end
of its step as Stop does: the export file holds the rows up to there, the
same rows a whole run has there, and KeyboardInterrupt is raised with the
stopped run attached. Python's own SIGINT handling is back afterwards."""

import os
import signal
import threading
import time

import pytest

import dravex
from conftest import assert_same_bits, read_export_file


def interrupt_after(seconds):
    timer = threading.Timer(seconds, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_ctrl_c_stops_the_run_cleanly_and_raises_keyboard_interrupt(examples):
    # The tank study with no limit on the rows its export keeps, so that
    # every step is a row.
    text = (examples / "tank_study.dvx").read_text().replace("\ndc=2001\n", "\ndc=0\n")
    (examples / "unlimited.dvx").write_text(text)
    d = dravex.open(examples / "unlimited.dvx")
    d.settings.update(end=2e6, step=0.1)        # far more than the test waits for
    started = time.monotonic()
    timer = interrupt_after(0.2)
    with pytest.raises(KeyboardInterrupt) as stopped:
        d.run()
    timer.join()
    assert time.monotonic() - started < 30
    result = stopped.value.result
    assert result.exit_code == 0
    rows = result.export("tank_level.dat")
    assert_same_bits(rows, read_export_file(result.export_path("tank_level.dat")))
    assert 1 < rows.shape[0] < 2e7
    # The stopped run's rows are the first rows of a whole run to that time.
    stop_time = (rows.shape[0] - 1) * 0.1
    d.settings.end = stop_time + 50
    whole = d.run().export("tank_level.dat")
    assert_same_bits(whole[: rows.shape[0]], rows)

    # Python's handler is in place again.
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(5)


def test_a_run_outside_the_main_thread_leaves_sigint_to_python(examples):
    d = dravex.open(examples / "oscillator.dvx")
    results = []
    runner = threading.Thread(target=lambda: results.append(d.run()))
    before = signal.getsignal(signal.SIGINT)
    runner.start()
    runner.join()
    assert signal.getsignal(signal.SIGINT) is before
    assert results[0].exit_code == 0
