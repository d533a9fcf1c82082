// The window and the plant link: without config/plant.ini the program holds no network socket
// and shows nothing new; with one it connects out and shows the link's line in the status bar.
#include "history/recorder.h"
#include "support/window_fixture.h"
#include "tests/plant/broker.h"
#include "ui/diagnostics/diagnostics_window.h"
#include "ui/diagnostics/tabs.h"

#include <QDir>
#include <QLabel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

// Inodes of the TCP sockets of this machine (IPv4 and IPv6), from /proc/net.
QSet<QString> tcpInodes() {
    QSet<QString> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() > 9)
                inodes.insert(QString::fromLatin1(fields.at(9)));
        }
    }
    return inodes;
}

// How many of this process's file descriptors are TCP sockets.
int ownTcpSockets() {
    const QSet<QString> tcp = tcpInodes();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const QString name = QFileInfo(target).fileName();
        if (name.startsWith(QStringLiteral("socket:[")) &&
            tcp.contains(name.mid(8, name.size() - 9)))
            ++count;
    }
    return count;
}

// config/plant.ini in the current directory, with `content`.
bool writePlantIni(const QByteArray &content) {
    QDir().mkpath(QStringLiteral("config"));
    QFile ini(QStringLiteral("config/plant.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write(content) == content.size();
}

// Everything this process wrote through Qt's message handler (standard error).
QStringList messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) {
    messages << text;
}

// Every text of the history's events table, as stored.
QStringList eventTexts(const QString &database) {
    QStringList texts;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("secret-check"));
        db.setDatabaseName(database);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT category, name, value, detail FROM events")))
            while (q.next())
                for (int c = 0; c < 4; ++c)
                    texts << q.value(c).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("secret-check"));
    return texts;
}

} // namespace

