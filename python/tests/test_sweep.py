"""dravex.sweep runs a plan over worker processes and gives, per row, what
`dravex -re` with the same overrides gives: exit code and the last row of
every export file, bit for bit, plus what a result function computes."""

import math

import numpy as np
import pytest

import dravex
from conftest import assert_same_bits, batch, read_export_file


def final_level(result):
    return {"final": result.export("tank_level.dat")[-1, 0], "rows": result.export("tank_level.dat").shape[0]}


def test_a_grid_sweep_gives_each_rows_batch_results(tmp_path, examples):
    grid = {"Kp": [1.0, 5.5], "--seed": [1, 2], "--end": [20]}
    table = dravex.sweep(examples / "tank_study.dvx", grid, processes=2, result=final_level)
    assert table.columns == ["run", "Kp", "--seed", "--end", "exit_code", "wall_time",
                             "tank_level.dat:1", "tank_level.dat:2", "final", "rows"]
    assert len(table) == 4
    assert table["Kp"].tolist() == [1.0, 1.0, 5.5, 5.5]
    assert table["--seed"].tolist() == [1, 2, 1, 2]
    assert table["run"].tolist() == [0, 1, 2, 3]
    assert (table["wall_time"] > 0).all()
    for i, row in enumerate(table.rows()):
        out = tmp_path / f"run{i}"
        out.mkdir()
        code, _, _ = batch(examples / "tank_study.dvx", "--set", f"Kp={row['Kp']!r}", "--seed", int(row["--seed"]),
                           "--end", 20, "--output-dir", out)
        assert row["exit_code"] == code == 0
        rows = read_export_file(out / "tank_level.dat")
        assert_same_bits(table.data[i, 6:8], rows[-1])
        assert row["final"] == rows[-1, 0] and row["rows"] == rows.shape[0]
    # Different seeds give different noise, so the rows differ.
    assert table["tank_level.dat:1"][0] != table["tank_level.dat:1"][1]


def test_samples_sweep_in_the_order_given(examples):
    samples = [{"Kp": 2.0, "inflow noise.2": 0.0}, {"Kp": 8.0, "inflow noise.2": 0.0}, {"Kp": 2.0, "inflow noise.2": 0.0}]
    table = dravex.sweep(examples / "tank_study.dvx", samples, processes=3)
    assert table["Kp"].tolist() == [2.0, 8.0, 2.0]
    levels = table["tank_level.dat:1"]
    assert levels[0] == levels[2] and levels[0] != levels[1]


def test_a_refused_row_gets_the_override_exit_code_and_no_results(examples):
    table = dravex.sweep(examples / "tank_study.dvx", [{"Kp": 1.0}, {"Kp": math.inf}], processes=2)
    assert table["exit_code"].tolist() == [0, dravex.EXIT_OVERRIDE_REFUSED]
    assert not math.isnan(table["tank_level.dat:1"][0]) and math.isnan(table["tank_level.dat:1"][1])
    assert "is not a finite number" in table.messages[1][0]


@pytest.mark.parametrize("plan, error", [
    ([{"Kp": 1.0}, {"inflow noise.2": 0.1}], ValueError),
    ({"Kp": []}, ValueError),
    ([1.0, 2.0], TypeError),
    ({"Kp": ["a"]}, TypeError),
])
def test_plans_that_do_not_make_a_table_are_refused(examples, plan, error):
    with pytest.raises(error):
        dravex.sweep(examples / "tank_study.dvx", plan, processes=1)


def test_an_empty_plan_gives_an_empty_table(examples):
    table = dravex.sweep(examples / "tank_study.dvx", [], processes=1)
    assert len(table) == 0 and isinstance(table.data, np.ndarray)


def test_every_row_starts_from_the_file_as_a_batch_run_does(tmp_path, examples):
    """A neural net goes on learning over the runs of one open diagram: two
    equal rows on one worker must still both give the batch run's result."""
    diagram = examples / "neural" / "xor_train.dvx"
    code, _, _ = batch(diagram, "--seed", 1, "--output-dir", tmp_path)
    expected = read_export_file(tmp_path / "xor_error.dat")[-1]
    table = dravex.sweep(diagram, [{"--seed": 1}, {"--seed": 1}], processes=1)
    assert table["exit_code"].tolist() == [code, code]
    for row in range(2):
        assert_same_bits(table.data[row, 4:4 + expected.size], expected)
