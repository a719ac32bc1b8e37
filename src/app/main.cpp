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
#include "app/stop_requests.h"
#include "data/home.h"
#include "data/shipped_data.h"
#include "data/version.h"
#include "views/about_box.h"
#include "views/review_window.h"
#include "widgets/prompts.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// Test and measurement hooks print one line each on standard output.
void testLine(const QByteArray& text) {
    if (qEnvironmentVariableIsSet("VELMAR_TEST_HOOKS")) {
        std::printf("%s\n", text.constData());
        std::fflush(stdout);
    }
}

// Test hook: a line for every dialog that shows modally and for the progress
// dialog, so a test knows the state it is sending a signal into.
class DialogShownHook final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() &&
                (widget->isModal() || widget->inherits("velmar::views::ProgressDialog"))) {
                testLine(QByteArray("dialog shown: ") + widget->metaObject()->className());
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so that it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("velmar %s\n", velmar::kVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    velmar::app::setUpApplication(app);
    QApplication::setApplicationVersion(QString::fromLatin1(velmar::kVersion));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.velmar.Velmar"));

    QCommandLineParser parser;
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Velmar home folder"),
                                  QStringLiteral("DIR"));
    QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("save the window after the first race"),
                                        QStringLiteral("PNG"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption reviewShotOption(QStringLiteral("review-screenshot"),
                                        QStringLiteral("save the review window once it is filled"),
                                        QStringLiteral("PNG"));
    reviewShotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption screenshotsOption(
        QStringLiteral("screenshots"),
        QStringLiteral("save the pictures of the documentation into DIR"), QStringLiteral("DIR"));
    screenshotsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption raceShotsOption(QStringLiteral("race-screenshots"),
                                       QStringLiteral("save the window on every race into DIR"),
                                       QStringLiteral("DIR"));
    raceShotsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption exitOption(QStringLiteral("exit-after-first-race"),
                                  QStringLiteral("end once the first race is shown"));
    exitOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption exitHistoryOption(QStringLiteral("exit-after-history"),
                                         QStringLiteral("end once the history is attached"));
    exitHistoryOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption noHistoryOption(QStringLiteral("no-history"),
                                       QStringLiteral("start without the history database"));
    noHistoryOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(noHistoryOption);
    parser.addOption(homeOption);
    parser.addOption(screenshotOption);
    parser.addOption(reviewShotOption);
    parser.addOption(screenshotsOption);
    parser.addOption(raceShotsOption);
    parser.addOption(exitOption);
    parser.addOption(exitHistoryOption);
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
    // A new home starts with the standard data an installed program brings.
    if (const std::optional<std::filesystem::path> shipped = velmar::data::shippedDataFolder()) {
        if (const auto given = velmar::data::giveNewHomeStandardData(home, *shipped); !given) {
            QMessageBox::warning(nullptr, QStringLiteral("Velmar"),
                                 QStringLiteral("標準データをコピーできません: %1")
                                     .arg(velmar::widgets::qs(given.error().message)));
        }
    }

    // The splash: the about box without owner, painted once before the main
    // window is built; it goes when the main window becomes active.
    QPointer<velmar::views::AboutBox> splash =
        new velmar::views::AboutBox(velmar::views::AboutBox::Use::Splash);
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Before the history connects: its client's handlers are put aside then.
    velmar::app::StopRequests::install();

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
    new velmar::app::StopRequests(window);
    if (splash) {
        splash->releaseWhenActive(&window);
        // Where the main window never takes activation (no window manager),
        // the splash still goes once the start-up is done.
        QObject::connect(&window, &velmar::app::MainWindow::startupFinished, splash,
                         &QWidget::close);
        QObject::connect(&window, &velmar::app::MainWindow::aboutToClose, splash, &QWidget::close);
    }
    QObject::connect(&instance, &velmar::app::SingleInstance::activationRequested, &window,
                     &velmar::app::MainWindow::bringToFront);
    QObject::connect(&window, &velmar::app::MainWindow::activatedBySecondStart,
                     [] { testLine("activated by a second start"); });
    QObject::connect(&window, &velmar::app::MainWindow::startupFinished,
                     [] { testLine("started"); });
    if (qEnvironmentVariableIsSet("VELMAR_TEST_HOOKS")) {
        app.installEventFilter(new DialogShownHook(&app));
    }

    const QString screenshot = parser.value(screenshotOption);
    const QString screenshots = parser.value(screenshotsOption);
    const QString raceShots = parser.value(raceShotsOption);
    int status = 0;
    const bool exitAfterFirst = parser.isSet(exitOption) || !screenshot.isEmpty() ||
                                !screenshots.isEmpty() || !raceShots.isEmpty();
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
                if (!raceShots.isEmpty() && !velmar::app::saveRaceScreenshots(window, raceShots)) {
                    status = 1;
                }
                window.close();
            });
        });
    }
    if (parser.isSet(exitHistoryOption)) {
        // Ends once the history attached after the first race.
        QObject::connect(&window, &velmar::app::MainWindow::historyAttached, &window,
                         [&] { QTimer::singleShot(0, &window, [&] { window.close(); }); });
    }
    const QString reviewShot = parser.value(reviewShotOption);
    if (!reviewShot.isEmpty()) {
        // Opens the review once the history is attached, saves it when its
        // figures are shown, then ends.
        QObject::connect(&window, &velmar::app::MainWindow::historyAttached, &window, [&] {
            window.action(velmar::app::Command::Review)->trigger();
            auto* review = window.findChild<velmar::views::ReviewWindow*>();
            QObject::connect(review, &velmar::views::ReviewWindow::figuresShown, review,
                             [&, review] {
                                 QTimer::singleShot(200, &window, [&, review] {
                                     review->grab().save(reviewShot);
                                     window.close();
                                 });
                             });
        });
    }
    window.show();
    testLine("ready");
    const int ended = app.exec();
    return status != 0 ? status : ended;
}
