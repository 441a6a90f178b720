"""Runs from Python leave the same export rows, bit for bit, as `dravex -re`
leaves in its files, for every example diagram; the exit code and the
messages are the batch run's too. Every diagram is opened after the one
before in the same process, and each is run twice from one open, so that
state left behind by an earlier run or diagram shows up as a difference.
(A neural net keeps learning over its runs, as it does when Go is pressed
again in the window, so those diagrams are run once.)"""

from pathlib import Path

import pytest

import dravex
from conftest import EXAMPLES, assert_same_bits, batch, export_blocks, fresh_examples, read_export_file

# Neural examples run in pairs: the learning run writes the weights the
# recall reads.
ORDER = sorted(p.name for p in EXAMPLES.glob("*.dvx")) + [
    f"neural/{p.name}" for p in sorted(EXAMPLES.glob("neural/*_train.dvx"))] + [
    f"neural/{p.name}" for p in sorted(EXAMPLES.glob("neural/*.dvx")) if not p.name.endswith("_train.dvx")]


def test_every_example_is_covered():
    assert len(ORDER) >= 10 and "oscillator.dvx" in ORDER and "tank_study.dvx" in ORDER


def test_exports_equal_the_batch_files_for_every_example(tmp_path):
    batch_dir = fresh_examples(tmp_path, "batch")
    python_dir = fresh_examples(tmp_path, "python")
    compared = 0
    for name in ORDER:
        code, batch_messages, _ = batch(batch_dir / name)
        expected = {e: read_export_file(batch_dir / Path(name).parent / e) for e in export_blocks(batch_dir / name)}
        d = dravex.open(python_dir / name)
        for attempt in ((1,) if name.startswith("neural/") else (1, 2)):
            r = d.run()
            assert r.exit_code == code, (name, attempt)
            assert sorted(r.export_names) == sorted(expected), name
            for export, rows in expected.items():
                assert_same_bits(r.export(export), rows, (name, attempt, export))
                # The file the run wrote holds the same rows as the array.
                assert_same_bits(read_export_file(r.export_path(export)), rows)
                compared += 1
        # The messages of one run match the batch run's own, in order.
        assert r.messages == batch_messages[len(batch_messages) - len(r.messages):], name
    assert compared >= 8


@pytest.mark.parametrize("text, expected", [
    ("#I=0,1,0.5; header\n1\t2\n3\t4\n", [[1, 2], [3, 4]]),
    ("#T=1\n\t0\t1.#QNAN\n\t0.5\t1e999\n\t1\t-1e999\n", [[0, float("nan")], [0.5, float("inf")], [1, float("-inf")]]),
    ("1 2 3\n4\n", [[1, 2, 3], [4, float("nan"), float("nan")]]),
    ("1,2\n\n# a later header\n3,4\n", [[1, 2], [3, 4]]),
    ("0.1000000000000000055511151231257827\n", [[0.1]]),
    ("4.9406564584124654e-324\n", [[5e-324]]),
])
def test_export_text_reads_every_number_as_the_file_denotes_it(text, expected):
    import numpy as np
    assert_same_bits(dravex._core.parse_export_text(text), np.array(expected, dtype=np.float64))
