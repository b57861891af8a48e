#include "file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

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
    if (result.error != 0 && result.created)
        ::unlink(native.constData());
    return result;
}

qint64 FileSize(const QString& path)
{
    struct stat st {};
    if (::stat(NativePath(path).constData(), &st) != 0)
        return -1;
    return st.st_size;
}
