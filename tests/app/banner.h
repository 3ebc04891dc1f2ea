// The banner of the console as the user sees it, line ends as "\n" (the
// console writes them through std::endl), stated once for the dialogue tests
// and the end-to-end tests.
#ifndef TESSELA_TESTS_APP_BANNER_H_
#define TESSELA_TESTS_APP_BANNER_H_

#include <string>

// Holds the expected text as one string that the compiler joins from adjacent literals, adding
// nothing between them: a line of output ends only at a "\n", and a piece that breaks off inside a
// sentence must keep its trailing space or two words run together. The one accented letter is the
// single Windows-1252 byte E9, so "Al\xE9m" is four bytes, where UTF-8 would take five. A hex
// escape takes in every hex digit after it; the "m" ends this one, but a letter from a to f there
// would need the literal split. Being inline, the constant is one object however many test sources
// include it.
inline const std::string kBanner =
    "------------Tessela: Sumarizador Multidocumento com base no Modelo CST ----\n"
    "\n"
    "Autores: Equipe Tessela\n"
    "         Colaboradores do projeto Tessela\n"
    "\n"
    "O sumarizador Tessela e um prototipo que produz resumos automaticamente a partir de textos "
    "anotados com o modelo CST (Cross-Document Structure Theory. Este prototipo utiliza "
    "operadores de selecao de conteudo que permitem a aplicacao preferencias do usuario para "
    "produzir o resumo. Estas preferencias podem ser varias, por exemplo, resumos que destaquem "
    "informacao sobre o contexto de um evento ou as contradicoes apontadas em diversas fontes de "
    "informacao que relatam tal evento.\n"
    "Neste prototipo o usuario podera definir as preferencias de acordo com algum interese "
    "particular, ou podera utilizar as preferencias pre-definidas neste prototipo. As "
    "preferencias pre-definidas sao as seguintes:\n"
    "\n"
    "a) Informacao de Contexto: O resumo produzido contem as informacoes de contexto sobre o "
    "topico principal\n"
    "b) Informacao Contraditoria: O resumo produzido contem as informacoes contraditorias sobre "
    "o topico principal\n"
    "c) Informacao de Autoria: O resumo produzido contem informacoes atribuidas a fontes ou "
    "autores\n"
    "d) Informacao de Eventos Temporais: O resumo produzido relata a evolucao dos evento(s) "
    "principais no tempo\n"
    "Al\xE9m das preferencias, o prototipo tambem pode gerar sumarios gerais sem aplicar nenhuma "
    "preferencia.\n"
    "\n"
    "OBS 1: Independente da preferencia aplicada, a informacao redundante e eliminada dos "
    "resumos explorando as informacoes do modelo CST.\n"
    "\n"
    "OBS 2: Para especificar novas preferencias ou modificar as existentes consulte o arquivo "
    "README.txt neste pacote\n"
    "\n"
    "------------Menu de Opcoes------------------\n"
    "O prototipo requer dois dados de entrada: o numero correspondente ao grupo de textos do "
    "corpus do qual se deseja produzir o resumo, e o numero correspondete a preferencia que se "
    "deseja aplicar:\n"
    "\n";

#endif  // TESSELA_TESTS_APP_BANNER_H_
