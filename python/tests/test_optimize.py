"""Diagram.optimize gives what `dravex -re --optimize` prints (parameter
unknowns and cost) and leaves the same export rows; the fit is the lag
that made the measured step response."""

import pytest

import dravex
from conftest import assert_same_bits, batch, read_export_file


def test_optimize_gives_the_batch_optimizations_values_and_exports(tmp_path, examples):
    code, _, printed = batch(examples / "lag_fit.dvx", "--optimize", "--output-dir", tmp_path)
    expected = dict(line.split("=", 1) for line in printed.split())
    d = dravex.open(examples / "lag_fit.dvx")
    fit = d.optimize()
    assert fit.exit_code == code
    assert fit.converged == (code == 0)
    got = {name: f"{value:.15g}" for name, value in fit.parameters.items()}
    got["cost"] = f"{fit.cost:.15g}"
    assert got == expected
    assert list(fit.parameters) == ["K", "T"]
    assert_same_bits(fit.result.export("lag_fit.dat"), read_export_file(tmp_path / "lag_fit.dat"))
    # lag_step.dat is the step response of 2 / (0.5 s + 1).
    assert fit.parameters["K"] == pytest.approx(2, rel=2e-2)
    assert fit.parameters["T"] == pytest.approx(0.5, rel=5e-2)
