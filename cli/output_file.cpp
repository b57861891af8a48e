#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/view/message_text.h"
#include "interrupt_cleanup.h"

namespace vexmira {

namespace {

std::string FolderOf(const std::string& path);

// Symbolic links along the last part of the name are followed one by one, so
// that the link's target is the file replaced. A dangling link names the
// file to create, as a shell's redirection does. A link in a sticky folder
// that anyone may write to (such as /tmp) is followed only as the kernel's
// protected-symlinks rule would, whatever the machine's setting: when it
// belongs to the effective user or to the folder's owner. Otherwise, or
// after too many links, an error text.
std::string FollowLinks(std::string& path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {};
        struct stat folder;
        if (stat(FolderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            (folder.st_mode & S_IWOTH) != 0 && st.st_uid != geteuid() && st.st_uid != folder.st_uid)
            return std::string(std::strerror(EACCES)) +
                   ": a symbolic link of another user in a sticky folder that anyone may write to";
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "too many levels of symbolic links";
    return {};
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name of the same length as mkstemp's, short enough for any folder
// whatever the length of the final name.
std::string TemporaryName(const std::string& folder)
{
    static std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folder + "/.vexmira-";
    for (int n = 0; n < 6; ++n)
        name += kLetters[random() % (sizeof(kLetters) - 1)];
    return name;
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The replacement gets the old file's owner where the process may give it
// (as root; otherwise it stays the writer's) and then its permission bits
// but the set-id ones (changing the owner would clear them anyway).
void KeepOwnerAndMode(int fd, const struct stat& old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not permitted: the file belongs to whoever writes it, as with cp.
    }
    // A picture is no program: set-user-ID and set-group-ID bits go.
    fchmod(fd, old.st_mode & 01777);
}

// Whether path leads to the very file standard output is, however named.
bool IsStandardOutput(const std::string& path)
{
    struct stat named, out;
    return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}

std::string CannotWrite(const std::string& shownPath, int err)
{
    return "cannot write '" + shownPath + "': " + std::strerror(err);
}

// Where a file's picture goes, decided before anything is computed.
struct FilePlan {
    std::string destination;  // the name given, links followed
    bool exists = false;
    struct stat st {};
    // The folder takes no new file but the file may be written: it is
    // written in place, as a shell's redirection would.
    bool inPlace = false;
};

// The refusals of a file name, none of which creates anything: status 2 for
// a folder, 1 for a name that cannot be written.
bool PlanFile(const std::string& path, const std::string& shown, FilePlan& plan, std::string& error, int& status)
{
    plan.destination = path;
    status = 1;
    if (const std::string refused = FollowLinks(plan.destination); !refused.empty()) {
        error = "cannot write '" + shown + "': " + refused;
        return false;
    }
    const std::string& destination = plan.destination;
    plan.exists = stat(destination.c_str(), &plan.st) == 0;
    if ((plan.exists && S_ISDIR(plan.st.st_mode)) || destination.back() == '/') {
        error = "cannot write '" + shown + "': it is a folder, give a file name";
        status = 2;
        return false;
    }
    // A file the user may not write stays as it is, as with a shell's
    // redirection (root may write any).
    if (plan.exists && faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0) {
        error = CannotWrite(shown, errno);
        return false;
    }
    const std::string folder = FolderOf(destination);
    const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (LastPart(destination).size() > static_cast<std::size_t>(nameMax > 0 ? nameMax : NAME_MAX)) {
        error = CannotWrite(shown, ENAMETOOLONG);
        return false;
    }
    struct stat folderStat;
    if (stat(folder.c_str(), &folderStat) != 0) {
        error = CannotWrite(shown, errno);
        return false;
    }
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        if (!plan.exists || err != EACCES) {
            error = CannotWrite(shown, err);
            return false;
        }
        plan.inPlace = true;
        return true;
    }
    // In a sticky folder (such as /tmp) only the file's owner, the folder's
    // or root may replace a file. Writing another user's file in place there
    // is what the kernel's protected-regular rule refuses to a redirection,
    // as the file may have been planted: it is refused too.
    if (plan.exists && (folderStat.st_mode & S_ISVTX) != 0 && geteuid() != 0 && plan.st.st_uid != geteuid() &&
        folderStat.st_uid != geteuid()) {
        error = CannotWrite(shown, EPERM) + ": a file of another user in a sticky folder";
        return false;
    }
    return true;
}

// Hands all of data to writeSome(bytes, left, done), a write of the bytes
// from done on that returns as write(2) does, again after a short write or
// an interrupt: 0, or the errno of the write that failed.
template <class WriteSome>
int WriteAll(const void* data, std::size_t size, WriteSome writeSome)
{
    const char* bytes = static_cast<const char*>(data);
    std::uint64_t done = 0;
    while (size > 0) {
        const ssize_t n = writeSome(bytes, size, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        done += static_cast<std::uint64_t>(n);
    }
    return 0;
}

}  // namespace

bool OutputFile::Check(const std::string& path, std::string& error, int& status)
{
    if (IsStream(path))
        return true;
    FilePlan plan;
    return PlanFile(path, ShortenedForMessage(path), plan, error, status);
}

bool OutputFile::IsStream(const std::string& path)
{
    struct stat st;
    return path == "-" || IsStandardOutput(path) ||
           (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error, int& status,
                                             bool allowNameless)
{
    const std::string shown = ShortenedForMessage(path);
    // The file standard output already is (-o /dev/stdout > x.png) is
    // written through it, in place, as the shell opened it.
    if (path != "-" && !isatty(STDOUT_FILENO) && IsStandardOutput(path)) {
        struct stat st;
        if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
            return std::unique_ptr<OutputFile>(new OutputFile(shown, path, STDOUT_FILENO, Kind::InPlace, "", true));
    }
    if (path == "-") {
        // Compressed or raw pixels would reach the terminal as control codes.
        if (isatty(STDOUT_FILENO)) {
            error = "-o -: standard output is a terminal; send the picture to a file or a pipe";
            status = 2;
            return nullptr;
        }
        return std::unique_ptr<OutputFile>(
            new OutputFile("standard output", path, STDOUT_FILENO, Kind::InPlace, "", true));
    }

    // A device or a pipe cannot be replaced, only written; it is opened by
    // the name given, as /dev/stdout only leads to it that way.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            status = 1;
            error = CannotWrite(shown, errno);
            return nullptr;
        }
        if (isatty(fd)) {
            close(fd);
            error = "cannot write '" + shown + "': it is a terminal; send the picture to a file or a pipe";
            status = 2;
            return nullptr;
        }
        return std::unique_ptr<OutputFile>(new OutputFile(shown, path, fd, Kind::InPlace, "", true));
    }

    FilePlan plan;
    if (!PlanFile(path, shown, plan, error, status))
        return nullptr;
    const std::string& destination = plan.destination;
    const bool exists = plan.exists;
    st = plan.st;
    const std::string folder = FolderOf(destination);
    if (plan.inPlace) {
        // No write before the picture is complete truncates it.
        const int fd = open(destination.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = CannotWrite(shown, errno);
            return nullptr;
        }
        auto file = std::unique_ptr<OutputFile>(new OutputFile(shown, destination, fd, Kind::InPlace, "", true));
        file->m_bTruncateAtEnd = true;
        return file;
    }
    // The nameless file is named at the end through /proc; without /proc it
    // could not be named at all.
    if (allowNameless && access("/proc/self/fd", X_OK) == 0) {
        const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists)
                KeepOwnerAndMode(fd, st);
            return std::unique_ptr<OutputFile>(new OutputFile(shown, destination, fd, Kind::Nameless, "", exists));
        }
        if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) {
            error = CannotWrite(shown, errno);
            return nullptr;
        }
    }

    std::string temp = folder + "/.vexmira-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = CannotWrite(shown, errno);
        return nullptr;
    }
    SetRemoveOnInterrupt(temp.c_str());
    // mkstemp makes the file private; give it the mode it is to have.
    if (exists)
        KeepOwnerAndMode(fd, st);
    else
        fchmod(fd, NewFileMode());
    return std::unique_ptr<OutputFile>(new OutputFile(shown, destination, fd, Kind::Named, temp, exists));
}

