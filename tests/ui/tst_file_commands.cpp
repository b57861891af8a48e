/*
 * Runs the application's file commands (new, open, save, save as, the recent-file list, export and
 * print) through a real frame built fresh for each test. It checks the document's title and path,
 * the window title, the recent list, file contents and any message shown. init builds the app on a
 * temporary directory and its own profile file, and replaces the three file dialogs with lambdas.
 * Each lambda records the proposed name and returns whatever m_nextOpen, m_nextSave or
 * m_nextExport holds at that moment, so a test sets those fields before triggering a command.
 * Messages are collected by m_catcher, and cleanup tears everything down in a fixed order.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include <sstream>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "cli/render_command.h"
#include "engine/image/image_encoder.h"
#include "engine/view/view_file.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/export_dlg.h"
#include "ui/main_frame.h"
#include "ui/vexmira_view.h"
#include "ui/view_clipboard.h"

// The file commands in the running frame, with the file dialogs replaced by
// answers chosen by each test.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveOnUntitledAsksForANameAndWritesTheView();
    void saveAgainWritesWithoutADialog();
    void openingAFileReadsNothingAndKeepsThePicture();
    void saveNeverEmptiesAFileThatWasOnlyOpened();
    void openingTheCurrentFileAgainChangesNothing();
    void nameDifferingInCaseIsAnotherDocument();
    void quotesInANameAreKept_data();
    void quotesInANameAreKept();
    void fiveOpensKeepTheLastFourInTheMenu();
    void recentEntryWhoseFileWasDeletedIsRemoved();
    void newAfterOpenKeepsPictureAndList();
    void openingAMissingFileKeepsTheDocument();
    void openingALinkOpensItsTarget();
    void failedSaveAsKeepsAFileThatWasThere();
    void failedSaveAsKeepsAReadOnlyFile();
    void openDialogOffersEveryFile();
    void saveAsDialogProposesTheName();
    void printToAMissingPrinterEndsWithStatusOne();
    void savedViewOpensAsOneStep();
    void changesMarkTheDocumentModified();
    void saveQuestion_data();
    void saveQuestion();
    void malformedViewFileChangesNothing_data();
    void malformedViewFileChangesNothing();
    void pictureOpensItsViewAndIsNeverWrittenOver();
    void exportWritesTheRenderersFile_data();
    void exportWritesTheRenderersFile();
    void cancelledExportLeavesNothing();
    void printFromTheCommandLinePrintsTheDefaultGrid();

private:
    // Creates name inside the temporary directory with the given bytes through the shared helper
    // and returns its full path, so results compare equal to m_dir->filePath of the same name.
    QString MakeFile(const QString& name, const QByteArray& content = {});
    // Returns the marker "<missing>" when the file cannot be opened, so a test expecting empty
    // content still fails if the file was never written.
    QByteArray Content(const QString& path) const;
    static QByteArray DefaultViewFile();
    // Goes through the frame's QAction for the command id, so enabling and the slot connected to
    // it are exercised as a menu choice would.
    void Trigger(int command) { m_frame->Action(command)->trigger(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CVexmiraApp> m_app;
    CMainFrame* m_frame = nullptr;
    CVexmiraDoc* m_doc = nullptr;
    // Answers the replaced dialogs give; an empty string is taken as a cancelled dialog, as
    // saveQuestion and the first Save in saveNeverEmptiesAFileThatWasOnlyOpened rely on.
    QString m_nextOpen;
    QString m_nextSave;
    QString m_nextExport;
    // Names proposed to the save and export dialogs, in order; tests count them to tell whether a
    // save dialog was asked at all.
    QStringList m_proposed;
    int m_openDialogs = 0;
    // Held in an optional so init can create it before InitInstance and cleanup can end it only
    // after the app is gone, covering the app's whole life.
    std::optional<MessageCatcher> m_catcher;
    // Restored by cleanup because fiveOpensKeepTheLastFourInTheMenu moves the working directory
    // into the temporary directory.
    QString m_previousDir;
};

void FileCommandsTest::initTestCase()
{
    // Test mode points QStandardPaths at separate test locations, keeping the tests away from the
    // user's real configuration.
    QStandardPaths::setTestModeEnabled(true);
    m_previousDir = QDir::currentPath();
}

void FileCommandsTest::init()
{
    // A new directory per test keeps each test's files and profile from being seen by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The profile file lives in the fresh directory, so the recent list starts empty in every
    // test.
    m_app = std::make_unique<CVexmiraApp>([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                                          CProfileStore(m_dir->filePath(QStringLiteral("vexmira.ini"))));
    m_proposed.clear();
    m_openDialogs = 0;
    m_nextOpen.clear();
    m_nextSave.clear();
    m_nextExport.clear();
    // Installed before InitInstance so no real dialog can appear. The open answer also counts its
    // calls; the save and export answers record the name they were offered.
    m_app->SetFileDialogs({[this](QWidget*) {
                               ++m_openDialogs;
                               return m_nextOpen;
                           },
                           [this](QWidget*, const QString& proposed) {
                               m_proposed << proposed;
                               return m_nextSave;
                           },
                           [this](QWidget*, const QString& proposed) {
                               m_proposed << proposed;
                               return m_nextExport;
                           }});
    m_catcher.emplace();
    // Empty arguments start the app with an untitled document and the default view.
    QVERIFY(m_app->InitInstance({}));
    m_frame = qobject_cast<CMainFrame*>(m_app->GetMainWnd());
    m_doc = m_app->GetDocument();
    QVERIFY(m_frame != nullptr);
}

void FileCommandsTest::cleanup()
{
    // The app goes first, while the catcher and the directory holding its profile still exist; the
    // working directory is restored before the temporary directory it may point into is removed.
    m_app.reset();
    m_catcher.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

QString FileCommandsTest::MakeFile(const QString& name, const QByteArray& content)
{
    return ::MakeFile(*m_dir, name, content);
}

// The view file of the default view, as Guardar writes it.
QByteArray FileCommandsTest::DefaultViewFile()
{
    // Compared byte for byte, so a change in the writer's option order or in any default value
    // must be made here too.
    return QByteArrayLiteral(
        "vexmira-view 1\n--grid 640x480\n--precision single\n--c 0.36,0.1\n"
        "--window -1.8,1.8,-1.2,1.2\n--colors 256\n--base1 128,0,0\n--base2 0,128,0\n"
        "--base3 0,0,128\n--offset 0\n--inside 255,255,255\n--max-iter 200\n--supersample 1\n");
}

QByteArray FileCommandsTest::Content(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void FileCommandsTest::saveOnUntitledAsksForANameAndWritesTheView()
{
    // The extension is not .vxm; the name is kept as chosen, as the title below shows.
    m_nextSave = m_dir->filePath(QStringLiteral("prueba.xyz"));
    Trigger(ID_FILE_SAVE);
    // One proposal means the dialog was asked exactly once, offering Sin.vxm for the untitled
    // document.
    QCOMPARE(m_proposed, QStringList{QStringLiteral("Sin.vxm")});
    QCOMPARE(Content(m_nextSave), DefaultViewFile());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("prueba.xyz"));
    QCOMPARE(m_doc->GetPathName(), m_nextSave);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("prueba.xyz - Vexmira"));
    QCOMPARE(m_app->RecentFiles()[0], m_nextSave);
    // ExitInstance stores the recent list in the profile; reading the ini file directly checks the
    // stored key rather than the in-memory list.
    m_app->ExitInstance(0);
    const QSettings stored(m_app->ProfileStore().FileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(), m_nextSave);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::saveAgainWritesWithoutADialog()
{
    m_nextSave = m_dir->filePath(QStringLiteral("prueba.xyz"));
    Trigger(ID_FILE_SAVE);
    // After the first save the list is {prueba.xyz}; adding other puts it on top, giving {other,
    // prueba.xyz}.
    const QString other = MakeFile(QStringLiteral("otro"));
    m_app->AddToRecentFileList(other);
    // Overwriting the saved file with different text proves the second save writes the file again.
    QVERIFY(MakeFile(QStringLiteral("prueba.xyz"), "vexmira-view 1\n--c 0,1\n") == m_nextSave);
    Trigger(ID_FILE_SAVE);
    // Still one proposal: a document that already has a view-file name saves without a dialog.
    QCOMPARE(m_proposed.size(), 1);
    QCOMPARE(Content(m_nextSave), DefaultViewFile());
    // Saving moves the file back to the top: {other, prueba.xyz} becomes {prueba.xyz, other}.
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{m_nextSave, other}));
}

void FileCommandsTest::openingAFileReadsNothingAndKeepsThePicture()
{
    // The state is changed directly, away from the defaults, so an open that reset it would be
    // noticed.
    vexmira::FractalState& state = m_frame->View()->State();
    state.m_cx = -0.8f;
    state.m_xMin = -0.5f;
    state.m_nWidth = 1024;
    const vexmira::FractalState before = state;
    // The bytes start like a PNG but are not one the renderer wrote, so the document takes the
    // name while the picture must stay as it was.
    m_nextOpen = MakeFile(QStringLiteral("foto.png"), "\x89PNG datos que no se leen");
    Trigger(ID_FILE_OPEN);
    QCOMPARE(m_openDialogs, 1);
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("foto.png"));
    QCOMPARE(Content(m_nextOpen), QByteArray("\x89PNG datos que no se leen"));
    QCOMPARE(state.m_cx, before.m_cx);
    QCOMPARE(state.m_xMin, before.m_xMin);
    QCOMPARE(state.m_nWidth, before.m_nWidth);
    QVERIFY(state.m_palette == before.m_palette);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::saveNeverEmptiesAFileThatWasOnlyOpened()
{
    const QString path = MakeFile(QStringLiteral("datos.txt"), "importante");
    QVERIFY(m_app->OpenDocumentFile(path));
    // m_nextSave is still empty, so the save dialog, offered the opened path, counts as cancelled
    // and the text file is untouched.
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed, QStringList{path});
    QCOMPARE(Content(path), QByteArray("importante"));
    QCOMPARE(m_doc->GetPathName(), path);

    m_nextSave = path;  // the dialog asked and the user agreed to replace it
    // The dialog now answers with the same path, so the view text replaces the file's content.
    Trigger(ID_FILE_SAVE);
    QCOMPARE(Content(path), DefaultViewFile());
    // The document now names a file it wrote itself, so this save adds no proposal: the count
    // stays at two.
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed.size(), 2);
}

void FileCommandsTest::openingTheCurrentFileAgainChangesNothing()
{
    const QString a = MakeFile(QStringLiteral("a.txt"));
    const QString current = MakeFile(QStringLiteral("mapa.txt"));
    // A symbolic link to the current file, one of the two other spellings of its name opened
    // below.
    QVERIFY(QFile::link(current, m_dir->filePath(QStringLiteral("enlace"))));
    QVERIFY(m_app->OpenDocumentFile(current));
    QVERIFY(m_app->OpenDocumentFile(a));
    QVERIFY(m_app->OpenDocumentFile(current));
    // Order after opening mapa.txt, a.txt, then mapa.txt again: {mapa.txt, a.txt}.
    const QStringList order = m_app->RecentFiles().Entries();
    QVERIFY(m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("enlace"))));
    // No directory x exists; the path still leads to mapa.txt, and like the link it is taken as
    // the current document, leaving the order unchanged.
    QVERIFY(m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("x/../mapa.txt"))));
    QCOMPARE(m_app->RecentFiles().Entries(), order);
    QCOMPARE(m_doc->GetPathName(), current);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::nameDifferingInCaseIsAnotherDocument()
{
    const QString lower = MakeFile(QStringLiteral("doc3.txt"));
    // On a case-sensitive file system these are two separate files.
    const QString upper = MakeFile(QStringLiteral("DOC3.TXT"));
    QVERIFY(m_app->OpenDocumentFile(lower));
    QVERIFY(m_app->OpenDocumentFile(upper));
    QCOMPARE(m_doc->GetPathName(), upper);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("DOC3.TXT - Vexmira"));
    // Opened last, the upper-case name heads the list.
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{upper, lower}));
    // A name in another case that names no file is not the current one.
    QVERIFY(!m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("Doc3.txt"))));
    // Reports the name as typed and leaves the document on DOC3.TXT.
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(m_dir->filePath("Doc3.txt"))});
    QCOMPARE(m_doc->GetPathName(), upper);
}

void FileCommandsTest::quotesInANameAreKept_data()
{
    // Three routes to the same quoted name: the open dialog, a recent-file item, and a name first
    // written by Save As.
    QTest::addColumn<QString>("how");
    QTest::newRow("Abrir dialog") << "dialog";
    QTest::newRow("recent-file item") << "recent";
    QTest::newRow("Guardar como then Abrir") << "save";
}

void FileCommandsTest::quotesInANameAreKept()
{
    QFETCH(QString, how);
    const QString quoted = m_dir->filePath(QStringLiteral("informe \"final\".txt"));
    // A file named as the quotes would cut the name: it must not be taken.
    MakeFile(QStringLiteral("informe "));
    if (how == QLatin1String("save")) {
        m_nextSave = quoted;
        Trigger(ID_FILE_SAVE_AS);
        // New after Save As, so the open that follows is not reopening the current document.
        Trigger(ID_FILE_NEW);
    } else {
        // The dialog and recent routes need the file to exist already.
        MakeFile(QStringLiteral("informe \"final\".txt"));
    }
    if (how == QLatin1String("recent")) {
        m_app->AddToRecentFileList(quoted);
        // The item most recently added is entry 0.
        m_frame->RecentFileAction(0)->trigger();
    } else {
        m_nextOpen = quoted;
        Trigger(ID_FILE_OPEN);
    }
    QCOMPARE(m_doc->GetPathName(), quoted);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("informe \"final\".txt - Vexmira"));
    QCOMPARE(m_app->RecentFiles()[0], quoted);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::fiveOpensKeepTheLastFourInTheMenu()
{
    // The labels expected below are bare file names, checked with the working directory set to the
    // folder holding the files.
    QDir::setCurrent(m_dir->path());
    QStringList paths;
    // The fifth name holds an ampersand to check how the menu label escapes it.
    for (const char* name : {"uno", "dos", "tres", "cuatro", "c&d"}) {
        paths << MakeFile(QString::fromUtf8(name));
        m_nextOpen = paths.last();
        Trigger(ID_FILE_OPEN);
    }
    // Five opens, four entries, newest first: uno, the first opened, has dropped off.
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    // Each label is a mnemonic number and the name; a literal ampersand is doubled, since Qt reads
    // a single one as a mnemonic marker.
    const QStringList expected{"&1 c&&d", "&2 cuatro", "&3 tres", "&4 dos"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m_frame->RecentFileAction(i)->isVisible());
        QCOMPARE(m_frame->RecentFileAction(i)->text(), expected[i]);
    }
}

void FileCommandsTest::recentEntryWhoseFileWasDeletedIsRemoved()
{
    const QString gone = MakeFile(QStringLiteral("borrado.txt"));
    const QString kept = MakeFile(QStringLiteral("queda.txt"));
    QVERIFY(m_app->OpenDocumentFile(gone));
    QVERIFY(m_app->OpenDocumentFile(kept));
    QVERIFY(QFile::remove(gone));
    // Opened first, the deleted file is entry 1, under queda.txt.
    m_frame->RecentFileAction(1)->trigger();
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(gone)});
    // The failed entry is removed and the rest of the list kept.
    QCOMPARE(m_app->RecentFiles().Entries(), QStringList{kept});
    // The menu hides the now unused second item.
    QVERIFY(!m_frame->RecentFileAction(1)->isVisible());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("queda.txt"));
}

void FileCommandsTest::newAfterOpenKeepsPictureAndList()
{
    // A change made to the picture before opening, so New can be seen to keep it.
    m_frame->View()->State().m_cy = 0.25f;
    const QString path = MakeFile(QStringLiteral("a.txt"), "x");
    QVERIFY(m_app->OpenDocumentFile(path));
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_doc->GetTitle(), QString::fromUtf8("Sin título"));
    QVERIFY(m_doc->GetPathName().isEmpty());
    QCOMPARE(m_frame->windowTitle(), QString::fromUtf8("Sin título - Vexmira"));
    QCOMPARE(m_app->RecentFiles().Entries(), QStringList{path});
    QCOMPARE(m_frame->View()->State().m_cy, 0.25f);
    // New keeps the same frame rather than building a new one.
    QCOMPARE(m_app->GetMainWnd(), m_frame);
}

void FileCommandsTest::openingAMissingFileKeepsTheDocument()
{
    const QString path = MakeFile(QStringLiteral("a.txt"));
    QVERIFY(m_app->OpenDocumentFile(path));
    // A file used as a directory gets its own message, unlike the not-found message of a name that
    // simply does not exist.
    QVERIFY(!m_app->OpenDocumentFile(path + QStringLiteral("/debajo")));
    QCOMPARE(m_catcher->texts, QStringList{path + QString::fromUtf8("/debajo contiene una ruta no válida.")});
    QCOMPARE(m_doc->GetPathName(), path);
    QCOMPARE(m_app->RecentFiles().Entries(), QStringList{path});
}

void FileCommandsTest::openingALinkOpensItsTarget()
{
    const QString target = MakeFile(QStringLiteral("destino.txt"), "x");
    const QString link = m_dir->filePath(QStringLiteral("enlace"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(m_app->OpenDocumentFile(link));
    // The document records the canonical target path, not the link, and takes its title from the
    // target.
    QCOMPARE(m_doc->GetPathName(), QFileInfo(target).canonicalFilePath());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("destino.txt"));
    QVERIFY(QFile::remove(target));
    // Once the target is gone the link dangles, and the not-found message names the link as given.
    QVERIFY(!m_app->OpenDocumentFile(link));
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(link)});
}

void FileCommandsTest::failedSaveAsKeepsAFileThatWasThere()
{
    // A named pipe with no reader cannot be opened for writing.
    const QString pipe = m_dir->filePath(QStringLiteral("tubo"));
    // mkfifo returns 0 on success; mode 0600 lets the owner read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_nextSave = pipe;
    Trigger(ID_FILE_SAVE_AS);
    QCOMPARE(m_catcher->texts, QStringList{QStringLiteral("Error desconocido al acceder a %1.").arg(pipe)});
    // The pipe survives the failed write, and the document keeps its untitled name and empty
    // recent list.
    QVERIFY(QFileInfo(pipe).exists());
    QCOMPARE(m_doc->GetTitle(), QString::fromUtf8("Sin título"));
    QVERIFY(m_app->RecentFiles().IsEmpty());
}

void FileCommandsTest::failedSaveAsKeepsAReadOnlyFile()
{
    // Permission bits do not stop the superuser, so the write would succeed and no refusal could
    // be checked.
    if (::geteuid() == 0)
        QSKIP("the superuser writes read-only files");
    const QString path = MakeFile(QStringLiteral("solo-lectura.txt"), "valioso");
    // Leaves only the owner's read bit, so opening the file for writing is refused.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    m_nextSave = path;
    Trigger(ID_FILE_SAVE_AS);
    QCOMPARE(m_catcher->texts, QStringList{QStringLiteral("Acceso denegado a %1.").arg(path)});
    QCOMPARE(Content(path), QByteArray("valioso"));
}

void FileCommandsTest::openDialogOffersEveryFile()
{
    const QString readme = MakeFile(QStringLiteral("LEEME"));
    QString title;
    QStringList filters;
    QStringList modelFilters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // The driver intercepts the real QFileDialog when it is shown modally, records what it shows,
    // then rejects it.
    ModalDialogDriver<QFileDialog> driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        mode = dialog.fileMode();
        // Every file, names without a dot too, once the user chooses that filter.
        if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            types->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, which only follows user interaction, so
            // both signals are emitted here as a user's choice would emit them.
            emit types->activated(2);
            emit types->textActivated(types->currentText());
        }
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            modelFilters = model->nameFilters();
        dialog.reject();
    });
    // A separate app whose factory builds no frame; only its dialog prompt is used, with a profile
    // file of its own.
    CVexmiraApp defaults([](CVexmiraApp&, CVexmiraDoc&) { return nullptr; },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    // A rejected dialog gives an empty name.
    QCOMPARE(defaults.PromptOpenFileName(), QString());
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(title, QStringLiteral("Abrir"));
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Vistas de Vexmira (*.vxm)"), QString::fromUtf8("Imágenes de Vexmira (*.png)"),
                          QStringLiteral("Todos los archivos (*.*)")}));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(modelFilters, QStringList{QStringLiteral("*")});
}

void FileCommandsTest::saveAsDialogProposesTheName()
{
    QString title;
    QStringList selected;
    bool confirms = false;
    ModalDialogDriver<QFileDialog> driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        selected = dialog.selectedFiles();
        // The option not being set means the dialog asks before replacing an existing file.
        confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        dialog.reject();
    });
    CVexmiraApp defaults([](CVexmiraApp&, CVexmiraDoc&) { return nullptr; },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    // The proposed name is selected exactly as given, with no extension added.
    QCOMPARE(defaults.PromptSaveFileName(m_dir->filePath(QStringLiteral("Sin"))), QString());
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(title, QStringLiteral("Guardar como"));
    QCOMPARE(selected, QStringList{m_dir->filePath(QStringLiteral("Sin"))});
    QVERIFY(confirms);
}

void FileCommandsTest::printToAMissingPrinterEndsWithStatusOne()
{
    const QString path = MakeFile(QStringLiteral("dibujo"));
    CVexmiraApp printing([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    // /pt with a printer name that matches none ends Run with status 1, one message and no main
    // window left.
    QCOMPARE(printing.Run({QStringLiteral("/pt"), path, QStringLiteral("ninguna impresora se llama asi")}), 1);
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("Imposible iniciar impresión.")});
    QVERIFY(printing.GetMainWnd() == nullptr);
}

namespace {

// Text form of the view's state and plane, so whole views can be compared as strings.
QString ViewText(const CVexmiraView& view)
{
    return ViewOptionsText(view.State(), vexmira::PicturePlane(view.View()));
}

// Drives the save question: the button of answer is pressed; the question
// asked is recorded.
class SaveQuestionDriver {
public:
    // Every time a box is shown, texts grows by one entry while buttons is cleared and holds only
    // the latest box's labels; then the answer button is clicked to close it.
    explicit SaveQuestionDriver(QMessageBox::StandardButton answer)
        : m_driver([this, answer](QMessageBox& box) {
              texts << box.text();
              buttons.clear();
              for (QAbstractButton* button : box.buttons())
                  buttons << button->text();
              box.button(answer)->click();
          })
    {
    }
    int Shown() const { return m_driver.Shown(); }

    QStringList texts;
    QStringList buttons;

private:
    // Declared after texts and buttons, so both are built before the driver can call back into
    // them.
    ModalDialogDriver<QMessageBox> m_driver;
};

}  // namespace

// Guardar, a change, then Abrir of the saved file: its view comes back as
// one step, which Deshacer takes back.
void FileCommandsTest::savedViewOpensAsOneStep()
{
    CVexmiraView* view = m_frame->View();
    // Shown so the key clicks reach the view.
    m_frame->show();
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_Right);
    const QString saved = ViewText(*view);
    m_nextSave = m_dir->filePath(QStringLiteral("vista.vxm"));
    Trigger(ID_FILE_SAVE);
    const vexmira::ExplorerView& shown = view->View();
    // The file holds the view-file text of what is shown, so the saved file and ViewFileText must
    // agree.
    QCOMPARE(Content(m_nextSave).toStdString(),
             vexmira::ViewFileText(
                 vexmira::ViewOptionsOf(vexmira::PictureState(shown), vexmira::PicturePlane(shown), 1, true)));
    Trigger(ID_FILE_NEW);
    // A change after New marks the document modified, which makes the following open ask the save
    // question.
    QTest::keyClick(view, Qt::Key_Minus);
    const QString changed = ViewText(*view);
    {
        SaveQuestionDriver no(QMessageBox::No);
        // Answered No, so the change is dropped and the file opened.
        QVERIFY(m_app->OpenDocumentFile(m_nextSave));
        QCOMPARE(no.Shown(), 1);
    }
    QCOMPARE(ViewText(*view), saved);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("vista.vxm - Vexmira"));
    // One undo returns to the changed view, so the whole opened view is a single step.
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(ViewText(*view), changed);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::changesMarkTheDocumentModified()
{
    CVexmiraView* view = m_frame->View();
    // Counts documentChanged emissions to show the signal fires only when the modified state
    // flips.
    QSignalSpy changed(m_doc, &CVexmiraDoc::documentChanged);
    QVERIFY(!m_doc->IsModified());
    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(m_doc->IsModified());
    QCOMPARE(m_frame->windowTitle(), QString::fromUtf8("Sin título* - Vexmira"));
    QTest::keyClick(view, Qt::Key_Left);
    // The second key changes the view again but the document was already modified, so the count
    // stays at one.
    QCOMPARE(changed.count(), 1);
    Trigger(ID_EDIT_UNDO);
    Trigger(ID_EDIT_UNDO);
    // Two undos return to the untitled starting view, which clears the modified mark.
    QVERIFY2(!m_doc->IsModified(), "back at the view saved or opened");
    QCOMPARE(m_frame->windowTitle(), QString::fromUtf8("Sin título - Vexmira"));
    // The redo makes it modified again, so the save that follows is what clears it.
    Trigger(ID_EDIT_REDO);
    m_nextSave = m_dir->filePath(QStringLiteral("v.vxm"));
    Trigger(ID_FILE_SAVE);
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("v.vxm - Vexmira"));
    // Nuevo keeps the picture, and so the document starts unmodified.
    QTest::keyClick(view, Qt::Key_Plus);
    {
        SaveQuestionDriver no(QMessageBox::No);
        // The change after saving makes New ask; No drops it, and since New keeps the picture the
        // new document starts clean.
        Trigger(ID_FILE_NEW);
    }
    QVERIFY(!m_doc->IsModified());
}

// The question before each command that would lose a change, and what each
// answer does: Sí saves (a cancelled save is a Cancelar), No goes on,
// Cancelar leaves everything as it was.
void FileCommandsTest::saveQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("nameGiven");
    // Four commands times four answers give sixteen rows; the cancelled-save row answers Yes while
    // the save dialog returns an empty name.
    for (const char* command : {"new", "open", "recent", "close"}) {
        QTest::addRow("%s, Sí", command) << command << int(QMessageBox::Yes) << true;
        QTest::addRow("%s, Sí, save cancelled", command) << command << int(QMessageBox::Yes) << false;
        QTest::addRow("%s, No", command) << command << int(QMessageBox::No) << true;
        QTest::addRow("%s, Cancelar", command) << command << int(QMessageBox::Cancel) << true;
    }
}

void FileCommandsTest::saveQuestion()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, nameGiven);
    // An empty file with no view, on the recent list so both the recent item and the open dialog
    // lead to it.
    const QString other = MakeFile(QStringLiteral("otro.vxm"));
    m_app->AddToRecentFileList(other);
    m_frame->show();
    QTest::keyClick(m_frame->View(), Qt::Key_Plus);
    const QString changed = ViewText(*m_frame->View());
    m_nextSave = nameGiven ? m_dir->filePath(QStringLiteral("guardado.vxm")) : QString();
    m_nextOpen = other;
    // Closing may destroy the frame; the QPointer then becomes null instead of dangling.
    QPointer<CMainFrame> frame = m_frame;
    SaveQuestionDriver question(static_cast<QMessageBox::StandardButton>(answer));
    if (command == QStringLiteral("new"))
        Trigger(ID_FILE_NEW);
    else if (command == QStringLiteral("open"))
        Trigger(ID_FILE_OPEN);
    else if (command == QStringLiteral("recent"))
        m_frame->RecentFileAction(0)->trigger();
    else
        m_frame->close();
    QCOMPARE(question.Shown(), 1);
    QCOMPARE(question.texts, QStringList{QString::fromUtf8("¿Desea guardar los cambios efectuados en Sin título?")});
    QCOMPARE(question.buttons.size(), 3);
    for (const QString& button : {QString::fromUtf8("&Sí"), QStringLiteral("&No"), QStringLiteral("Cancelar")})
        QVERIFY2(question.buttons.contains(button), qPrintable(question.buttons.join(u',')));

    // For example, "open, Sí, save cancelled": saved is false and goesOn false, so nothing is
    // written and the title stays Sin título.
    const bool saved = answer == QMessageBox::Yes && nameGiven;
    const bool goesOn = saved || answer == QMessageBox::No;
    QCOMPARE(QFileInfo::exists(m_dir->filePath(QStringLiteral("guardado.vxm"))), saved);
    if (command == QStringLiteral("close")) {
        // A close that goes on leaves the frame deleted or hidden, and the document may be gone,
        // so the test ends here.
        QCOMPARE(frame.isNull() || !frame->isVisible(), goesOn);
        if (goesOn)
            return;
    } else {
        // New keeps the untitled name; opening takes the other file's name.
        const QString expected = !goesOn                            ? QString::fromUtf8("Sin título")
                                 : command == QStringLiteral("new") ? QString::fromUtf8("Sin título")
                                                                    : QStringLiteral("otro.vxm");
        QCOMPARE(m_doc->GetTitle(), expected);
    }
    QCOMPARE(m_doc->IsModified(), !goesOn);
    // The picture stays the changed one in every row, since otro.vxm carries no view to load.
    QCOMPARE(ViewText(*m_frame->View()), changed);
    QVERIFY2(m_app->RecentFiles().Entries().contains(other), "a Cancelar keeps the recent entry");
}

void FileCommandsTest::malformedViewFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad value") << QByteArray("vexmira-view 1\n--grid 640x480\n--c 0,uno\n")
                               << QString::fromUtf8(
                                      "La línea 3 de mala.vxm no es válida: --c 0,uno\n"
                                      "El archivo no se ha abierto.");
    // A version newer than 1 is refused at its header line.
    QTest::newRow("newer version") << QByteArray("vexmira-view 7\n--grid 640x480\n")
                                   << QString::fromUtf8(
                                          "La línea 1 de mala.vxm no es válida: vexmira-view 7\n"
                                          "El archivo no se ha abierto.");
    QTest::newRow("run option") << QByteArray("vexmira-view 1\n\n--threads 2\n")
                                << QString::fromUtf8(
                                       "La línea 3 de mala.vxm no es válida: --threads 2\n"
                                       "El archivo no se ha abierto.");
    // The 300 ones end with an x. The message quotes 60 characters of the line: "--window 0." is
    // 11, plus 49 ones, then an ellipsis.
    QTest::newRow("long number cut short")
        << QByteArray("vexmira-view 1\n--window 0." + QByteArray(300, '1') + "x,1,0,1\n")
        << QString::fromUtf8("La línea 2 de mala.vxm no es válida: --window 0.") + QString(49, u'1') +
               QString::fromUtf8("…\nEl archivo no se ha abierto.");
    // Every line parses, but a centre alone gives no view to show, so a different message names
    // the file without a line.
    QTest::newRow("centre without width")
        << QByteArray("vexmira-view 1\n--center 0,0\n")
        << QString::fromUtf8("mala.vxm no contiene una vista que Vexmira pueda mostrar.");
}

void FileCommandsTest::malformedViewFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Recorded before opening so any change the failed open made to the view would show.
    const QString before = ViewText(*m_frame->View());
    const QString path = MakeFile(QStringLiteral("mala.vxm"), content);
    m_nextOpen = path;
    Trigger(ID_FILE_OPEN);
    QCOMPARE(m_catcher->texts, QStringList{message});
    QCOMPARE(m_doc->GetTitle(), QString::fromUtf8("Sin título"));
    QCOMPARE(ViewText(*m_frame->View()), before);
    // No undo step is left, so the failed open added nothing to the history.
    QVERIFY(!m_frame->View()->CanUndo());
    QVERIFY(m_app->RecentFiles().IsEmpty());
    QCOMPARE(Content(path), content);
}

// A PNG of the renderer's opens with the view of its Comment, at the grid
// in use when its own is no grid of the dialog's; Guardar then asks for a
// view file's name and leaves the picture alone.
void FileCommandsTest::pictureOpensItsViewAndIsNeverWrittenOver()
{
    const std::string comment =
        "--grid 3999x2999 --precision single --c -0.8,0.156 --window -1,1,-0.75,0.75 "
        "--colors 511 --max-iter 300 --supersample 2";
    // A one-pixel PNG carrying the view text as its comment, as the renderer writes it.
    auto encoder = vexmira::ImageEncoder::Create(vexmira::ImageFormat::Png, 1, 1, comment);
    std::vector<std::uint8_t> bytes;
    const std::uint32_t colour = 0;
    QVERIFY(encoder->EncodeBand(
        &colour, 1,
        [](int count, const std::function<void(int)>& task) {
            for (int n = 0; n < count; ++n)
                task(n);
        },
        bytes));
    const QByteArray png(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const QString path = MakeFile(QStringLiteral("foto.png"), png);
    QVERIFY(m_app->OpenDocumentFile(path));
    const vexmira::FractalState& state = m_frame->View()->State();
    QCOMPARE(state.m_cx, -0.8f);
    QCOMPARE(state.m_xMin, -1.0f);
    QCOMPARE(state.m_nColors, 511);
    QCOMPARE(state.m_nMaxIter, 300);
    // 640, the current grid's width, rather than the comment's 3999x2999 grid.
    QCOMPARE(state.m_nWidth, 640);
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("foto.png"));
    QVERIFY(!m_doc->IsModified());

    // The name proposed is foto.vxm; m_nextSave is empty, so the save is cancelled and the PNG
    // untouched.
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed, QStringList{m_dir->filePath(QStringLiteral("foto.vxm"))});
    QCOMPARE(Content(path), png);
    m_nextSave = m_dir->filePath(QStringLiteral("foto.vxm"));
    Trigger(ID_FILE_SAVE);
    QCOMPARE(Content(path), png);
    QVERIFY(Content(m_nextSave).startsWith("vexmira-view 1\n"));
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("foto.vxm"));
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::exportWritesTheRenderersFile_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("supersample");
    QTest::addColumn<bool>("strip");
    // Rows: the default view at its own 641x481 size; a supersampled view without strip; and a
    // deep-precision view of width 1e-25.
    QTest::newRow("single, the view's size") << QString() << 641 << 481 << 1 << true;
    QTest::newRow("single, supersampled, no strip")
        << "--grid 640x480 --c -0.8,0.156 --window -1,1,-0.75,0.75" << 203 << 97 << 3 << false;
    QTest::newRow("deep") << "--grid 640x480 --precision deep --c 0,1 --center "
                             "0.3000000000000000000000000000001,-0.2 --width 1e-25"
                          << 121 << 91 << 1 << true;
}

// Exportar imagen writes, byte for byte, what vexmira-render writes for the
// view text in the file's Comment.
void FileCommandsTest::exportWritesTheRenderersFile()
{
    QFETCH(QString, view);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, supersample);
    QFETCH(bool, strip);
    // An empty view string keeps the default view.
    if (!view.isEmpty())
        QVERIFY(m_frame->View()->ShowView(view).view);
    m_nextExport = m_dir->filePath(QStringLiteral("imagen.png"));
    int shownSize = 0;
    // The same driver sees both dialogs: the options dialog is filled in and accepted, and the
    // progress dialog is waited on for up to a minute until it closes.
    ModalDialogDriver<QDialog> driver([&](QDialog& dialog) {
        if (auto* progress = qobject_cast<QProgressDialog*>(&dialog)) {
            QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 60000);
            return;
        }
        auto* options = qobject_cast<CExportDlg*>(&dialog);
        QVERIFY(options != nullptr);
        // Packs both sizes into one number: 641 * 10000 + 481 = 6410481, so a single comparison
        // checks width and height.
        shownSize = options->WidthEdit()->value() * 10000 + options->HeightEdit()->value();
        options->WidthEdit()->setValue(width);
        options->HeightEdit()->setValue(height);
        options->SupersampleEdit()->setValue(supersample);
        options->StripCheck()->setChecked(strip);
        options->accept();
    });
    Trigger(ID_FILE_EXPORT_IMAGE);
    QCOMPARE(shownSize, 641 * 10000 + 481);
    QCOMPARE(m_proposed, QStringList{QString::fromUtf8("Sin.png")});
    QVERIFY(m_catcher->texts.isEmpty());
    const QByteArray exported = Content(m_nextExport);
    QVERIFY(exported.startsWith("\x89PNG"));

    const std::string again = m_dir->filePath(QStringLiteral("again.png")).toStdString();
    std::ostringstream out, err;
    // The command-line renderer, given the exported file as its view, must write the same bytes
    // again.
    QCOMPARE(vexmira::RunRender({"--view", m_nextExport.toStdString(), "-o", again}, out, err), 0);
    QVERIFY2(Content(QString::fromStdString(again)) == exported, err.str().c_str());
    const std::string comment = vexmira::PngComment(exported.toStdString());
    // The comment starts with the grid, one less than the pixel size: 203x97 gives "--grid 202x96
    // ".
    QVERIFY(comment.find("--grid " + std::to_string(width - 1) + "x" + std::to_string(height - 1) + " ") == 0);
}

void FileCommandsTest::cancelledExportLeavesNothing()
{
    m_nextExport = m_dir->filePath(QStringLiteral("grande.png"));
    int progressShown = 0;
    ModalDialogDriver<QDialog> driver([&](QDialog& dialog) {
        if (auto* progress = qobject_cast<QProgressDialog*>(&dialog)) {
            ++progressShown;
            auto* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel != nullptr);
            cancel->click();
            return;
        }
        auto* options = qobject_cast<CExportDlg*>(&dialog);
        QVERIFY(options != nullptr);
        // A size of 30000x20000, so the progress dialog appears and can be cancelled before the
        // export ends.
        options->WidthEdit()->setValue(30000);
        options->HeightEdit()->setValue(20000);
        options->accept();
    });
    Trigger(ID_FILE_EXPORT_IMAGE);
    QCOMPARE(progressShown, 1);
    QVERIFY(!QFileInfo::exists(m_nextExport));
    // Hidden files are listed too, so a leftover temporary file would show; only the profile file
    // may remain.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vexmira.ini")});
    QVERIFY(m_catcher->texts.isEmpty());
}

// Expands to main, which runs every private slot, including the one defined below, since its
// declaration in the class is what counts.
QTEST_MAIN(FileCommandsTest)
// A print request on the command line prints from a frame that is never
// shown; the picture, one printer pixel per grid step plus the closing edge,
// must be that of the 640x480 default grid.
void FileCommandsTest::printFromTheCommandLinePrintsTheDefaultGrid()
{
    // With a default printer the page would go to it, so the test only runs where the print dialog
    // can send it to a PDF file.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer would get the page; the test prints to PDF through the print dialog");
    const QString path = MakeFile(QStringLiteral("dibujo"));
    const QString pdf = m_dir->filePath(QStringLiteral("dibujo.pdf"));
    CVexmiraApp printing([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    ModalDialogDriver<QPrintDialog> driver([&](QPrintDialog& dialog) {
        // The output file field of the print dialog, found by its object name.
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(fileName != nullptr);
        fileName->setText(pdf);
        dialog.accept();
    });
    // /p prints the file with no frame shown, and Run returns 0 on success.
    QCOMPARE(printing.Run({QStringLiteral("/p"), path}), 0);
    QCOMPARE(driver.Shown(), 1);
    QVERIFY(m_catcher->texts.isEmpty());
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // The PDF writer keeps object dictionaries as plain text; a soft mask
    // would be a second image.
    static const QRegularExpression kImage(QStringLiteral(R"(/Subtype\s*/Image\s*/Width\s+(\d+)\s*/Height\s+(\d+))"));
    QStringList sizes;
    for (const QRegularExpressionMatch& image : kImage.globalMatch(QString::fromLatin1(printed.readAll())))
        sizes << image.captured(1) + u'x' + image.captured(2);
    // Exactly one image of 641x481: the 640x480 grid steps plus the closing edge; a second image
    // would add another size.
    QCOMPARE(sizes.join(u' '), QStringLiteral("641x481"));
}

#include "tst_file_commands.moc"
