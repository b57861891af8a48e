/*
 * Runs the program: Run calls InitInstance, which loads the stored settings, hooks session end to
 * save them (when there is a GUI), parses the arguments and carries out the shell command. Only a
 * true result with a main window reaches the event loop, and every path ends in ExitInstance. The
 * app holds at most one document, created on first need and reused by later New and Open calls. It
 * also holds one frame from the injected factory, tracked through a QPointer so that it reads null
 * once the window deletes itself on close. m_bStartFailed carries a failed start through to exit
 * status 1.
 */
#include "vexmira_app.h"

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

#include "app/about_box.h"
#include "app/absolute_path.h"
#include "app/file_dialog.h"
#include "app/show_message.h"
#include "app/vexmira_doc.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

using ShellCommand = CCommandLineInfo::ShellCommand;

// Follows a symbolic link to the file it names, our counterpart of a shell
// shortcut; a broken link stays as it is, so that opening it reports it.
QString FollowLink(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // canonicalFilePath resolves the whole chain of links and is empty when the final target does
    // not exist, which is how a broken link is told apart and kept.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

}  // namespace

QString CommandLineFileName(const QString& name)
{
    const QFileInfo info(name);
    // exists() follows the link, so a broken link reads as missing; isSymLink keeps such a name as
    // given, so the open reports it instead of trying a quote-stripped name.
    if (info.exists() || info.isSymLink())
        return name;
    return StripQuotes(name);
}

QString StripQuotes(const QString& name)
{
    QString result = name;
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    // With "a b.vxm" (quotes included) the leading quote goes and the last one, at the end, is
    // cut, giving a b.vxm; with x"y"z only the cut applies, giving x"y.
    const qsizetype last = result.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        result.truncate(last);
    return result;
}

CVexmiraApp::CVexmiraApp(FrameFactory frameFactory, CProfileStore store, QObject* parent)
    : QObject(parent),
      m_frameFactory(std::move(frameFactory)),
      m_store(std::move(store)),
      m_fileDialogs{CFileDialog::GetOpenFileName, CFileDialog::GetSaveFileName}
{
}

// The destructor body runs before the members are destroyed, so the window goes while m_pDocument
// still exists; data() is null when the window already deleted itself, and deleting null does
// nothing.
CVexmiraApp::~CVexmiraApp()
{
    // The frame and its view refer to the document.
    delete m_pMainWnd.data();
}

void CVexmiraApp::InstallTranslations()
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    // Parented to the application so it lives as long as the application does; when no qtbase file
    // for the locale is found in Qt's translations directory, it is deleted instead of installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    CFileDialog::KeepNoDialogState();
}

bool CVexmiraApp::InitInstance(const QStringList& args)
{
    // Settings come first, so the recent list is in place when a file named on the command line is
    // opened and added to it.
    LoadStdProfileSettings();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session ending (log-off) writes the settings as an exit does.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] {
            if (!m_bUnregistered)
                SaveStdProfileSettings();
        });
    }
    const CCommandLineInfo info = ParseCommandLine(args);
    if (!ProcessShellCommand(info))
        return false;
    if (m_pMainWnd == nullptr) {
        m_bStartFailed = true;
        return false;
    }
    m_pMainWnd->show();
    return true;
}

int CVexmiraApp::ExitInstance(int quitCode)
{
    if (!m_bUnregistered)
        SaveStdProfileSettings();
    return quitCode;
}

int CVexmiraApp::Run(const QStringList& args)
{
    int quitCode = 0;
    if (InitInstance(args)) {
        quitCode = QApplication::exec();
    } else {
        // A print run can open the document and build a frame that is never shown; it is deleted
        // here.
        delete m_pMainWnd.data();
        quitCode = m_bStartFailed ? 1 : 0;
    }
    return ExitInstance(quitCode);
}

void CVexmiraApp::LoadStdProfileSettings()
{
    const ProfileData data = m_store.Load(kRecentFileCount);
    m_recentFiles.ReadList(data.recentFiles);
    m_nPreviewPages = data.previewPages;
    m_bMapPane = data.mapPane;
    m_bWindowGrid = data.windowGrid;
}

void CVexmiraApp::SaveStdProfileSettings()
{
    m_store.Save(ProfileData{m_recentFiles.Entries(), m_nPreviewPages, m_bMapPane, m_bWindowGrid});
}

