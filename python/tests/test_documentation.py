"""The examples of docs/python.md run as written, in order, on a copy of
examples/ (their assertions are the checks)."""

import os
import re

from conftest import SOURCE_DIR


def documentation_examples():
    text = (SOURCE_DIR / "docs" / "python.md").read_text()
    return re.findall(r"```python\n(.*?)```", text, flags=re.S)


def test_the_documentation_has_its_worked_examples():
    blocks = documentation_examples()
    assert len(blocks) >= 7
    assert any("dravex.sweep(" in b for b in blocks) and any("minimize(" in b for b in blocks)


def test_the_documentation_examples_run(tmp_path, examples, capsys):
    namespace = {"__name__": "docs_python_md"}
    here = os.getcwd()
    os.chdir(tmp_path)
    try:
        for number, block in enumerate(documentation_examples(), 1):
            exec(compile(block, f"docs/python.md example {number}", "exec"), namespace)
    finally:
        os.chdir(here)
    printed = capsys.readouterr().out
    assert 'block "Kp" has 1 parameter, not 2' in printed
    assert "a later dravex.open() replaced it" in printed
