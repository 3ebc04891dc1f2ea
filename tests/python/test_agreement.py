"""The module gives what the programs give: tessela-batch's ranking and
summary files, byte for byte, and tessela-eval's figures and signature, on
the demo and on a generated corpus."""

import os
import unittest

import tessela

import support

# Each run: its folder name, tessela-batch's options and the module's.
RUNS = (
    ("general", (), {}),
    ("contexto", ("--operator", "Contexto"), {"operators": ["Contexto"]}),
    ("two", ("--operator", "Contradicao", "--operator", "Autoria"),
     {"operators": ["Contradicao", "Autoria"]}),
    ("filled", ("--operator", "Evolucao_Temporal", "--fill-budget", "--rate", "0.5"),
     {"operators": ["Evolucao_Temporal"], "fill_budget": True, "rate": 0.5}),
)

# tessela-eval's options and rouge's.
SCORINGS = (
    ((), {}),
    (("--stem",), {"stem": True}),
    (("--stopwords", "pt", "--measures", "rouge1,rougeSU4", "--references-combine", "max"),
     {"stopwords": "pt", "measures": ["rouge1", "rougeSU4"], "references_combine": "max"}),
    (("--max-words", "30", "--references-combine", "mean"),
     {"max_words": 30, "references_combine": "mean"}),
    # Longer than every summary: each is continued from its final ranking.
    (("--max-words", "150", "--fill"), {"max_words": 150, "fill": True}),
)


def scores(figures):
    return {m: (s.recall, s.precision, s.f) for m, s in figures.items()}


class Agreement:
    """The checks, over the working folder that setUp makes."""

    folder = None

    def runs(self):
        corpus = tessela.Corpus(self.folder)
        self.assertTrue(corpus.clusters())
        for name, options, keywords in RUNS:
            rate = keywords.get("rate", 0.3)
            written = support.batch(self.folder, os.path.join("runs", name), *options)
            yield corpus, name, written, keywords, rate

    def test_rankings_and_summaries_equal_the_files_of_tessela_batch(self):
        for corpus, name, written, keywords, rate in self.runs():
            operators = keywords.get("operators", [])
            for n in corpus.clusters():
                with self.subTest(run=name, cluster=n):
                    cluster = corpus.cluster(n)
                    folder = os.path.join(written, "C%d" % n)
                    self.assertEqual(
                        support.ranking_file(cluster.ranking(operators=operators)),
                        support.read(os.path.join(folder, "Ranque_Final.txt")))
                    summary = cluster.summary(**keywords)
                    self.assertTrue(summary)
                    self.assertEqual(
                        support.summary_file(summary),
                        support.read(os.path.join(folder, "resCluster%dv1._TC%.2f.txt" % (n, rate))))

    def test_rouge_and_signature_equal_the_figures_of_tessela_eval(self):
        corpus = tessela.Corpus(self.folder)
        written = support.batch(self.folder, os.path.join("runs", "scored"), "--operator",
                                "Contexto")
        for options, keywords in SCORINGS:
            report = support.evaluation(self.folder, written, *options)
            self.assertEqual(tessela.signature(**keywords), report["signature"])
            keywords = dict(keywords)
            filled = keywords.pop("fill", False)
            scored = report["systems"][0]["clusters"]
            self.assertEqual([c["cluster"] for c in scored], corpus.clusters())
            for figures in scored:
                with self.subTest(options=options, cluster=figures["cluster"]):
                    cluster = corpus.cluster(figures["cluster"])
                    ranking = cluster.ranking(operators=["Contexto"]) if filled else None
                    scores = tessela.rouge(cluster.summary(operators=["Contexto"]),
                                           cluster.references(), fill=ranking, **keywords)
                    measures = [k for k in figures if k.startswith("rouge")]
                    self.assertEqual(list(scores), measures)
                    for measure in measures:
                        for part in ("recall", "precision", "f"):
                            self.assertEqual(support.figure(getattr(scores[measure], part)),
                                             support.figure(figures[measure][part]))

    def test_a_summary_read_back_from_its_file_scores_the_same(self):
        corpus = tessela.Corpus(self.folder)
        written = support.batch(self.folder, os.path.join("runs", "read"))
        for n in corpus.clusters():
            cluster = corpus.cluster(n)
            from_file = support.read(os.path.join(written, "C%d" % n,
                                                  "resCluster%dv1._TC0.30.txt" % n))
            self.assertEqual(scores(tessela.rouge(from_file, cluster.references(), stem=True)),
                             scores(tessela.rouge(cluster.summary(), cluster.references(),
                                                  stem=True)))


class DemoAgreement(Agreement, unittest.TestCase):
    def setUp(self):
        self.folder = support.demo_copy(self)


class GeneratedAgreement(Agreement, unittest.TestCase):
    def setUp(self):
        # Odd spellings of types, varied sizes: what the loader warns of and
        # the budget meets on a real corpus.
        self.folder = support.generated_corpus(self, "--clusters", "3", "--references", "2",
                                               "--varied", "--oddities", "--seed", "11")


class ClusterState(unittest.TestCase):
    def test_each_call_starts_again_from_the_general_ranking(self):
        corpus = tessela.Corpus(support.demo_copy(self))
        used = corpus.cluster(1)
        used.summary(operators=["Contradicao", "Autoria"])
        used.ranking(operators=["Evolucao_Temporal"])
        fresh = corpus.cluster(1)
        self.assertEqual(support.summary_file(used.summary(operators=["Contexto"])),
                         support.summary_file(fresh.summary(operators=["Contexto"])))
        self.assertEqual(support.ranking_file(used.ranking()),
                         support.ranking_file(fresh.ranking()))

    def test_relations_and_sentences_are_those_of_the_annotation(self):
        folder = support.temporary_folder(self)
        support.write_cluster(
            folder, 7,
            {"D1_C7_A.txt.seg": ["Um.", "Dois dois.", "Tres."],
             "D2_C7_B.txt.seg": ["Quatro.", "Cinco cinco cinco."]},
            [("D1_C7_A.txt.seg", 2, "D2_C7_B.txt.seg", 1, "Overlap"),
             ("D2_C7_B.txt.seg", 2, "D1_C7_A.txt.seg", 3, "Elaboration"),
             ("D1_C7_A.txt.seg", 2, "D2_C7_B.txt.seg", 2, "Follow-up")])
        cluster = tessela.Corpus(folder).cluster(7)
        self.assertEqual([(r.source.label, r.target.label, r.type) for r in cluster.relations()],
                         [("D1_S2", "D2_S1", "Overlap"), ("D2_S2", "D1_S3", "Elaboration"),
                          ("D1_S2", "D2_S2", "Follow-up")])
        self.assertEqual([(s.label, s.text, s.words) for s in cluster.sentences()],
                         [("D1_S2", "Dois dois.", 2), ("D1_S3", "Tres.", 1),
                          ("D2_S1", "Quatro.", 1), ("D2_S2", "Cinco cinco cinco.", 3)])
        counts = cluster.relation_counts()
        self.assertEqual((counts["Overlap"], counts["Elaboration"], counts["Follow-up"],
                          sum(counts.values())), (1, 1, 1, 3))


if __name__ == "__main__":
    unittest.main()
