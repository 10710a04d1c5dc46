#pragma once
// gdk-pixbuf, the GNOME viewers' picture loader, as a peer: a whole file read into
// a pixbuf. Kept apart from Qt's headers, whose keywords clash with GLib's.
#include <string>

// Loads the file and releases the pixbuf; false when gdk-pixbuf could not load it.
bool LoadWithPixbuf(const std::string& path);
