/*
 * Low-level file access through POSIX calls on paths encoded with QFile::encodeName: a probe that
 * opens and closes a file, creation of an empty file, reading the start of a file, and
 * CAtomicFile, which writes through a temporary file renamed over the target. Failures come back
 * as errno values, except in FileSize, which gives -1. A CAtomicFile is used as Open, any number
 * of Write calls, then Commit; its destructor closes the descriptor and removes a temporary that
 * was not committed.
 */
#include "file_io.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

}  // namespace

int OpenForReading(const QString& path)
{
    // Non-blocking, so that a named pipe does not hang the program.
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    ::close(fd);
    return error;
}

WriteResult WriteEmptyFile(const QString& path)
{
    const QByteArray native = NativePath(path);
    WriteResult result;
    // Non-blocking, so that a named pipe without a reader fails at once.
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // O_EXCL first tells a new file from an existing one, so created is set only for a file this
    // call made; an existing file is then opened again with O_TRUNC.
    int fd = ::open(native.constData(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
        result.created = true;
    } else if (errno == EEXIST) {
        fd = ::open(native.constData(), kFlags | O_TRUNC);
    }
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    if (::close(fd) != 0)
        result.error = errno;
    // Only a file this call created is unlinked; an existing file that was cut stays at zero
    // bytes.
    if (result.error != 0 && result.created)
        ::unlink(native.constData());
    return result;
}

int ReadFileStart(const QString& path, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    int error = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    char buffer[1 << 16];
    // Each read is capped to what is still missing, so bytes never exceeds limit: limit 100000
    // takes 65536 bytes, then 34464.
    while (error == 0 && bytes.size() < limit) {
        const ssize_t got =
            ::read(fd, buffer, static_cast<std::size_t>(qMin<qint64>(sizeof buffer, limit - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        // A pipe without a writer has nothing to give yet: no view there.
        if (got < 0 && errno == EAGAIN)
            break;
        if (got < 0)
            error = errno;
        // A read of 0 bytes is end of file.
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return error;
}

CAtomicFile::CAtomicFile(QByteArray destination, QByteArray temporary, int fd)
    : m_destination(std::move(destination)), m_temporary(std::move(temporary)), m_nFd(fd)
{
}

std::unique_ptr<CAtomicFile> CAtomicFile::Open(const QString& path, int& error)
{
    error = 0;
    QByteArray destination = NativePath(path);
    // The target of a link is what gets replaced.
    const QFileInfo info(path);
    // exists() follows the link, so a dangling link keeps its own name as destination and the
    // rename replaces the link itself.
    if (info.isSymLink() && info.exists())
        destination = NativePath(info.canonicalFilePath());
    struct stat st {};
    const bool exists = ::stat(destination.constData(), &st) == 0;
    // rename cannot replace a device or pipe, so such a file is opened for writing in place and
    // the temporary name stays empty.
    if (exists && !S_ISREG(st.st_mode)) {
        // Non-blocking, so that a named pipe without a reader fails at once.
        const int fd = ::open(destination.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_TRUNC);
        if (fd < 0) {
            error = errno;
            return nullptr;
        }
        return std::unique_ptr<CAtomicFile>(new CAtomicFile(destination, {}, fd));
    }
    // Checked before any temporary is made: rename would otherwise replace a file the user may not
    // write whenever the folder is writable.
    if (exists && ::access(destination.constData(), W_OK) != 0) {
        error = errno;
        return nullptr;
    }
    const qsizetype slash = destination.lastIndexOf('/');
    // The temporary lies in the destination's folder, so the rename stays on one file system; a
    // name without a slash gives a temporary in the current folder.
    QByteArray temporary = (slash < 0 ? QByteArray() : destination.left(slash + 1)) + ".vexmira-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // An existing file passes on its permission bits; a new one gets 0666 less the umask, as open
    // with O_CREAT would give: umask 022 gives 0644.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        // umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkostemp creates the file with mode 0600, so the mode has to be set here.
    if (::fchmod(fd, mode) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return nullptr;
    }
    return std::unique_ptr<CAtomicFile>(new CAtomicFile(destination, temporary, fd));
}

CAtomicFile::~CAtomicFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    // Commit sets m_nFd to -1 after closing, so the destructor does not close twice; the temporary
    // goes unless the rename succeeded.
    if (!m_bCommitted && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool CAtomicFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // Loops over short writes; once an error is stored, every later Write does nothing and returns
    // false.
    while (m_nError == 0 && size > 0) {
        const ssize_t put = ::write(m_nFd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write of zero bytes for a size above zero is taken as EIO, so the loop cannot
            // spin.
            m_nError = put < 0 ? errno : EIO;
            break;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return m_nError == 0;
}

bool CAtomicFile::Commit()
{
    // fsync puts the new bytes on disk before they replace the old file; in-place writes skip it.
    if (m_nError == 0 && !m_temporary.isEmpty() && ::fsync(m_nFd) != 0)
        m_nError = errno;
    const int fd = m_nFd;
    // The descriptor is given up before close, so it is not closed again even when close fails.
    m_nFd = -1;
    if (::close(fd) != 0 && m_nError == 0)
        m_nError = errno;
    // The rename runs only after a clean fsync and close, so any failure leaves the destination
    // untouched.
    if (m_nError == 0 && !m_temporary.isEmpty() && ::rename(m_temporary.constData(), m_destination.constData()) != 0)
        m_nError = errno;
    m_bCommitted = m_nError == 0;
    return m_bCommitted;
}

WriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    WriteResult result;
    // Checked before Open, since after a successful Commit the file exists.
    result.created = !QFileInfo::exists(path);
    std::unique_ptr<CAtomicFile> file = CAtomicFile::Open(path, result.error);
    if (file == nullptr)
        return result;
    if (!file->Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !file->Commit())
        result.error = file->Error();
    return result;
}

qint64 FileSize(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link gives its target's size.
    if (::stat(NativePath(path).constData(), &st) != 0)
        return -1;
    return st.st_size;
}
