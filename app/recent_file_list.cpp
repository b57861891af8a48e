/*
 * Keeps the recent files as a QStringList of at most m_nSize paths, newest first, and builds
 * shortened menu texts for them. Add puts a path on top and drops its earlier copy and any
 * overflow, and ReadList fills the list from stored entries. GetDisplayName uses ShortenFileName
 * for a file in the current folder and AbbreviatePath for any other.
 */
#include "recent_file_list.h"

#include <QDir>
#include <QFileInfo>

#include "app/absolute_path.h"

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

QString CRecentFileList::operator[](int index) const
{
    // value() gives an empty string for any index out of range, negative ones included.
    return m_arrNames.value(index);
}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = AbsolutePath(path);
    for (qsizetype i = 0; i < m_arrNames.size(); ++i) {
        // Exactly: names differing only in case are different files here.
        if (m_arrNames[i] == absolute) {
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
        // Empty entries are skipped and those past the size dropped, keeping the stored order;
        // entries are taken as given, not made absolute.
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
        name = ShortenFileName(info.fileName(), maxLength);
    else
        name = AbbreviatePath(path, maxLength);
    // A single "&" would mark a shortcut letter in the menu text.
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
        // When not even start, "...", "/" and the file name fit, the file name alone is shortened
        // below. With /home/user/docs/x.txt and maxLength 16: start "/home/" plus ".../x.txt" is
        // 15; adding "docs/" would make 20, so the result is "/home/.../x.txt".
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
    return ShortenFileName(fileName, maxLength);
}

QString ShortenFileName(const QString& name, int maxLength)
{
    if (name.size() <= maxLength)
        return name;
    const QString ellipsis = QStringLiteral("...");
    const qsizetype room = maxLength - ellipsis.size();
    // With maxLength 3 or less there is no room for the ellipsis, so the name is just cut.
    if (room <= 0)
        return name.left(maxLength);
    // The extension stays whole when it leaves room for a start of the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0, so a name starting with its only dot counts as having no extension.
    const qsizetype extension = dot > 0 ? name.size() - dot : 0;
    // For "photograph_of_the_sea.png" (25) and maxLength 15: room 12, extension 4 fits in 6, so
    // tail is 4 + 8 / 3 = 6 and head 6, giving "photog...ea.png".
    const qsizetype tail = extension > 0 && extension <= room / 2 ? extension + (room - extension) / 3 : room / 2;
    const qsizetype head = room - tail;
    return name.left(head) + ellipsis + name.right(tail);
}
