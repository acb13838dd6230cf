// The About window shows the version the real binary's --version prints ("1.2~beta" as "1.2 beta").
#include "AboutMe.h"

#include <QLabel>
#include <QProcess>
#include <QtTest>

using namespace divavadi;

// Runs the built binary with --version, requires a clean exit and the "divavadi " prefix, and
// compares what follows with Label7 of a newly made Tobomne.
class AboutVersionTest : public QObject {
    Q_OBJECT

private slots:
    void aboutWindowShowsTheVersion()
    {
        QProcess game;
        game.start(QStringLiteral(DIVAVADI_BINARY), {QStringLiteral("--version")});
        QVERIFY(game.waitForFinished(20000));
        QCOMPARE(game.exitCode(), 0);
        const QString said = QString::fromUtf8(game.readAllStandardOutput()).trimmed();
        QVERIFY2(said.startsWith(QStringLiteral("divavadi ")), qPrintable(said));
        // The prefix is nine characters with its space, so "divavadi 1.2~beta" leaves "1.2~beta".
        QString version = said.mid(9);
        version.replace(QLatin1Char('~'), QLatin1Char(' '));

        Tobomne about;
        QCOMPARE(about.Label7->text(), version);
    }
};

QTEST_MAIN(AboutVersionTest)
#include "AboutVersionTest.moc"