OutputFile::OutputFile(std::string shownPath, std::string destination, int fd, Kind kind, std::string tempPath,
                       bool destinationExisted)
    : m_strShownPath(std::move(shownPath)),
      m_strDestination(std::move(destination)),
      m_nFd(fd),
      m_kind(kind),
      m_strTempPath(std::move(tempPath)),
      m_bDestinationExisted(destinationExisted)
{
}

OutputFile::~OutputFile()
{
    if (m_nFd > STDERR_FILENO)
        close(m_nFd);
    if (m_kind == Kind::Named && !m_bCommitted) {
        unlink(m_strTempPath.c_str());
        SetRemoveOnInterrupt(nullptr);
    }
}

bool OutputFile::Fail(int err)
{
    if (m_strError.empty())
        m_strError = CannotWrite(m_strShownPath, err);
    return false;
}

bool OutputFile::Write(const void* data, std::size_t size)
{
    if (!m_strError.empty())
        return false;
    const int err = WriteAll(data, size, [this](const char* bytes, std::size_t left, std::uint64_t) {
        const ssize_t n = write(m_nFd, bytes, left);
        if (n > 0)
            m_nWritten += static_cast<std::uint64_t>(n);
        return n;
    });
    return err == 0 || Fail(err);
}

bool OutputFile::WriteAt(const void* data, std::size_t size, std::uint64_t offset)
{
    if (!m_strError.empty())
        return false;
    const int err = WriteAll(data, size, [this, offset](const char* bytes, std::size_t left, std::uint64_t done) {
        return pwrite(m_nFd, bytes, left, static_cast<off_t>(offset + done));
    });
    return err == 0 || Fail(err);
}

