#!/usr/bin/env python3
"""Keeps asset files easy to review in a diff.

    tools/format_assets.py [--check] [PATH...]    (default: the assets/ folder)

Vectors and colours (arrays of numbers, arrays of "#RRGGBB" strings) spread over several lines
are put on one line, `[x, y, z]`. Everything else in a file, comments included, stays exactly as
written. Duplicate keys in an object are reported: the loader would keep only one of them.

--check rewrites nothing: it prints `file:line: ...` for each thing to fix and exits 1.
Exit status: 0 nothing to do (or all fixed), 1 something to fix (with --check) or a file that
could not be written, 2 a bad argument or a file that is not JSON.
"""
import json
import os
import re
import sys

MAX_WIDTH = 100
_NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?")
_COLOUR = re.compile(r'"#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})"')


class FormatError(Exception):
    pass


def tokenize(text):
    """(kind, text, offset) for every piece of a JSON text with // and /* */ comments."""
    tokens = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            j = i
            while j < n and text[j] in " \t\r\n":
                j += 1
            tokens.append(("space", text[i:j], i))
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            tokens.append(("comment", text[i:j], i))
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise FormatError(f"{line_of(text, i)}: unclosed comment")
            j += 2
            tokens.append(("comment", text[i:j], i))
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            if j >= n:
                raise FormatError(f"{line_of(text, i)}: unclosed string")
            j += 1
            tokens.append(("string", text[i:j], i))
        elif c in "{}[]:,":
            j = i + 1
            tokens.append((c, c, i))
        else:
            j = i
            while j < n and text[j] not in " \t\r\n{}[]:,\"/":
                j += 1
            if j == i:
                raise FormatError(f"{line_of(text, i)}: unexpected {c!r}")
            tokens.append(("word", text[i:j], i))
        i = j
    return tokens


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def is_scalar(tok):
    kind, value, _ = tok
    return (kind == "word" and _NUMBER.fullmatch(value)) or (
        kind == "string" and _COLOUR.fullmatch(value)
    )


def one_line_array(tokens, start):
    """For a '[' at start holding only numbers or colours: (index of its ']', one-line text)."""
    values = []
    want_value = True
    for i in range(start + 1, len(tokens)):
        kind = tokens[i][0]
        if kind == "space":
            continue
        if kind == "]":
            return (i, "[" + ", ".join(values) + "]") if not (values and want_value) else None
        if want_value and is_scalar(tokens[i]):
            values.append(tokens[i][1])
            want_value = False
        elif not want_value and kind == ",":
            want_value = True
        else:
            return None  # a comment, a nested value, a name: not a vector
    return None


def duplicate_keys(text, tokens):
    """(line, key) of every key that appears twice in one object."""
    found = []
    stack = []  # per open container: a set of keys for an object, None for an array
    expect_key = False
    for kind, value, offset in tokens:
        if kind in ("space", "comment"):
            continue
        if kind == "{":
            stack.append(set())
            expect_key = True
        elif kind == "[":
            stack.append(None)
            expect_key = False
        elif kind in ("}", "]"):
            if stack:
                stack.pop()
            expect_key = False
        elif kind == ",":
            expect_key = bool(stack) and stack[-1] is not None
        elif kind == "string" and expect_key:
            key = json.loads(value)
            if key in stack[-1]:
                found.append((line_of(text, offset), key))
            stack[-1].add(key)
            expect_key = False
        else:
            expect_key = False
    return found


def without_comments(tokens):
    # A block comment leaves its line breaks, so the lines json reports stay the file's lines.
    return "".join("\n" * t[1].count("\n") if t[0] == "comment" else t[1] for t in tokens)


def format_text(text):
    """(new text, [(line, problem)]) for one file; raises FormatError if it is not JSON."""
    tokens = tokenize(text)
    try:
        before = json.loads(without_comments(tokens))
    except json.JSONDecodeError as e:
        raise FormatError(f"{e.lineno}: not JSON: {e.msg}") from None
    problems = [(line, f'key "{key}" appears twice in one object')
                for line, key in duplicate_keys(text, tokens)]
    out = []
    i = 0
    while i < len(tokens):
        kind, value, offset = tokens[i]
        if kind == "[":
            found = one_line_array(tokens, i)
            if found:
                end, flat = found
                spread = "".join(t[1] for t in tokens[i:end + 1])
                if "\n" in spread:
                    done = "".join(out)
                    column = len(done) - (done.rfind("\n") + 1)
                    rest = text[tokens[end][2] + 1:].split("\n", 1)[0]
                    if column + len(flat) + len(rest) <= MAX_WIDTH:
                        problems.append((line_of(text, offset), "vector over several lines"))
                        out.append(flat)
                        i = end + 1
                        continue
        out.append(value)
        i += 1
    result = "".join(out)
    after = json.loads(without_comments(tokenize(result)))
    if after != before:
        raise FormatError("1: formatting would change the values")  # a bug here, not in the file
    problems.sort()
    return result, problems


def asset_files(paths):
    files = []
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, names in os.walk(path):
                dirs.sort()
                files += [os.path.join(root, n) for n in sorted(names) if n.endswith(".json")]
        elif os.path.isfile(path):
            files.append(path)
        else:
            raise FormatError(f"no such file or folder: {path}")
    return files


def main(argv):
    check = False
    paths = []
    for arg in argv:
        if arg == "--check":
            check = True
        elif arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        elif arg.startswith("-"):
            print(f"format_assets: unknown option {arg} (expected --check, PATH...)",
                  file=sys.stderr)
            return 2
        else:
            paths.append(arg)
    if not paths:
        paths = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")]
    try:
        files = asset_files(paths)
    except FormatError as e:
        print(f"format_assets: {e}", file=sys.stderr)
        return 2
    status = 0
    for f in files:
        shown = os.path.relpath(f)
        try:
            with open(f, encoding="utf-8") as fh:
                text = fh.read()
            new_text, problems = format_text(text)
        except (OSError, UnicodeDecodeError) as e:
            print(f"{shown}: cannot read: {e}", file=sys.stderr)
            return 2
        except FormatError as e:
            print(f"{shown}:{e}", file=sys.stderr)
            return 2
        duplicates = [p for p in problems if not p[1].startswith("vector")]
        for line, what in (problems if check else duplicates):
            print(f"{shown}:{line}: {what}")
        if (check and problems) or duplicates:
            status = 1
        if not check and new_text != text:
            try:
                with open(f, "w", encoding="utf-8") as fh:
                    fh.write(new_text)
            except OSError as e:
                print(f"{shown}: cannot write: {e}", file=sys.stderr)
                return 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
