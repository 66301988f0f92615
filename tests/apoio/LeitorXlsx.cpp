/*
 * Turns the parts of an XLSX archive into sheets of typed cells, using a small pull reader that
 * hands out one XML tag at a time. The shared strings and the style formats are read first,
 * because cells refer to both by position. The workbook's relationships then lead from each listed
 * sheet to its part, which is parsed cell by cell. A missing part reads as empty XML, so an
 * unreadable archive ends as an empty list rather than an error.
 */
#include "apoio/LeitorXlsx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "apoio/Apoio.h"

namespace apoio {

namespace {

// One tag as the reader found it. Only the element name loses its prefix; attribute names keep
// theirs, which is why the relationship id is looked up as "r:id".
struct Elemento {
    std::string nome;  // without its namespace prefix
    std::map<std::string, std::string> atributos;
    bool fechamento = false;  // </nome>
    bool vazio = false;       // <nome/>

    // An absent attribute gives an empty string, which atoi turns into 0: a cell without "s"
    // therefore takes style 0.
    std::string atributo(const std::string& a) const {
        const auto it = atributos.find(a);
        return it == atributos.end() ? std::string() : it->second;
    }
};

// Appends code point `c` as one to four UTF-8 bytes, six bits to each continuation byte. For
// example, 0xC3 takes the second branch and gives the bytes C3 83.
void acrescentaUtf8(std::string& s, unsigned long c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// XML's entities and character references, then the format's own _xHHHH_ escapes of control
// characters.
std::string desfazEscapes(std::string_view t) {
    // The entities are resolved in one pass whose output is not scanned again for them, so
    // "&amp;lt;" gives the text "&lt;" and not "<".
    std::string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '&') {
            s += t[i];
            continue;
        }
        const std::size_t fim = t.find(';', i);
        const std::string_view nome = t.substr(i + 1, fim - i - 1);
        if (nome == "amp") s += '&';
        if (nome == "lt") s += '<';
        if (nome == "gt") s += '>';
        if (nome == "quot") s += '"';
        if (nome == "apos") s += '\'';
        if (!nome.empty() && nome[0] == '#') {
            // "&#xC3;" is read from its third character in base 16, "&#195;" from its second in
            // base 10; both give the same letter.
            const bool hexa = nome.size() > 1 && (nome[1] == 'x' || nome[1] == 'X');
            acrescentaUtf8(s, std::strtoul(std::string(nome.substr(hexa ? 2 : 1)).c_str(), nullptr,
                                           hexa ? 16 : 10));
        }
        i = fim;
    }
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The length test comes before s[i + 6] and the digit check, keeping both inside the
        // string. "_x000D_" becomes a carriage return. An escaped underscore works too:
        // "_x005F_x000D_" gives the literal "_x000D_", since scanning goes on after the seven
        // characters used.
        if (s.compare(i, 2, "_x") == 0 && i + 7 <= s.size() && s[i + 6] == '_' &&
            std::all_of(s.begin() + static_cast<long>(i) + 2, s.begin() + static_cast<long>(i) + 6,
                        [](unsigned char c) { return std::isxdigit(c); })) {
            acrescentaUtf8(r, std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16));
            i += 6;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The tags of an XML text, one after the other, with the text that stands before each.
class LeitorXml {
  public:
    explicit LeitorXml(std::string_view xml) : xml_(xml) {}

