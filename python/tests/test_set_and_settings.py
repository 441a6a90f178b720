"""Diagram.set and Diagram.settings take what --set and the setting
overrides take, change the run as they do, and refuse the same overrides
with the same messages, changing nothing."""

import math
import re

import pytest

import dravex
from conftest import assert_same_bits, batch, read_export_file

TANK = "tank_study.dvx"
TANK_EXPORT = "tank_level.dat"


def compound_with_named_gain(folder):
    """compound_model.dvx with its inner gain named "k"."""
    text = re.sub(r'(N\.4="gain"\(2\)\*[0-9]+x[0-9]+<M>\n)', r'\1n="k"\n',
                  (folder / "compound_model.dvx").read_text(), count=1)
    assert 'n="k"' in text
    path = folder / "named_compound.dvx"
    path.write_text(text + 'N.7="export"*40x30\nn="lag.dat"\nI.7.i1=2.o1\n')
    return path


# (diagram, --set word, export) for overrides that are accepted.
ACCEPTED = [
    (TANK, "Kp=5", TANK_EXPORT),
    (TANK, "Kp.1=2.5", TANK_EXPORT),
    (TANK, "inflow noise.2=0.3", TANK_EXPORT),
    (TANK, "Kp=1e-3", TANK_EXPORT),
    (TANK, "Kp=0x10", TANK_EXPORT),
    (TANK, "Kp.0001=7", TANK_EXPORT),
    ("named", "first order lag.k=0.5", "lag.dat"),
    ("named", "first order lag.k.1=4", "lag.dat"),
]


@pytest.mark.parametrize("diagram, word, export", ACCEPTED)
def test_set_changes_the_run_as_the_override_does(tmp_path, examples, diagram, word, export):
    path = compound_with_named_gain(examples) if diagram == "named" else examples / diagram
    code, _, _ = batch(path, "--set", word, "--output-dir", tmp_path)
    assert code == 0
    expected = read_export_file(tmp_path / export)
    baseline = read_export_file(tmp_path / export)
    d = dravex.open(path)
    name, value = word.split("=", 1)
    d.set(name, value)
    assert_same_bits(d.run().export(export), expected)
    # The same value given as a number instead of a text.
    d = dravex.open(path)
    d.set(name, float.fromhex(value) if value.startswith("0x") else float(value))
    assert_same_bits(d.run().export(export), expected)
    assert baseline.size


def test_set_of_a_number_keeps_every_bit(examples):
    d = dravex.open(examples / TANK)
    for value in (1 / 3, math.pi * 1e-300, -2.0 ** 60 + 1, 2.2250738585072014e-308):
        d.set("Kp", value)
        assert d.block("Kp").parameters[0] == value
    d.set("inflow noise.2", 0.1)
    assert d.block("inflow noise").parameters == (0.0, 0.1)


# --set words that are refused: the batch run exits 6 with the message.
REFUSED = [
    "nosuch=1",
    "Kp.2=1",
    "Kp.0=1",
    "Kp.4294967297=1",
    "Kp=abc",
    "Kp=",
    "Kp=inf",
    "Kp=nan",
    "Kp=1e999",
    "Kp=3 ",
    "=3",
    "Kp",
    "inflow noise.3=1",
    "level.x=1",
]


@pytest.mark.parametrize("word", REFUSED)
def test_set_refuses_what_the_override_refuses_with_its_message(examples, word):
    code, messages, _ = batch(examples / TANK, "--set", word)
    assert code == dravex.EXIT_OVERRIDE_REFUSED
    d = dravex.open(examples / TANK)
    before = d.blocks
    name, eq, value = word.partition("=")
    with pytest.raises(dravex.Error) as refused:
        if eq:
            d.set(name, value)
        else:
            dravex._core.set(d._handle, word)
    assert str(refused.value).splitlines() == messages
    assert d.blocks == before


def test_set_refuses_a_name_two_blocks_share(examples):
    text = (examples / TANK).read_text().replace('n="setpoint"', 'n="Kp"')
    (examples / "shared.dvx").write_text(text)
    code, messages, _ = batch(examples / "shared.dvx", "--set", "Kp=1")
    assert code == dravex.EXIT_OVERRIDE_REFUSED
    d = dravex.open(examples / "shared.dvx")
    with pytest.raises(dravex.Error) as refused:
        d.set("Kp", "1")
    assert str(refused.value).splitlines() == messages


@pytest.mark.parametrize("value", [float("inf"), float("nan")])
def test_set_refuses_a_number_that_is_not_finite(examples, value):
    d = dravex.open(examples / TANK)
    with pytest.raises(dravex.Error, match="is not a finite number"):
        d.set("Kp", value)
    assert d.block("Kp").parameters == (3.0,)


@pytest.mark.parametrize("value", [True, None, [1.0]])
def test_set_takes_numbers_and_texts_only(examples, value):
    d = dravex.open(examples / TANK)
    with pytest.raises(TypeError):
        d.set("Kp", value)


# (settings changed, the batch options that do the same)
SETTINGS = [
    ({"end": 5}, ["--end", "5"]),
    ({"start": 1, "end": 3}, ["--start", "1", "--end", "3"]),
    ({"step": 0.02}, ["--step", "0.02"]),
    ({"seed": 17}, ["--seed", "17"]),
    ({"seed": 17.9}, ["--seed", "17.9"]),
    ({"end": 2, "step": 0.005, "seed": 3}, ["--end", "2", "--step", "0.005", "--seed", "3"]),
]


