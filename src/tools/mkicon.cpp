// Writes the program's mark for the desktop: an SVG for any size and a PNG
// of a given size, drawn by the same code as the icon inside the program.
#include "common/AppMark.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: lanxu_mkicon SVG PNG SIZE\n");
        return 2;
    }
    // Fonts need a GUI application, but a build machine has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = QByteArray(argv[3]).toInt();
    if (size < 16) {
        std::fprintf(stderr, "lanxu_mkicon: size %s is too small\n", argv[3]);
        return 2;
    }
    QFile svg(QFile::decodeName(argv[1]));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(GlyphMarkSvg(kAppMarkGlyph, kAppMarkColor, size)) < 0
        || !svg.flush()) {
        std::fprintf(stderr, "lanxu_mkicon: cannot write %s: %s\n", argv[1], qPrintable(svg.errorString()));
        return 1;
    }
    QImage png(size, size, QImage::Format_ARGB32_Premultiplied);
    png.fill(Qt::transparent);
    {
        QPainter p(&png);
        PaintGlyphMark(p, size, kAppMarkGlyph, kAppMarkColor);
    }
    if (!png.save(QFile::decodeName(argv[2]), "PNG")) {
        std::fprintf(stderr, "lanxu_mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
