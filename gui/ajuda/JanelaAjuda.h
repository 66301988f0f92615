// The program's help: the user manual compiled in under qrc:/ajuda/, shown in a browser with
// the buttons "Conteúdo", "Voltar", "Avançar" and "Procurar", and a search over the pages.
//
// The topics are the manual's pages, read when the window is built: each page's <title> (or its
// first <h1>) and its plain text. The contents page is the way in, not a topic. A page added to
// the manual's resources becomes a topic without any change here.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

class QListWidgetItem;

namespace Ui {
class JanelaAjuda;
}

namespace gui {

// An ordinary widget with no event loop of its own, so that it can live in an MDI subwindow.
class JanelaAjuda : public QWidget {
    Q_OBJECT

  public:
    enum class Pagina { Conteudo, Procurar, ComoUsar };

    // Opens on the contents, on the search, or on the page about using the help.
    explicit JanelaAjuda(Pagina inicial, QWidget* pai = nullptr);
    ~JanelaAjuda() override;

    // As the constructor, on a window already open: Conteudo and ComoUsar show their page,
    // Procurar shows the search with the focus in its entry and its text selected.
    void abre(Pagina pagina);

    // The topics whose title or text hold every word of `consulta`, ignoring case and accents,
    // best match first (title matches before text matches); empty for a blank query.
    // A query word matches a word of the page that begins with it.
    QStringList procura(const QString& consulta) const;  // returns topic titles

    QSize sizeHint() const override { return {760, 560}; }

  private:
    struct Topico {
        QString titulo;
        QUrl endereco;
        QStringList palavrasTitulo;  // folded
        QStringList palavrasTexto;   // folded, the title's included
        int ordem = 0;               // place in the contents
    };

    void montaTopicos();
    void poeIcones();
    void ligaNavegacao();
    void ligaProcura();
    void criaAtalhos();
    QList<const Topico*> topicosDe(const QStringList& palavras) const;
    void mostraProcura(bool visivel);
    void atualizaResultados();
    void abreResultado(QListWidgetItem* item);
    void destaca(const QStringList& palavras);

    QList<Topico> topicos_;
    std::unique_ptr<Ui::JanelaAjuda> ui_;
};

}  // namespace gui
