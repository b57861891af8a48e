/*
 * Resolves a path against the current folder, then removes "." and ".." parts textually.
 */
#include "absolute_path.h"

#include <QDir>
#include <QFileInfo>

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
