#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/main_frame.h"
#include "ui/vexmira_view.h"

// The file commands in the running frame, with the file dialogs replaced by
// answers chosen by each test.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveOnUntitledAsksForANameAndWritesAnEmptyFile();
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
    void printFromTheCommandLinePrintsTheDefaultGrid();

private:
    QString MakeFile(const QString& name, const QByteArray& content = {});
    QByteArray Content(const QString& path) const;
    void Trigger(int command) { m_frame->Action(command)->trigger(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CVexmiraApp> m_app;
    CMainFrame* m_frame = nullptr;
    CVexmiraDoc* m_doc = nullptr;
    QString m_nextOpen;
    QString m_nextSave;
    QStringList m_proposed;
    int m_openDialogs = 0;
    std::optional<MessageCatcher> m_catcher;
    QString m_previousDir;
};

void FileCommandsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_previousDir = QDir::currentPath();
}

void FileCommandsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_app = std::make_unique<CVexmiraApp>([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                                          CProfileStore(m_dir->filePath(QStringLiteral("vexmira.ini"))));
    m_proposed.clear();
    m_openDialogs = 0;
    m_nextOpen.clear();
    m_nextSave.clear();
    m_app->SetFileDialogs({[this](QWidget*) {
                               ++m_openDialogs;
                               return m_nextOpen;
                           },
                           [this](QWidget*, const QString& proposed) {
                               m_proposed << proposed;
                               return m_nextSave;
                           }});
    m_catcher.emplace();
    QVERIFY(m_app->InitInstance({}));
    m_frame = qobject_cast<CMainFrame*>(m_app->GetMainWnd());
    m_doc = m_app->GetDocument();
    QVERIFY(m_frame != nullptr);
}

void FileCommandsTest::cleanup()
{
    m_app.reset();
    m_catcher.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

QString FileCommandsTest::MakeFile(const QString& name, const QByteArray& content)
{
    return ::MakeFile(*m_dir, name, content);
}

QByteArray FileCommandsTest::Content(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void FileCommandsTest::saveOnUntitledAsksForANameAndWritesAnEmptyFile()
{
    m_nextSave = m_dir->filePath(QStringLiteral("prueba.xyz"));
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed, QStringList{QStringLiteral("Sin")});
    QCOMPARE(Content(m_nextSave), QByteArray());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("prueba.xyz"));
    QCOMPARE(m_doc->GetPathName(), m_nextSave);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("prueba.xyz - Vexmira"));
    QCOMPARE(m_app->RecentFiles()[0], m_nextSave);
    m_app->ExitInstance(0);
    const QSettings stored(m_app->ProfileStore().FileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(), m_nextSave);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::saveAgainWritesWithoutADialog()
{
    m_nextSave = m_dir->filePath(QStringLiteral("prueba.xyz"));
    Trigger(ID_FILE_SAVE);
    const QString other = MakeFile(QStringLiteral("otro"));
    m_app->AddToRecentFileList(other);
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed.size(), 1);
    QCOMPARE(Content(m_nextSave), QByteArray());
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{m_nextSave, other}));
}

void FileCommandsTest::openingAFileReadsNothingAndKeepsThePicture()
{
    vexmira::FractalState& state = m_frame->View()->State();
    state.m_cx = -0.8f;
    state.m_xMin = -0.5f;
    state.m_nWidth = 1024;
    const vexmira::FractalState before = state;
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
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed, QStringList{path});
    QCOMPARE(Content(path), QByteArray("importante"));
    QCOMPARE(m_doc->GetPathName(), path);

    m_nextSave = path;  // the dialog asked and the user agreed to replace it
    Trigger(ID_FILE_SAVE);
    QCOMPARE(Content(path), QByteArray());
    Trigger(ID_FILE_SAVE);
    QCOMPARE(m_proposed.size(), 2);
}

void FileCommandsTest::openingTheCurrentFileAgainChangesNothing()
{
    const QString a = MakeFile(QStringLiteral("a.txt"));
    const QString current = MakeFile(QStringLiteral("mapa.txt"));
    QVERIFY(QFile::link(current, m_dir->filePath(QStringLiteral("enlace"))));
    QVERIFY(m_app->OpenDocumentFile(current));
    QVERIFY(m_app->OpenDocumentFile(a));
    QVERIFY(m_app->OpenDocumentFile(current));
    const QStringList order = m_app->RecentFiles().Entries();
    QVERIFY(m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("enlace"))));
    QVERIFY(m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("x/../mapa.txt"))));
    QCOMPARE(m_app->RecentFiles().Entries(), order);
    QCOMPARE(m_doc->GetPathName(), current);
    QVERIFY(m_catcher->texts.isEmpty());
}

void FileCommandsTest::nameDifferingInCaseIsAnotherDocument()
{
    const QString lower = MakeFile(QStringLiteral("doc3.txt"));
    const QString upper = MakeFile(QStringLiteral("DOC3.TXT"));
    QVERIFY(m_app->OpenDocumentFile(lower));
    QVERIFY(m_app->OpenDocumentFile(upper));
    QCOMPARE(m_doc->GetPathName(), upper);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("DOC3.TXT - Vexmira"));
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{upper, lower}));
    // A name in another case that names no file is not the current one.
    QVERIFY(!m_app->OpenDocumentFile(m_dir->filePath(QStringLiteral("Doc3.txt"))));
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(m_dir->filePath("Doc3.txt"))});
    QCOMPARE(m_doc->GetPathName(), upper);
}

