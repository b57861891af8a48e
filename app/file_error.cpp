/*
 * Turns a system error code into the program's Spanish file error message. FileErrorStringId sorts
 * errno values onto string numbers, with related codes sharing one text. FileErrorText loads that
 * text and puts the path in it, and ReportFileError shows the result through ShowMessage.
 */
#include "file_error.h"

#include <cerrno>

#include "app/show_message.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

int FileErrorStringId(int errorCode)
{
    // Several causes share one text: a non-directory inside the path, a name too long and a link
    // loop all read as a bad path.
    switch (errorCode) {
        case 0:
            return AFX_IDP_FILE_NONE;
        case ENOENT:
            return AFX_IDP_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
        case ELOOP:
            return AFX_IDP_FILE_BAD_PATH;
        case EMFILE:
        case ENFILE:
            return AFX_IDP_FILE_TOO_MANY_OPEN;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return AFX_IDP_FILE_ACCESS_DENIED;
        case EBADF:
            return AFX_IDP_FILE_INVALID_FILE;
        case ETXTBSY:
        case EBUSY:
            return AFX_IDP_FILE_SHARING;
        case EAGAIN:
        case ENOLCK:
            return AFX_IDP_FILE_LOCKING;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return AFX_IDP_FILE_DISKFULL;
        case EIO:
            return AFX_IDP_FILE_HARD_IO;
        // Any code not listed, ENOMEM for one, gets the generic text, so the result is always one
        // of the listed string numbers.
        default:
            return AFX_IDP_FILE_GENERIC;
    }
}

QString FileErrorText(int errorCode, const QString& path)
{
    QString text = LoadString(FileErrorStringId(errorCode));
    // Not arg(): a path may itself hold "%1" or "%2".
    text.replace(QLatin1String("%1"), path);
    return text;
}

void ReportFileError(QWidget* parent, int errorCode, const QString& path)
{
    ShowMessage(parent, FileErrorText(errorCode, path));
}
