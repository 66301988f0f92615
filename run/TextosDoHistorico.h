// The texts of the history: a run's outcome as stored and as read, its period, and its times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace run {

enum class Desfecho { EmAndamento, Aprovada, ComAchados, NaoAprovada, Recusada, Interrompida };

// The outcome as stored and as the command line writes it: "em_andamento", "aprovada",
// "com_achados", "nao_aprovada", "recusada", "interrompida"; and back, an unknown text read as
// Interrompida.
const char* codigoDoDesfecho(Desfecho d);
Desfecho desfechoDoCodigo(std::string_view codigo);
// As a person reads it: "Aprovada", "Com achados", ..., "Recusada: " and the step for a refusal.
std::string textoDoDesfecho(Desfecho d, std::string_view passo);

// The period of a run as "AAAA-MM-Q" ("2021-10-1"), and back; nothing for another text.
std::string textoDoPeriodo(int ano, int mes, int qz);
struct Periodo {
    int ANO = 0, MES = 0, QZ = 0;
};
std::optional<Periodo> lePeriodo(std::string_view texto);

// Seconds since the epoch as local "dd/mm/aaaa hh:mm:ss", and as UTC ISO 8601
// ("2026-12-18T19:53:33Z").
std::string textoDataHora(std::int64_t segundos);
std::string textoIso8601(std::int64_t segundos);

}  // namespace run
