/*
 * Keeps the document's name and a snapshot of the view text as it was last opened or saved;
 * modified means that the current text, read through the ViewLink the window supplies, differs
 * from that snapshot. Opening parses the file and hands the view's tokens to the link's show
 * function, or holds them until SetViewLink when no window exists yet. Saving goes through DoSave,
 * which asks the host for a name when needed, writes the file atomically, then resets the snapshot
 * and the path. The host also supplies the main window for messages, the save-changes question and
 * the recent list.
 */
#include "vexmira_doc.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/absolute_path.h"
#include "app/document_host.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/show_message.h"
#include "engine/view/view_file.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

// The name proposed by Save As for an untitled document: the title cut
// before the first character that cannot start a plain file name part.
QString CutTitle(const QString& title)
{
    // Cuts at the first space, #, %, ;, / or backslash: a title "vista 2" proposes "vista" plus
    // the extension, and a title starting with # proposes the bare extension.
    const qsizetype cut = title.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    return cut < 0 ? title : title.left(cut);
}

// A line of a view file as a message shows it: long numbers cut short.
QString ShownLine(const std::string& line)
{
    // A 100-character line shows its first 60 characters and an ellipsis.
    constexpr qsizetype kMostShown = 60;
    QString text = QString::fromStdString(line);
    if (text.size() > kMostShown)
        text = text.left(kMostShown) + QStringLiteral("…");
    return text;
}

// Whether the file at path may be written again without asking: one this
// program wrote, a view file (or an empty file of earlier versions).
bool IsOwnFile(const QString& path)
{
    QByteArray bytes;
    // A file that cannot be read counts as not this program's, so Save falls back to Save As;
    // reading one byte past the magic lets the space that follows it be checked.
    if (ReadFileStart(path, qint64(vexmira::kViewFileMagic.size()) + 1, bytes) != 0)
        return false;
    return bytes.isEmpty() ||
           bytes.startsWith(QByteArray(vexmira::kViewFileMagic.data(), qsizetype(vexmira::kViewFileMagic.size())) +
                            ' ');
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

// The pending view goes through the new link now, and a refusal becomes a message; the pending
// view is cleared either way, and SetClean makes the view as it now stands the unmodified content.
void CVexmiraDoc::SetViewLink(ViewLink link)
{
    m_viewLink = std::move(link);
    if (!m_pendingView.empty() && m_viewLink.show) {
        const QString refusal = m_viewLink.show(m_pendingView, m_strPendingName);
        if (!refusal.isEmpty())
            ShowMessage(m_host.GetMainWnd(), refusal);
    }
    m_pendingView.clear();
    SetClean();
}

std::string CVexmiraDoc::CurrentText() const
{
    return m_viewLink.current ? vexmira::ViewFileText(m_viewLink.current()) : std::string();
}

void CVexmiraDoc::SetClean()
{
    m_strSavedText = CurrentText();
    m_bModified = false;
}

void CVexmiraDoc::OnViewChanged()
{
    const bool modified = CurrentText() != m_strSavedText;
    // Only a flip of the flag is signalled; a view changed back to the saved one clears the flag.
    if (modified == m_bModified)
        return;
    m_bModified = modified;
    emit documentChanged();
}

bool CVexmiraDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_bFromPicture = false;
    SetClean();
    emit documentChanged();
    return true;
}

bool CVexmiraDoc::OnOpenDocument(const QString& path)
{
    QByteArray bytes;
    // One byte more than the view-file limit is asked for, so a file past the limit can be told
    // apart from one exactly at it.
    const int error = ReadFileStart(path, qint64(vexmira::kMaxViewFileBytes) + 1, bytes);
    if (error != 0) {
        ReportFileError(m_host.GetMainWnd(), error, path);
        return false;
    }
    const vexmira::ViewFileReading reading =
        vexmira::ReadViewFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const QString name = QFileInfo(path).fileName();
    switch (reading.kind) {
        case vexmira::ViewFileReading::Kind::Malformed:
            ShowMessage(
                m_host.GetMainWnd(),
                reading.line > 0
                    ? LoadString(IDS_VIEW_FILE_BAD_LINE).arg(name).arg(reading.line).arg(ShownLine(reading.lineText))
                    : LoadString(IDS_VIEW_FILE_BAD).arg(name));
            return false;
        case vexmira::ViewFileReading::Kind::View:
            // With no window yet, the tokens wait for SetViewLink and the open counts as done.
            if (!m_viewLink.show) {
                m_pendingView = reading.tokens;
                m_strPendingName = name;
            } else {
                const QString refusal = m_viewLink.show(reading.tokens, name);
                if (!refusal.isEmpty()) {
                    ShowMessage(m_host.GetMainWnd(), refusal);
                    return false;
                }
            }
            break;
        case vexmira::ViewFileReading::Kind::NoView:
            break;
    }
    // The PNG signature marks the document as opened from a picture, which sends later saves
    // through Save As.
    m_bFromPicture = bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
    SetClean();
    return true;
}

bool CVexmiraDoc::OnSaveDocument(const QString& path)
{
    const std::string text = CurrentText();
    const WriteResult result = WriteFileAtomically(path, QByteArray(text.data(), qsizetype(text.size())));
    if (result.error != 0) {
        ReportFileError(m_host.GetMainWnd(), result.error, path);
        return false;
    }
    return true;
}

bool CVexmiraDoc::SaveModified()
{
    if (!m_bModified)
        return true;
    switch (m_host.AskSaveChanges(m_strTitle)) {
        case CDocumentHost::SaveAnswer::Save:
            OnFileSave();
            // A cancelled dialog or a failed write leaves the document modified, so the command
            // that would lose the changes stops.
            return !m_bModified;
        case CDocumentHost::SaveAnswer::Discard:
            return true;
        case CDocumentHost::SaveAnswer::Cancel:
            break;
    }
    return false;
}

QString CVexmiraDoc::ProposedName() const
{
    if (m_strPathName.isEmpty() || m_bFromPicture)
        return NameWithExtension(QStringLiteral(".vxm"));
    return m_strPathName;
}

QString CVexmiraDoc::NameWithExtension(const QString& extension) const
{
    if (m_strPathName.isEmpty())
        return CutTitle(m_strTitle) + extension;
    const QFileInfo info(m_strPathName);
    // With path /d/pic.png and extension .vxm this gives /d/pic.vxm; completeBaseName drops only
    // the last suffix.
    return info.dir().filePath(info.completeBaseName() + extension);
}

void CVexmiraDoc::OnFileSave()
{
    QString path = m_strPathName;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Only a file this program wrote is saved again without a question:
        // anything else goes through Save As, so that a file that was only
        // opened, a picture above all, is never replaced silently.
        if (m_bFromPicture || !info.exists() || !info.isWritable() || !IsOwnFile(path))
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
        name = m_host.PromptSaveFileName(ProposedName());
        if (name.isEmpty())
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    m_bFromPicture = false;
    // SetClean comes before SetPathName, so its documentChanged signal reaches receivers with the
    // modified flag already cleared.
    SetClean();
    SetPathName(name);
    return true;
}
