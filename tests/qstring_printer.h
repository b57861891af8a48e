#ifndef VEXMIRA_TESTS_QSTRING_PRINTER_H
#define VEXMIRA_TESTS_QSTRING_PRINTER_H

#include <ostream>

#include <QString>
#include <QStringList>

// Lets GoogleTest show QStrings as text in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

#endif
