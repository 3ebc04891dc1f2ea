"""docs/python.md says what the module does: its walkthrough runs as written
and prints what the page shows, and its reference is what the docstrings
make."""

import contextlib
import io
import os
import re
import subprocess
import sys
import unittest

import support

PAGE = os.path.join(support.SOURCE, "docs", "python.md")


def walkthrough_cells():
    """The (code, output) pairs of the walkthrough: each python block and the
    text block right after it (None when there is none)."""
    with open(PAGE, encoding="utf-8") as f:
        page = f.read()
    section = page.split("\n## Walkthrough\n", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```(\w+)\n(.*?)```", section, re.S)
    cells = []
    for k, (kind, body) in enumerate(blocks):
        if kind != "python":
            continue
        following = blocks[k + 1] if k + 1 < len(blocks) else None
        cells.append((body, following[1] if following and following[0] == "text" else None))
    return cells


def have_pandas():
    try:
        import pandas  # noqa: F401
    except ImportError:
        return False
    return True


class Docs(unittest.TestCase):
    def test_the_walkthrough_prints_what_the_page_shows(self):
        cells = walkthrough_cells()
        self.assertGreater(len(cells), 8)
        folder = support.temporary_folder(self)
        here = os.getcwd()
        os.chdir(folder)
        self.addCleanup(os.chdir, here)
        namespace = {}
        for code, shown in cells:
            if "import pandas" in code and not have_pandas():
                continue
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                exec(compile(code, PAGE, "exec"), namespace)
            if shown is not None:
                with self.subTest(cell=code.split("\n", 1)[0]):
                    self.assertEqual(printed.getvalue(), shown)

    def test_the_reference_is_what_the_docstrings_make(self):
        done = subprocess.run([sys.executable,
                               os.path.join(support.SOURCE, "scripts", "python-reference"),
                               "--check", support.BUILD], capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))


if __name__ == "__main__":
    unittest.main()
