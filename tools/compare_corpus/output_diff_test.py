import unittest

from output_diff import diff_text


def paths(reference, current):
    return [difference.path for difference in diff_text(reference, current)]


class OutputDiffTest(unittest.TestCase):
    def test_documents(self):
        cases = [
            # (reference, current, the paths that differ)
            ('{"a": 1.5, "b": [1, 2]}', '{"a":1.5,"b":[1,2]}\n', []),
            ('{"a": 5}', '{"a": 5.0}', ["$.a"]),
            ('{"a": 0.1}', '{"a": 0.10000000000000002}', ["$.a"]),
            ('{"a": 1e21}', '{"a": 1E21}', ["$.a"]),
            ('{"a": "5"}', '{"a": 5}', ["$.a"]),
            ('{"a": null}', '{"a": false}', ["$.a"]),
            ('{"a": 1, "b": 2}', '{"b": 2, "a": 1}', ["$ key order"]),
            ('{"a": 1}', '{"a": 1, "b": 2}', ["$.b"]),
            ('{"a": 1, "b": 2}', '{"a": 1}', ["$.b"]),
            ('{"runs": [1, 2, 3]}', '{"runs": [1, 2]}', ["$.runs length"]),
            ('{"runs": [{"x": 1}]}', '{"runs": [{"x": 2}]}', ["$.runs[0].x"]),
            ('{"by": {"10": 1}}', '{"by": {"10": 2}}', ['$.by["10"]']),
            ('[1, 2]', '{"a": 1}', ["$"]),
        ]
        for reference, current, expected in cases:
            with self.subTest(reference=reference, current=current):
                self.assertEqual(paths(reference, current), expected)

    def test_keys_made_from_the_clock_or_a_drawn_seed_are_left_out_at_any_depth(self):
        reference = '{"runId": "p_1", "runDate": "2026-01-01", "resultId": "r_1", "results": ' \
                    '[{"runId": "p_2", "seed": 7, "diagnostics": {"elapsedMs": 4}}], "baseSeed": 1}'
        current = '{"runId": "p_9", "runDate": "2026-01-02", "resultId": "r_9", "results": ' \
                  '[{"runId": "p_8", "seed": 7, "diagnostics": {"elapsedMs": 12}}], "baseSeed": 2}'
        self.assertEqual(paths(reference, current), [])
        self.assertEqual(paths(reference, current.replace('"seed": 7', '"seed": 8')), ["$.results[0].seed"])
        # Left out, not merely equal: one side without the key is no difference either.
        self.assertEqual(paths('{"a": 1, "runId": "x"}', '{"a": 1}'), [])

    def test_text_is_compared_line_by_line_and_json_lines_as_documents(self):
        cases = [
            ("warning: plan.id: Used a recovered id.\n", "warning: plan.id: Used a recovered id.\n", []),
            ("warning: a\nerror\n", "warning: b\nerror\n", ["line 1"]),
            ("warning: a\n", "warning: a\nwarning: b\n", ["line 2"]),
            ('{"runs": 3, "seconds": 0.5, "projectionsPerSecond": 6.0}\n',
             '{"runs": 3, "seconds": 0.7, "projectionsPerSecond": 4.3}\n', []),
            ('warning: x\n{"runs": 3, "seconds": 0.5}\n', 'warning: x\n{"runs": 4, "seconds": 0.5}\n',
             ["line 2: $.runs"]),
            ("", '{"a": 1}\n', ["line 1"]),
            ("Plan ends", "Plan ends\n", ["end of text"]),
        ]
        for reference, current, expected in cases:
            with self.subTest(reference=reference, current=current):
                self.assertEqual(paths(reference, current), expected)

    def test_a_difference_shows_both_values_as_written(self):
        [difference] = diff_text('{"a": {"b": [1.50, "x"]}}', '{"a": {"b": [1.5, "x"]}}')
        self.assertEqual((difference.path, difference.reference, difference.current),
                         ("$.a.b[0]", "1.50 (fraction)", "1.5 (fraction)"))
        [difference] = diff_text('{"a": {"b": 1}}', '{"a": "b"}')
        self.assertEqual((difference.reference, difference.current), ('{"b":1}', '"b"'))


if __name__ == "__main__":
    unittest.main()
