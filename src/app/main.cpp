// velmar: the desktop program.
//
//   velmar [--home DIR] [ARCHIVE.lzh]
//
// The home is --home, else $VELMAR_HOME, else ~/.local/share/velmar (see
// data/home.h). A second start while Velmar runs brings the running window to
// the front and ends.

#include "app/application.h"
#include "app/main_window.h"
#include "app/output_commands.h"
#include "app/screenshots.h"
#include "app/single_instance.h"
#include "data/home.h"
#include "views/about_box.h"
#include "widgets/prompts.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

// Test and measurement hooks print one line each on standard output.
void testLine(const char* text) {
    if (qEnvironmentVariableIsSet("VELMAR_TEST_HOOKS")) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    velmar::app::setUpApplication(app);

    QCommandLineParser parser;
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Velmar home folder"),
                                  QStringLiteral("DIR"));
    QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("save the window after the first race"),
                                        QStringLiteral("PNG"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption screenshotsOption(
        QStringLiteral("screenshots"),
        QStringLiteral("save the pictures of the documentation into DIR"), QStringLiteral("DIR"));
    screenshotsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption exitOption(QStringLiteral("exit-after-first-race"),
                                  QStringLiteral("end once the first race is shown"));
    exitOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption noHistoryOption(QStringLiteral("no-history"),
                                       QStringLiteral("start without the history database"));
    noHistoryOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addHelpOption();
    parser.addOption(noHistoryOption);
    parser.addOption(homeOption);
    parser.addOption(screenshotOption);
    parser.addOption(screenshotsOption);
    parser.addOption(exitOption);
    parser.addPositionalArgument(QStringLiteral("archive"), QStringLiteral("CNX archive (.lzh)"));
    parser.process(app);

    // Single instance: a second start only brings the first forward.
    velmar::app::SingleInstance instance(velmar::app::SingleInstance::defaultFolder());
    if (!instance.acquire()) {
        testLine("second instance: handed over");
        return 0;
    }

    const std::filesystem::path home =
        velmar::data::resolveHome(velmar::widgets::utf8(parser.value(homeOption)));
    if (const velmar::Status created = velmar::data::createHomeFolders(home); !created) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmar"),
                              QStringLiteral("フォルダを作成できません: %1\n%2")
                                  .arg(velmar::widgets::pathText(velmar::data::gapFolder(home)),
                                       velmar::widgets::qs(created.error().message)));
        return 1;
    }

    // The splash: the about box without owner, painted once before the main
    // window is built; it goes when the main window becomes active.
    QPointer<velmar::views::AboutBox> splash =
        new velmar::views::AboutBox(velmar::views::AboutBox::Use::Splash);
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    velmar::app::MainWindowOptions options;
    options.home = home;
    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) {
        options.archive = args.first();
    }
    options.developerIni = QApplication::applicationFilePath() + QStringLiteral(".ini");
    options.connectHistory = !parser.isSet(noHistoryOption);
    velmar::widgets::DialogPrompts prompts;
    velmar::app::MainWindow window(options, prompts);
    // Exports, printing, the pace and gap maps and the about box.
    new velmar::app::OutputCommands(window);
    if (splash) {
        splash->releaseWhenActive(&window);
        // Where the main window never takes activation (no window manager),
        // the splash still goes once the start-up is done.
        QObject::connect(&window, &velmar::app::MainWindow::startupFinished, splash,
                         &QWidget::close);
    }
    QObject::connect(&instance, &velmar::app::SingleInstance::activationRequested, &window,
                     &velmar::app::MainWindow::bringToFront);
    QObject::connect(&window, &velmar::app::MainWindow::activatedBySecondStart,
                     [] { testLine("activated by a second start"); });

    const QString screenshot = parser.value(screenshotOption);
    const QString screenshots = parser.value(screenshotsOption);
    int status = 0;
    const bool exitAfterFirst =
        parser.isSet(exitOption) || !screenshot.isEmpty() || !screenshots.isEmpty();
    if (exitAfterFirst) {
        // Ends once the start-up is done: the first race on screen, or the
        // empty window when there is no day.
        QObject::connect(&window, &velmar::app::MainWindow::startupFinished, &window, [&] {
            QTimer::singleShot(0, &window, [&] {
                if (!screenshot.isEmpty()) {
                    window.grab().save(screenshot);
                }
                if (!screenshots.isEmpty() && !velmar::app::saveScreenshots(window, screenshots)) {
                    status = 1;
                }
                window.close();
            });
        });
    }
    window.show();
    testLine("ready");
    const int ended = app.exec();
    return status != 0 ? status : ended;
}