    // Moves to the next tag and returns false when none is left. `texto` is what stood between the
    // previous tag and this one, so an element's text arrives with its closing tag; callers
    // therefore pick up values when `fechamento` is set.
    bool proximo(Elemento* e, std::string* texto) {
        for (;;) {
            const std::size_t abre = xml_.find('<', pos_);
            if (abre == std::string_view::npos) return false;
            *texto = desfazEscapes(xml_.substr(pos_, abre - pos_));
            const bool especial =
                xml_.compare(abre, 2, "<?") == 0 || xml_.compare(abre, 2, "<!") == 0;
            const std::size_t fecha = xml_.find('>', abre);
            pos_ = fecha + 1;
            // Declarations and comments are passed over, and the next round overwrites `texto`
            // with what follows them.
            if (especial) continue;
            std::string_view tag = xml_.substr(abre + 1, fecha - abre - 1);
            *e = {};
            e->fechamento = !tag.empty() && tag[0] == '/';
            if (e->fechamento) tag.remove_prefix(1);
            e->vazio = !tag.empty() && tag.back() == '/';
            if (e->vazio) tag.remove_suffix(1);
            // Without attributes find_first_of gives npos; the limit to the tag's size makes the
            // whole tag the name and skips the attribute loop.
            const std::size_t fimDoNome = std::min(tag.find_first_of(" \t\r\n"), tag.size());
            std::string_view nome = tag.substr(0, fimDoNome);
            // Files may write "x:row" or "row" for the same element; dropping the prefix lets
            // callers compare one name.
            if (const std::size_t dois = nome.find(':'); dois != std::string_view::npos)
                nome.remove_prefix(dois + 1);
            e->nome = nome;
            for (std::size_t i = fimDoNome; i < tag.size();) {
                const std::size_t igual = tag.find('=', i);
                if (igual == std::string_view::npos) break;
                const std::size_t inicio = tag.find_first_not_of(" \t\r\n", i);
                // The value ends at the same quote that opened it, so a value in single quotes may
                // hold double ones and the other way round.
                const char aspa = tag[igual + 1];
                const std::size_t fimDoValor = tag.find(aspa, igual + 2);
                e->atributos[std::string(tag.substr(inicio, igual - inicio))] =
                    desfazEscapes(tag.substr(igual + 2, fimDoValor - igual - 2));
                i = fimDoValor + 1;
            }
            return true;
        }
    }

  private:
    std::string_view xml_;
    std::size_t pos_ = 0;
};

// Collects the shared strings so that a string's place in the vector is the index cells cite. A
// string split into formatted runs has several "t" elements, which are joined; phonetic readings
// inside "rPh" are left out.
std::vector<std::string> textosCompartilhados(const std::string& xml) {
    std::vector<std::string> textos;
    LeitorXml leitor(xml);
    Elemento e;
    std::string texto, atual;
    bool fonetico = false;
    while (leitor.proximo(&e, &texto)) {
        if (e.nome == "rPh") fonetico = !e.fechamento && !e.vazio;
        if (e.nome == "si" && !e.fechamento) atual.clear();
        if (e.nome == "t" && e.fechamento && !fonetico) atual += texto;
        // An empty "si" element still adds an empty text, or each later index would point one
        // string too far.
        if (e.nome == "si" && (e.fechamento || e.vazio)) textos.push_back(atual);
    }
    return textos;
}

// Codes of built-in formats, which a styles part cites by id without defining them. Ids not listed
// here, such as 9, come out as "General", so their cells read as plain numbers.
const char* formatoEmbutido(int id) {
    switch (id) {
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 14:
            return "mm-dd-yy";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 22:
            return "m/d/yy h:mm";
        case 49:
            return "@";
        default:
            return "General";
    }
}

// The number format of each cell style, by the style's position.
std::vector<std::string> formatosDosEstilos(const std::string& xml) {
    // The formats the file defines itself; they come before the cell styles in the part, so the
    // map is full when the styles look them up.
    std::map<int, std::string> proprios;
    std::vector<std::string> formatos;
    LeitorXml leitor(xml);
    Elemento e;
    std::string texto;
    bool deCelula = false;
    while (leitor.proximo(&e, &texto)) {
        if (e.nome == "numFmt")
            proprios[std::atoi(e.atributo("numFmtId").c_str())] = e.atributo("formatCode");
        // "xf" elements also occur under "cellStyleXfs"; counting those would shift the positions
        // that cells cite in their "s" attribute.
        if (e.nome == "cellXfs") deCelula = !e.fechamento && !e.vazio;
        if (e.nome == "xf" && deCelula && !e.fechamento) {
            const int id = std::atoi(e.atributo("numFmtId").c_str());
            const auto it = proprios.find(id);
            formatos.push_back(it != proprios.end() ? it->second : formatoEmbutido(id));
        }
    }
    return formatos;
}

// Whether a number format shows a date: it has a day or a year outside quoted texts and
// brackets.
bool formatoDeData(const std::string& formato) {
    // "dd/mm/yyyy" is a date at its first letter, while the d in "[Red]0" or in a quoted "dia"
    // does not count. An m alone decides nothing, as it can mean minutes: "h:mm" is no date.
    bool citado = false, colchete = false;
    for (char c : formato) {
        if (c == '"') citado = !citado;
        if (!citado && c == '[') colchete = true;
        if (!citado && c == ']') colchete = false;
        const char m = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!citado && !colchete && (m == 'd' || m == 'y')) return true;
    }
    return false;
}

// "AB12" as row 11 and column 27, from 0.
std::pair<int, int> posicaoDe(const std::string& ref) {
    // The letters are base-26 digits from A = 1 to Z = 26: "AB" gives 1, then 1 * 26 + 2 = 28, and
    // less one 27. An empty reference gives -1 for both.
    int coluna = 0;
    std::size_t i = 0;
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i)
        coluna = coluna * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    return {std::atoi(ref.c_str() + i) - 1, coluna - 1};
}

