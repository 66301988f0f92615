// parametros: shows or changes the mill's parameters record.
#include "run/Parametros.h"

#include <iostream>

#include "cli/Comandos.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "store/Codificacao.h"

namespace cli {

namespace {

const char* const ajuda =
    R"(Uso: validador-cli parametros [--codigo CC] [--unidade NOME] [--razao-social NOME]
                              [--cnpj CNPJ] [--validar-d S|N]

Sem opções, mostra o registro de parâmetros. Com opções, cria ou altera o registro:
  --codigo        código reduzido da usina (2 caracteres: letras, algarismos ou brancos)
  --unidade       nome da unidade produtora
  --razao-social  razão social
  --cnpj          CNPJ da unidade (conferido; lido como número e completado com zeros)
  --validar-d     S para incluir o arquivo D na validação, N para deixá-lo de fora
)";

struct Opcoes {
    // Filled directly by the options parser, except for validarD, whose text waits below until
    // executa() has checked it.
    run::AlteracaoParametros alteracao;  // but validarD, checked from its text
    std::optional<std::string> validarD;
};

// LeParametros leaves the record in v.par.reg, which is read only after a code of 0. Having no
// record yet is a finding, exit status 1, and not a failure.
int mostra(contexto::Validacao& v) {
    const int codigo = run::LeParametros(v);
    if (codigo == store::erro::FimDosRegistros) {
        std::cout << "Não há registro de parâmetros.\n";
        return SaidaAchados;
    }
    if (codigo != 0) {
        std::cerr << "Erro: " << store::ultimoStatus().texto << " (" << codigo << ")\n";
        return SaidaFalha;
    }
    const store::PAR& p = v.par.reg;
    // The code is shown with its blanks, since a blank may be one of its two characters; the names
    // lose their trailing ones. The D setting is the first byte of EMAILESC, and anything but 'S'
    // there shows as "Não".
    std::cout << "Código: " << store::latin1ParaUtf8(p.CODUSI.vista()) << '\n'
              << "Unidade Produtora: " << store::latin1ParaUtf8(p.NOMEUSINA.semBrancosFinais())
              << '\n'
              << "Razão Social: " << store::latin1ParaUtf8(p.USI_EMPRESA.semBrancosFinais()) << '\n'
              << "CNPJ: " << store::latin1ParaUtf8(p.CGCUSINA.semBrancosFinais()) << '\n'
              << "Validar Arquivo D: " << (p.EMAILESC[0] == 'S' ? "Sim" : "Não") << '\n';
    return SaidaOk;
}

int executa(const std::filesystem::path& pasta, const Uso& uso, const Opcoes& o) {
    contexto::InteracaoSilenciosa ui(&std::cerr);
    contexto::Validacao v(pasta, ui);
    // A copy, because the parsed options are const and validarD has still to be set.
    run::AlteracaoParametros alt = o.alteracao;
    if (!alt.codigo && !alt.unidade && !alt.razaoSocial && !alt.cnpj && !o.validarD)
        return mostra(v);
    if (o.validarD) {
        // Comparing the whole text also rejects "", "s" and "SN", so taking the first character
        // below is sound.
        if (*o.validarD != "S" && *o.validarD != "N") return uso();
        alt.validarD = (*o.validarD)[0];
    }
    return run::GravaParametros(v, alt) == 0 ? SaidaOk : SaidaFalha;
}

}  // namespace

void registraParametros(LinhaDeComando& linha) {
    // Words with no place are ignored, so `parametros x` still shows the record.
    auto [c, o] = declara(linha, "parametros", ajuda, executa, PalavrasAMais::Ignoradas);
    opcao(c, "--codigo", o.alteracao.codigo);
    opcao(c, "--unidade", o.alteracao.unidade);
    opcao(c, "--razao-social", o.alteracao.razaoSocial);
    opcao(c, "--cnpj", o.alteracao.cnpj);
    opcao(c, "--validar-d", o.validarD);
}

}  // namespace cli
