"""Every failure raises dravex.Error with the program's own message; a
second open makes the first Diagram object refuse every use, while the
results of its runs stay readable."""

import os
import threading
import time
import warnings

import numpy as np
import pytest

import dravex
from conftest import assert_same_bits, batch, read_export_file


@pytest.mark.parametrize("name", ["missing.dvx", "missing", "no/such/folder/x.dvx"])
def test_a_file_that_cannot_be_opened_raises_the_programs_message(examples, name):
    code, messages, _ = batch(examples / name, cwd=examples)
    assert code == 1
    with pytest.raises(dravex.Error) as failed:
        dravex.open(examples / name)
    assert str(failed.value).splitlines() == messages
    assert messages and messages[-1].startswith("Can't open ")


DAMAGED = {
    # The reader gives up: the open fails with what it said.
    "unreadable": (b"garbage\x00\x01", 1),
    # The reader reports and goes on: the diagram opens, the messages are kept.
    "bad numbers": (b'PV=1.500\nPE=abc\nN.1="gain"(1,2,3,4*2x4\nN.2="gain"*2x4\nI.2.i1=1.o1\n', 0),
}


@pytest.mark.parametrize("case", DAMAGED)
def test_a_damaged_file_gives_what_the_reader_said(examples, case):
    content, expected_code = DAMAGED[case]
    (examples / "damaged.dvx").write_bytes(content)
    code, messages, _ = batch(examples / "damaged.dvx")
    assert code == expected_code and messages
    if code == 1:
        with pytest.raises(dravex.Error) as failed:
            dravex.open(examples / "damaged.dvx")
        assert str(failed.value).splitlines() == messages
        return
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        d = dravex.open(examples / "damaged.dvx")
    assert d.messages == messages
    assert [str(w.message) for w in caught] == messages
    assert all(w.category is dravex.DravexWarning for w in caught)


def test_an_output_folder_that_does_not_exist_is_refused(tmp_path, examples):
    code, messages, _ = batch(examples / "tank.dvx", "--output-dir", tmp_path / "nope")
    assert code == dravex.EXIT_OVERRIDE_REFUSED
    d = dravex.open(examples / "tank.dvx")
    with pytest.raises(dravex.Error) as refused:
        d.run(output_dir=str(tmp_path / "nope"))
    assert str(refused.value).splitlines() == messages


def test_an_optimization_that_cannot_start_raises_the_programs_message(examples):
    code, messages, _ = batch(examples / "oscillator.dvx", "--optimize")
    assert code == 2
    d = dravex.open(examples / "oscillator.dvx")
    with pytest.raises(dravex.Error) as failed:
        d.optimize()
    assert str(failed.value).splitlines() == messages
    # The diagram still runs as it did.
    assert d.run().exit_code == 0


@pytest.mark.parametrize("call", ["export", "plot", "export_path"])
def test_unknown_export_and_plot_names_raise(examples, call):
    r = dravex.open(examples / "oscillator.dvx").run()
    with pytest.raises(dravex.Error, match='no (export|plot) block named "nosuch"'):
        getattr(r, call)("nosuch")


def test_an_export_whose_file_is_gone_raises(tmp_path, examples):
    d = dravex.open(examples / "oscillator.dvx")
    (examples / "oscillator.dat").mkdir()   # a folder where the file should go
    r = d.run()
    assert r.exit_code == 4
    with pytest.raises(dravex.Error, match="left no file"):
        r.export("oscillator.dat")


def test_save_to_a_folder_that_does_not_exist_raises(tmp_path, examples):
    d = dravex.open(examples / "tank.dvx")
    with pytest.raises(dravex.Error, match="nope"):
        d.save(tmp_path / "nope" / "x.dvx")


def test_save_writes_a_diagram_that_runs_as_the_original(tmp_path, examples):
    d = dravex.open(examples / "tank_study.dvx")
    d.set("Kp", 4.25)
    d.settings.end = 7
    d.save(tmp_path / "changed.dvx")
    assert d.file == str(examples / "tank_study.dvx")
    first = d.run().export("tank_level.dat")
    code, _, _ = batch(tmp_path / "changed.dvx", "--output-dir", tmp_path)
    assert code == 0
    assert_same_bits(first, read_export_file(tmp_path / "tank_level.dat"))


HANDLE_CALLS = {
    "blocks": lambda d: d.blocks,
    "file": lambda d: d.file,
    "set": lambda d: d.set("Kp", 1),
    "settings read": lambda d: d.settings.end,
    "settings written": lambda d: setattr(d.settings, "end", 3),
    "run": lambda d: d.run(),
    "optimize": lambda d: d.optimize(),
    "save": lambda d: d.save(os.devnull),
    "close": lambda d: d.close(),
}