// Reads one sheet as a run of events: an opening "c" resets the cell's variables, the tags inside
// fill them, and the closing "c" stores the cell. `compartilhados` and `estilos` must already be
// complete, as they are indexed here.
PlanilhaXlsx lePlanilha(const std::string& xml, const std::vector<std::string>& compartilhados,
                        const std::vector<std::string>& estilos) {
    PlanilhaXlsx p;
    LeitorXml leitor(xml);
    Elemento e;
    std::string texto;
    std::pair<int, int> posicao;
    std::string tipo, valor, formula, emLinha;
    int estilo = 0;
    bool temValor = false;
    while (leitor.proximo(&e, &texto)) {
        if (e.nome == "c" && !e.fechamento) {
            posicao = posicaoDe(e.atributo("r"));
            tipo = e.atributo("t");
            estilo = std::atoi(e.atributo("s").c_str());
            valor.clear();
            formula.clear();
            emLinha.clear();
            // Only a "v" or an "is" element sets this, so a cell that has a style but no content
            // is not stored and counts as empty.
            temValor = false;
            if (!e.vazio) continue;
        }
        if (e.nome == "v" && e.fechamento) {
            valor = texto;
            temValor = true;
        }
        if (e.nome == "f" && e.fechamento) formula = texto;
        if (e.nome == "t" && e.fechamento) emLinha += texto;
        if (e.nome == "is" && e.fechamento) temValor = true;
        if (e.nome == "c" && (e.fechamento || e.vazio) && temValor) {
            CelulaXlsx c;
            // A style outside the table leaves the cell with the default "General".
            if (estilo >= 0 && static_cast<std::size_t>(estilo) < estilos.size())
                c.formato = estilos[static_cast<std::size_t>(estilo)];
            c.formula = formula;
            if (tipo == "s") {
                // at() throws for an index outside the table, so a broken reference stops the test
                // instead of giving a wrong text.
                c.texto = compartilhados.at(static_cast<std::size_t>(std::atoi(valor.c_str())));
            } else if (tipo == "inlineStr") {
                c.texto = emLinha;
            } else if (tipo == "str") {
                c.texto = valor;
            } else {
                c.texto = valor;
                // A date is stored as a plain number, so only the cell's format tells the two
                // apart; this is why `formato` is set first.
                c.tipo = tipo == "b"                ? CelulaXlsx::Tipo::Logico
                         : tipo == "e"              ? CelulaXlsx::Tipo::Erro
                         : formatoDeData(c.formato) ? CelulaXlsx::Tipo::Data
                                                    : CelulaXlsx::Tipo::Numero;
                // A logical value gives 1 or 0; an error such as "#N/A" gives 0 and keeps its code
                // in `texto`.
                c.numero = std::strtod(valor.c_str(), nullptr);
            }
            p.celulas[posicao] = c;
        }
        // Only for a frozen pane is "ySplit" a count of rows; for a pane that is merely split it
        // is a distance.
        if (e.nome == "pane" && e.atributo("state") == "frozen")
            p.linhasCongeladas = std::atoi(e.atributo("ySplit").c_str());
        if (e.nome == "mergeCell") p.mesclagens.push_back(e.atributo("ref"));
        // One "col" covers a range counted from 1: min 2 and max 4 fill keys 1, 2 and 3. The limit
        // is the format's last column, XFD.
        if (e.nome == "col" && !e.fechamento)
            for (int k = std::atoi(e.atributo("min").c_str());
                 k <= std::atoi(e.atributo("max").c_str()) && k <= 16384; ++k)
                p.larguras[k - 1] = std::strtod(e.atributo("width").c_str(), nullptr);
    }
    return p;
}

}  // namespace

