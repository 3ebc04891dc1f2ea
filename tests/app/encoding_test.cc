// Texts saved as UTF-8, as the programs meet them: each such text is warned
// about once, with the command that converts it; --encoding utf-8 reads
// them as the corpus converted by iconv; --output-encoding utf-8 writes
// what iconv makes of the default outputs. iconv itself is the reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/strings.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using tessela::shell_quoted;

const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kText = kC1 + "Textos-fonte segmentados/D1_C1_Arauto.txt.seg";
const std::string kReference = kC1 + "Sumarios/C1_resumo_A.txt";

// What iconv writes for the file at path.
std::string iconv(const std::string& from, const std::string& to, const std::string& path) {
  const std::string command = "iconv -f " + from + " -t " + to + " " + shell_quoted(path);
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<iconv failed>";
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return "<iconv failed>";
  return out;
}

void to_utf8(const std::string& path) {
  test::write_file(path, iconv("WINDOWS-1252", "UTF-8", path));
}

// A copy of the demo's inputs alone (whatever runs of the demo left in the
// clone), with a stop-word file of its own.
class Demo {
 public:
  Demo() {
    const std::string demo = std::string(TESSELA_SOURCE_DIR) + "/demo/";
    for (const char* file : {"Corpus_root_folder.txt", "operatorsv.xml", "Debug1.txt"}) {
      fs::copy_file(demo + file, path() + "/" + file);
    }
    for (int c = 1; c <= 4; ++c) {
      const std::string cluster = "corpus/Lumenar 3.0/C" + std::to_string(c) + "/";
      for (const char* folder : {"CST", "Textos-fonte segmentados", "Sumarios"}) {
        test::copy_tree(demo + cluster + folder, path() + "/" + cluster + folder);
      }
    }
    test::write_file(file("stop.txt"), "n\xE3o\r\nj\xE1\r\nde\r\n");
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& relative) const { return path() + "/" + relative; }
  std::string read(const std::string& relative) const { return test::read_file(file(relative)); }
  test::RunResult run(const std::string& program, const std::vector<std::string>& args) const {
    return test::run_program(program, args, "", path());
  }
  // Every segmented text, reference and the stop-word file in UTF-8.
  void all_to_utf8() const {
    for (const auto& entry : fs::recursive_directory_iterator(file("corpus"))) {
      const std::string p = entry.path().string();
      if (entry.is_regular_file() && p.find("/CST/") == std::string::npos) to_utf8(p);
    }
    to_utf8(file("stop.txt"));
  }

