#ifndef VEXMIRA_APP_VEXMIRA_APP_H
#define VEXMIRA_APP_VEXMIRA_APP_H

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/document_host.h"
#include "app/profile_store.h"
#include "app/recent_file_list.h"

class QWidget;
class CVexmiraDoc;

// The application: start-up, command line, settings storage, the one
// document and its main window, and the commands New, Open, About, Exit.
class CVexmiraApp : public QObject, public CDocumentHost {
    Q_OBJECT

public:
    // Builds the main window (with its view) for the document; the frame
    // belongs to the ui library, which this one must not know.
    using FrameFactory = std::function<QMainWindow*(CVexmiraApp& app, CVexmiraDoc& doc)>;

    // The file dialogs, replaceable by tests. An empty result is Cancel.
    struct FileDialogs {
        std::function<QString(QWidget* parent)> open;
        std::function<QString(QWidget* parent, const QString& proposedName)> saveAs;
    };

    static constexpr int kRecentFileCount = 4;

    explicit CVexmiraApp(FrameFactory frameFactory, CProfileStore store = CProfileStore(), QObject* parent = nullptr);
    ~CVexmiraApp() override;

    // Start-up up to the shown window. False: the program is to end now,
    // with exit status 1 when StartFailed() says so.
    bool InitInstance(const QStringList& args);
    // The start did not do what the command line asked: a file that could
    // not be opened or printed, a frame that could not be made. A help or
    // version reply, an unregister request and a finished print are no
    // failure.
    bool StartFailed() const { return m_bStartFailed; }
    // Writes the settings unless the run was an unregister request; returns
    // the exit code.
    int ExitInstance(int quitCode);
    // InitInstance, the event loop, ExitInstance. The arguments are the
    // program's own: Qt is handed none of them.
    int Run(const QStringList& args);

    QMainWindow* GetMainWnd() const override { return m_pMainWnd; }
    CVexmiraDoc* GetDocument() const { return m_pDocument.get(); }
    const CProfileStore& ProfileStore() const { return m_store; }

    const CRecentFileList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path) override;

    quint32 PreviewPages() const { return m_nPreviewPages; }
    // Whether the "Mapa de C" pane is shown, kept between runs.
    bool MapPaneShown() const { return m_bMapPane; }
    bool WindowGrid() const { return m_bWindowGrid; }

    void SetFileDialogs(FileDialogs dialogs);
    QString PromptOpenFileName();
    QString PromptSaveFileName(const QString& proposedName) override;

    // Opens a document by path, the name used as it is (absolute path, links
    // followed); the same path as the current document, compared exactly,
    // only brings the window to the front.
    bool OpenDocumentFile(const QString& name);

    // The receiver of printDirectRequested reports here that the picture
    // could not be printed (its message has been shown).
    void OnPrintDirectFailed() { m_bPrintFailed = true; }

    // Spanish for Qt's own texts, numbers and dates (the parameters dialog
    // writes its numbers itself, always with '.'), and file dialogs that
    // keep no state of their own.
    static void InstallTranslations();

public slots:
    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    void OnAppExit();
    // index 0 is entry 1.
    void OnOpenRecentFile(int index);
    void SaveStdProfileSettings();
    void SetPreviewPages(quint32 pages) { m_nPreviewPages = pages; }
    void SetMapPaneShown(bool shown) { m_bMapPane = shown; }
    void SetWindowGrid(bool on) { m_bWindowGrid = on; }

signals:
    void recentFilesChanged();
    // A command-line print request: print at once, no dialog, to the named
    // printer or (name empty) the default one.
    void printDirectRequested(const QString& printerName);

private:
    void LoadStdProfileSettings();
    bool ProcessShellCommand(const CCommandLineInfo& info);
    bool CreateDocument();
    bool CreateMainFrame();
    void ActivateFrame();
    void Unregister(const CCommandLineInfo& info);

    FrameFactory m_frameFactory;
    CProfileStore m_store;
    CRecentFileList m_recentFiles{kRecentFileCount};
    quint32 m_nPreviewPages = 0;
    bool m_bMapPane = false;
    bool m_bWindowGrid = false;
    FileDialogs m_fileDialogs;
    std::unique_ptr<CVexmiraDoc> m_pDocument;
    QPointer<QMainWindow> m_pMainWnd;
    bool m_bUnregistered = false;
    bool m_bShowWindow = true;
    bool m_bStartFailed = false;
    bool m_bPrintFailed = false;
};

// Quote handling of a name given to open: a leading double quote is dropped,
// then the name is cut before its last double quote, if any is left.
QString StripQuotes(const QString& name);

// The file named on the command line: the name as given when something
// exists under it (double quotes are legal in names here), else the name
// with its quotes stripped.
QString CommandLineFileName(const QString& name);

#endif