bool OutputFile::GiveNameNameless()
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_nFd);
    // A new file gets its name in one step, and nothing else ever exists.
    if (!m_bDestinationExisted) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_strDestination.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return Fail(errno);
    }
    // An existing file is replaced by a rename, which needs a name to start
    // from; it exists only for the moment between the two calls.
    const std::string folder = FolderOf(m_strDestination);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TemporaryName(folder);
        SetRemoveOnInterrupt(temp.c_str());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            SetRemoveOnInterrupt(nullptr);
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        const bool renamed = rename(temp.c_str(), m_strDestination.c_str()) == 0;
        const int err = errno;
        if (!renamed)
            unlink(temp.c_str());
        SetRemoveOnInterrupt(nullptr);
        return renamed || Fail(err);
    }
    return Fail(EEXIST);
}

bool OutputFile::Commit()
{
    if (!m_strError.empty())
        return false;
    if (m_kind == Kind::InPlace) {
        m_bCommitted = true;
        if (m_nFd <= STDERR_FILENO)
            return true;
        const int fd = m_nFd;
        m_nFd = -1;
        // What the old file held beyond the picture goes.
        if (m_bTruncateAtEnd && ftruncate(fd, static_cast<off_t>(m_nWritten)) != 0) {
            const int err = errno;
            close(fd);
            return Fail(err);
        }
        return close(fd) == 0 || Fail(errno);
    }
    if (m_kind == Kind::Nameless) {
        if (!GiveNameNameless())
            return false;
        m_bCommitted = true;
        const int fd = m_nFd;
        m_nFd = -1;
        close(fd);
        return true;
    }
    const int fd = m_nFd;
    m_nFd = -1;
    if (close(fd) != 0)
        return Fail(errno);
    if (rename(m_strTempPath.c_str(), m_strDestination.c_str()) != 0)
        return Fail(errno);
    m_bCommitted = true;
    SetRemoveOnInterrupt(nullptr);
    return true;
}

}  // namespace vexmira
