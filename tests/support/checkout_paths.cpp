/*
 * Builds test paths from the ORLAVO_ macros, each of which must expand to a string literal for
 * QStringLiteral.
 */
#include "tests/support/checkout_paths.h"

std::string CorpusDir()
{
    return ORLAVO_CORPUS_DIR;
}

QString CorpusPath(const QString& name)
{
    return QStringLiteral(ORLAVO_CORPUS_DIR "/") + name;
}

QString CheckoutPath(const QString& relative)
{
    return QStringLiteral(ORLAVO_SOURCE_DIR "/") + relative;
}

QString OrlavoBinary()
{
    return QStringLiteral(ORLAVO_BINARY);
}
