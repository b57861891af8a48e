#ifndef VEXMIRA_APP_RECENT_FILE_LIST_H
#define VEXMIRA_APP_RECENT_FILE_LIST_H

#include <QString>
#include <QStringList>

// The recently used files, most recent first. Paths are absolute and
// compared exactly, as names that differ in case are different files here;
// free entries are always at the end.
class CRecentFileList {
public:
    explicit CRecentFileList(int size);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    bool IsEmpty() const { return m_arrNames.isEmpty(); }
    // index 0 is entry 1; an index past the used entries gives "".
    QString operator[](int index) const;
    const QStringList& Entries() const { return m_arrNames; }

    // Puts the path (made absolute) on top, moving it up if listed already
    // and pushing the oldest entry out of a full list.
    void Add(const QString& path);
    void Remove(int index);
    void ReadList(const QStringList& entries);

    // The menu text of entry index without its number: the file's name alone
    // when it lies in currentDir, else its path, either shortened to
    // maxLength; every "&" doubled afterwards.
    QString GetDisplayName(int index, const QString& currentDir, int maxLength = 30) const;

private:
    int m_nSize;
    QStringList m_arrNames;
};

// Shortens an absolute path to at most maxLength characters by putting "..."
// for directories in the middle; keeps the first directory and the file name.
// When not even that fits, the file name alone, shortened as below.
QString AbbreviatePath(const QString& path, int maxLength);

// A file name of at most maxLength characters: a longer one keeps its start
// and its end (with the extension) around "..." in the middle.
QString ShortenFileName(const QString& name, int maxLength);

#endif
