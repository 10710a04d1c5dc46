/*
 * Turns XPM drawings compiled into the program into toolbar pixmaps and a multi-size icon,
 * building them anew at each call and keeping nothing between calls.
 */
#include "platform/controls/artwork.h"

#include "assets/app_icon.xpm"
#include "assets/app_icon_16.xpm"
#include "assets/glyph_exit.xpm"
#include "assets/glyph_next.xpm"
#include "assets/glyph_open.xpm"
#include "assets/glyph_previous.xpm"

QPixmap ToolbarGlyph(int imageIndex)
{
    switch (imageIndex) {
    case 7:
        return QPixmap(glyph_open_xpm);
    case 43:
        return QPixmap(glyph_exit_xpm);
    case 26:
        return QPixmap(glyph_previous_xpm);
    case 24:
        return QPixmap(glyph_next_xpm);
    default:
        return QPixmap();
    }
}

QIcon ApplicationIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(app_icon_16_xpm));
    // Held in a variable because the enlargements start from it: 32 pixels a side become 64, 128
    // and 256.
    const QPixmap drawn(app_icon_xpm);
    icon.addPixmap(drawn);
    // Whole-number factors without smoothing keep every pixel a sharp square.
    for (const int factor : {2, 4, 8})
        icon.addPixmap(drawn.scaled(drawn.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}
