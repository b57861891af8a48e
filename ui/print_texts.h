/*
 * Inline accessors for the fixed texts of printing and of the print preview, each returning a
 * QStringLiteral built at compile time.
 */
#ifndef VEXMIRA_UI_PRINT_TEXTS_H
#define VEXMIRA_UI_PRINT_TEXTS_H

#include <QString>

// TEMPORARY: these move to the string table as soon as it is on main.
namespace print_texts {
inline QString AppTitle()
{
    return QStringLiteral("Vexmira");
}
inline QString Printing()
{
    return QStringLiteral("Imprimiendo");
}
inline QString OnThe()
{
    return QStringLiteral("en la");
}
inline QString OnPort()
{
    // The "%1" is filled with QString::arg; the two spaces after the word are part of the text, as
    // the status box's destination line expects.
    return QStringLiteral("en  %1");
}
inline QString ToFile()
{
    return QStringLiteral("a  %1");
}
inline QString Page()
{
    // "%u" is not a QString::arg marker, so a caller has to replace it as plain text.
    return QStringLiteral("Página %u");
}
inline QString Cancel()
{
    return QStringLiteral("Cancelar");
}
inline QString FailedToStart()
{
    return QStringLiteral("Imposible iniciar impresión.");
}
inline QString CommandFailed()
{
    return QStringLiteral("Falló el comando.");
}
inline QString PreviewPrint()
{
    // An ampersand marks the next letter as the button's mnemonic, so a literal ampersand would
    // have to be written as "&&".
    return QStringLiteral("&Imprimir...");
}
inline QString PreviewNext()
{
    return QStringLiteral("&Siguiente");
}
inline QString PreviewPrevious()
{
    return QStringLiteral("&Anterior");
}
inline QString PreviewTwoPages()
{
    return QStringLiteral("&Dos páginas");
}
inline QString PreviewOnePage()
{
    return QStringLiteral("&Una página");
}
inline QString PreviewZoomIn()
{
    return QStringLiteral("Ac&ercar");
}
inline QString PreviewZoomOut()
{
    return QStringLiteral("A&lejar");
}
inline QString PreviewClose()
{
    return QStringLiteral("&Cerrar");
}
inline QString Untitled()
{
    return QStringLiteral("Sin título");
}
}  // namespace print_texts

#endif
