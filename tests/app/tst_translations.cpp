/*
 * Checks that CVexmiraApp::InstallTranslations makes Qt's standard dialog buttons read in Spanish.
 */
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include "app/vexmira_app.h"

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void standardButtonsSpeakSpanish();
};

void TranslationsTest::standardButtonsSpeakSpanish()
{
    CVexmiraApp::InstallTranslations();
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // The & mnemonic markers are removed before comparing, wherever the translation places them.
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    QCOMPARE(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Guardar"));
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
