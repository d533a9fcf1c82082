// The window and the plant link: without config/plant.ini the program holds no network socket
// and shows nothing new; with one it connects out and shows the link's line in the status bar.
#include "history/recorder.h"
#include "plant/plant_link.h"
#include "support/broker.h"
#include "support/tcp_sockets.h"
#include "support/window_fixture.h"
#include "ui/diagnostics/diagnostics_window.h"
#include "ui/diagnostics/tabs.h"

#include <QDir>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// A running broker on loopback, a subscriber to `filter` on it, and a fresh working directory
// whose config/plant.ini names the broker.
struct PlantSetup {
    explicit PlantSetup(const std::string &filter)
        : ready(broker.start() &&
                WorkDir::writeConfig(QStringLiteral("plant.ini"),
                                     "[mqtt]\nurl = " + broker.url().toUtf8() + "\n") &&
                WorkDir::writeConfig(QStringLiteral("language.gl"), "language = english")),
          sub(broker.port, filter) {}
    Broker broker;
    WorkDir work;
    bool ready;
    Subscriber sub;
};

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
        QCOMPARE(fixture::tcpSocketsOf(), 0);
        Serial window;
        window.show();
        // No link at all, and none after five refresh passes, where a link would publish.
        QCOMPARE(window.findChild<plant::PlantLink *>(), nullptr);
        SerialProbe::ticks(window, 1000);
        QCoreApplication::processEvents();
        QCOMPARE(fixture::tcpSocketsOf(), 0);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("plantLinkState")), nullptr);
        QVERIFY(!QDir(QStringLiteral("config")).exists(QStringLiteral("plant.ini")));
    }

    void withPlantIniTheWindowConnectsAndShowsTheLinkState() {
        SKIP_WITHOUT_BROKER();
        PlantSetup plant("laser/+/status");
        QVERIFY(plant.ready);
        const int before = fixture::tcpSocketsOf();

        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QTRY_COMPARE_WITH_TIMEOUT(
            label->text(),
            QStringLiteral("Plant link: connected to 127.0.0.1:%1").arg(plant.broker.port), 10000);
        QCOMPARE(fixture::tcpSocketsOf(), before + 1);
        // The refresh pass feeds the status.
        const auto status = plant.sub.collect(QStringLiteral("status"), 1);
        QCOMPARE(status.size(), size_t(1));
        QVERIFY(status[0].payload.contains("\"link\""));
    }

    void theHistorysEventsReachTheBrokerAndTheLinkTabShowsTheLine() {
        SKIP_WITHOUT_BROKER();
        PlantSetup plant("laser/+/events");
        QVERIFY(plant.ready);

        PtyPair pty;
        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("connected")), 10000);

        // Opening the port is a history event, and so goes to the broker.
        QVERIFY(fixture::openOnPty(window, pty));
        const auto events = plant.sub.collect(QStringLiteral("events"), 1);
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
        QVERIFY(WorkDir::writeConfig(QStringLiteral("plant.ini"), "[mqtt]\nurl = ftp://example\n"));
        Serial window;
        window.show();
        auto *label = window.findChild<QLabel *>(QStringLiteral("plantLinkState"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Plant link off: config/plant.ini line 2: url must "
                                               "start with mqtt:// or mqtts://"));
        // Off for good: no connection, not even after two refresh passes fed it the status.
        SerialProbe::ticks(window, 400);
        QCoreApplication::processEvents();
        QCOMPARE(window.findChild<plant::PlantLink *>()->report().state, plant::LinkState::Off);
        QCOMPARE(fixture::tcpSocketsOf(), 0);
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
        QVERIFY(WorkDir::writeConfig(QStringLiteral("plant.ini"), ini));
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
