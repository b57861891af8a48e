#ifndef VEXMIRA_APP_FILE_IO_H
#define VEXMIRA_APP_FILE_IO_H

#include <cstddef>
#include <memory>

#include <QByteArray>
#include <QString>

// Opens the file for reading, reads nothing and closes it. Returns 0 or the
// system error code; a directory counts as access denied.
int OpenForReading(const QString& path);

struct WriteResult {
    int error = 0;         // 0 or the system error code
    bool created = false;  // the file did not exist before this write
};

// Leaves a file of zero bytes at path, creating it or cutting it to length
// zero. On failure a file that this write created is removed again, and
// nothing else is.
WriteResult WriteEmptyFile(const QString& path);

// The first limit bytes of path at most (fewer when the file is shorter),
// opened as OpenForReading opens it. Returns 0 or the system error code.
int ReadFileStart(const QString& path, qint64 limit, QByteArray& bytes);

// A file that appears whole or not at all: the bytes go to a temporary file
// in the destination's folder, and Commit() renames it over the destination,
// so that a write that fails leaves an existing file as it was and no new
// one. A symbolic link is followed (its target is replaced); an existing
// file keeps its permission bits, and one the user may not write is refused;
// a device or a pipe is written in place. Destroyed without a successful
// Commit(), it leaves nothing behind. Errors are system error codes.
class CAtomicFile {
public:
    // nullptr with error set when the destination cannot be written.
    static std::unique_ptr<CAtomicFile> Open(const QString& path, int& error);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Write(const void* data, std::size_t size);
    bool Commit();
    // 0 or the code of the first failure.
    int Error() const { return m_nError; }

private:
    CAtomicFile(QByteArray destination, QByteArray temporary, int fd);

    QByteArray m_destination;
    QByteArray m_temporary;  // empty: written in place
    int m_nFd;
    int m_nError = 0;
    bool m_bCommitted = false;
};

// bytes to path through a CAtomicFile.
WriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Size in bytes, or -1 when the file cannot be examined.
qint64 FileSize(const QString& path);

#endif
