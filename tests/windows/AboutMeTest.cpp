// The About window: its contents, how it opens and hides, and the game going on behind it.
#include "AboutMe.h"
#include "BoardPanel.h"
#include "BoardText.h"
#include "MainWindowFixture.h"
#include "My.h"
#include "Version.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace divavadi;

// Checks the About window against a real main window: its layout and label texts, the ways it
// hides and shows again, play going on while it is open, and its handling of bad pictures and of
// markup in the texts. Qt Test calls init and cleanup around each test function and each data row,
// so a test starts with a new form and a new, still hidden window that the form has been told
// about. Most tests then show it through openAbout, which goes by the main window's own action
// rather than calling show. The bad picture tests build a second window of their own from the
// bytes of the row.
class AboutMeTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<Tobomne> about;

    void openAbout()
    {
        form->N9->trigger();
        // Waits for activation, not mere visibility, since later steps depend on which window is
        // active. By default a failed QVERIFY leaves only this helper: the failure is recorded,
        // but the calling test runs on.
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
    }
    int visibleAboutWindows() const
    {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The cast picks out About windows among all top-level widgets, and a hidden one
            // counts as 0.
            count += qobject_cast<Tobomne*>(window) != nullptr && window->isVisible() ? 1 : 0;
        }
        return count;
    }

