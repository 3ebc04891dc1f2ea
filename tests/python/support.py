"""What the module's tests share: where the build is, the programs run on a
folder, the files the programs write made from the module's values, and
small corpora written from nothing."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("TESSELA_BUILD", os.path.join(SOURCE, "build"))

# The head of an annotation file of our own, without a document type.
XML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<annotation CLUSTER="C{n}">\n')


def program(name):
    return os.path.join(BUILD, name)


def run(name, *args, cwd):
    """Runs a program of the build in cwd; its stdout, after it succeeded."""
    done = subprocess.run([program(name), *args], cwd=cwd, capture_output=True)
    if done.returncode != 0:
        raise AssertionError("%s %s: exit status %d\n%s" % (
            name, " ".join(args), done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout


def batch(folder, output, *options):
    """tessela-batch over every cluster of folder, into folder/output."""
    run("tessela-batch", "--all", "--quiet", "--output", output, *options, cwd=folder)
    return os.path.join(folder, output)


def evaluation(folder, run_folder, *options):
    """tessela-eval's JSON for the run, read as data."""
    out = run("tessela-eval", "--all", "--quiet", "--format", "json", "--run", run_folder,
              *options, cwd=folder)
    return json.loads(out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def summary_file(sentences):
    """The bytes tessela-batch writes to resCluster<N>v1._TC<rate>.txt."""
    return b"".join(s.data + b"\r\n" for s in sentences)


def ranking_file(sentences):
    """The bytes of Ranque_Final.txt."""
    return b"".join(("D%d_S%d " % (s.document, s.number)).encode() + s.data + b"\r\n\r\n"
                    for s in sentences)


def figure(x):
    """A score as tessela-eval's JSON writes it."""
    return "%.6f" % x


def temporary_folder(test):
    folder = tempfile.mkdtemp(prefix="tessela-python-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def demo_copy(test):
    """A fresh copy of the demo working folder, as tessela-batch --demo makes it."""
    import tessela
    folder = os.path.join(temporary_folder(test), "demo")
    tessela.copy_demo(folder)
    return folder


def generated_corpus(test, *arguments):
    """A working folder written by scripts/gen-corpus, with the demo's
    operator file."""
    folder = os.path.join(temporary_folder(test), "generated")
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "gen-corpus"), folder,
                    *arguments], check=True)
    shutil.copy(os.path.join(SOURCE, "demo", "operatorsv.xml"), folder)
    return folder


def write_cluster(folder, n, texts, relations, references=(), encoding="cp1252",
                  annotation=None):
    """Cluster n of the working folder: texts maps a document file name to its
    sentences (str), relations lists (source file, sentence, target file,
    sentence, type); every text and reference is written in encoding, CR LF."""
    with open(os.path.join(folder, "Corpus_root_folder.txt"), "wb") as f:
        f.write(b"corpus/\r\n")
    cluster = os.path.join(folder, "corpus", "Lumenar 3.0", "C%d" % n)
    for sub in ("CST", "Textos-fonte segmentados", "Sumarios"):
        os.makedirs(os.path.join(cluster, sub), exist_ok=True)
    for name, sentences in texts.items():
        with open(os.path.join(cluster, "Textos-fonte segmentados", name), "wb") as f:
            f.write("".join(s + "\r\n" for s in sentences).encode(encoding))
    for k, text in enumerate(references):
        with open(os.path.join(cluster, "Sumarios", "ref%d.txt" % (k + 1)), "wb") as f:
            f.write(text.encode(encoding))
    if annotation is None:
        annotation = XML_HEAD.format(n=n)
        for sdid, ssent, tdid, tsent, kind in relations:
            annotation += ('<R SDID="%s" SSENT="%d" TDID="%s" TSENT="%d">'
                           '<RELATION TYPE="%s" JUDGE="t"/></R>\n'
                           % (sdid, ssent, tdid, tsent, kind))
        annotation += "</annotation>\n"
    with open(os.path.join(cluster, "CST", "Cluster%d.xml" % n), "w", encoding="utf-8") as f:
        f.write(annotation)
    return cluster
