// Under a Russian locale Qt's own dialogs speak Russian, while the game's boxes keep their own texts.
#include "BoardPanel.h"
#include "BoardText.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "My.h"
#include "Translations.h"
#include "WindowTexts.h"
#include "progr.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace divavadi;

namespace {

// Loads Qt's translations under a Russian locale and checks both sides of the result: a dialog
// that Qt builds shows translated buttons, while the game's message boxes keep their fixed
// captions. The translations are installed before either test runs. Both tests arm an answerer
// ahead of the call that opens a dialog, copy the texts while it is up and compare them after it
// has closed.
QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    return texts;
}

}  // namespace

class LocaleTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { verifyNoWindowLeftOpen(); }
    void initTestCase()
    {
        // The locale comes from the environment the test is started in; under another language
        // this fails and QtTest runs neither test.
        QCOMPARE(QLocale::system().language(), QLocale::Russian);
        installQtTranslations(*QCoreApplication::instance());
    }

    void colorChooserIsTranslated()
    {
        TForm1 form;
        form.show();
        QStringList texts;
        whenModal([&texts](QWidget* modal) {
            QVERIFY(qobject_cast<QColorDialog*>(modal));
            texts = buttonTexts(modal);
            qobject_cast<QDialog*>(modal)->reject();
        });
        form.N14Click();
        QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(", ")));
    }

    void gameBoxesKeepTheirTexts()
    {
        // Tile 15 lies just right of the blank, so one click on panel 14 solves the board and
        // brings up the prompt.
        const auto layout = parseBoard("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15");
        QVERIFY(layout);
        TForm1 form(Game::fromLayout(*layout, [] { return 0U; }));
        TForm2 help(&form);
        form.setHelpWindow(&help);
        form.show();

        SeenBox prompt;
        whenModal([&prompt](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            prompt = SeenBox(box);
            clickButton(box, winPromptNo());
        });
        QTest::mouseClick(form.boardPanel(14), Qt::LeftButton);
        QTRY_COMPARE(prompt.title, winPromptTitle());
        QCOMPARE(prompt.buttons, QStringList({winPromptYes(), winPromptNo()}));

        SeenBox joke;
        whenModal([&joke](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            joke = SeenBox(box);
            clickButton(box, QStringLiteral("OK"));
        });
        form.N7Click();
        // The bar must already stand above 0 here, or the loop would not run and no joke would be
        // seen; it is back at 0 once the sequence ends.
        while (help.ProgressBar1->value() != 0) {
            help.Timer1Timer();
        }
        QCOMPARE(joke.title, jokeBoxTitle());
        QCOMPARE(joke.buttons, QStringList {QStringLiteral("OK")});
    }
};

QTEST_MAIN(LocaleTest)
#include "LocaleTest.moc"
