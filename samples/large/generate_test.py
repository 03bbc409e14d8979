#!/usr/bin/env python3
"""Checks what build.sh relies on in generate.py: the same seed gives the
same sources, a smaller count is a prefix of a larger one (so sizes measured
in one build hold in the next), another seed gives another program, and the
count chosen from measured sizes is the smallest that reaches the target.

    python3 samples/large/generate_test.py"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate  # noqa: E402


def sources(seed, count):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--seed", str(seed), "--count",
                        str(count), out], check=True)
        texts = {}
        for name in sorted(os.listdir(out)):
            with open(os.path.join(out, name)) as f:
                texts[name] = f.read()
        return texts


def functions(texts):
    """Each generated function's text by name, from every module."""
    found = {}
    for name, text in texts.items():
        if name.startswith("mod_"):
            for m in re.finditer(r"^u32 (lg_f\d{5}_\w+)\(.*?^}\n", text, re.M | re.S):
                found[m.group(1)] = m.group(0)
    return found


class Sources(unittest.TestCase):
    def test_same_seed_same_text_and_smaller_count_is_a_prefix(self):
        big = sources(7, 75)
        self.assertEqual(big, sources(7, 75))
        small = sources(7, 40)
        big_functions, small_functions = functions(big), functions(small)
        self.assertEqual(len(big_functions), 75)
        self.assertEqual(len(small_functions), 40)
        for name, text in small_functions.items():
            self.assertEqual(big_functions[name], text)
        self.assertEqual(big["mod_0000.c"], small["mod_0000.c"])

    def test_another_seed_another_program(self):
        one, two = functions(sources(1, 40)), functions(sources(2, 40))
        self.assertNotEqual(sorted(one.values()), sorted(two.values()))

    def test_every_kind_appears_and_calls_go_only_backwards(self):
        names = list(functions(sources(3, 200)))
        kinds = {name.split("_", 2)[2] for name in names}
        self.assertEqual(kinds, set(generate.FunctionWriter.KINDS) | {"summary"})
        for name, text in functions(sources(3, 200)).items():
            index = int(name[4:9])
            for callee in re.findall(r"lg_f(\d{5})_", text.split("{", 1)[1]):
                self.assertLess(int(callee), index, name)


class Fit(unittest.TestCase):
    def test_smallest_count_reaching_the_target(self):
        sizes = {0: 100, 1: 200, 2: 300, 3: 400}
        # .text 1500: 500 bytes that the count does not change.
        self.assertEqual(generate.smallest_count(sizes, 1500, 500), 1)
        self.assertEqual(generate.smallest_count(sizes, 1500, 601), 2)
        self.assertEqual(generate.smallest_count(sizes, 1500, 800), 2)
        self.assertEqual(generate.smallest_count(sizes, 1500, 1500), 4)
        self.assertIsNone(generate.smallest_count(sizes, 1500, 1501))

    def test_a_gap_in_the_numbering_is_refused(self):
        with self.assertRaises(SystemExit):
            generate.smallest_count({0: 10, 2: 10}, 100, 50)


if __name__ == "__main__":
    unittest.main(verbosity=2)
