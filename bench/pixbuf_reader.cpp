/*
 * Loads a file through gdk-pixbuf, judges success by the returned pixbuf and frees any error
 * unread.
 */
#include "pixbuf_reader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

bool LoadWithPixbuf(const std::string& path)
{
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error)
        g_error_free(error);
    if (!pixbuf)
        return false;
    g_object_unref(pixbuf);
    return true;
}
