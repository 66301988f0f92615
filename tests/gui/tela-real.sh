#!/usr/bin/env bash
# The desktop program on a real X display with a window manager, driven by keys alone (xdotool),
# as a user with no mouse would: the captions the window manager draws, the focus a window opens
# with, the validation window's own "&Validar" before the frame's "&Validar Dados", the focus
# after a failed run, Enter in a menu, and the box that has no caption. What the offscreen
# platform cannot show.
#
# Usage: tela-real.sh VALIDADOR VALIDADOR-CLI PASTA-DOS-EXEMPLOS
# Exit status 77 (skipped) when Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
validador=$1
cli=$2
exemplos=$3

for programa in Xvfb openbox xdotool xprop; do
    if ! command -v "$programa" >/dev/null; then
        echo "tela-real: $programa não instalado; teste pulado"
        exit 77
    fi
done

tmp="$(mktemp -d)"
pids=()
encerra() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap encerra EXIT

falha() {
    echo "tela-real: $*" >&2
    echo "janelas abertas:" >&2
    janelas >&2 || true
    exit 1
}

# A display of its own, so that tests may run side by side.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$tmp/tela" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/tela" ] && break; sleep 0.1; done
[ -s "$tmp/tela" ] || { cat "$tmp/xvfb.log" >&2; falha "o Xvfb não abriu"; }
export DISPLAY=":$(cat "$tmp/tela")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)

mkdir -p "$tmp/trabalho" "$tmp/origem" "$tmp/destino"
"$cli" --pasta-trabalho "$tmp/trabalho" parametros --codigo 07 --unidade "USINA EXEMPLO" \
    --razao-social "USINA EXEMPLO S/A" --cnpj 11222333000181 --validar-d S >/dev/null
cp "$exemplos"/0720321?.TXT "$tmp/origem/"

# Whatever the user's language: the program speaks Portuguese.
LANG=en_US.UTF-8 LC_ALL= "$validador" --pasta-trabalho "$tmp/trabalho" >"$tmp/validador.log" 2>&1 &
programa=$!
pids+=("$programa")

# The program's visible windows, one per line: id and caption.
janelas() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$programa" 2>/dev/null); do
        printf '%s\t%s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Waits for a window whose caption is exactly $1 and prints its id.
espera() {
    local linha
    for _ in $(seq 200); do
        kill -0 "$programa" 2>/dev/null || falha "o programa terminou esperando \"$1\""
        linha=$(janelas | awk -F '\t' -v nome="$1" '$2 == nome { print $1; exit }')
        if [ -n "$linha" ]; then
            echo "$linha"
            return
        fi
        sleep 0.1
    done
    falha "nenhuma janela com a legenda \"$1\""
}

teclas() {
    xdotool key --delay 60 "$@"
    sleep 0.3
}
digita() {
    xdotool type --delay 20 "$1"
    sleep 0.2
}

principal=$(espera "Sistema de Validação dos Dados de Exportação - CONSECANA     (Versão: 2.16)")
xprop -id "$principal" WM_CLASS | grep -q '"validador"' ||
    falha "a classe da janela principal não é validador: $(xprop -id "$principal" WM_CLASS)"
xdotool windowactivate --sync "$principal"
sleep 0.5

# Enter in an open menu chooses its item: Qt's file dialog, in Portuguese, under the item's title.
teclas alt+a Down Return
espera "Verificar Arquivo Compactado" >/dev/null
teclas Escape

# Alt+V in the frame opens the validation window with the focus in "Ano"; the period and the two
# folders are typed in; Alt+V there runs the validation, approved.
teclas alt+v
digita 2021
teclas Tab
digita 3
teclas Tab Right Tab ctrl+a
digita "$tmp/origem"
teclas Tab Tab ctrl+a
digita "$tmp/destino"
teclas alt+v
espera "VALIDAÇÃO APROVADA" >/dev/null
[ -f "$tmp/destino/0720321.ZIP" ] || falha "a validação aprovada não gravou o ZIP"
teclas Return

# A run that fails leaves the focus in the validation window: what is typed next goes there, and
# Alt+V runs it again rather than opening a second window.
teclas alt+v
teclas Tab Tab Tab ctrl+a
digita "$tmp/nada"
teclas alt+v
espera "ERRO DE CÓPIA" >/dev/null
teclas Return
espera "Erro" >/dev/null
teclas Return
sleep 0.5
teclas alt+v
espera "ERRO DE CÓPIA" >/dev/null
teclas Return
espera "Erro" >/dev/null
teclas Return

# The packing failure's box has no caption, and shows none.
teclas ctrl+a
digita "$tmp/origem"
teclas Tab Tab ctrl+a
digita "$tmp/nao-existe"
teclas alt+v
espera " " >/dev/null
teclas Return
espera "VALIDAÇÃO NÃO APROVADA" >/dev/null
teclas Return

if janelas | cut -f 2 | grep -q 'Validador CONSECANA'; then
    falha "legenda com o nome do programa"
fi
echo "tela-real: legendas, foco e mnemônicos conferidos"
