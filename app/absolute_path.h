#ifndef VEXMIRA_APP_ABSOLUTE_PATH_H
#define VEXMIRA_APP_ABSOLUTE_PATH_H

#include <QString>

// Makes a path absolute against the current folder, without following links:
// the form in which documents and the recent file list name their files.
QString AbsolutePath(const QString& path);

#endif
