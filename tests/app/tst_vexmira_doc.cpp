/*
 * Checks CVexmiraDoc on its own, with CFakeHost standing in for the application: the fake records
 * every name the document proposes, every recent-file entry and every save prompt, and answers
 * with whatever a test put in its fields. init gives each test a new temporary folder, a default
 * host and a new MessageCatcher, whose texts and parents show the messages the document raised.
 * cleanup drops the catcher before the folder. The tests cover the name proposed by Save As, a
 * cancelled save, a failed save reported against the host's window, and opening versus setting a
 * path.
 */
#include <memory>
#include <optional>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "app/document_host.h"
#include "app/vexmira_doc.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"

namespace {

// Stands in for the application: records what the document asks of it.
class CFakeHost : public CDocumentHost {
public:
    // Null unless a test sets it; failedSaveReportsToTheHostWindow points it at a real widget to
    // see which parent a message gets.
    QWidget* GetMainWnd() const override { return m_pWindow; }
    void AddToRecentFileList(const QString& path) override { recent << path; }
    // Logs each proposed name and returns the canned answer; with the default empty answer the
    // document takes the save as cancelled, as cancelledSaveAsChangesNothing shows.
    QString PromptSaveFileName(const QString& proposedName) override
    {
        proposed << proposedName;
        return answer;
    }
    // Logs the title it was asked about and returns saveAnswer, which starts as Cancel.
    SaveAnswer AskSaveChanges(const QString& title) override
    {
        asked << title;
        return saveAnswer;
    }

    QWidget* m_pWindow = nullptr;
    QString answer;
    QStringList proposed;
    QStringList recent;
    SaveAnswer saveAnswer = SaveAnswer::Cancel;
    QStringList asked;
};

}  // namespace

// The document alone, without the application or a window.
class VexmiraDocTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAsProposesAName_data();
    void saveAsProposesAName();
    void cancelledSaveAsChangesNothing();
    void failedSaveReportsToTheHostWindow();
    void openReadsNothingAndReportsAMissingFile();

private:
    // Held by pointer so each test gets a fresh folder in init; resetting it in cleanup deletes
    // the folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    CFakeHost m_host;
    // Emplaced in init and reset in cleanup, so each catcher lives for exactly one test.
    std::optional<MessageCatcher> m_catcher;
};

void VexmiraDocTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Assigning a default host wipes the answer, the window and the recorded lists left by the
    // previous test.
    m_host = CFakeHost();
    m_catcher.emplace();
}

void VexmiraDocTest::cleanup()
{
    m_catcher.reset();
    m_dir.reset();
}

// The proposal keeps the title up to the first space, '#' or ';' and adds ".vxm": "plano#2" gives
// "plano.vxm", "Sin título" gives "Sin.vxm".
void VexmiraDocTest::saveAsProposesAName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("untitled") << QString::fromUtf8("Sin título") << "Sin.vxm";
    QTest::newRow("cut at #") << "plano#2"
                              << "plano.vxm";
    QTest::newRow("cut at ;") << "a;b"
                              << "a.vxm";
    QTest::newRow("nothing to cut") << "plano"
                                    << "plano.vxm";
}

// Save As must take the host's answer as given, keeping its ".xyz" extension for both path and
// title, and must add it to the recent files without a message.
void VexmiraDocTest::saveAsProposesAName()
{
    QFETCH(QString, title);
    QFETCH(QString, proposed);
    CVexmiraDoc doc(m_host);
    doc.SetTitle(title);
    QSignalSpy changed(&doc, &CVexmiraDoc::documentChanged);
    m_host.answer = m_dir->filePath(QStringLiteral("nuevo.xyz"));
    // The answer names a file that already exists, so the save replaces a file; it still has zero
    // bytes afterwards.
    QFile old(m_host.answer);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    doc.OnFileSaveAs();
    QCOMPARE(m_host.proposed, QStringList{proposed});
    QCOMPARE(doc.GetPathName(), m_host.answer);
    QCOMPARE(doc.GetTitle(), QStringLiteral("nuevo.xyz"));
    QCOMPARE(m_host.recent, QStringList{m_host.answer});
    QCOMPARE(QFileInfo(m_host.answer).size(), 0);
    QVERIFY(changed.count() >= 1);
    QVERIFY(m_catcher->texts.isEmpty());
}

// A document with no path makes OnFileSave ask for a name; the empty answer must leave title,
// path, recent list and signal count untouched.
void VexmiraDocTest::cancelledSaveAsChangesNothing()
{
    CVexmiraDoc doc(m_host);
    doc.SetTitle(QStringLiteral("plano"));
    QSignalSpy changed(&doc, &CVexmiraDoc::documentChanged);
    doc.OnFileSave();
    QCOMPARE(m_host.proposed, QStringList{QStringLiteral("plano.vxm")});
    QCOMPARE(doc.GetTitle(), QStringLiteral("plano"));
    QVERIFY(doc.GetPathName().isEmpty());
    QVERIFY(m_host.recent.isEmpty());
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_catcher->texts.isEmpty());
}

void VexmiraDocTest::failedSaveReportsToTheHostWindow()
{
    QWidget window;
    m_host.m_pWindow = &window;
    CVexmiraDoc doc(m_host);
    // The folder "falta" does not exist, so the save fails and the message must name the full
    // answered path.
    m_host.answer = m_dir->filePath(QStringLiteral("falta/nuevo.xyz"));
    doc.OnFileSaveAs();
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(m_host.answer)});
    QCOMPARE(m_catcher->parents, QList<QWidget*>{&window});
    QVERIFY(doc.GetPathName().isEmpty());
    QVERIFY(m_host.recent.isEmpty());
}

// OnOpenDocument must succeed on an existing file and report a missing one, yet change neither
// path nor recent list; only SetPathName records the path and takes the title from the file name.
void VexmiraDocTest::openReadsNothingAndReportsAMissingFile()
{
    CVexmiraDoc doc(m_host);
    const QString path = m_dir->filePath(QStringLiteral("datos"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("contenido");
    file.close();
    QVERIFY(doc.OnOpenDocument(path));
    QVERIFY(!doc.OnOpenDocument(path + QStringLiteral(".no")));
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(path + QStringLiteral(".no"))});
    QVERIFY(doc.GetPathName().isEmpty());
    QVERIFY(m_host.recent.isEmpty());
    doc.SetPathName(path);
    QCOMPARE(m_host.recent, QStringList{path});
    QCOMPARE(doc.GetTitle(), QStringLiteral("datos"));
}

QTEST_MAIN(VexmiraDocTest)
#include "tst_vexmira_doc.moc"