class PlantWindowTest : public QObject {
    Q_OBJECT

private slots:
    void withoutPlantIniTheWindowOpensNoNetworkSocket() {
        WorkDir work;
        QCOMPARE(ownTcpSockets(), 0);
        Serial window;
        window.show();
        // Long enough for a connection attempt and several refresh passes.
        QTest::qWait(1500);
        QCOMPARE(ownTcpSockets(), 0);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("plantLinkState")), nullptr);
        QVERIFY(!QDir(QStringLiteral("config")).exists(QStringLiteral("plant.ini")));
    }

    void withPlantIniTheWindowConnectsAndShowsTheLinkState() {
        if (!Broker::available())
            QSKIP("mosquitto is not installed (tools/packages.sh lists it)");
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port, "laser/+/status");
        const int before = ownTcpSockets();

        WorkDir work;
        WorkDir::writePreference("language = english");
        QVERIFY(writePlantIni("[mqtt]\nurl = " + broker.url().toUtf8() + "\n"));

        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QTRY_COMPARE_WITH_TIMEOUT(
            label->text(), QStringLiteral("Plant link: connected to 127.0.0.1:%1").arg(broker.port),
            10000);
        QCOMPARE(ownTcpSockets(), before + 1);
        // The refresh pass feeds the status.
        const auto status = sub.collect(QStringLiteral("status"), 1);
        QCOMPARE(status.size(), size_t(1));
        QVERIFY(status[0].payload.contains("\"link\""));
    }

    void theHistorysEventsReachTheBrokerAndTheLinkTabShowsTheLine() {
        if (!Broker::available())
            QSKIP("mosquitto is not installed (tools/packages.sh lists it)");
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port, "laser/+/events");

        WorkDir work;
        WorkDir::writePreference("language = english");
        QVERIFY(writePlantIni("[mqtt]\nurl = " + broker.url().toUtf8() + "\n"));

        PtyPair pty;
        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("connected")), 10000);

        // Opening the port is a history event, and so goes to the broker.
        QVERIFY(fixture::openOnPty(window, pty));
        const auto events = sub.collect(QStringLiteral("events"), 1);
        QCOMPARE(events.size(), size_t(1));
        QVERIFY2(events[0].payload.contains("\"name\":\"opened\""), events[0].payload.constData());
        QVERIFY(events[0].payload.contains("\"category\":\"link\""));

        auto *diagnostics = window.findChild<diagnostics::Diagnostics *>();
        QVERIFY(diagnostics);
        diagnostics->showWindow();
        diagnostics::LinkTab *tab = diagnostics->window()->linkTab();
        diagnostics->window()->tabs()->setCurrentIndex(diagnostics::DiagnosticsWindow::LinkIndex);
        QCOMPARE(tab->valueText(diagnostics::LinkTab::PlantRow), label->text());
    }

    void aMalformedPlantIniShowsOneLineAndTheWindowWorks() {
        WorkDir work;
        WorkDir::writePreference("language = english");
        QVERIFY(writePlantIni("[mqtt]\nurl = ftp://example\n"));
        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Plant link off: config/plant.ini line 2: url must "
                                               "start with mqtt:// or mqtts://"));
        QTest::qWait(500);
        QCOMPARE(ownTcpSockets(), 0);
        SerialProbe::ticks(window, 400);
        QCOMPARE(SerialProbe::form(window)->stackedWidget->currentIndex(), 0);
    }

    void aPasswordInPlantIniIsNeverShown_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("said");
        const QByteArray unreachable = "[mqtt]\nurl = mqtt://127.0.0.1:9\nusername = u\n";
        QTest::newRow("typed after a colon") << unreachable + "password: Qz7Xk9Wv=x\n"
                                             << QStringLiteral("line 4: unknown key");
        QTest::newRow("in the url")
            << QByteArray("[mqtt]\nurl = mqtt://u:Qz7Xk9Wv@127.0.0.1\n")
            << QStringLiteral("line 2: url must not hold a user name or password");
        QTest::newRow("as the ca file")
            << QByteArray("[mqtt]\nurl = mqtts://127.0.0.1\nca_file = /Qz7Xk9Wv\n")
            << QStringLiteral("line 3: ca_file cannot be read");
        // Usable, and said once: the password goes out unencrypted.
        QTest::newRow("over plain mqtt") << unreachable + "password = Qz7Xk9Wv\n"
                                         << QStringLiteral("the password travels unencrypted");
    }
    void aPasswordInPlantIniIsNeverShown() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, said);
        WorkDir work;
        WorkDir::writePreference("language = english");
        QVERIFY(writePlantIni(ini));
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        PtyPair pty;
        auto window = std::make_unique<Serial>();
        window->show();
        auto *label = window->findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A usable file gets as far as a failed attempt, so the link has retried once at least.
        if (!label->text().startsWith(QStringLiteral("Plant link off")))
            QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("cannot reach")), 10000);
        QVERIFY(fixture::openOnPty(*window, pty)); // a row in the events table
        auto *diagnostics = window->findChild<diagnostics::Diagnostics *>();
        diagnostics->showWindow();
        diagnostics->window()->tabs()->setCurrentIndex(diagnostics::DiagnosticsWindow::LinkIndex);
        const QString linkTab =
            diagnostics->window()->linkTab()->valueText(diagnostics::LinkTab::PlantRow);
        QStringList statusBar;
        for (const QLabel *l : window->statusBar()->findChildren<QLabel *>())
            statusBar << l->text();
        window->findChild<history::Recorder *>()->flushNow();
        const QStringList events = eventTexts(QStringLiteral("log/history.sqlite"));
        window.reset();
        qInstallMessageHandler(previous);

        QVERIFY(!events.isEmpty());
        for (const QString &text : events + statusBar + messages + QStringList{linkTab})
            QVERIFY2(!text.contains(QStringLiteral("Qz7")) && !text.contains(QStringLiteral("Xk9")),
                     qPrintable(text));
        QVERIFY2(linkTab.contains(said), qPrintable(linkTab));
        QVERIFY2(statusBar.contains(linkTab), qPrintable(statusBar.join(QLatin1Char('|'))));
        const bool usable = !linkTab.startsWith(QStringLiteral("Plant link off"));
        QCOMPARE(messages.filter(QStringLiteral("unencrypted")).size(), usable ? 1 : 0);
    }
};

QTEST_MAIN(PlantWindowTest)
#include "plant_window_test.moc"
