// Renders the program's SVG icon into the PNG sizes of the icon theme:
// render_icon ICON.svg OUTDIR NAME SIZE... writes OUTDIR/SIZExSIZE/apps/NAME.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Sets the offscreen platform before QGuiApplication is built, so the tool can run where no
    // display is available.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // The argument list includes the program's name, so ICON, OUTDIR, NAME and at least one SIZE
    // make five. Exit code 2 means wrong usage; 1 means a bad SVG or a failed write.
    if (args.size() < 5) {
        QTextStream(stderr) << "usage: render_icon ICON.svg OUTDIR NAME SIZE...\n";
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        QTextStream(stderr) << args.at(1) << " is not a valid SVG file\n";
        return 1;
    }
    for (const QString& text : args.mid(4)) {
        const int size = text.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A transparent fill keeps the area outside the SVG's shapes clear. render() then scales
        // the whole SVG onto the square image.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // For OUTDIR "/out" and size 48 this gives "/out/48x48/apps". The first size that fails
        // ends the program, and the sizes already written stay on disk.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QLatin1Char('/') + args.at(3) + ".png")) {
            QTextStream(stderr) << "cannot write " << dir << "\n";
            return 1;
        }
    }
    return 0;
}
