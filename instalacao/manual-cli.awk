# Turns one --help text of validador-cli into manual page markup (roff). With geral=1 it is the
# general help and gives the page's heading, name, synopsis and description; otherwise, the body
# of the section of the command named in comando.
#
# The help texts are laid out for a terminal: prose from the first column; option lists as a term,
# two blanks and a description whose wrapped lines start under it; deeper indentation nests a list
# inside a description. Prose and descriptions are refilled; a line after one that closes a
# sentence starts a new line, as in the help.

function roff(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

function recuo(s) {
    match(s, /^ */)
    return RLENGTH
}

function fechaAninhado() {
    if (aninhado) print ".RE\n.RE"
    aninhado = 0
}

function fechaParagrafo() {
    fechaAninhado()
    estado = ""
    coluna = 0
}

# The usage line: the program and the command in bold, the arguments as they are written.
function emiteUso(uso,    n, palavras, negrito, resto, k) {
    n = split(uso, palavras, / +/)
    negrito = roff(palavras[1])
    k = 2
    if (comando != "" && palavras[2] == comando) {
        negrito = negrito " " roff(comando)
        k = 3
    }
    resto = ""
    for (; k <= n; k++) resto = resto " " palavras[k]
    if (geral) {
        print ".SH SINOPSE"
        print "\\fB" negrito "\\fR" roff(resto)
        print ".SH DESCRIÇÃO"
    } else {
        print ".PP"
        print "\\fB" negrito "\\fR" roff(resto)
    }
}

{ linhas[NR] = $0 }

END {
    if (geral) {
        # The page's name line is the help's first sentence of prose.
        for (l = 2; l <= NR && linhas[l] !~ /^[^ ]/; l++) ;
        descricao = linhas[l]
        sub(/\.$/, "", descricao)
        descricao = tolower(substr(descricao, 1, 1)) substr(descricao, 2)
        print "'\\\" -*- coding: UTF-8 -*-"
        print ".\\\" Made from the --help texts of validador-cli when the program is built."
        print ".TH VALIDADOR-CLI 1 \"\" \"validador " versao "\" \"Comandos do usuário\""
        print ".nh"
        print ".SH NOME"
        print "validador\\-cli \\- " roff(descricao)
    }
    usando = 0
    for (l = 1; l <= NR; l++) {
        linha = linhas[l]
        sub(/ +$/, "", linha)
        i = recuo(linha)
        t = substr(linha, i + 1)
        if (usando && i > 0 && t != "") {
            uso = uso " " t
            continue
        }
        if (usando) {
            emiteUso(uso)
            usando = 0
        }
        if (t == "") {
            fechaParagrafo()
        } else if (i == 0 && t ~ /^Uso: /) {
            uso = substr(t, 6)
            usando = 1
        } else if (i == 0) {
            fechaAninhado()
            if (estado != "texto") print ".PP"
            else if (anterior ~ /\.$/) print ".br"
            print roff(t)
            estado = "texto"
            coluna = 0
        } else if (coluna && i == coluna) {
            # The description goes on; after a nested list it is a paragraph of its own.
            if (aninhado) {
                fechaAninhado()
                print ".IP"
            }
            print roff(t)
        } else if (coluna && i > coluna) {
            if (!aninhado) {
                print ".RS\n.RS 2"
                aninhado = i
            } else if (i == aninhado) {
                print ".br"
            }
            print roff(t)
        } else {
            # A term and its description; a single blank parts them where the term fills its column.
            fechaAninhado()
            if (!match(t, /  +/) && !match(t, / /)) {
                RSTART = length(t) + 1
                RLENGTH = 0
            }
            print ".TP"
            print ".B " roff(substr(t, 1, RSTART - 1))
            if (RSTART <= length(t)) print roff(substr(t, RSTART + RLENGTH))
            coluna = i + RSTART + RLENGTH - 1
            estado = "item"
        }
        anterior = t
    }
    if (usando) emiteUso(uso)
    fechaAninhado()
}
