// What the parts of the keyed-file engine (ArquivoDados.h) share: the name of a key's index and
// the transaction of one operation.
#pragma once

#include <string>

#include "store/ArquivoDados.h"
#include "store/Sqlite.h"

namespace store::detalhe {

std::string nomeIndice(const Esquema& e, const Chave& c);

// A transaction of its own unless one is already open on the connection (a stream), in which case
// the work joins it through a savepoint.
class Transacao : public TransacaoSqlite {
  public:
    explicit Transacao(Conexao& db)
        : TransacaoSqlite(db, "SAVEPOINT engine", "RELEASE engine",
                          "ROLLBACK TO engine; RELEASE engine") {}
};

}  // namespace store::detalhe