@pytest.mark.parametrize("call", HANDLE_CALLS)
def test_a_second_open_makes_the_first_diagram_refuse_every_use(examples, call):
    first = dravex.open(examples / "tank_study.dvx")
    first.set("Kp", 9)
    result = first.run()
    second = dravex.open(examples / "tank.dvx")
    with pytest.raises(dravex.Error, match="a later dravex.open\\(\\) replaced it"):
        HANDLE_CALLS[call](first)
    # The later diagram is untouched by the refused call, and the earlier
    # run's results stay readable.
    assert second.block("level").type == "integrator"
    assert [b.path for b in second.blocks if b.path == "Kp"] == []
    assert result.export("tank_level.dat").shape == (501, 2)


def test_a_closed_diagram_refuses_use(examples):
    d = dravex.open(examples / "tank.dvx")
    d.close()
    with pytest.raises(dravex.Error, match="^this diagram was closed$"):
        d.run()
    later = dravex.open(examples / "tank.dvx")
    with pytest.raises(dravex.Error, match="^this diagram was closed$"):
        d.blocks
    assert later.run().exit_code == 0


def test_a_run_releases_the_interpreter_lock_and_other_calls_wait_their_turn(examples):
    d = dravex.open(examples / "oscillator.dvx")
    d.settings.end = 20000     # a second or so of stepping
    ticks = []
    outcome = {}

    def run():
        outcome["result"] = d.run()

    runner = threading.Thread(target=run)
    runner.start()
    refused = None
    deadline = time.monotonic() + 60
    while runner.is_alive() and time.monotonic() < deadline:
        ticks.append(time.monotonic())
        if refused is None and len(ticks) > 2:
            try:
                d.set("gain", 1)
            except dravex.Error as e:
                refused = str(e)
        time.sleep(0.001)
    runner.join()
    assert len(ticks) > 5, "the main thread did not run while the diagram stepped"
    assert refused == "a run of the diagram is in progress in another thread"
    assert outcome["result"].exit_code == 0
    assert outcome["result"].export("oscillator.dat").shape == (2001, 3)


def test_compiled_runs_build_native_code_and_give_the_interpreted_bits(examples, tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path))
    d = dravex.open(examples / "tank_study.dvx")
    plain = d.run().export("tank_level.dat")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        first = d.run(compiled=True).export("tank_level.dat")
        d.set("Kp", 4.25)
        changed = d.run(compiled=True).export("tank_level.dat")
        d.set("Kp", 4.25)
        changed_plain = d.run().export("tank_level.dat")
    assert [str(w.message) for w in caught] == []
    assert_same_bits(first, plain)
    assert_same_bits(changed, changed_plain)
    # One object, built once: the changed parameter is read at run time.
    assert len(list((tmp_path / "dravex" / "compiled").glob("*.so"))) == 1


def test_compiled_runs_without_a_compiler_warn_once_and_run_interpreted(examples, tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path))
    monkeypatch.setenv("DRAVEX_CC", str(tmp_path / "no-such-cc"))
    d = dravex.open(examples / "tank.dvx")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        first = d.run(compiled=True)
        second = d.run(compiled=True)
    texts = [str(w.message) for w in caught]
    assert [t for t in texts if "interpreted" in t] == [
        f'Compiled run: no C compiler ("{tmp_path / "no-such-cc"}" cannot be run); the run goes interpreted']
    assert first.exit_code == 0 and second.exit_code == 0


def test_the_module_is_built_for_debians_python():
    import sysconfig
    assert dravex._core.__file__.endswith(sysconfig.get_config_var("EXT_SUFFIX"))
    assert os.path.realpath(os.sys.executable).startswith("/usr/bin/python3")
    assert isinstance(dravex._core.parse_export_text("1\n"), np.ndarray)


def test_python_opens_leave_the_recent_file_list_alone(tmp_path, examples):
    """The window's recent-file list is the user's: a program opening
    diagrams for its own use (a sweep's workers, a notebook's loop) stays
    out of it, as `dravex -re` does."""
    import subprocess
    import sys
    config = tmp_path / "config"
    env = dict(os.environ, XDG_CONFIG_HOME=str(config))
    subprocess.run([sys.executable, "-c", f"import dravex; dravex.open({str(examples / 'tank.dvx')!r}).run()"],
                   env=env, check=True, capture_output=True)
    ini = config / "dravex" / "dravex.ini"
    assert "tank.dvx" not in (ini.read_text() if ini.exists() else "")
    subprocess.run([batch.__globals__["PROGRAM"], "-re", str(examples / "tank.dvx")], env=env, check=True,
                   capture_output=True)
    assert "tank.dvx" not in (ini.read_text() if ini.exists() else "")
