// Build-time helper: writes the application icon as PNG files laid out as in
// the hicolor icon theme, <folder>/<N>x<N>/apps/<name>.png, one per size.
//
//   orlavo_render_icons <folder> <name> <size>...
#include "platform/controls/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A drawn size is written as drawn; any other size is the largest drawing that
// divides it, enlarged by a whole factor without smoothing, so every pixel of
// the pixel art stays a sharp square.
QPixmap Rendering(const QIcon& icon, int size)
{
    int base = 0;
    for (const QSize& drawn : icon.availableSizes())
        if (drawn.width() <= size && size % drawn.width() == 0)
            base = std::max(base, drawn.width());
    if (base == 0)
        return {};
    const QPixmap pixmap = icon.pixmap(QSize(base, base), 1.0);
    return pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool Write(const QIcon& icon, const QString& folder, const QString& name, int size)
{
    const QPixmap pixmap = Rendering(icon, size);
    if (pixmap.isNull() || pixmap.size() != QSize(size, size)) {
        std::fprintf(stderr, "no drawing of the icon divides %d pixels\n", size);
        return false;
    }
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !pixmap.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <folder> <name> <size>...\n", argv[0]);
        return EXIT_FAILURE;
    }
    // Pixmaps need a GUI application; the offscreen platform needs no display.
    char platformOption[] = "-platform";
    char platformName[] = "offscreen";
    char* qtArgv[] = {argv[0], platformOption, platformName, nullptr};
    int qtArgc = 3;
    QGuiApplication application(qtArgc, qtArgv);

    const QIcon icon = ApplicationIcon();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return EXIT_FAILURE;
        }
        if (!Write(icon, folder, name, size))
            return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
