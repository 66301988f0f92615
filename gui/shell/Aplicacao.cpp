/*
 * Works out the start-up state that has to exist before the first window: a usable working
 * directory and Qt's Brazilian Portuguese texts. Neither function shows anything itself; each
 * returns its failure for the caller to act on.
 */
#include "gui/shell/Aplicacao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace gui {

std::optional<std::filesystem::path> pastaDeTrabalho(const QStringList& argumentos, QString* erro,
                                                     bool* uso) {
    *uso = false;
    QCommandLineParser leitor;
    const QCommandLineOption opcaoPasta(QStringLiteral("pasta-trabalho"),
                                        QStringLiteral("Pasta de trabalho"),
                                        QStringLiteral("PASTA"));
    leitor.addOption(opcaoPasta);
    // parse, unlike process, returns on a bad option instead of ending the program, so the caller
    // can show the reason. An empty errorText here means parsing succeeded and a stray positional
    // argument brought us in, so index 0 exists.
    if (!leitor.parse(argumentos) || !leitor.positionalArguments().isEmpty()) {
        *uso = true;
        *erro = leitor.errorText().isEmpty()
                    ? QStringLiteral("Argumento desconhecido: ") + leitor.positionalArguments()[0]
                    : leitor.errorText();
        return std::nullopt;
    }
    if (leitor.isSet(opcaoPasta)) {
        const QString pasta = leitor.value(opcaoPasta);
        if (!QFileInfo(pasta).isDir()) {
            *erro = QStringLiteral("Pasta de trabalho não encontrada: ") + pasta;
            return std::nullopt;
        }
        // Made absolute so that a later change of the current directory cannot move it.
        return std::filesystem::path(QDir(pasta).absolutePath().toStdString());
    }
    const QString propria = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath also succeeds when the folder is already there.
    if (propria.isEmpty() || !QDir().mkpath(propria)) {
        *erro = QStringLiteral("Não foi possível criar a pasta de trabalho: ") + propria;
        return std::nullopt;
    }
    return std::filesystem::path(propria.toStdString());
}

bool carregaTraducoesDoQt() {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    // installTranslator does not take ownership, so the application object is the parent; it must
    // therefore exist before this call.
    auto* traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

}  // namespace gui
