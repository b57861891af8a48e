#ifndef VEXMIRA_APP_FILE_IO_H
#define VEXMIRA_APP_FILE_IO_H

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

// Size in bytes, or -1 when the file cannot be examined.
qint64 FileSize(const QString& path);

#endif
