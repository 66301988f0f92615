// What the two record forms share: how they end and the field history key.
//
// A form lives in an MDI subwindow beside its list window, which waits for `terminou`. It ends by
// saving ("&Gravar", "OK") or by being left ("Cance&lar", "Sair", the window's close box); leaving
// a form whose fields changed asks first whether to save. GUI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <tuple>

#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Status.h"
#include "store/Tipos.h"

namespace gui {

class FormularioRegistro : public QWidget {
    Q_OBJECT
  public:
    // Whether the form has ended (its `terminou` was emitted).
    bool terminado() const { return terminado_; }

  signals:
    // Exactly once, when the form closes: true when it wrote the record.
    void terminou(bool completado);

  protected:
    explicit FormularioRegistro(QWidget* pai);

    // Whether any field differs from what the form showed when it opened.
    virtual bool alterado() const = 0;
    // The save pass: every entry accepted in turn, then the history copy and the write. False
    // when an entry was refused or the write failed (after its box, the focus where the user
    // has to look); nothing is written then.
    virtual bool grava() = 0;
    virtual QWidget* primeiraEntrada() const = 0;
    // Closes the form's data file; called once, as the form ends.
    virtual void fechaArquivo() = 0;

    // "&Gravar" / "OK": saves and, when written, closes as completed.
    void gravaEFecha();
    // "Cance&lar" / "Sair": closes through the rule of leaving.
    void sai();
    // For a form that cannot show its record: once the opener has it, shows the storage failure
    // `falha` and closes as cancelled.
    void desisteAoAbrir(const store::Status& falha);

    void closeEvent(QCloseEvent* evento) override;

  private:
    enum class Desfecho { Aberto, Gravado, Cancelado };

    // The rule of leaving: true when the form may close, with `desfecho_` decided.
    bool podeSair();

    Desfecho desfecho_ = Desfecho::Aberto;
    bool terminado_ = false;
};

// Writes `registro` over the record at `rowid`, read again first so that the record written is
// the one there now. 0 or the engine's code (the file's status()).
template <class R>
int alteraNoLugar(store::ArquivoDados<R>& arquivo, std::int64_t rowid, const R& registro) {
    int codigo = arquivo.buscaRowid(rowid);
    if (codigo == 0) {
        arquivo.reg = registro;
        codigo = arquivo.altera();
    }
    return codigo;
}

// Ctrl+' in `entrada` calls `restaura` (the field history of the forms).
void historicoNaTecla(QWidget* entrada, std::function<void()> restaura);

// A text field as an entry shows it (UTF-8, without the trailing blanks), and back.
template <std::size_t N>
QString textoDoCampo(const store::Texto<N>& campo) {
    return QString::fromStdString(store::latin1ParaUtf8(campo.semBrancosFinais()));
}
inline std::string campoDoTexto(const QString& texto) {
    return store::utf8ParaLatin1(texto.toStdString());
}

// Whether two records hold the same value in every field.
template <class R>
bool mesmosCampos(const R& a, const R& b) {
    return std::apply([&](auto... c) { return ((a.*c.membro == b.*c.membro) && ...); },
                      R::campos());
}

}  // namespace gui
