#!/usr/bin/env python3
"""The asset formatter: vectors and colours on one line, nothing else touched."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import format_assets  # noqa: E402

SCRIPT = os.path.join(TOOLS, "format_assets.py")


class FormatText(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (what, input, output, lines reported)
            ("a vector goes on one line, numbers as written",
             '{"p": [\n  29.0,\n  -1e-3,\n  0\n ]}', '{"p": [29.0, -1e-3, 0]}', [1]),
            ("a list of colours goes on one line",
             '{"c": [\n "#FFC94A",\n "#ffffff80"\n]}', '{"c": ["#FFC94A", "#ffffff80"]}', [1]),
            ("a list of names keeps one entry a line",
             '{"l": [\n "/UI/Main",\n "/UI/Claer"\n]}', None, []),
            ("a colour list with a name in it is not a colour list",
             '{"l": [\n "#FFFFFF",\n "red"\n]}', None, []),
            ("a comment inside an array keeps it as it is",
             '{"p": [\n 1, // x\n 2\n]}', None, []),
            ("an inner vector goes on one line, the outer list stays",
             '{"k": [\n [\n  0,\n  1\n ],\n [\n  2,\n  3\n ]\n]}',
             '{"k": [\n [0, 1],\n [2, 3]\n]}', [2, 6]),
            ("comments and strings that look like arrays are kept",
             '// top [1,\n// 2]\n{"s": "[\\n1]", /* [ */ "v": [\n1,\n2]}',
             '// top [1,\n// 2]\n{"s": "[\\n1]", /* [ */ "v": [1, 2]}', [3]),
            ("a vector already on one line is left alone",
             '{\n "p": [1, 2, 3],\n "q": 4\n}', None, []),
            ("a vector that would not fit on a line stays spread",
             '{"p": [\n' + ",\n".join(["1234567890.5"] * 9) + "\n]}", None, []),
        ]
        for what, text, want, lines in cases:
            with self.subTest(what):
                got, problems = format_assets.format_text(text)
                self.assertEqual(got, text if want is None else want)
                self.assertEqual([line for line, _ in problems], lines)

    def test_a_key_written_twice_is_reported_at_its_second_line(self):
        text = '{\n "stageData": {\n  "3": "a",\n  "4": "b",\n  "3": "c"\n },\n "x": {"3": 1}\n}'
        _, problems = format_assets.format_text(text)
        self.assertEqual(problems, [(5, 'key "3" appears twice in one object')])

    def test_text_that_is_not_json_is_refused(self):
        with self.assertRaises(format_assets.FormatError):
            format_assets.format_text('{"a": [1, 2}')


class CommandLine(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)

    def test_check_reports_and_writes_nothing_then_formatting_fixes_it(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "scene.json")
            spread = '// kept\n{\n "position": [\n  1,\n  2,\n  3\n ]\n}\n'
            with open(path, "w") as f:
                f.write(spread)
            check = self.run_tool("--check", d)
            self.assertEqual(check.returncode, 1)
            self.assertIn("scene.json:3: vector over several lines", check.stdout)
            with open(path) as f:
                self.assertEqual(f.read(), spread)

            fix = self.run_tool(d)
            self.assertEqual(fix.returncode, 0, fix.stderr)
            with open(path) as f:
                self.assertEqual(f.read(), '// kept\n{\n "position": [1, 2, 3]\n}\n')
            self.assertEqual(self.run_tool("--check", d).returncode, 0)

    def test_bad_arguments_and_bad_files_exit_2_with_one_line(self):
        with tempfile.TemporaryDirectory() as d:
            broken = os.path.join(d, "broken.json")
            with open(broken, "w") as f:
                f.write('{\n "a": [1,\n')
            for args in (["--chek"], [os.path.join(d, "missing")], ["--check", broken]):
                with self.subTest(args=args):
                    r = self.run_tool(*args)
                    self.assertEqual(r.returncode, 2)
                    self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)


if __name__ == "__main__":
    unittest.main()
