#include "recent_file_list.h"

#include <QDir>
#include <QFileInfo>

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

QString CRecentFileList::operator[](int index) const
{
    return m_arrNames.value(index);
}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = AbsolutePath(path);
    for (qsizetype i = 0; i < m_arrNames.size(); ++i) {
        if (m_arrNames[i].compare(absolute, Qt::CaseInsensitive) == 0) {
            m_arrNames.removeAt(i);
            break;
        }
    }
    m_arrNames.prepend(absolute);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_arrNames.size())
        m_arrNames.removeAt(index);
}

void CRecentFileList::ReadList(const QStringList& entries)
{
    m_arrNames.clear();
    for (const QString& entry : entries) {
        if (!entry.isEmpty() && m_arrNames.size() < m_nSize)
            m_arrNames << entry;
    }
}

QString CRecentFileList::GetDisplayName(int index, const QString& currentDir, int maxLength) const
{
    const QString path = (*this)[index];
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    QString name;
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentDir))
        name = info.fileName();
    else
        name = AbbreviatePath(path, maxLength);
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    return name;
}

QString AbbreviatePath(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const QString ellipsis = QStringLiteral("...");
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString fileName = parts.last();
    // "/home/..." keeps "/home/"; a relative "docs/..." keeps "docs/".
    const int keep = parts.first().isEmpty() ? 2 : 1;
    if (parts.size() > keep + 1) {
        const QString start = parts.mid(0, keep).join(QLatin1Char('/')) + QLatin1Char('/');
        // Take as many trailing parts as fit behind "start.../".
        QString tail = fileName;
        if (start.size() + ellipsis.size() + 1 + tail.size() <= maxLength) {
            for (qsizetype i = parts.size() - 2; i >= keep; --i) {
                const QString longer = parts[i] + QLatin1Char('/') + tail;
                if (start.size() + ellipsis.size() + 1 + longer.size() > maxLength)
                    break;
                tail = longer;
            }
            return start + ellipsis + QLatin1Char('/') + tail;
        }
    }
    return fileName;
}

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
