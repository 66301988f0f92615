// validador-icones: draws the program's icon at the sizes of the desktop's icon theme, so that
// menus and launchers that ignore SVG icons still show it sharp.
//
// Usage: validador-icones ICONE.svg PASTA TAMANHO...
// Writes PASTA/NxN/apps/<name of the SVG>.png for each size N. Exit status 0, or 1 when the
// picture cannot be read or a file cannot be written.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("Uso: validador-icones ICONE.svg PASTA TAMANHO...\n", stderr);
        return 1;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer desenho(svg);
    if (!desenho.isValid()) {
        std::fprintf(stderr, "validador-icones: desenho ilegível: %s\n", argv[1]);
        return 1;
    }
    const QString nome = QFileInfo(svg).completeBaseName() + QStringLiteral(".png");
    for (int i = 3; i < argc; ++i) {
        const int lado = QString::fromLocal8Bit(argv[i]).toInt();
        if (lado <= 0) {
            std::fprintf(stderr, "validador-icones: tamanho inválido: %s\n", argv[i]);
            return 1;
        }
        const QString pasta =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(lado);
        QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
        imagem.fill(Qt::transparent);
        {
            QPainter pintor(&imagem);
            desenho.render(&pintor);
        }
        if (!QDir().mkpath(pasta) || !imagem.save(pasta + u'/' + nome)) {
            std::fprintf(stderr, "validador-icones: não foi possível gravar %s/%s\n",
                         qPrintable(pasta), qPrintable(nome));
            return 1;
        }
    }
    return 0;
}
