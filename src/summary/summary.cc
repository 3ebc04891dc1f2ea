#include "summary/summary.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "corpus/corpus.h"
#include "corpus/text_file.h"
#include "graph/graph.h"
#include "summary/length.h"

namespace {

struct Identidade {
  int32_t sentenca, documento, colecao;
  bool operator==(const Identidade&) const = default;
};

struct HashIdentidade {
  size_t operator()(const Identidade& k) const {
    uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(k.sentenca)) << 32) |
                 static_cast<uint32_t>(k.documento);
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.colecao)) * 0x9E3779B97F4A7C15ull;
    return std::hash<uint64_t>{}(h);
  }
};

Identidade identidade(const NoSENCST& no) {
  return {no.nro_sentenca, no.nro_documento, no.nro_colecao};
}

// Window entries that may be noted, by identity (a ranking normally holds a
// sentence once, but nothing here depends on it).
using IndiceJanela =
    std::unordered_map<Identidade, std::vector<size_t>, HashIdentidade>;

// One past the last window entry. The total is kept in 64 bits so that no
// budget, however large, can overflow it.
size_t fim_da_janela(const std::vector<NoSENCST>& ranque, int32_t L) {
  const int64_t limite = int64_t{L} + 10;
  int64_t total = 0;
  for (size_t i = 0; i < ranque.size(); ++i) {
    total += WordsinString(ranque[i].sentenca);
    if (total > limite) return i + 1;
  }
  return ranque.size();
}

// Only a window entry equal to one of E's neighbours can give buscarrel a
// match, so E is asked about those alone, in ranking order: the same notes
// as asking about every window entry, without a cost that grows with the
// square of the window.
std::vector<NotaRelacao> notas_de(const std::vector<NoSENCST>& ranque, size_t e,
                                  const IndiceJanela& indice) {
  const NoSENCST& E = ranque[e];
  std::vector<size_t> parceiros;
  for (const auto* lista : {&E.incidentes(), &E.saentes(), &E.neutras()}) {
    for (const NoSENCST& vizinho : *lista) {
      auto it = indice.find(identidade(vizinho));
      if (it == indice.end()) continue;
      for (size_t p : it->second) {
        if (p != e) parceiros.push_back(p);
      }
    }
  }
  std::sort(parceiros.begin(), parceiros.end());
  parceiros.erase(std::unique(parceiros.begin(), parceiros.end()), parceiros.end());

  std::vector<NotaRelacao> notas;
  for (size_t p : parceiros) {
    const NoSENCST& P = ranque[p];
    std::string rel;
    if (E.buscarrel(P, rel) != 0) {
      notas.push_back({P.nro_sentenca, P.nro_documento, std::move(rel)});
    }
  }
  return notas;
}

// The largest double prints as 309 digits, a sign, a point and two
// decimals, so the buffer holds every rate whole.
std::string texto_taxa(float TC) {
  char texto[320];
  std::snprintf(texto, sizeof texto, "%0.2f", static_cast<double>(TC));
  return texto;
}

}  // namespace

std::vector<SentencaResumo> selecionar_resumo(const std::vector<NoSENCST>& ranque,
                                              int32_t L) {
  const size_t fim = fim_da_janela(ranque, L);
  IndiceJanela indice;
  for (size_t i = 0; i < fim; ++i) {
    if (!ranque[i].marcada) indice[identidade(ranque[i])].push_back(i);
  }
  std::vector<SentencaResumo> resumo;
  for (size_t i = 0; i < fim; ++i) {
    if (ranque[i].marcada) continue;
    resumo.push_back({ranque[i], notas_de(ranque, i, indice)});
  }
  return resumo;
}

std::string linha_marcador(const SentencaResumo& s) {
  std::string linha = "<S" + std::to_string(s.no.nro_sentenca) + "_D" +
                      std::to_string(s.no.nro_documento);
  for (const NotaRelacao& nota : s.notas) {
    linha += ":S" + std::to_string(nota.nro_sentenca) + "_D" +
             std::to_string(nota.nro_documento) + "(" + nota.relacao + ")";
  }
  linha += ">";
  return linha;
}

std::string nome_resumo_anotado(int32_t nro_colecao, float TC) {
  return "resCluster" + std::to_string(nro_colecao) + "_TC " + texto_taxa(TC) +
         ".txt";
}

std::string nome_resumo_simples(int32_t nro_colecao, float TC) {
  return "resCluster" + std::to_string(nro_colecao) + "v1._TC" + texto_taxa(TC) +
         ".txt";
}

bool escrever_resumo_anotado(const std::string& path,
                             const std::vector<SentencaResumo>& resumo) {
  std::string conteudo;
  for (const SentencaResumo& s : resumo) {
    append_line(conteudo, linha_marcador(s));
    append_line(conteudo, s.no.sentenca);
  }
  return write_file(path, conteudo);
}

bool escrever_resumo_simples(const std::string& path,
                             const std::vector<SentencaResumo>& resumo) {
  std::string conteudo;
  for (const SentencaResumo& s : resumo) append_line(conteudo, s.no.sentenca);
  return write_file(path, conteudo);
}

// Both files are always written, the second even when the first fails: a
// missing file is reported, and what can be written still is.
bool GrafoCST::resumir(float TC) const {
  const std::vector<SentencaResumo> resumo =
      selecionar_resumo(ranque, nsencompressao(TC));
  const std::string pasta = cluster_folder(read_corpus_root(), nro_colecao) + "/";
  bool anotado = escrever_resumo_anotado(
      pasta + nome_resumo_anotado(nro_colecao, TC), resumo);
  bool simples = escrever_resumo_simples(
      pasta + nome_resumo_simples(nro_colecao, TC), resumo);
  return anotado && simples;
}
