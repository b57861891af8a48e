#include "vexmira_app.h"

#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

#include "app/about_box.h"
#include "app/show_message.h"
#include "app/vexmira_doc.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

using ShellCommand = CCommandLineInfo::ShellCommand;

// Qt's own dialog, so that it speaks Spanish with Qt's translations, offering
// the one filter "Todos los archivos (*.*)". Its pattern "*.*" would hide
// every name without a dot here, unlike where the filter comes from, so the
// dialog's file model is told to show every file.
void PrepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(LoadString(AFX_IDS_ALLFILTER));
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
}

QString DefaultOpenDialog(QWidget* parent)
{
    QFileDialog dialog(parent, LoadString(AFX_IDS_OPENFILE));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString DefaultSaveAsDialog(QWidget* parent, const QString& proposedName)
{
    QFileDialog dialog(parent, LoadString(AFX_IDS_SAVEFILE));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    PrepareFileDialog(dialog);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Follows a symbolic link to the file it names, our counterpart of a shell
// shortcut; a broken link stays as it is, so that opening it reports it.
QString FollowLink(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

}  // namespace

QString StripQuotes(const QString& name)
{
    QString result = name;
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    const qsizetype last = result.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        result.truncate(last);
    return result;
}

CVexmiraApp::CVexmiraApp(FrameFactory frameFactory, CProfileStore store, QObject* parent)
    : QObject(parent),
      m_frameFactory(std::move(frameFactory)),
      m_store(std::move(store)),
      m_fileDialogs{DefaultOpenDialog, DefaultSaveAsDialog}
{
}

CVexmiraApp::~CVexmiraApp()
{
    // The frame and its view refer to the document.
    delete m_pMainWnd.data();
}

void CVexmiraApp::InstallTranslations()
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

bool CVexmiraApp::InitInstance(const QStringList& args)
{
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
    if (m_pMainWnd == nullptr)
        return false;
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
    if (InitInstance(args))
        quitCode = QApplication::exec();
    else
        delete m_pMainWnd.data();
    return ExitInstance(quitCode);
}

void CVexmiraApp::LoadStdProfileSettings()
{
    const ProfileData data = m_store.Load(kRecentFileCount);
    m_recentFiles.ReadList(data.recentFiles);
    m_nPreviewPages = data.previewPages;
}

void CVexmiraApp::SaveStdProfileSettings()
{
    m_store.Save(ProfileData{m_recentFiles.Entries(), m_nPreviewPages});
}

bool CVexmiraApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
        case ShellCommand::FileNew:
        // DDE has no meaning here; it starts as a new document would.
        case ShellCommand::FileDDE:
            OnFileNew();
            return m_pMainWnd != nullptr;
        case ShellCommand::FileOpen:
            return OpenDocumentFile(info.m_strFileName);
        case ShellCommand::FilePrint:
        case ShellCommand::FilePrintTo:
            m_bShowWindow = false;
            if (OpenDocumentFile(info.m_strFileName)) {
                emit printDirectRequested(info.m_nShellCommand == ShellCommand::FilePrintTo ? info.m_strPrinterName
                                                                                            : QString());
            }
            return false;
        case ShellCommand::AppUnregister:
            Unregister(info);
            return false;
    }
    return false;
}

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
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_pMainWnd = frame;
    return true;
}

void CVexmiraApp::ActivateFrame()
{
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
    const QString path = FollowLink(AbsolutePath(StripQuotes(name)));
    if (m_pDocument != nullptr && m_pMainWnd != nullptr &&
        m_pDocument->GetPathName().compare(path, Qt::CaseInsensitive) == 0) {
        ActivateFrame();
        return true;
    }
    CreateDocument();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_pDocument->OnOpenDocument(path);
    QGuiApplication::restoreOverrideCursor();
    if (!opened) {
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
