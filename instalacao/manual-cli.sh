#!/bin/sh
# Writes the manual page of validador-cli (Portuguese, gzip-compressed) from the program's own
# --help texts: the general help, then a section for each command the general help lists, so a new
# command appears in the page without touching this script.
#
# Usage: manual-cli.sh VALIDADOR_CLI VERSAO SAIDA.1.gz
set -eu
cli=$1
versao=$2
saida=$3
formata="$(dirname "$0")/manual-cli.awk"

geral=$("$cli" --help)
# The commands are the terms of the list under "Comandos:", up to its first line of another shape.
comandos=$(printf '%s\n' "$geral" | awk '/^Comandos:$/ { lista = 1; next }
                                         lista && /^  [^ ]/ { print $1; next }
                                         { lista = 0 }')
if [ -z "$comandos" ]; then
    echo "manual-cli.sh: a ajuda geral de $cli não lista comandos" >&2
    exit 1
fi

pagina="${saida%.gz}.tmp"
comprimida="$saida.tmp"
trap 'rm -f "$pagina" "$comprimida"' EXIT
{
    printf '%s\n' "$geral" | awk -v geral=1 -v versao="$versao" -f "$formata"
    echo ".SH COMANDOS"
    for comando in $comandos; do
        echo ".SS $comando"
        ajuda=$("$cli" "$comando" --help)
        printf '%s\n' "$ajuda" | awk -v comando="$comando" -f "$formata"
    done
} >"$pagina"
# -n leaves the name and time out of the header, so the same help gives the same file; the rename
# keeps a failed run from leaving a page that looks finished.
gzip -9n <"$pagina" >"$comprimida"
mv "$comprimida" "$saida"