@pytest.mark.parametrize("change, options", SETTINGS)
def test_settings_change_the_run_as_the_overrides_do(tmp_path, examples, change, options):
    code, _, _ = batch(examples / TANK, *options, "--output-dir", tmp_path)
    assert code == 0
    d = dravex.open(examples / TANK)
    if len(change) == 1:
        setattr(d.settings, *next(iter(change.items())))
    else:
        d.settings.update(**change)
    for key, value in change.items():
        assert getattr(d.settings, key) == value
    assert_same_bits(d.run().export(TANK_EXPORT), read_export_file(tmp_path / TANK_EXPORT))


def test_settings_read_the_diagram_header(examples):
    d = dravex.open(examples / "oscillator.dvx")
    s = d.settings
    assert (s.start, s.end, s.step, s.seed, s.method, s.method_code) == (0.0, 20.0, 0.01, 0.0, "RK4", 173)


# (settings refused, the batch options refused the same way)
REFUSED_SETTINGS = [
    ({"step": 0}, ["--step", "0"]),
    ({"step": -0.01}, ["--step", "-0.01"]),
    ({"end": -1}, ["--end", "-1"]),
    ({"start": 300}, ["--start", "300"]),
    ({"start": 5, "end": 4}, ["--start", "5", "--end", "4"]),
    ({"end": math.inf}, ["--end", "inf"]),
    ({"seed": math.nan}, ["--seed", "nan"]),
]


@pytest.mark.parametrize("change, options", REFUSED_SETTINGS)
def test_settings_refuse_what_the_overrides_refuse_with_their_messages(examples, change, options):
    code, messages, _ = batch(examples / TANK, *options)
    assert code == dravex.EXIT_OVERRIDE_REFUSED
    d = dravex.open(examples / TANK)
    before = repr(d.settings)
    with pytest.raises(dravex.Error) as refused:
        d.settings.update(**change)
    assert str(refused.value).splitlines() == messages
    assert repr(d.settings) == before


# (method as given, the -I digit that selects the same method)
METHODS = [("Euler", 0), ("euler", 0), ("Trapezoidal", 1), ("RK2", 2), ("Runge Kutta 2nd order", 2),
           (173, 3), ("Adaptive RK5", 4), (175, 5), ("backward euler (stiff)", 6)]


@pytest.mark.parametrize("method, digit", METHODS)
def test_method_by_name_and_number_runs_as_the_command_line_method(tmp_path, examples, method, digit):
    d = dravex.open(examples / "oscillator.dvx")
    d.settings.method = method
    assert d.settings.method_code == 170 + digit
    assert d.settings.method == dravex.METHODS[170 + digit]
    if digit == 0:
        return  # -I0 keeps the diagram's method; Euler has no digit of its own
    code, _, _ = batch(examples / "oscillator.dvx", f"-I{digit}", "--output-dir", tmp_path)
    assert code == 0
    assert_same_bits(d.run().export("oscillator.dat"), read_export_file(tmp_path / "oscillator.dat"))


@pytest.mark.parametrize("method", ["foo", "", 169, 177, 0])
def test_unknown_methods_are_refused(examples, method):
    d = dravex.open(examples / "oscillator.dvx")
    with pytest.raises(dravex.Error, match="not an integration method"):
        d.settings.method = method
    assert d.settings.method_code == 173


def test_blocks_list_every_block_with_type_parameters_and_compound(examples):
    d = dravex.open(compound_with_named_gain(examples))
    rows = [(b.id, b.type, b.name, b.compound, b.path, b.parameters) for b in d.blocks]
    assert rows == [
        (1, "sinusoid", "", "", "", (0.0, 1.0, 1.0)),
        (2, "Compound", "first order lag", "", "first order lag", ()),
        (3, "summingJunction", "", "first order lag", "first order lag.", ()),
        (4, "gain", "k", "first order lag", "first order lag.k", (2.0,)),
        (5, "integrator", "", "first order lag", "first order lag.", (0.0, 0.0)),
        (6, "plot", "", "", "", ()),
        (7, "export", "lag.dat", "", "lag.dat", ()),
    ]


def test_a_later_open_starts_from_the_settings_of_a_fresh_batch_run(tmp_path, examples):
    """The diagram opened before leaves no seed, method or optimizer
    setting behind that the next file does not name."""
    text = "\n".join(line for line in (examples / TANK).read_text().splitlines()
                     if not line.startswith(("PI=", "Po=")))
    (examples / "unnamed_settings.dvx").write_text(text + "\n")
    code, _, _ = batch(examples / "unnamed_settings.dvx", "--output-dir", tmp_path)
    assert code == 0
    d = dravex.open(examples / TANK)
    d.settings.update(seed=99, method="Euler")
    d = dravex.open(examples / "unnamed_settings.dvx")
    assert (d.settings.seed, d.settings.method) == (0.0, "RK2")
    assert_same_bits(d.run().export(TANK_EXPORT), read_export_file(tmp_path / TANK_EXPORT))
