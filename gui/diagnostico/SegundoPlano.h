// Long work of a window on a worker thread, its result handed back to the window.
//
// GUI thread: call from it; `entrega` runs on it.
#pragma once

#include <QObject>
#include <QThread>
#include <memory>
#include <type_traits>
#include <utility>

namespace gui {

// Runs `trabalho` on a thread owned by `dono` and calls `entrega` with its result on the GUI
// thread once the thread ends, unless `dono` is gone by then. `trabalho` must touch no widget
// and open its own storage connections; `dono` must wait for its threads (esperaTrabalhos)
// before it is destroyed.
template <class Trabalho, class Entrega>
QThread* emSegundoPlano(QObject* dono, Trabalho trabalho, Entrega entrega) {
    auto resultado = std::make_shared<std::invoke_result_t<Trabalho&>>();
    QThread* t = QThread::create(
        [resultado, trabalho = std::move(trabalho)]() mutable { *resultado = trabalho(); });
    t->setParent(dono);
    QObject::connect(t, &QThread::finished, dono,
                     [t, resultado, entrega = std::move(entrega)]() mutable {
                         t->deleteLater();
                         entrega(std::move(*resultado));
                     });
    t->start();
    return t;
}

// Waits for every thread `dono` owns: for its destructor.
inline void esperaTrabalhos(QObject* dono) {
    for (QThread* t : dono->findChildren<QThread*>(Qt::FindDirectChildrenOnly))
        t->wait();
}

}  // namespace gui
