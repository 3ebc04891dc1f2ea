"""Every failure is a tessela.Error with the library's code and message, and
the place when it is known; nothing fails silently."""

import os
import shutil
import subprocess
import unittest

import tessela

import support

TEXTS = {"D1_C1_A.txt.seg": ["Primeira frase.", "Segunda frase aqui."],
         "D2_C1_B.txt.seg": ["Outra primeira.", "Outra segunda frase."]}
RELATIONS = [("D1_C1_A.txt.seg", 1, "D2_C1_B.txt.seg", 1, "Overlap"),
             ("D1_C1_A.txt.seg", 2, "D2_C1_B.txt.seg", 2, "Elaboration")]


class Errors(unittest.TestCase):
    def setUp(self):
        self.demo = support.demo_copy(self)
        self.corpus = tessela.Corpus(self.demo)

    def expect(self, code, call, *in_message):
        with self.assertRaises(tessela.Error) as caught:
            call()
        error = caught.exception
        self.assertEqual(error.code, code, error.message)
        self.assertEqual(str(error), error.message)
        for part in in_message:
            self.assertIn(part, error.message)
        return error

    def test_a_missing_cluster_names_its_annotation_file(self):
        error = self.expect("cannot_open", lambda: self.corpus.cluster(9), "Cluster9.xml")
        self.assertTrue(error.file.endswith("C9/CST/Cluster9.xml"), error.file)
        self.assertIsNone(error.line)

    def test_a_broken_annotation_file_gives_its_line(self):
        folder = support.temporary_folder(self)
        support.write_cluster(folder, 1, TEXTS, [],
                              annotation='<?xml version="1.0"?>\n<annotation>\n<R SDID=\n')
        error = self.expect("malformed", lambda: tessela.Corpus(folder).cluster(1))
        self.assertTrue(error.file.endswith("Cluster1.xml"))
        # The line tessela-batch reports.
        shutil.copy(os.path.join(support.SOURCE, "demo", "operatorsv.xml"), folder)
        done = subprocess.run([support.program("tessela-batch"), "--first", "1"], cwd=folder,
                              capture_output=True)
        self.assertIn(b"Cluster1.xml:%d: error: " % error.line, done.stderr)

    def test_every_relation_refused_is_an_error_with_the_warnings(self):
        folder = support.temporary_folder(self)
        support.write_cluster(folder, 1, TEXTS, [("D1_C1_A.txt.seg", 8, "D2_C1_B.txt.seg", 9,
                                                  "Overlap")])
        error = self.expect("failed", lambda: tessela.Corpus(folder).cluster(1), "refused")
        self.assertTrue(error.warnings)
        self.assertTrue(all(w.severity == "warning" for w in error.warnings))
        self.assertTrue(any(w.line == 3 for w in error.warnings), error.warnings)

    def test_the_loaders_warnings_are_a_list_not_printed(self):
        folder = support.temporary_folder(self)
        support.write_cluster(folder, 1, TEXTS,
                              RELATIONS + [("D1_C1_A.txt.seg", 7, "D2_C1_B.txt.seg", 1, "Overlap")])
        cluster = tessela.Corpus(folder).cluster(1)
        self.assertEqual(len(cluster.warnings), 1, cluster.warnings)
        warning = cluster.warnings[0]
        self.assertEqual((warning.severity, warning.line), ("warning", 5))
        self.assertTrue(warning.file.endswith("Cluster1.xml"))
        self.assertIn("7", warning.message)
        self.assertEqual(len(cluster.relations()), 2)

    def test_an_unknown_operator_is_refused_with_the_nearest(self):
        cluster = self.corpus.cluster(1)
        error = self.expect("usage", lambda: cluster.summary(operators=["Contxto"]),
                            'operators: "Contxto"', 'did you mean "Contexto"?')
        self.assertNotIn("--operator", error.message)
        self.expect("usage", lambda: cluster.ranking(operators=["nada"]), "Contradicao")

    def test_an_operator_file_that_cannot_be_read_whole_is_refused(self):
        os.remove(os.path.join(self.demo, "operatorsv.xml"))
        cluster = self.corpus.cluster(1)
        self.expect("cannot_open", cluster.summary, "operatorsv.xml", "no cluster is processed")
        with open(os.path.join(self.demo, "operatorsv.xml"), "w") as f:
            f.write("<Operators>\n<OperatorID OID=\"Redundancy\">\n")
        self.expect("malformed", cluster.ranking)

    def test_bad_values_are_usage_errors(self):
        cluster = self.corpus.cluster(1)
        for rate in (0.0, 1.5, -0.3, float("nan")):
            with self.subTest(rate=rate):
                self.expect("usage", lambda: cluster.summary(rate=rate), "rate")
        self.expect("usage", lambda: tessela.rouge("a b", ["a b"], measures=["rouge9"]), "rouge9")
        self.expect("usage", lambda: tessela.rouge("a b", ["a b"], measures=[]))
        self.expect("usage", lambda: tessela.rouge("a b", ["a"], references_combine="best"))
        self.expect("usage", lambda: tessela.rouge("a b", ["a"], max_words=0), "max-words")
        self.expect("usage", lambda: tessela.rouge("a b", []))
        self.expect("usage", lambda: tessela.rouge("a b", ["a"], fill=["a c"]), "max-words")
        self.expect("usage", lambda: tessela.signature(seed=-1), "seed")
        self.expect("usage", lambda: tessela.Corpus(self.demo, encoding="latin-9"), "latin-9")
        self.expect("usage", lambda: tessela.Corpus(self.demo, slots=0), "slots")
        with self.assertRaises(TypeError):
            tessela.rouge(3, ["a"])
        with self.assertRaises(TypeError):
            tessela.rouge("a", "a")

    def test_a_reference_without_words_is_refused(self):
        self.expect("failed", lambda: tessela.rouge("a b", ["a", " ... "]), "reference 2",
                    "no words")
        self.expect("failed", lambda: tessela.rouge("a b", ["de que"], stopwords="pt"),
                    "only stop words")

    def test_stop_words_that_cannot_be_read_are_an_error(self):
        self.expect("cannot_open", lambda: tessela.rouge("a", ["a"], stopwords="/nonexistent/pt"))

    def test_a_folder_that_is_no_corpus(self):
        empty = support.temporary_folder(self)
        self.expect("cannot_open", lambda: tessela.Corpus(empty), "neither a working folder")

    def test_a_corpus_root_has_no_operator_file_unless_given(self):
        root = os.path.join(self.demo, "corpus")
        cluster = tessela.Corpus(root).cluster(1)
        self.assertTrue(cluster.sentences())
        self.expect("usage", cluster.summary, "operator_file")
        given = tessela.Corpus(root, operator_file=os.path.join(self.demo, "operatorsv.xml"))
        self.assertEqual(support.summary_file(given.cluster(1).summary()),
                         support.summary_file(self.corpus.cluster(1).summary()))

    def test_a_root_file_that_is_not_glued_says_so(self):
        with open(os.path.join(self.demo, "Corpus_root_folder.txt"), "wb") as f:
            f.write(b"corpus\r\n")
        self.expect("cannot_open", lambda: tessela.Corpus(self.demo).cluster(1),
                    'does not end in "/"')

    def test_missing_references_name_the_folder(self):
        shutil.rmtree(os.path.join(self.demo, "corpus", "Lumenar 3.0", "C2", "Sumarios"))
        error = self.expect("cannot_open", self.corpus.cluster(2).references, "reference folder")
        self.assertTrue(error.file.endswith("Sumarios/"), error.file)

    def test_check_operators_gives_the_findings_of_tessela_check(self):
        path = os.path.join(support.temporary_folder(self), "ops.xml")
        with open(path, "w") as f:
            f.write('<?xml version="1.0"?>\n<Operators>\n<OperatorID OID="X">\n'
                    '<Rule RUID="1">\n<Condition CID="1"><Relation>Overlapp</Relation>'
                    '</Condition>\n</Rule>\n</OperatorID>\n</Operators>\n')
        findings = tessela.check_operators(path)
        printed = self.checker_lines(path)
        self.assertTrue(findings)
        self.assertEqual([str(f) for f in findings], printed)
        self.assertTrue(all(f.file == path for f in findings))
        self.assertIn("error", [f.severity for f in findings])
        self.assertEqual(tessela.check_operators(os.path.join(self.demo, "operatorsv.xml"),
                                                 self.corpus), [])

    def checker_lines(self, path):
        """tessela-check's finding lines (the operator lines left out)."""
        done = subprocess.run([support.program("tessela-check"), path], capture_output=True)
        self.assertEqual(done.returncode, 1)
        return [line for line in done.stdout.decode().splitlines()
                if line.startswith(path + ":")]


if __name__ == "__main__":
    unittest.main()
