#include "vexmira_doc.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "app/absolute_path.h"
#include "app/document_host.h"
#include "app/file_error.h"
#include "app/file_io.h"

namespace {

// The name proposed by Save As for an untitled document: the title cut
// before the first character that cannot start a plain file name part.
QString ProposedName(const QString& title)
{
    const qsizetype cut = title.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    return cut < 0 ? title : title.left(cut);
}

}  // namespace

CVexmiraDoc::CVexmiraDoc(CDocumentHost& host) : m_host(host) {}

void CVexmiraDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit documentChanged();
}

void CVexmiraDoc::SetPathName(const QString& path)
{
    m_strPathName = AbsolutePath(path);
    m_strTitle = QFileInfo(m_strPathName).fileName();
    m_host.AddToRecentFileList(m_strPathName);
    emit documentChanged();
}

bool CVexmiraDoc::OnNewDocument()
{
    m_strPathName.clear();
    emit documentChanged();
    return true;
}

bool CVexmiraDoc::OnOpenDocument(const QString& path)
{
    const int error = OpenForReading(path);
    if (error != 0) {
        ReportFileError(m_host.GetMainWnd(), error, path);
        return false;
    }
    return true;
}

bool CVexmiraDoc::OnSaveDocument(const QString& path)
{
    const WriteResult result = WriteEmptyFile(path);
    if (result.error != 0) {
        ReportFileError(m_host.GetMainWnd(), result.error, path);
        return false;
    }
    return true;
}

void CVexmiraDoc::OnFileSave()
{
    QString path = m_strPathName;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Only a file this program wrote (it is empty) is saved again without
        // a question: anything else goes through Save As, so that a file that
        // was only opened is never emptied silently.
        if (!info.exists() || !info.isWritable() || FileSize(path) != 0)
            path.clear();
    }
    DoSave(path);
}

void CVexmiraDoc::OnFileSaveAs()
{
    DoSave(QString());
}

bool CVexmiraDoc::DoSave(const QString& path)
{
    QString name = path;
    if (name.isEmpty()) {
        const QString proposed = m_strPathName.isEmpty() ? ProposedName(m_strTitle) : m_strPathName;
        name = m_host.PromptSaveFileName(proposed);
        if (name.isEmpty())
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    SetPathName(name);
    return true;
}
