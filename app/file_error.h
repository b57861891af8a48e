#ifndef VEXMIRA_APP_FILE_ERROR_H
#define VEXMIRA_APP_FILE_ERROR_H

#include <QString>

class QWidget;

// The string number of the file error text for a system error code (errno);
// 0 gives the "no error" text, a code without a cause of its own the
// generic text.
int FileErrorStringId(int errorCode);

// That text with the path in place of "%1".
QString FileErrorText(int errorCode, const QString& path);

void ReportFileError(QWidget* parent, int errorCode, const QString& path);

#endif
