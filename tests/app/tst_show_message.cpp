/*
 * Checks ShowMessage. Given a string number, it shows a warning box titled Vexmira with that
 * number's text and a single OK button. While a MessageCatcher exists, the text goes to the
 * catcher instead. ModalDialogDriver<T> calls its callback on each modal dialog of type T shown
 * during the test and counts these in Shown(). A dialog of another type is closed, counted in
 * Strays() and fails the test.
 */
#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

#include "app/show_message.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"

class ShowMessageTest : public QObject {
    Q_OBJECT

private slots:
    void showsAWarningBoxWithOneOkButton();
    void sinkReceivesTheTextOfAStringNumber();
    void strayMessageBoxFailsTheDriversTestInsteadOfHanging();
};

void ShowMessageTest::showsAWarningBoxWithOneOkButton()
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The callback records what it sees and then clicks OK; otherwise the modal box would block
    // ShowMessage.
    ModalDialogDriver<QMessageBox> driver([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = static_cast<int>(box.buttons().size());
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(ok != nullptr);
        ok->click();
    });
    ShowMessage(nullptr, AFX_IDP_FAILED_TO_CREATE_DOC);
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(caption, QStringLiteral("Vexmira"));
    QCOMPARE(text, QString::fromUtf8("Imposible crear el documento vacío."));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, 1);
}

void ShowMessageTest::sinkReceivesTheTextOfAStringNumber()
{
    QStringList seen;
    {
        const MessageCatcher catcher;
        ShowMessage(nullptr, AFX_IDP_FAILED_TO_START_PRINT);
        ShowMessage(nullptr, QStringLiteral("directo"));
        // Copied inside the scope because the catcher ends at the brace. Both the string-number
        // and the plain-text overloads reach it.
        seen = catcher.texts;
    }
    QCOMPARE(seen, (QStringList{QString::fromUtf8("Imposible iniciar impresión."), QStringLiteral("directo")}));
}

// A driver waiting for another kind of dialog: the box is closed at once and
// counted as a failure (expected here), so the test goes on to its end.
void ShowMessageTest::strayMessageBoxFailsTheDriversTestInsteadOfHanging()
{
    ModalDialogDriver<QFileDialog> driver([](QFileDialog&) {});
    // Continue marks the next failure as expected, here the one the driver raises for the stray
    // box, and lets the test run on.
    QEXPECT_FAIL("", "the stray box must fail the test", Continue);
    ShowMessage(nullptr, AFX_IDP_FAILED_TO_CREATE_DOC);
    QCOMPARE(driver.Strays(), 1);
    QCOMPARE(driver.Shown(), 0);
    // The stray box must not be left open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(ShowMessageTest)
#include "tst_show_message.moc"
