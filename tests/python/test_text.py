"""Texts: str decoded from the code page, the bytes beside them, a corpus in
UTF-8 read as the programs read it, and text arguments of every kind scored
alike."""

import unittest

import tessela

import support

# Letters and signs of the code page's upper half, those of 0x80-0x9F among
# them, as Portuguese news uses them.
TEXTS = {
    "D1_C1_Arauto.txt.seg": ["A ação começou às 9h – disse o “prefeito”.",
                             "O custo foi de 3 milhões de €, o maior já visto.",
                             "Não houve feridos na operação."],
    "D2_C1_Farol.txt.seg": ["A operação começou às 9h, segundo o prefeito.",
                            "Ninguém ficou ferido… nem mesmo os bombeiros.",
                            "O orçamento é de 3 milhões de €."],
}
RELATIONS = [
    ("D1_C1_Arauto.txt.seg", 1, "D2_C1_Farol.txt.seg", 1, "Overlap"),
    ("D1_C1_Arauto.txt.seg", 3, "D2_C1_Farol.txt.seg", 2, "Elaboration"),
    ("D2_C1_Farol.txt.seg", 3, "D1_C1_Arauto.txt.seg", 2, "Subsumption"),
]
REFERENCES = ["A operação começou às 9h.\r\nO custo: 3 milhões de €.\r\n",
              "Não houve feridos; a ação custou milhões.\r\n"]


def sentence_texts(cluster):
    return {s.label: s.text for s in cluster.sentences()}


class Texts(unittest.TestCase):
    def corpus(self, encoding, read_as="windows-1252", texts=TEXTS):
        folder = support.temporary_folder(self)
        support.write_cluster(folder, 1, texts, RELATIONS, REFERENCES, encoding=encoding)
        return tessela.Corpus(folder, encoding=read_as,
                              operator_file=support.SOURCE + "/demo/operatorsv.xml")

    def test_str_is_decoded_from_the_code_page_and_bytes_are_the_code_page(self):
        cluster = self.corpus("cp1252").cluster(1)
        self.assertEqual(cluster.warnings, [])
        for s in cluster.sentences():
            expected = TEXTS["D1_C1_Arauto.txt.seg" if s.document == 1 else "D2_C1_Farol.txt.seg"]
            self.assertEqual(s.text, expected[s.number - 1])
            self.assertEqual(str(s), s.text)
            self.assertEqual(s.data, s.text.encode("cp1252"))
        self.assertEqual([r.text for r in cluster.references()], REFERENCES)
        self.assertEqual([r.data for r in cluster.references()],
                         [r.encode("cp1252") for r in REFERENCES])

    def test_a_utf8_corpus_read_as_utf8_gives_the_same_texts_and_summary(self):
        in_cp1252 = self.corpus("cp1252").cluster(1)
        in_utf8 = self.corpus("utf-8", read_as="utf-8").cluster(1)
        self.assertEqual(in_utf8.warnings, [])
        self.assertEqual(sentence_texts(in_utf8), sentence_texts(in_cp1252))
        self.assertEqual(support.summary_file(in_utf8.summary(rate=0.6)),
                         support.summary_file(in_cp1252.summary(rate=0.6)))
        self.assertEqual([r.data for r in in_utf8.references()],
                         [r.data for r in in_cp1252.references()])

    def test_a_utf8_corpus_read_as_the_code_page_is_warned_of(self):
        cluster = self.corpus("utf-8").cluster(1)
        self.assertTrue(any("iconv" in w.message for w in cluster.warnings), cluster.warnings)
        # Read byte for byte, as tessela-batch reads it: two characters a letter.
        self.assertIn("aÃ§Ã£o", sentence_texts(cluster)["D1_S1"])

    def test_a_character_the_code_page_lacks_becomes_a_question_mark(self):
        texts = dict(TEXTS)
        texts["D1_C1_Arauto.txt.seg"] = ["Rota → norte, disse ele."] + TEXTS[
            "D1_C1_Arauto.txt.seg"][1:]
        cluster = self.corpus("utf-8", read_as="utf-8", texts=texts).cluster(1)
        self.assertEqual(sentence_texts(cluster)["D1_S1"], "Rota ? norte, disse ele.")
        self.assertTrue(cluster.warnings)

    def test_the_unused_bytes_of_the_code_page_come_back_as_they_were(self):
        folder = support.temporary_folder(self)
        support.write_cluster(folder, 1, {"D1_C1_A.txt.seg": ["x"], "D2_C1_B.txt.seg": ["y"]},
                              [("D1_C1_A.txt.seg", 1, "D2_C1_B.txt.seg", 1, "Overlap")])
        path = folder + "/corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_C1_A.txt.seg"
        with open(path, "wb") as f:
            f.write(b"Byte \x81 e \x9d aqui.\r\n")
        s = tessela.Corpus(folder).cluster(1).sentences()[0]
        self.assertEqual(s.data, b"Byte \x81 e \x9d aqui.")
        self.assertEqual(s.text, "Byte \u0081 e \u009d aqui.")

    def test_every_kind_of_text_scores_alike(self):
        cluster = self.corpus("cp1252").cluster(1)
        summary = cluster.summary(rate=0.6)
        references = cluster.references()
        as_str = [r.text for r in references]
        as_bytes = [r.data for r in references]
        expected = tessela.rouge(summary, references, stem=True)
        for text in (summary, [s.text for s in summary], "\n".join(s.text for s in summary),
                     b"\r\n".join(s.data for s in summary), tuple(summary)):
            for refs in (references, as_str, as_bytes):
                with self.subTest(summary=type(text).__name__, references=type(refs[0]).__name__):
                    self.assertEqual(
                        {k: (v.recall, v.precision, v.f) for k, v in
                         tessela.rouge(text, refs, stem=True).items()},
                        {k: (v.recall, v.precision, v.f) for k, v in expected.items()})

    def test_accented_words_match_their_bytes(self):
        # One word in each: "ação" must be one token whichever way it comes.
        scores = tessela.rouge("ação", [b"a\xe7\xe3o"], measures="rouge1")
        self.assertEqual(scores["rouge1"].f, 1.0)
        scores = tessela.rouge("ação", ["acao"], measures="rouge1")
        self.assertEqual(scores["rouge1"].f, 0.0)


if __name__ == "__main__":
    unittest.main()