 private:
  test::TempDir dir_{false};
};

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Each kind of text a run reads, saved as UTF-8 alone: one warning, at the
// line of its first accented letter, with the command that converts it.
TEST(Encodings, EachUtf8TextIsWarnedOnceWithTheCommandThatConvertsIt) {
  struct Case {
    const char* what;
    std::string file;
    long line;  // of its first multi-byte character
    std::string program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"a segmented text, which many relations name",
       kText,
       1,
       "tessela-batch",
       {"--first", "1", "--last", "2", "--output", "runs/a"}},
      {"the same text in the console", kText, 1, "tessela", {}},
      {"a reference", kReference, 1, "tessela-eval", {"--first", "1", "--run", "runs/a"}},
      {"a stop-word file",
       "stop.txt",
       1,
       "tessela-eval",
       {"--first", "1", "--run", "runs/a", "--stopwords", "stop.txt"}},
      {"another summarizer's ranking",
       "Debug1.txt",
       1,
       "tessela-batch",
       {"--first", "1", "--rerank", "--output", "runs/r"}},
      {"a reference in the report",
       kReference,
       1,
       "tessela-report",
       {"--first", "1", "--run", "runs/a", "-o", "r.html", "--jobs", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Demo demo;
    ASSERT_EQ(demo.run("tessela-batch", {"--first", "1", "--output", "runs/a"}).status, 0);
    to_utf8(demo.file(c.file));
    test::RunResult r = c.program == "tessela"
                            ? test::run_program("tessela", {}, "1\n0\n", demo.path())
                            : demo.run(c.program, c.args);
    const std::string warning = c.program + ": " + c.file + ":" + std::to_string(c.line) +
                                ": warning: the text is UTF-8, not Windows-1252: from this line "
                                "on each accented letter is read as two characters; convert it "
                                "with f=" +
                                shell_quoted(c.file) +
                                "; iconv -f UTF-8 -t WINDOWS-1252 \"$f\" > \"$f.cp1252\" && mv "
                                "\"$f.cp1252\" \"$f\", or read the texts as UTF-8 with "
                                "--encoding utf-8\n";
    EXPECT_EQ(occurrences(r.err, warning), 1u) << r.err;
    EXPECT_EQ(occurrences(r.err, "is UTF-8"), 1u) << r.err;
  }
}

// The command the warning gives does convert the file.
TEST(Encodings, TheCommandOfTheWarningConvertsTheFileInPlace) {
  Demo demo;
  const std::string original = demo.read(kText);
  to_utf8(demo.file(kText));
  test::RunResult r = demo.run("tessela-batch", {"--first", "1", "--output", "runs/a"});
  const size_t start = r.err.find("f='");
  ASSERT_NE(start, std::string::npos) << r.err;
  const std::string command = r.err.substr(start, r.err.find(", or read") - start);
  ASSERT_EQ(std::system(("cd " + shell_quoted(demo.path()) + " && " + command).c_str()), 0);
  EXPECT_EQ(demo.read(kText), original);
  EXPECT_FALSE(test::exists(demo.file(kText + ".cp1252")));
}

// Read as UTF-8, the UTF-8 corpus gives the summaries of the corpus in the
// code page byte for byte, and the same scores whichever way its summaries
// were written.
TEST(Encodings, ReadAsUtf8AUtf8CorpusIsTheCorpusIconvConverts) {
  Demo cp1252;
  ASSERT_EQ(
      cp1252.run("tessela-batch", {"--first", "1", "--last", "4", "--output", "runs/a"}).status, 0);
  const std::vector<std::string> score = {"--first", "1",           "--last",   "4",        "--run",
                                          "runs/a",  "--stopwords", "stop.txt", "--format", "csv"};
  test::RunResult expected = cp1252.run("tessela-eval", score);
  ASSERT_EQ(expected.status, 0) << expected.err;

  Demo utf8;
  utf8.all_to_utf8();
  for (const char* output_encoding : {"windows-1252", "utf-8"}) {
    SCOPED_TRACE(output_encoding);
    test::RunResult r =
        utf8.run("tessela-batch", {"--first", "1", "--last", "4", "--output", "runs/a",
                                   "--encoding", "utf-8", "--output-encoding", output_encoding});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (int c = 1; c <= 4; ++c) {
      const std::string summary =
          "runs/a/C" + std::to_string(c) + "/resCluster" + std::to_string(c) + "v1._TC0.30.txt";
      EXPECT_EQ(output_encoding == std::string("utf-8")
                    ? iconv("UTF-8", "WINDOWS-1252", utf8.file(summary))
                    : utf8.read(summary),
                cp1252.read(summary))
          << summary;
    }
    std::vector<std::string> args = score;
    args.insert(args.end(), {"--encoding", "utf-8"});
    r = utf8.run("tessela-eval", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected.out);
  }
}

// --output-encoding utf-8 writes what iconv makes of the default outputs;
// the graph and the explanation's record (UTF-8 already) and xrel.txt stay
// as they are.
TEST(Encodings, OutputEncodingWritesTheDefaultOutputsConvertedByIconv) {
  Demo demo;
  const std::vector<std::string> common = {"--first",    "1",        "--last",    "4",
                                           "--operator", "Contexto", "--explain", "--graph"};
  for (const auto& [folder, encoding] :
       {std::pair{"runs/a", "windows-1252"}, std::pair{"runs/b", "utf-8"}}) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--output", folder, "--output-encoding", encoding});
    ASSERT_EQ(demo.run("tessela-batch", args).status, 0);
  }
  ASSERT_EQ(demo.run("tessela-batch", {"--first", "1", "--rerank", "--output", "runs/c"}).status,
            0);
  ASSERT_EQ(demo.run("tessela-batch", {"--first", "1", "--rerank", "--output", "runs/d",
                                       "--output-encoding", "utf-8"})
                .status,
            0);
  size_t converted = 0;
  for (const auto& [a, b] : {std::pair{"runs/a", "runs/b"}, std::pair{"runs/c", "runs/d"}}) {
    for (const auto& entry : fs::recursive_directory_iterator(demo.file(a))) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), demo.file(a)).string();
      if (relative == "run.json") continue;
      SCOPED_TRACE(relative);
      const std::string written = demo.read(std::string(b) + "/" + relative);
      const std::string name = entry.path().filename().string();
      if (name == "Grafo.dot" || name == "Explicacao.json" || name == "xrel.txt") {
        EXPECT_EQ(written, demo.read(std::string(a) + "/" + relative));
        continue;
      }
      EXPECT_EQ(written, iconv("WINDOWS-1252", "UTF-8", entry.path().string()));
      converted += written != demo.read(std::string(a) + "/" + relative);
    }
  }
  // Every text file holds accented letters: per cluster two rankings, two
  // summaries and an explanation; the re-ranking's two rankings and its
  // re-ranked one.
  EXPECT_EQ(converted, 4u * 5 + 3);
  EXPECT_NE(demo.read("runs/b/run.json").find("\"output_encoding\": \"utf-8\""), std::string::npos);
}

}  // namespace
