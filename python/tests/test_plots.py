"""Result.plot gives the samples a plot block recorded: the oscillator's
plot and its export take the same two signals, so with the export written
at 17 digits every plot sample equals the export row of its step, bit for
bit (the plot keeps one step in four to stay within 512 points)."""

import pytest

import dravex
from conftest import assert_same_bits


def test_plot_samples_are_the_signals_at_their_steps(examples):
    text = (examples / "oscillator.dvx").read_text().replace("\ndp=15\n", "\ndp=17\n")
    (examples / "exact.dvx").write_text(text)
    r = dravex.open(examples / "exact.dvx").run()
    exported = r.export("oscillator.dat")          # position, velocity, step input
    samples = r.plot("Damped oscillator")           # inputs 1 and 2: position, velocity
    assert r.plot_inputs("Damped oscillator") == [1, 2]
    every = (exported.shape[0] - 1) // (samples.shape[0] - 1)
    assert every == 4 and samples.shape == (501, 2)
    assert_same_bits(samples, exported[::every, :2])
    block = next(b for b in dravex.open(examples / "exact.dvx").blocks if b.type == "plot")
    assert_same_bits(r.plot(block.id), samples)


def test_an_unnamed_plot_is_found_by_its_id_and_a_shared_name_is_refused(examples):
    d = dravex.open(examples / "compound_model.dvx")
    r = d.run()
    plot = next(b for b in d.blocks if b.type == "plot")
    assert plot.name == "" and r.plot(plot.id).shape[1] == 2   # the sine and the lag
    with pytest.raises(dravex.Error, match="no plot block with id 99"):
        r.plot(99)
    text = (examples / "oscillator.dvx").read_text().replace('n="Damped oscillator"', 'n="osc"')
    text += 'N.9="plot"*50x40*40x24\nn="osc"\nI.9.i1=3.o1\n'
    (examples / "two_plots.dvx").write_text(text)
    r = dravex.open(examples / "two_plots.dvx").run()
    with pytest.raises(dravex.Error, match='2 plot blocks are named "osc"; give the block\'s id'):
        r.plot("osc")
    assert r.plot(9).shape[1] == 1 and r.plot(7).shape[1] == 2