bool CVexmiraApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    // Returns true only for New, DDE and a successful Open, the cases that go on to the event
    // loop; every other command ends the run.
    switch (info.m_nShellCommand) {
        case ShellCommand::FileNew:
        // DDE has no meaning here; it starts as a new document would.
        case ShellCommand::FileDDE:
            OnFileNew();
            m_bStartFailed = m_pMainWnd == nullptr;
            return !m_bStartFailed;
        case ShellCommand::FileOpen:
            m_bStartFailed = !OpenDocumentFile(CommandLineFileName(info.m_strFileName));
            return !m_bStartFailed;
        case ShellCommand::FilePrint:
        case ShellCommand::FilePrintTo:
            m_bShowWindow = false;
            // Marked failed up front, so a missing name or a file that will not open stays a
            // failure; only a print that no receiver reports as failed clears it.
            m_bStartFailed = true;
            if (info.m_strFileName.isEmpty()) {
                ShowMessage(nullptr, IDS_PRINT_NO_FILE_NAME);
            } else if (OpenDocumentFile(CommandLineFileName(info.m_strFileName))) {
                m_bPrintFailed = false;
                // A receiver connected directly runs inside the emit, so its OnPrintDirectFailed
                // call is already in m_bPrintFailed on the next line.
                emit printDirectRequested(info.m_nShellCommand == ShellCommand::FilePrintTo ? info.m_strPrinterName
                                                                                            : QString());
                m_bStartFailed = m_bPrintFailed;
            }
            return false;
        case ShellCommand::AppUnregister:
            Unregister(info);
            return false;
        case ShellCommand::AppHelp:
        case ShellCommand::AppVersion: {
            const QByteArray reply = ConsoleReply(info, m_store.FileName()).toLocal8Bit();
            std::fwrite(reply.constData(), 1, static_cast<std::size_t>(reply.size()), stdout);
            std::fflush(stdout);
            return false;
        }
    }
    return false;
}

// Removes the stored settings; the flag keeps ExitInstance and the session-end hook from writing
// them again. When run embedded, no message is shown.
void CVexmiraApp::Unregister(const CCommandLineInfo& info)
{
    m_store.Remove();
    if (!info.m_bRunEmbedded)
        ShowMessage(nullptr, AFX_IDP_UNREG_DONE);
    m_bUnregistered = true;
}

bool CVexmiraApp::CreateDocument()
{
    if (m_pDocument == nullptr)
        m_pDocument = std::make_unique<CVexmiraDoc>(*this);
    return true;
}

bool CVexmiraApp::CreateMainFrame()
{
    QMainWindow* frame = m_frameFactory ? m_frameFactory(*this, *m_pDocument) : nullptr;
    if (frame == nullptr) {
        ShowMessage(nullptr, AFX_IDP_FAILED_TO_CREATE_DOC);
        m_pDocument.reset();
        return false;
    }
    // Closing now deletes the window; m_pMainWnd then reads null, and the next New or Open builds
    // a fresh frame for the same document.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_pMainWnd = frame;
    return true;
}

void CVexmiraApp::ActivateFrame()
{
    // Does nothing before the window is first shown, so start-up does not raise a window that
    // InitInstance has yet to show.
    if (m_pMainWnd == nullptr || !m_pMainWnd->isVisible())
        return;
    if (m_pMainWnd->isMinimized())
        m_pMainWnd->showNormal();
    m_pMainWnd->raise();
    m_pMainWnd->activateWindow();
}

void CVexmiraApp::OnFileNew()
{
    CreateDocument();
    m_pDocument->SetTitle(LoadString(AFX_IDS_UNTITLED));
    m_pDocument->OnNewDocument();
    if (m_pMainWnd == nullptr && !CreateMainFrame())
        return;
    ActivateFrame();
}

void CVexmiraApp::OnFileOpen()
{
    const QString name = PromptOpenFileName();
    if (!name.isEmpty())
        OpenDocumentFile(name);
}

bool CVexmiraApp::OpenDocumentFile(const QString& name)
{
    // The name is made absolute and a link replaced by its target before the comparison below, so
    // the same file reached through a link matches.
    const QString path = FollowLink(AbsolutePath(name));
    // Names differing only in case are different files here.
    if (m_pDocument != nullptr && m_pMainWnd != nullptr && m_pDocument->GetPathName() == path) {
        ActivateFrame();
        return true;
    }
    CreateDocument();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_pDocument->OnOpenDocument(path);
    QGuiApplication::restoreOverrideCursor();
    if (!opened) {
        // With no window yet (at start-up) the document is dropped; otherwise the open window
        // keeps the document it had.
        if (m_pMainWnd == nullptr)
            m_pDocument.reset();
        return false;
    }
    m_pDocument->SetPathName(path);
    if (m_pMainWnd == nullptr && !CreateMainFrame())
        return false;
    ActivateFrame();
    return true;
}

void CVexmiraApp::OnOpenRecentFile(int index)
{
    const QString path = m_recentFiles[index];
    if (path.isEmpty())
        return;
    // A recent entry that no longer opens is taken off the list, and the receivers are told so
    // that the menu can follow.
    if (!OpenDocumentFile(path)) {
        m_recentFiles.Remove(index);
        emit recentFilesChanged();
    }
}

void CVexmiraApp::AddToRecentFileList(const QString& path)
{
    m_recentFiles.Add(path);
    emit recentFilesChanged();
}

void CVexmiraApp::SetFileDialogs(FileDialogs dialogs)
{
    m_fileDialogs = std::move(dialogs);
}

QString CVexmiraApp::PromptOpenFileName()
{
    return m_fileDialogs.open ? m_fileDialogs.open(m_pMainWnd) : QString();
}

QString CVexmiraApp::PromptSaveFileName(const QString& proposedName)
{
    return m_fileDialogs.saveAs ? m_fileDialogs.saveAs(m_pMainWnd, proposedName) : QString();
}

void CVexmiraApp::OnAppAbout()
{
    CAboutBox box(m_pMainWnd);
    box.exec();
}

void CVexmiraApp::OnAppExit()
{
    if (m_pMainWnd != nullptr)
        m_pMainWnd->close();
}