void FileCommandsTest::quotesInANameAreKept_data()
{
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
        Trigger(ID_FILE_NEW);
    } else {
        MakeFile(QStringLiteral("informe \"final\".txt"));
    }
    if (how == QLatin1String("recent")) {
        m_app->AddToRecentFileList(quoted);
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
    QDir::setCurrent(m_dir->path());
    QStringList paths;
    for (const char* name : {"uno", "dos", "tres", "cuatro", "c&d"}) {
        paths << MakeFile(QString::fromUtf8(name));
        m_nextOpen = paths.last();
        Trigger(ID_FILE_OPEN);
    }
    QCOMPARE(m_app->RecentFiles().Entries(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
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
    m_frame->RecentFileAction(1)->trigger();
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(gone)});
    QCOMPARE(m_app->RecentFiles().Entries(), QStringList{kept});
    QVERIFY(!m_frame->RecentFileAction(1)->isVisible());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("queda.txt"));
}

void FileCommandsTest::newAfterOpenKeepsPictureAndList()
{
    m_frame->View()->State().m_cy = 0.25f;
    const QString path = MakeFile(QStringLiteral("a.txt"), "x");
    QVERIFY(m_app->OpenDocumentFile(path));
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_doc->GetTitle(), QString::fromUtf8("Sin título"));
    QVERIFY(m_doc->GetPathName().isEmpty());
    QCOMPARE(m_frame->windowTitle(), QString::fromUtf8("Sin título - Vexmira"));
    QCOMPARE(m_app->RecentFiles().Entries(), QStringList{path});
    QCOMPARE(m_frame->View()->State().m_cy, 0.25f);
    QCOMPARE(m_app->GetMainWnd(), m_frame);
}

void FileCommandsTest::openingAMissingFileKeepsTheDocument()
{
    const QString path = MakeFile(QStringLiteral("a.txt"));
    QVERIFY(m_app->OpenDocumentFile(path));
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
    QCOMPARE(m_doc->GetPathName(), QFileInfo(target).canonicalFilePath());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("destino.txt"));
    QVERIFY(QFile::remove(target));
    QVERIFY(!m_app->OpenDocumentFile(link));
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(link)});
}

void FileCommandsTest::failedSaveAsKeepsAFileThatWasThere()
{
    // A named pipe with no reader cannot be opened for writing.
    const QString pipe = m_dir->filePath(QStringLiteral("tubo"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_nextSave = pipe;
    Trigger(ID_FILE_SAVE_AS);
    QCOMPARE(m_catcher->texts, QStringList{QStringLiteral("Error desconocido al acceder a %1.").arg(pipe)});
    QVERIFY(QFileInfo(pipe).exists());
    QCOMPARE(m_doc->GetTitle(), QString::fromUtf8("Sin título"));
    QVERIFY(m_app->RecentFiles().IsEmpty());
}

void FileCommandsTest::failedSaveAsKeepsAReadOnlyFile()
{
    if (::geteuid() == 0)
        QSKIP("the superuser writes read-only files");
    const QString path = MakeFile(QStringLiteral("solo-lectura.txt"), "valioso");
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
    ModalDialogDriver<QFileDialog> driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        mode = dialog.fileMode();
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            modelFilters = model->nameFilters();
        dialog.reject();
    });
    CVexmiraApp defaults([](CVexmiraApp&, CVexmiraDoc&) { return nullptr; },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    QCOMPARE(defaults.PromptOpenFileName(), QString());
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(title, QStringLiteral("Abrir"));
    QCOMPARE(filters, QStringList{QStringLiteral("Todos los archivos (*.*)")});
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
        confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        dialog.reject();
    });
    CVexmiraApp defaults([](CVexmiraApp&, CVexmiraDoc&) { return nullptr; },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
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
    QCOMPARE(printing.Run({QStringLiteral("/pt"), path, QStringLiteral("ninguna impresora se llama asi")}), 1);
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("Imposible iniciar impresión.")});
    QVERIFY(printing.GetMainWnd() == nullptr);
}

QTEST_MAIN(FileCommandsTest)
// A print request on the command line prints from a frame that is never
// shown; the picture, one printer pixel per grid step plus the closing edge,
// must be that of the 640x480 default grid.
void FileCommandsTest::printFromTheCommandLinePrintsTheDefaultGrid()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer would get the page; the test prints to PDF through the print dialog");
    const QString path = MakeFile(QStringLiteral("dibujo"));
    const QString pdf = m_dir->filePath(QStringLiteral("dibujo.pdf"));
    CVexmiraApp printing([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                         CProfileStore(m_dir->filePath(QStringLiteral("otro.ini"))));
    ModalDialogDriver<QPrintDialog> driver([&](QPrintDialog& dialog) {
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(fileName != nullptr);
        fileName->setText(pdf);
        dialog.accept();
    });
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
    QCOMPARE(sizes.join(u' '), QStringLiteral("641x481"));
}

#include "tst_file_commands.moc"