private slots:
    void init()
    {
        open();
        // The form must exist before it can be given the window, hence the order after open().
        about = std::make_unique<Tobomne>();
        form->setAboutWindow(about.get());
    }
    void cleanup()
    {
        about.reset();
        form.reset();
        // Comes last: both windows have to be gone before a leftover one can be told from them.
        verifyNoWindowLeftOpen();
    }

    void createdHidden() { QVERIFY(!about->isVisible()); }

    void windowAsDesigned()
    {
        openAbout();
        QCOMPARE(about->windowTitle(), QStringLiteral("О Программе"));
        QCOMPARE(about->size(), QSize(320, 340));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(about->windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(about->pos(), QPoint(202, 130));
        QVERIFY(!about->isModal());
        QCOMPARE(about->Image1->geometry(), QRect(16, 32, 217, 153));
        QVERIFY(about->Image1->hasScaledContents());
        // The picture keeps its own 249 by 162 pixels; the label scales it to 217 by 153 only when
        // painting.
        QCOMPARE(about->Image1->pixmap().size(), QSize(249, 162));
        QCOMPARE(about->BitBtn1->text(), QStringLiteral("OK"));
        QVERIFY(!about->BitBtn1->icon().isNull());
        QVERIFY(about->BitBtn1->isDefault());
        QCOMPARE(about->BitBtn1->geometry(), QRect(120, 288, 81, 33));
        QCOMPARE(about->Label3->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(about->Label3->text().startsWith(QStringLiteral("E-mail: ")));
        // The prefix "E-mail: " is 8 characters long, so a greater size means that something
        // follows it.
        QVERIFY(about->Label3->text().size() > 8);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("color");  // invalid: the window text colour

        const QColor red(255, 0, 0);
        const QColor green(0, 128, 0);
        QTest::newRow("Label1") << "Label1"
                                << "" << QPoint(8, 0) << 13 << true << red;
        QTest::newRow("Label6") << "Label6"
                                << "Версия" << QPoint(240, 40) << 19 << true << red;
        QTest::newRow("Label7") << "Label7" << DIVAVADI_VERSION_TEXT << QPoint(240, 80) << 16 << true
                                << QColor();
        QTest::newRow("Label5") << "Label5"
                                << "Написал" << QPoint(120, 192) << 16 << true << green;
        QTest::newRow("Label4") << "Label4"
                                << "" << QPoint(48, 216) << 11 << false << QColor();
        QTest::newRow("Label2") << "Label2"
                                << "" << QPoint(80, 232) << 13 << false << QColor();
        QTest::newRow("Label3") << "Label3"
                                << "" << QPoint(96, 256) << 12 << true << green;
    }
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, pos);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QColor, color);
        // Looks the label up by object name, so the name column must match what the window sets on
        // its labels.
        auto* label = about->findChild<QLabel*>(name);
        QVERIFY(label);
        // A row with an empty text skips the exact comparison; the label must still show
        // something.
        if (!text.isEmpty()) {
            QCOMPARE(label->text(), text);
        }
        QVERIFY(!label->text().isEmpty());
        QCOMPARE(label->pos(), pos);
        // pixelSize() gives -1 for a font set in points, so this also requires a size set in
        // pixels.
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font().bold(), bold);
        const QColor expected = color.isValid() ? color : about->palette().color(QPalette::WindowText);
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
        // Shown, a label has the size of its text, so nothing of it is cut.
        openAbout();
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()));
    }

    void commandGivenTwiceLeavesOneWindowInFront()
    {
        openAbout();
        // The main window takes the activation back first; otherwise the wait after the second
        // command would succeed without that command doing anything.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->N11->trigger();
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
        QCOMPARE(visibleAboutWindows(), 1);
    }

    void hides_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("close button") << 2;
        QTest::newRow("Escape") << 3;
    }
    void hides()
    {
        QFETCH(int, how);
        openAbout();
        // A QPointer turns null when its object is destroyed, which the raw pointer held by about
        // would not show.
        const QPointer<Tobomne> window(about.get());
        switch (how) {
        case 0:
            QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
            break;
        case 1:
            // The key goes to the window, not to the button, so Enter has to reach OK as the
            // default button.
            QTest::keyClick(about.get(), Qt::Key_Return);
            break;
        case 3:
            QTest::keyClick(about.get(), Qt::Key_Escape);
            break;
        default:
            about->close();
            break;
        }
        QVERIFY(!about->isVisible());
        QVERIFY(window);  // hidden, not destroyed

        // Shown again as it was: the first show's work is neither lost nor redone.
        const qint64 pictureKey = about->Image1->pixmap().cacheKey();
        const QSize authorSize = about->Label2->size();
        openAbout();
        QVERIFY(about->isVisible());
        QCOMPARE(about->Image1->pixmap().size(), QSize(249, 162));
        QCOMPARE(about->Image1->pixmap().cacheKey(), pictureKey);
        QCOMPARE(about->Label2->size(), authorSize);
        QVERIFY(!about->BitBtn1->icon().isNull());
    }

    void gameGoesOnBehindIt()
    {
        openAbout();
        QVERIFY(form->isEnabled());
        // Panels count from 0, so panel 3 is tile 4. It stands on cell 13, right of the blank on
        // cell 12, and the click moves it to 12.
        QTest::mouseClick(form->boardPanel(3), Qt::LeftButton);
        QCOMPARE(form->game().moveCount(), 1);
        QCOMPARE(form->game().cellOfPanel(3), 12);

        // The main window's shortcuts act while the About window is the active one.
        QVERIFY(about->isActiveWindow());
        QTest::keyClick(about.get(), Qt::Key_F2);
        QCOMPARE(form->game().moveCount(), 0);
        // The text is the position after that one move, so a reset of the counter alone would not
        // pass: the tiles must have changed too.
        QVERIFY(board() != "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / 4 . 7 1");
        QTest::keyClick(about.get(), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(exits, 1);
    }

    void badPictureShowsNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a JPEG") << QByteArray("GIF89a and then nothing");
        // Half of the real picture begins as valid data and then breaks off; it must give no
        // pixmap at all, not a partial one.
        QTest::newRow("truncated") << Tobomne::embeddedPicture().left(Tobomne::embeddedPicture().size() / 2);
    }
    void badPictureShowsNone()
    {
        QFETCH(QByteArray, bytes);
        Tobomne broken(bytes);
        // Set after the constructor and before show: an expected message that never arrives fails
        // the test, so the warning has to come from showing the window, not from building it.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^divavadi: the About picture is not shown: .+"));
        broken.show();
        QVERIFY(QTest::qWaitForWindowExposed(&broken));
        QVERIFY(broken.Image1->pixmap().isNull());
        // The rest of the window is whole.
        QVERIFY(broken.BitBtn1->isVisible());
        QVERIFY(!broken.BitBtn1->icon().isNull());
        QCOMPARE(broken.Label3->size(), broken.Label3->sizeHint());
    }

    // The texts are a packager's: markup in them is shown as written, never rendered.
    void textsArePlain()
    {
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (label != about->Image1) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The file really exists, so markup that was rendered would paint blue; with a missing
        // file the pixel check below would prove nothing.
        const QString picture = folder.filePath(QStringLiteral("blue.png"));
        QImage blue(40, 40, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(picture));
        const QString markup = QStringLiteral("<img src=\"%1\"><b>bold</b>").arg(picture);
        about->Label2->setText(markup);
        openAbout();
        about->Label2->adjustSize();
        // Measures the markup as literal characters. Rendered, it would shrink to a small picture
        // and one word, far narrower than this.
        QVERIFY(about->Label2->width() >= QFontMetrics(about->Label2->font()).horizontalAdvance(markup));
        const QImage shown = about->Label2->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // One pure blue pixel is enough to show that the picture was loaded.
                QVERIFY2(
                    shown.pixelColor(x, y) != QColor(Qt::blue), "the picture named in the text is painted");
            }
        }
    }
};

// Supplies main with a QApplication and runs the private slots; a slot ending in _data fills the
// rows for the test of the same name.
QTEST_MAIN(AboutMeTest)
#include "AboutMeTest.moc"
