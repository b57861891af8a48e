#ifndef VEXMIRA_CLI_OUTPUT_FILE_H
#define VEXMIRA_CLI_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vexmira {

// Where the picture's bytes go. A regular file (new, or existing and then
// replaced) appears whole or not at all: the bytes go to a temporary file in
// the same folder, nameless where the file system allows it (O_TMPFILE), and
// Commit() gives it the final name. A symbolic link is followed, so its
// target is replaced, where the kernel's protected-symlinks rule would
// follow it; a file the user may not write is refused, and so is one of
// another user in a sticky folder; a file in a folder the user may not
// write is written in place, as a shell's redirection would; an existing file
// keeps its permission bits, without set-id bits. "-" and the file standard
// output already is are standard output, and an existing device or pipe is
// written in place.
// Destroyed without a successful Commit(), it leaves no temporary file.
class OutputFile {
public:
    // nullptr with error and status set (2: the name cannot be an output
    // file; 1: it cannot be written, a link is refused or loops) when the
    // output cannot be opened.
    // allowNameless false: always a named temporary file, as on file
    // systems without O_TMPFILE.
    static std::unique_ptr<OutputFile> Open(const std::string& path, std::string& error, int& status,
                                            bool allowNameless = true);

    // The refusals of Open that come before anything is created, so that a
    // sequence may check every frame's name before its first frame.
    static bool Check(const std::string& path, std::string& error, int& status);

    // Whether path is written in place as a stream: "-", the file that
    // standard output already is (/dev/stdout, /proc/self/fd/1), or an
    // existing device, pipe or socket.
    static bool IsStream(const std::string& path);

    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Write(const void* data, std::size_t size);
    // Overwrites bytes already written, from offset on (a file's index
    // filled in at its end); never for a stream.
    bool WriteAt(const void* data, std::size_t size, std::uint64_t offset);
    // The bytes written by Write so far.
    std::uint64_t Written() const { return m_nWritten; }
    bool Commit();
    const std::string& Error() const { return m_strError; }

private:
    enum class Kind { Nameless, Named, InPlace };

    OutputFile(std::string shownPath, std::string destination, int fd, Kind kind, std::string tempPath,
               bool destinationExisted);
    bool Fail(int err);
    bool GiveNameNameless();

    std::string m_strShownPath;    // as given, escaped, for messages
    std::string m_strDestination;  // the path that gets the picture, links followed
    int m_nFd;
    Kind m_kind;
    std::string m_strTempPath;  // Named: the temporary file's name
    bool m_bDestinationExisted;
    bool m_bCommitted = false;
    bool m_bTruncateAtEnd = false;  // a file written in place, cut to the picture at the end
    std::uint64_t m_nWritten = 0;
    std::string m_strError;
};

}  // namespace vexmira

#endif
