// Signals from outside end the real program as closing its main window does:
// SIGINT, SIGTERM and SIGHUP, sent while it is idle with a day and its
// history, while a modal message box is open, and while a day-wide run shows
// its progress (the run is cancelled first: no gap file). Each time the
// program ends by itself with status 0 and its settings written.

#include "tools/day_builder.h"
#include "tools/day_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>

#include <signal.h>

using namespace velmar;

namespace {

enum class State { Idle, MessageBox, Progress };

std::filesystem::path pathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

bool waitForLine(QProcess& process, const QByteArray& line, QByteArray& seen, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(line) && timer.elapsed() < timeoutMs) {
        process.waitForReadyRead(50);
        seen += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAllStandardOutput();
            break;
        }
    }
    return seen.contains(line);
}

tools::GeneratedDay generatedDay(int races, int runners) {
    tools::GenOptions options;
    options.date = "20261213";
    options.races = races;
    options.runners = runners;
    options.seed = 12;
    return tools::generateRaceDay(options);
}

} // namespace

Q_DECLARE_METATYPE(State)

class StopSignalTest : public QObject {
    Q_OBJECT
  private slots:
    void endsLikeClosingTheWindow_data();
    void endsLikeClosingTheWindow();
};

void StopSignalTest::endsLikeClosingTheWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<State>("state");
    const std::pair<const char*, int> signals_[] = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    const std::pair<const char*, State> states[] = {{"idle", State::Idle},
                                                    {"message box open", State::MessageBox},
                                                    {"progress dialog running", State::Progress}};
    for (const auto& [signalName, signal] : signals_) {
        for (const auto& [stateName, state] : states) {
            QTest::addRow("%s, %s", signalName, stateName) << signal << state;
        }
    }
}

void StopSignalTest::endsLikeClosingTheWindow() {
    QFETCH(int, signal);
    QFETCH(State, state);
    const QString bin = QDir(qEnvironmentVariable("VELMAR_BIN_DIR")).filePath("velmar");
    QVERIFY2(QFile::exists(bin), qPrintable(bin));
    QTemporaryDir runtime, config, dir;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto home = pathOf(dir.path()) / "home";
    std::filesystem::create_directories(home / "Data");

    QStringList args{"--home", QString::fromStdString(home.string())};
    QByteArray reached;
    if (state == State::Progress) {
        // A large day whose gap data are missing: its import runs them.
        const tools::GeneratedDay day = generatedDay(36, 18);
        QVERIFY(tools::writeStandardData(home / "Data", day, 12).ok());
        auto archives = tools::writeDayArchives(pathOf(dir.path()), day, tools::Generation::Vd2);
        QVERIFY(archives && !archives->empty());
        args << QString::fromStdString(archives->front().string());
        reached = "dialog shown: velmar::views::ProgressDialog";
    } else {
        const tools::GeneratedDay day = generatedDay(4, 10);
        QVERIFY(tools::writeDayFiles(home, day, tools::Generation::Vd2).ok());
        QVERIFY(tools::writeStandardData(home / "Data", day, 12).ok());
        reached = "started";
        if (state == State::MessageBox) {
            // An archive that is not one: its import tells so in a message box.
            const QString junk = QDir(dir.path()).filePath("hz261220.lzh");
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an archive");
            f.close();
            args << junk;
            reached = "dialog shown: QMessageBox";
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("VELMAR_TEST_HOOKS", "1");
    env.remove("VELMAR_HOME");
    QProcess velmar;
    velmar.setProcessEnvironment(env);
    velmar.start(bin, args);
    QByteArray out;
    QVERIFY2(waitForLine(velmar, reached, out, 60000), out.constData());
    const QString settings = QDir(config.path()).filePath("qv.conf");
    QVERIFY(!QFile::exists(settings));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(::kill(pid_t(velmar.processId()), signal), 0);
    // Generous: the program is expected to end well within two seconds.
    QVERIFY2(velmar.waitForFinished(15000), out.constData());
    qInfo("ended %lld ms after the signal", static_cast<long long>(timer.elapsed()));
    QCOMPARE(velmar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velmar.exitCode(), 0);

    // Closed as by the user: the window's settings are written.
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("[frmMain]"));
    if (state == State::Progress) {
        // The run was cancelled: a cancelled creation writes no gap file.
        QVERIFY(std::filesystem::exists(home / "cnx_uma.vd2"));
        QVERIFY(std::filesystem::is_empty(home / "Gap"));
    }
}

QTEST_GUILESS_MAIN(StopSignalTest)
#include "stop_signal_test.moc"
