#pragma once
// Where the tests find the shared corpus of real JPEG files, the checkout's own
// files and the program itself.
// Kept out of the compile flags so that no other file's build depends on where the
// checkout lies (a second clone then builds from the compiler cache).
#include <QString>

#include <string>

std::string CorpusDir();
QString CorpusPath(const QString& name);
// A file of the checkout, by its path inside it ("README.md").
QString CheckoutPath(const QString& relative);
QString OrlavoBinary();