// The pointer leads into the sheet's own map, so it holds only while the sheet lives and that cell
// stays in it.
const CelulaXlsx* PlanilhaXlsx::celula(int linha, int coluna) const {
    const auto it = celulas.find({linha, coluna});
    return it == celulas.end() ? nullptr : &it->second;
}

int PlanilhaXlsx::linhas() const {
    // A sheet without cells gives 0; gaps count, so a single cell in row index 4 gives 5.
    int n = 0;
    for (const auto& [posicao, c] : celulas)
        n = std::max(n, posicao.first + 1);
    return n;
}

std::vector<PlanilhaXlsx> leXlsx(const std::filesystem::path& arquivo) {
    const std::map<std::string, std::string> partes = conteudoDoZip(arquivo);
    // Static, so that the reference `parte` returns for a missing part stays valid for the
    // readers' views.
    static const std::string nenhuma;
    // By reference: the XML readers keep views of it.
    auto parte = [&](const std::string& nome) -> const std::string& {
        const auto it = partes.find(nome);
        return it == partes.end() ? nenhuma : it->second;
    };
    const std::vector<std::string> compartilhados =
        textosCompartilhados(parte("xl/sharedStrings.xml"));
    const std::vector<std::string> estilos = formatosDosEstilos(parte("xl/styles.xml"));

    std::map<std::string, std::string> alvos;  // relationship id to part
    {
        LeitorXml leitor(parte("xl/_rels/workbook.xml.rels"));
        Elemento e;
        std::string texto;
        while (leitor.proximo(&e, &texto)) {
            if (e.nome != "Relationship") continue;
            std::string alvo = e.atributo("Target");
            // Targets are relative to the workbook's folder or absolute, while ZIP names have no
            // leading slash: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
            // "xl/worksheets/sheet1.xml".
            alvos[e.atributo("Id")] = alvo.rfind('/', 0) == 0 ? alvo.substr(1) : "xl/" + alvo;
        }
    }
    std::vector<PlanilhaXlsx> planilhas;
    LeitorXml leitor(parte("xl/workbook.xml"));
    Elemento e;
    std::string texto;
    while (leitor.proximo(&e, &texto)) {
        if (e.nome != "sheet") continue;
        // An id without a relationship yields an empty part name, hence a sheet with its name but
        // no cells.
        PlanilhaXlsx p = lePlanilha(parte(alvos[e.atributo("r:id")]), compartilhados, estilos);
        p.nome = e.atributo("name");
        planilhas.push_back(std::move(p));
    }
    return planilhas;
}

double diaNaPlanilha(store::Data d) {
    // Counting from 30 December 1899 makes 1 March 1900 day 61, as in the 1900 system, which
    // counts a 29 February 1900 that never was. Earlier dates come out one too high: 1 January
    // 1900 gives 2, not 1.
    return d.dia - store::dataDe(30, 12, 1899).dia;
}

}  // namespace apoio
