"""What the module holds and lets go: no reference kept or lost on the
arguments, no Python memory left behind by calls that succeed or fail, and
clusters used from several threads at once giving what one thread gets."""

import gc
import sys
import threading
import tracemalloc
import unittest

import tessela

import support

PREFERENCES = ([], ["Contexto"], ["Contradicao", "Autoria"], ["Evolucao_Temporal"])


def every_call(corpus, summary_text, references):
    """One use of each part of the module, errors included."""
    cluster = corpus.cluster(1)
    cluster.sentences()
    cluster.relations()
    cluster.relation_counts()
    [s.text for s in cluster.summary(operators=["Contexto"])]
    [s.data for s in cluster.ranking()]
    [r.text for r in cluster.references()]
    [str(w) for w in cluster.warnings]
    scores = tessela.rouge(summary_text, references, stem=True, stopwords="pt")
    repr(scores)
    tessela.signature(measures=["rouge1"])
    corpus.operators()
    for failing in (lambda: corpus.cluster(99), lambda: cluster.summary(operators=["x"]),
                    lambda: tessela.rouge(summary_text, references, measures="nada")):
        try:
            failing()
        except tessela.Error as e:
            (e.code, e.message, e.file, e.line, e.warnings)


class References(unittest.TestCase):
    def setUp(self):
        self.corpus = tessela.Corpus(support.demo_copy(self))

    def test_no_reference_is_kept_or_lost_on_the_arguments(self):
        cluster = self.corpus.cluster(2)
        summary = cluster.summary()
        text = "\n".join(s.text for s in summary)
        references = [r.text for r in cluster.references()]
        watched = [self.corpus, cluster, summary, text, references, *references, *summary,
                   tessela.Error]
        before = [sys.getrefcount(x) for x in watched]
        for _ in range(50):
            tessela.rouge(summary, references)
            tessela.rouge(text, cluster.references())
            cluster.summary(operators=["Contexto"])
            try:
                tessela.rouge(text, references, max_words=-1)
            except tessela.Error:
                pass
        gc.collect()
        self.assertEqual([sys.getrefcount(x) for x in watched], before)

    def test_repeated_calls_leave_no_python_memory_behind(self):
        cluster = self.corpus.cluster(1)
        text = "\n".join(s.text for s in cluster.summary())
        references = cluster.references()
        for _ in range(20):  # caches and interned strings settle first
            every_call(self.corpus, text, references)
        gc.collect()
        tracemalloc.start()
        try:
            every_call(self.corpus, text, references)
            gc.collect()
            start, _ = tracemalloc.get_traced_memory()
            for _ in range(200):
                every_call(self.corpus, text, references)
            gc.collect()
            end, _ = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        # A leak of one object a call would be 200 objects here; what is
        # left is less than one call's worth of small objects.
        self.assertLess(end - start, 16 * 1024)

    def test_a_cluster_outlives_its_corpus_object(self):
        corpus = tessela.Corpus(support.demo_copy(self))
        cluster = corpus.cluster(3)
        expected = support.summary_file(cluster.summary())
        del corpus
        gc.collect()
        self.assertEqual(support.summary_file(cluster.summary()), expected)


class Threads(unittest.TestCase):
    def setUp(self):
        self.corpus = tessela.Corpus(support.demo_copy(self))

    def run_threads(self, work, count):
        results = [None] * count
        errors = []

        def run(i):
            try:
                results[i] = work(i)
            except Exception as e:  # reported below, on the test's thread
                errors.append(e)

        threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])
        return results

    def test_distinct_clusters_on_distinct_threads(self):
        clusters = self.corpus.clusters()
        expected = [[support.summary_file(self.corpus.cluster(n).summary(operators=p))
                     for p in PREFERENCES] for n in clusters]

        def work(i):
            cluster = self.corpus.cluster(clusters[i % len(clusters)])
            return [support.summary_file(cluster.summary(operators=p)) for p in PREFERENCES * 5]

        results = self.run_threads(work, 8)
        for i, got in enumerate(results):
            self.assertEqual(got, expected[i % len(clusters)] * 5)

    def test_one_cluster_from_several_threads_takes_one_call_at_a_time(self):
        cluster = self.corpus.cluster(1)
        expected = [support.ranking_file(cluster.ranking(operators=p)) for p in PREFERENCES]

        def work(i):
            p = PREFERENCES[i % len(PREFERENCES)]
            return [support.ranking_file(cluster.ranking(operators=p)) for _ in range(20)]

        for i, got in enumerate(self.run_threads(work, 8)):
            self.assertEqual(got, [expected[i % len(PREFERENCES)]] * 20)


if __name__ == "__main__":
    unittest.main()
