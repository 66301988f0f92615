/*
 * Turns the rows of a list query into a semicolon-separated file. The query is opened before the
 * destination, so a failed read creates no output. The visible columns are then chosen once,
 * giving both the title line and the order of the fields, and each cell passes through campoCsv
 * for its text and citado for its quotes. Text gathers in a block that is written out when it
 * grows large or the rows end. The destination takes its new content at the final commit, and a
 * return before that leaves it as it was.
 */
#include "gui/listas/ExportaCsv.h"

#include <QSaveFile>

namespace gui {

namespace {

// Places the comma by counting digits, with no floating point. At scale 3, 5 is padded to "0005"
// and becomes "0,005"; at scale 2, -12345 becomes "-123,45".
QString numeroSimples(std::int64_t unidades, int escala) {
    const bool negativo = unidades < 0;
    // Through the unsigned value: the most negative number has no positive counterpart.
    std::uint64_t u =
        negativo ? 0 - static_cast<std::uint64_t>(unidades) : static_cast<std::uint64_t>(unidades);
    QString digitos = QString::number(u);
    if (escala > 0) {
        if (digitos.size() <= escala) digitos.prepend(QString(escala - digitos.size() + 1, '0'));
        digitos.insert(digitos.size() - escala, QLatin1Char(','));
    }
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

// Quotes a field just when a separator, a quote or a line break would split it. Quotes inside are
// doubled: a"b becomes "a""b".
QString citado(const QString& campo) {
    if (!campo.contains(QLatin1Char(';')) && !campo.contains(QLatin1Char('"')) &&
        !campo.contains(QLatin1Char('\n')) && !campo.contains(QLatin1Char('\r')))
        return campo;
    QString c = campo;
    c.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

}  // namespace

QString campoCsv(const ColunaLista& coluna, const store::Valor& valor) {
    const reports::Formato f = coluna.formato.formato;
    const bool numeroFormatado = f == reports::Formato::Linha || f == reports::Formato::Inteiro ||
                                 f == reports::Formato::InteiroPontos ||
                                 f == reports::Formato::Decimal || f == reports::Formato::Toneladas;
    if (!numeroFormatado) return QString::fromStdString(reports::textoDaCelula(coluna, valor));
    // A real is rounded to the places its format shows, while an integer already counts units of
    // the column's scale. A value of another kind in a number column gives an empty field.
    if (auto d = std::get_if<double>(&valor)) {
        const int casas = reports::casasDe(coluna.formato);
        const reports::Numero n = reports::deReal(*d, casas);
        return numeroSimples(n.unidades, n.escala);
    }
    if (auto n = std::get_if<std::int64_t>(&valor)) return numeroSimples(*n, coluna.escala);
    return {};
}

int exportaCsv(const std::filesystem::path& pasta, const DescricaoLista& descricao,
               store::DefinicaoConsulta def, const QString& destino,
               const std::function<void(std::int64_t, std::int64_t)>& progresso,
               const std::atomic<bool>& cancelar, QString* erro) {
    store::Consulta consulta(pasta, std::move(def), 1024);
    if (const int rc = consulta.abre(); rc != 0) {
        *erro = QString::fromStdString(consulta.status().texto);
        return rc;
    }
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        *erro = arquivo.errorString();
        return store::erro::ErroDeEntradaSaida;
    }
    // Holds the original positions, because the values of a row are indexed by column with the
    // hidden ones included.
    std::vector<std::size_t> visiveis;
    QStringList titulos;
    for (std::size_t c = 0; c < descricao.colunas.size(); ++c) {
        if (descricao.colunas[c].largura == 0) continue;
        visiveis.push_back(c);
        QString titulo = QString::fromStdString(descricao.colunas[c].cabecalho);
        if (!descricao.colunas[c].grupo.empty())
            titulo =
                QString::fromStdString(descricao.colunas[c].grupo) + QStringLiteral(" - ") + titulo;
        // The ampersand marks a keyboard shortcut in a caption and is no part of the title.
        titulos << citado(titulo.remove(QLatin1Char('&')));
    }
    // The titles wait in the first block. With no rows the loop never runs, and the write after it
    // puts them in the file.
    QByteArray bloco = "\xEF\xBB\xBF" + titulos.join(QLatin1Char(';')).toUtf8() + "\r\n";
    const std::int64_t total = consulta.total();
    for (std::int64_t i = 0; i < total; ++i) {
        if (cancelar) return store::erro::Interrompido;  // QSaveFile drops the partial file
        const store::LinhaConsulta* l = consulta.linha(i);
        if (!l) {
            *erro = QString::fromStdString(consulta.status().texto);
            return consulta.status().codigo;
        }
        QStringList campos;
        for (std::size_t c : visiveis)
            campos << citado(campoCsv(descricao.colunas[c], l->valores[c]));
        bloco += campos.join(QLatin1Char(';')).toUtf8() + "\r\n";
        // Writes go out in blocks of about 1 MiB. The last row forces one, so progress ends at the
        // total.
        if (bloco.size() > (1 << 20) || i + 1 == total) {
            // QSaveFile remembers a failed write: commit then returns false, and the error is
            // reported there.
            if (arquivo.write(bloco) != bloco.size()) break;
            bloco.clear();
            progresso(i + 1, total);
        }
    }
    if (!bloco.isEmpty()) arquivo.write(bloco);
    if (!arquivo.commit()) {
        *erro = arquivo.errorString();
        return store::erro::ErroDeEntradaSaida;
    }
    return 0;
}

}  // namespace gui
