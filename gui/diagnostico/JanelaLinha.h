// "Linha do Arquivo": one line of a period's text file as the import reads it, under a column
// ruler, each field of its layout in a colour of its own and the fields that do not convert
// outlined, the bytes one cannot see shown as symbols; beneath it, the table of the fields. The
// user moves to the previous or next line or types a line number.
//
// GUI thread. The lines are read on worker threads, one at a time (the first look indexes the
// whole file), so the window answers at once and shows each line when it arrives.
#pragma once

#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/comum/Janelas.h"
#include "gui/comum/Trabalhos.h"
#include "import/InspecaoLinha.h"

namespace Ui {
class JanelaLinha;
}

namespace gui {

// The character that shows `c` (a character of a line, U+0000 to U+00FF): a tab as an arrow
// (U+2192), the other control characters as their Control Pictures (a CR as U+240D, the DOS mark
// 0x1A as U+241A, DEL as U+2421), the C1 controls as U+FFFD, a no-break space as U+237D; any
// other as itself.
QChar simboloVisivel(QChar c);
// `texto` with each character shown by simboloVisivel.
QString textoVisivel(const QString& texto);

// The ruler and the line, one fixed-width cell per column.
class VisaoLinha : public QWidget {
    Q_OBJECT
  public:
    explicit VisaoLinha(QWidget* pai = nullptr);

    // Shows `linha`; nothing when empty.
    void mostra(const std::optional<import::LinhaInspecionada>& linha);
    // The columns the view makes room for even before a line is shown (the layout's width).
    void reservaColunas(std::size_t colunas);
    // The field drawn with a heavier frame (-1: none).
    void destacaCampo(int campo);

    // What the cells show, one character per column: the line's columns, then blanks up to the
    // layout's width when the line is shorter.
    QString celulas() const { return celulas_; }
    // The columns that the ruler numbers (10, 20, ...), up to the wider of line and layout.
    std::vector<std::size_t> colunasNumeradas() const;
    // The rectangle of column `coluna` (1-based) in the line's row.
    QRect celula(std::size_t coluna) const;
    // The background of field `campo`, which the field table shows too.
    static QColor corDoCampo(int campo);
    static QColor corDaFalha();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void campoClicado(int campo);

  protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    bool event(QEvent* evento) override;

  private:
    // The column under `ponto`, 0 for none; the field of a column, -1 for none.
    std::size_t colunaEm(QPoint ponto) const;
    int campoDaColuna(std::size_t coluna) const;
    std::size_t colunas() const;

    std::optional<import::LinhaInspecionada> linha_;
    std::string bytes_;  // its columns (LinhaInspecionada::colunas)
    QString celulas_;
    std::size_t reservadas_ = 0;
    int destacado_ = -1;
};

class JanelaLinha : public QWidget {
    Q_OBJECT
  public:
    // Shows line `numero` of `arquivo`, cut by `layout`.
    JanelaLinha(std::filesystem::path arquivo, import::LayoutArquivo layout, std::size_t numero,
                QWidget* pai = nullptr);
    ~JanelaLinha() override;

    // Asks for line `numero`; it shows when read.
    void vaiPara(std::size_t numero);
    void anterior();
    void proxima();

    // The line shown; empty while the first one is read, or when it could not be read.
    const std::optional<import::LinhaInspecionada>& linha() const { return linha_; }
    const std::filesystem::path& arquivo() const { return arquivo_; }
    VisaoLinha* visao() const;

    QSize sizeHint() const override;

  signals:
    // A line asked for was read, or could not be (then linha() is empty).
    void linhaLida();

  private:
    struct Lida;
    void mostra(const Lida& lida);
    void preencheCampos();

    std::filesystem::path arquivo_;
    import::LayoutArquivo layout_;
    std::unique_ptr<Ui::JanelaLinha> ui_;
    std::optional<import::LinhaInspecionada> linha_;
    struct Leitor;
    std::shared_ptr<Leitor> leitor_;  // shared with the reads under way
    Tarefa leitura_;                  // the last one asked for; older ones are dropped
    Trabalhos trabalhos_;             // last: see Trabalhos.h
};

// Opens the window, through `abre`, on line `citada` of the text file `arquivo`.
void abreLinhaDoTexto(const AbreJanela& abre, const std::filesystem::path& arquivo,
                      import::LinhaCitada citada);
// Opens the window, through `abre`, on line `citada` of the newest file of its layout in `pasta`
// (the working folder, where a run copied the period's files). False, opening nothing, when the
// folder has no such file.
bool abreLinhaDoArquivo(const AbreJanela& abre, const std::filesystem::path& pasta,
                        import::LinhaCitada citada);

}  // namespace gui
