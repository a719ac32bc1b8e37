// The output commands of the main window: the day-wide exports behind the
// progress dialog (cancel, overwrite question, a malformed race), printing to
// a PDF file, the print title block, the pace map and the about box.

#include "app_fixture.h"
#include "support/files.h"

#include "app/day_run_presenter.h"
#include "app/output_commands.h"
#include "app/print_sheet.h"
#include "bets/bet_text.h"
#include "data/sjis.h"
#include "present/bet_panel.h"
#include "present/newsletter_grid.h"
#include "present/sheet_lines.h"
#include "session/newsletter.h"
#include "views/about_box.h"
#include "views/detail_window.h"
#include "views/pace_map_window.h"
#include "views/progress_dialog.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

using namespace velmar;
using namespace velmar::apptest;

namespace {

// Opens in binary mode so the "\r\n" pairs in the test data reach the disk unchanged, and
// truncates so each call replaces the whole file.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Splits on CRLF only: "a\r\nb\r\n" gives {"a", "b"} with no empty last entry, because the loop
// ends once start reaches the end; "a\r\n\r\nb" gives {"a", "", "b"}; an empty string gives no
// lines; a lone "\n" stays inside its line.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

// The tests use members of the privately inherited fixture: home_ and homeDir_ for the day's
// folder, prompts_ for queued dialog answers and recorded requests, and startWindow with the
// window lookups.
class OutputCommandsTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    // Qt Test calls init before every test function and before every data row, so each case starts
    // with the fixture reset.
    void init() { resetFixture(); }

    void indexExportCancelledAfterThirdRace();
    void overwriteCancelLeavesTheFile();
    void malformedRaceStopsTheRunAndRestoresWindows();
    void printsTitleAndGridToPdf();
    void paceMapColours_data();
    void paceMapColours();
    void paceMapNudgeAndWindow();
    void paceMapClosingStoresSettings_data();
    void paceMapClosingStoresSettings();
    void aboutBoxShapeAndFade();
    void gapMapCreatedShownAndExported();
    void bulkFileOnlyInDeveloperMode();
    void newsletterPassWritesThePage();
    void paceMapPrintsOnePage();
    void aboutBoxGoesWhenInactive();
};

void OutputCommandsTest::indexExportCancelledAfterThirdRace() {
    // With this day's six races the gauge reads 50 once the third race is done (the newsletter
    // test sees 17, 33, 50, 67, 83, 100 for the same day), which is where the abort click below
    // lands.
    writeDay(home_, "20261213", 6, 10);
    auto w = startWindow(true);
    QVERIFY(w);
    w->predictRace(4);
    w->showDetail(5, true);
    QVERIFY(detailWindow(*w)->isVisible());
    w->action(app::Command::BetDetails)->trigger();
    QVERIFY(betDetailWindow(*w)->isVisible());
    w->action(app::Command::PaceMap)->trigger();
    QVERIFY(paceMap(*w) && paceMap(*w)->isVisible());

    const QString target = QDir(homeDir_->path()).filePath("day.idx");
    // The next save dialog receives this path as the user's choice.
    prompts_.saveAnswers << target;
    // The abort button is pressed once the third race is done; the run
    // stops before the fourth.
    bool mainHiddenDuringRun = false;
    // The lambda runs when the dialog opens. It records whether the main, detail, bet detail and
    // pace map windows are all hidden and the session reports the dialog as shown.
    connect(&w->dayRuns(), &app::DayRunPresenter::progressOpened, this,
            [&](views::ProgressDialog* dialog) {
                mainHiddenDuringRun = !w->isVisible() && !detailWindow(*w)->isVisible() &&
                                      !betDetailWindow(*w)->isVisible() &&
                                      !paceMap(*w)->isVisible() && w->session().progressShown();
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Velmar"));
                QCOMPARE(dialog->abortButton()->text(), QStringLiteral("中止する(&A)"));
                // The dialog is the context object, so this connection goes away with the dialog
                // and cannot fire during a later run.
                connect(dialog->gauge(), &QProgressBar::valueChanged, dialog, [dialog](int v) {
                    if (v == 50) {
                        QTest::mouseClick(dialog->abortButton(), Qt::LeftButton);
                    }
                });
            });
    // The checks right after this line read the finished file, so the whole run, including the
    // abort, completes before trigger returns.
    w->action(app::Command::IndexFile, app::Menu::Output)->trigger();

    QCOMPARE(prompts_.saveRequests.size(), 1);
    // The suggested name is "qv" plus the date as yymmdd: 20261213 gives qv261213.idx.
    QCOMPARE(QFileInfo(prompts_.saveRequests[0].start).fileName(), QStringLiteral("qv261213.idx"));
    QCOMPARE(prompts_.saveRequests[0].filter, QStringLiteral("外部指数ファイル(*.idx)"));
    QVERIFY(mainHiddenDuringRun);
    // The file's first line is the "QV" header, and each later line is one runner's record.
    const std::vector<std::string> lines = crlfLines(testing::readBytes(pathOf(target)));
    QVERIFY(!lines.empty());
    QCOMPARE(lines.front(), std::string("QV"));
    std::set<std::string> races;
    for (size_t i = 1; i < lines.size(); ++i) {
        // venue, date, race number: the race is the first three fields.
        const size_t third = lines[i].find(',', lines[i].find(',') + 1);
        races.insert(lines[i].substr(0, lines[i].find(',', third + 1)));
    }
    QCOMPARE(races.size(), size_t(3));
    // One header line plus ten runner lines for each of the three races done before the abort.
    QCOMPARE(lines.size(), size_t(1 + 3 * 10));
    // Everything as before: the remembered race, the detail window on its
    // horse, the pace map, no progress dialog left.
    QCOMPARE(w->session().currentRace().value_or(-1), 4);
    QVERIFY(w->isVisible());
    QVERIFY(detailWindow(*w)->isVisible());
    QCOMPARE(detailWindow(*w)->runnerList()->currentIndex(), 4);
    QVERIFY(betDetailWindow(*w)->isVisible());
    QCOMPARE(betDetailWindow(*w)->statusText(),
             qs(bets::betText(*w->session().prediction(), w->session().day().texts(4)).title));
    QVERIFY(paceMap(*w)->isVisible());
    QVERIFY(!w->session().progressShown());
    QVERIFY(views::ProgressDialog::current() == nullptr);
}

void OutputCommandsTest::overwriteCancelLeavesTheFile() {
    writeDay(home_, "20261213", 3, 8);
    auto w = startWindow(true);
    QVERIFY(w);
    // Each case pairs an output command with the file name the save dialog returns for it.
    struct Case {
        app::Command command;
        const char* file;
    };
    for (const Case& c :
         {Case{app::Command::CsvFile, "a.csv"}, Case{app::Command::IndexFile, "a.idx"},
          Case{app::Command::BetFile, "kaime.kmi"}}) {
        // Each command gets its own file, so one command's pass leaves nothing behind for the
        // next.
        const std::filesystem::path target = home_ / c.file;
        writeBytes(target, "earlier content\r\n");
        // The spy is made anew on every pass, so its count covers only this command.
        QSignalSpy opened(&w->dayRuns(), &app::DayRunPresenter::progressOpened);
        prompts_.questions.clear();
        prompts_.saveAnswers << pathText(target);
        // No answer is queued in prompts_.answers for this question. The test expects the file
        // untouched and no progress dialog, so the question counts as declined.
        w->action(c.command, app::Menu::Output)->trigger();
        QCOMPARE(prompts_.questions,
                 QStringList{
                     QStringLiteral("同名のファイルが存在します。上書きしてもよろしいですか？")});
        QCOMPARE(testing::readBytes(target), std::string("earlier content\r\n"));
        QCOMPARE(opened.count(), 0);
        // Yes replaces it.
        prompts_.saveAnswers << pathText(target);
        // Yes for the overwrite question, so this trigger runs the export and replaces the file.
        prompts_.answers << true;
        w->action(c.command, app::Menu::Output)->trigger();
        QVERIFY(testing::readBytes(target) != "earlier content\r\n");
        // A new file is written without a question.
        std::filesystem::remove(target);
        prompts_.questions.clear();
        prompts_.saveAnswers << pathText(target);
        w->action(c.command, app::Menu::Output)->trigger();
        QVERIFY(prompts_.questions.isEmpty());
        QVERIFY(std::filesystem::exists(target));
    }
    // Each of the three passes uses exactly one queued Yes.
    QVERIFY(prompts_.answers.isEmpty());
}

void OutputCommandsTest::malformedRaceStopsTheRunAndRestoresWindows() {
    writeDay(home_, "20261213", 6, 10);
    // RunnerCount of the fifth race is not a number.
    const std::filesystem::path races = home_ / "cnx_den1.vd2";
    std::vector<std::string> lines = crlfLines(testing::readBytes(races));
    QVERIFY(lines.size() >= 6);
    // lines[4] is the file's fifth line. Its two characters at offset 336 become "1x", which makes
    // the field unreadable as a number.
    lines[4].replace(336, 2, "1x");
    std::string joined;
    // Every line gets its CRLF back, the last one too, so only the edited field differs from the
    // generated file.
    for (const auto& l : lines) {
        joined += l + "\r\n";
    }
    writeBytes(races, joined);

    auto w = startWindow(true);
    QVERIFY(w);
    w->predictRace(1);
    w->showDetail(3, true);
    const std::filesystem::path target = home_ / "day.csv";
    writeBytes(target, "earlier content\r\n");
    prompts_.saveAnswers << pathText(target);
    // Overwrite is accepted, so the run starts and then stops at the bad race. The existing file
    // still keeps its content, which shows nothing is written once a race fails.
    prompts_.answers << true;
    prompts_.messages.clear();
    w->action(app::Command::CsvFile, app::Menu::Output)->trigger();
    // The failure arrives as exactly one message, not as one message for each remaining race.
    QCOMPARE(prompts_.messages.size(), 1);
    // The message names the file line, the race and the bad value.
    QVERIFY2(prompts_.messages.front().contains(QStringLiteral("5 行目")) &&
                 prompts_.messages.front().contains(QStringLiteral("1x")),
             qPrintable(prompts_.messages.front()));
    QCOMPARE(testing::readBytes(target), std::string("earlier content\r\n"));
    QCOMPARE(w->session().currentRace().value_or(-1), 1);
    QVERIFY(w->isVisible());
    QVERIFY(detailWindow(*w)->isVisible());
    // showDetail takes a 1-based horse, so showDetail(3) leaves list index 2 selected, just as
    // showDetail(5) gave index 4 in the first test.
    QCOMPARE(detailWindow(*w)->runnerList()->currentIndex(), 2);
    QVERIFY(!w->session().progressShown());
    QVERIFY(views::ProgressDialog::current() == nullptr);
}

void OutputCommandsTest::printsTitleAndGridToPdf() {
    // Without pdftotext the test fails instead of being skipped.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) reads the printed PDF back");
    writeDay(home_, "20261213", 12, 14, 11);
    auto w = startWindow(true);
    QVERIFY(w);
    // A race from 9R on with bets: all three columns.
    int race = -1;
    // The race < 0 condition stops the loop at the first race that has a marked horse, a race
    // number of at least 9 and trifecta bets, so that race's prediction stays current for the
    // checks below.
    for (int k = 0; k < w->session().day().raceCount && race < 0; ++k) {
        w->predictRace(k);
        const engine::Prediction& p = *w->session().prediction();
        if (p.markedHorses[0] > 0 && p.raceNo >= 9 &&
            !present::betPanel(p).trifecta.title.empty()) {
            race = k;
        }
    }
    QVERIFY2(race >= 0, "no race with trifecta bets in the generated day");

    // No printer: the message, nothing printed.
    prompts_.printers << [] { return std::unique_ptr<QPrinter>(); };
    prompts_.messages.clear();
    w->action(app::Command::Print, app::Menu::Output)->trigger();
    QCOMPARE(prompts_.messages, QStringList{QString::fromUtf8(app::kNoPrinterMessage)});

    const QString pdf = QDir(homeDir_->path()).filePath("sheet.pdf");
    prompts_.printers << RecordingPrompts::pdfPrinter(pdf);
    w->action(app::Command::Print, app::Menu::Output)->trigger();
    // Both attempts, the failed one and the PDF one, ask for a printer through the dialog choice.
    QCOMPARE(prompts_.printerRequests,
             (QList<widgets::PrinterChoice>{widgets::PrinterChoice::Dialog,
                                            widgets::PrinterChoice::Dialog}));
    QVERIFY(QFileInfo::exists(pdf));
    QProcess p;
    // -layout keeps the page's columns, and "-" sends the text to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const engine::Prediction& pred = *w->session().prediction();
    // Layout mode pads with spaces, so comparisons drop both ASCII spaces and U+3000 ideographic
    // spaces. The lambda takes its QString by value, so remove works on a copy.
    auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QChar(0x3000)); };
    const QString all = squeezed(text);
    QVERIFY2(all.contains(squeezed(qs(pred.titleText1))), qPrintable(text.left(400)));
    QVERIFY(all.contains(squeezed(qs(pred.titleText2))));
    static const char* const patterns[] = {"", "パターン⇒本命", "パターン⇒順当", "パターン⇒波乱",
                                           "パターン⇒大穴"};
    // The pattern line is looked up by the prediction's racePattern used as an index into the
    // table.
    QVERIFY(all.contains(QString::fromUtf8(patterns[int(pred.racePattern)])));
    for (const std::string& line : present::printTitleLines(pred)) {
        QVERIFY2(all.contains(squeezed(qs(line))), line.c_str());
    }
    // The grid's cells as text: the horse names of the race.
    QVERIFY(all.contains(squeezed(qs(pred.runners[0].horseName))));

    // Where the words stand on the first page (points): the title at the
    // left margin below the header area, in a larger font than the grid's.
    QProcess bbox;
    // -bbox gives an HTML list of word boxes in points, and "-l 1" limits it to the first page.
    bbox.start(pdftotext, {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                           QStringLiteral("-")});
    QVERIFY(bbox.waitForFinished(60000));
    const QString boxes = QString::fromUtf8(bbox.readAllStandardOutput());
    // Captures xMin, yMin, xMax and yMax, then the word's text, from each word element.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<QPair<QRectF, QString>> words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        // The rectangle is built from its top-left and bottom-right corners.
        words.append({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                      m.captured(5)});
    }
    QVERIFY(!words.isEmpty());
    // Returns the box height of the first word with exactly this text, or -1 when none matches.
    // The check that follows rejects the -1.
    auto heightOf = [&words](const QString& text) {
        for (const auto& [box, t] : words) {
            if (t == text) {
                return box.height();
            }
        }
        return -1.0;
    };
    // The page starts with the title's first word.
    const QString firstTitleWord = words.first().second;
    QVERIFY2(qs(pred.titleText1).startsWith(firstTitleWord), qPrintable(firstTitleWord));
    const double titleHeight = heightOf(firstTitleWord);
    // The reference word from the grid, used to compare the two font sizes.
    const double gridHeight = heightOf(QStringLiteral("枠"));
    QVERIFY2(titleHeight > 0 && gridHeight > 0, qPrintable(firstTitleWord));
    // Title and grid fonts stand at 15 to 12, so the heights must agree with 1.25 to within 0.05:
    // 15 pt against 12 pt boxes gives exactly 1.25.
    QVERIFY2(qAbs(titleHeight / gridHeight - 15.0 / 12.0) < 0.05,
             qPrintable(QStringLiteral("%1 / %2").arg(titleHeight).arg(gridHeight)));
    // The on-screen grid width in pixels, counting visible columns only, which the print scale is
    // derived from.
    int gridWidth = 0;
    for (int c = 0; c < w->grid()->columnCount(); ++c) {
        gridWidth += w->grid()->isColumnHidden(c) ? 0 : w->grid()->columnWidth(c);
    }
    const QRectF paper =
        RecordingPrompts::pdfPrinter(pdf)()->pageLayout().paintRect(QPageLayout::Point);
    // Screen pixels go to points at 72/96 unless the grid plus 100 pixels of margin would not fit.
    // For example, a 523-point-wide area and a 900-pixel grid give min(0.75, 523/1000) = 0.523.
    const double scale = std::min(72.0 / 96.0, paper.width() / (gridWidth + 100));
    double left = 1e9;
    double top = 1e9;
    for (const auto& [box, t] : words) {
        left = std::min(left, box.left());
        top = std::min(top, box.top());
    }
    // The leftmost word must sit 50 scaled pixels inside the printable area, within 2 points.
    QVERIFY2(qAbs(left - (paper.left() + 50 * scale)) < 2.0, qPrintable(QString::number(left)));
    // The topmost word sits at least 80 scaled pixels down, the header area's height, and less
    // than 6 points below that.
    QVERIFY2(top - paper.top() >= 80 * scale && top - paper.top() < 80 * scale + 6,
             qPrintable(QString::number(top)));
}

void OutputCommandsTest::paceMapColours_data() {
    QTest::addColumn<int>("runners");
    QTest::addColumn<QStringList>("colours");
    // Nine runners use nine base colours, and the 5-runner row below is these colours' first five.
    QTest::newRow("9") << 9
                       << QString("#ffffff #000000 #ff0000 #0000ff #ffff00 #008000 #ff9900 "
                                  "#ff33ff #ffccff")
                              .split(' ');
    QTest::newRow("16") << 16
                        << QString("#ffffff #dddddd #000000 #666666 #ff3300 #bb0000 #0000ff "
                                   "#00ffff #ffff00 #cccc00 #008000 #99ff66 #ff6600 #ffbb00 "
                                   "#ff33ff #ffccff")
                               .split(' ');
    QTest::newRow("18") << 18
                        << QString("#ffffff #dddddd #000000 #666666 #ff3300 #bb0000 #0000ff "
                                   "#00ffff #ffff00 #cccc00 #008000 #99ff66 #ff6600 #ffaa00 "
                                   "#ffcc99 #ff33ff #ffccff #dd00dd")
                               .split(' ');
    // With three runners every point is black.
    QTest::newRow("3: black") << 3 << QString("#000000 #000000 #000000").split(' ');
    QTest::newRow("5: first five")
        << 5 << QString("#ffffff #000000 #ff0000 #0000ff #ffff00").split(' ');
}

void OutputCommandsTest::paceMapColours() {
    QFETCH(int, runners);
    QFETCH(QStringList, colours);
    QStringList got;
    for (const QColor& c : views::paceMapColors(runners)) {
        got << c.name();
    }
    QCOMPARE(got, colours);
    // Only the 18-runner palette is checked for distinct entries: all 18 colours differ.
    if (runners == 18) {
        QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), 18);
    }
}

void OutputCommandsTest::paceMapNudgeAndWindow() {
    // Occupied places push a point right and down, starting over after each move.
    std::vector<std::string> occupied;
    // The first call on an empty list returns the point unchanged and records it as "1,1".
    QCOMPARE(views::nudgePoint(1, 1, false, occupied), std::make_pair(1.0, 1.0));
    views::nudgePoint(1, 1, false, occupied);
    views::nudgePoint(1, 1, false, occupied);
    // Each repeat of the same point steps 0.1 right and 0.1 down until it reaches a free place,
    // and records that place. Numbers are written in their shortest form, "1" and not "1.0".
    QCOMPARE(occupied, (std::vector<std::string>{"1,1", "1.1,0.9", "1.2,0.8"}));
    std::vector<std::string> pattern{"2,2"};
    views::nudgePoint(2, 2, true, pattern);
    // With the flag set, a single occupied "2,2" moves the point 0.2 in each direction, to
    // "2.2,1.8".
    QCOMPARE(pattern.back(), std::string("2.2,1.8"));

    writeDay(home_, "20261213", 3, 9);
    auto w = startWindow(true);
    QVERIFY(w);
    w->action(app::Command::PaceMap)->trigger();
    views::PaceMapWindow* map = paceMap(*w);
    QVERIFY(map);
    QCOMPARE(map->windowTitle(), QStringLiteral("展開マップ"));
    const engine::Prediction& p = *w->session().prediction();
    // The map has 18 name labels, and only the first runners.size() are visible. isVisibleTo
    // checks this relative to the map, whether or not its window is on screen.
    for (int i = 0; i < 18; ++i) {
        QCOMPARE(map->nameLabel(i)->isVisibleTo(map), i < int(p.runners.size()));
    }
    QCOMPARE(map->nameLabel(0)->text(), qs(" 1 " + p.runners[0].horseName));
    // Every runner with a win chance is plotted.
    const auto withChance = std::count_if(p.runners.begin(), p.runners.end(),
                                          [](const auto& r) { return r.winChance.has_value(); });
    QVERIFY(withChance > 0);
    // Both counts are cast to long so QCOMPARE sees one type.
    QCOMPARE(static_cast<long>(map->chart()->points().size()), static_cast<long>(withChance));
    // Another race replaces the legend at once.
    w->predictRace(1);
    QCOMPARE(map->nameLabel(0)->text(),
             qs(" 1 " + w->session().prediction()->runners[0].horseName));
}

// Every way of closing the pace map stores its place and the pattern switch
// (toggled by a right click on the chart), and the next one opens with them.
void OutputCommandsTest::paceMapClosingStoresSettings_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("閉じる button") << "button";
    QTest::newRow("window close") << "close";
}

void OutputCommandsTest::paceMapClosingStoresSettings() {
    QFETCH(QString, how);
    writeDay(home_, "20261213", 1, 9);
    auto w = startWindow(true);
    QVERIFY(w);
    w->action(app::Command::PaceMap)->trigger();
    // QPointer turns null when the window is deleted, which is how the closing is detected.
    QPointer<views::PaceMapWindow> map = paceMap(*w);
    QVERIFY(map);
    QVERIFY(QTest::qWaitForWindowExposed(map));
    map->move(123, 77);
    QVERIFY(!map->patternSwitch()->isChecked());
    // A right click on the chart toggles the pattern switch. It is stored as ShowPattern below.
    QTest::mouseClick(map->chart(), Qt::RightButton);
    QVERIFY(map->patternSwitch()->isChecked());
    if (how == "esc") {
        QTest::keyClick(map, Qt::Key_Escape);
    } else if (how == "button") {
        map->closeButton()->click();
    } else {
        map->close();
    }
    // Every way of closing deletes the window, possibly later, so QTRY polls until the pointer is
    // cleared.
    QTRY_VERIFY(!map);
    QTRY_VERIFY(paceMap(*w) == nullptr);
    // The settings are read back from the native user-scope store under "qv", group frmGraph.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qv"));
    QCOMPARE(s.value("frmGraph/Left").toInt(), 123);
    QCOMPARE(s.value("frmGraph/Top").toInt(), 77);
    QCOMPARE(s.value("frmGraph/ShowPattern").toBool(), true);

    w->action(app::Command::PaceMap)->trigger();
    QVERIFY(paceMap(*w));
    // The next map opens at the stored position with the switch still on.
    QCOMPARE(paceMap(*w)->pos(), QPoint(123, 77));
    QVERIFY(paceMap(*w)->patternSwitch()->isChecked());
}

void OutputCommandsTest::aboutBoxShapeAndFade() {
    // The product name is drawn large: its ink (the name's colour, above
    // the notice lines) spans most of its 56-pixel band.
    {
        // Converted to RGB32 so the pixel reads compare exactly against qRgb.
        const QImage picture = views::aboutPicture().convertToFormat(QImage::Format_RGB32);
        int top = -1;
        int bottom = -1;
        // Each row stops at its first pixel in the name colour. top keeps the first such row and
        // bottom the last, so bottom - top + 1 is the height of the name's ink in rows.
        for (int y = 10; y < 92; ++y) { // below the card's outline
            for (int x = 20; x < 390; ++x) {
                if (picture.pixel(x, y) == qRgb(0x8B, 0x2E, 0x16)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        QVERIFY(top >= 14);
        QVERIFY2(bottom - top + 1 >= 30, qPrintable(QString::number(bottom - top + 1)));
    }
    auto* about = new views::AboutBox(views::AboutBox::Use::About);
    QPointer<views::AboutBox> guard(about);
    // The about box has a fixed size of 410 by 180.
    QCOMPARE(about->size(), QSize(410, 180));
    // Shaped: the corners are cut off, the middle is inside.
    QVERIFY(about->shape().contains(QPoint(205, 90)));
    QVERIFY(!about->shape().contains(QPoint(0, 0)));
    QVERIFY(!about->shape().contains(QPoint(0, 179)));
    // The timer interval is 1 ms, and the box starts fully transparent.
    QCOMPARE(about->timer()->interval(), 1);
    QCOMPARE(about->alpha(), 0);
    QList<int> steps;
    // The timer is started only so isActive can serve as the loop's exit. fadeStep is called by
    // hand, and the 40-step cap keeps a timer that never stops from looping forever.
    about->timer()->start();
    while (about->timer()->isActive() && steps.size() < 40) {
        about->fadeStep();
        steps << about->alpha();
    }
    QList<int> expected;
    // Each step adds 20: 20, 40 … 240 is twelve steps. The thirteenth is clamped to 255, and the
    // timer stops there.
    for (int v = 20; v < 255; v += 20) {
        expected << v;
    }
    expected << 255;
    QCOMPARE(steps, expected);
    QVERIFY(!about->timer()->isActive());
    // A picture that is all transparent leaves no runs.
    QImage blank(8, 4, QImage::Format_RGB32);
    blank.fill(Qt::magenta);
    // Pixels in the key colour count as transparent, so an image filled with that colour yields an
    // empty region.
    QVERIFY(views::regionOfPicture(blank, QColor(Qt::magenta).rgb()).isEmpty());
    // A click closes and frees it.
    about->show();
    // A click in the middle closes the box, and it is deleted, which clears guard.
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(205, 90));
    QTRY_VERIFY(guard.isNull());
}

void OutputCommandsTest::gapMapCreatedShownAndExported() {
    writeDay(home_, "20261213", 12, 16, 5);
    auto w = startWindow(true);
    QVERIFY(w);
    w->predictRace(2);
    // The gap file is named after the date as yymmdd inside the Gap folder. It is removed so the
    // first click finds it missing.
    const std::filesystem::path gapFile = home_ / "Gap" / "261213.gap";
    std::filesystem::remove(gapFile);

    // Declined: nothing is created, nothing shown.
    toolButton(*w, 8)->click();
    QCOMPARE(prompts_.questions.size(), 1);
    QVERIFY(prompts_.questions.front().startsWith(
        QStringLiteral("2026年12月13日のGAPデータがありません。")));
    QVERIFY(!std::filesystem::exists(gapFile));
    QVERIFY(gapMap(*w) == nullptr);

    // Accepted: the day is run behind the progress dialog, the file written
    // and shown; the race shown before is shown again.
    prompts_.answers << true;
    QSignalSpy opened(&w->dayRuns(), &app::DayRunPresenter::progressOpened);
    toolButton(*w, 8)->click();
    // The file is built by exactly one run behind the progress dialog.
    QCOMPARE(opened.count(), 1);
    QVERIFY(std::filesystem::exists(gapFile));
    QCOMPARE(w->session().currentRace().value_or(-1), 2);
    views::GapMapWindow* map = gapMap(*w);
    QVERIFY(map && map->isVisible());
    QCOMPARE(map->windowTitle(), QStringLiteral("2026年12月13日の単勝GAPホースMAP"));
    const std::vector<std::string> lines = crlfLines(testing::readBytes(gapFile));
    QVERIFY2(!lines.empty(), "the generated day has gap horses");
    // One grid row for each line of the gap file.
    QCOMPARE(map->grid()->rowCount(), int(lines.size()));
    // The size rule is the frame's, and the window opens centred for it.
    const QSize frame(456, 18 * int(lines.size()) + 115);
    QCOMPARE(map->frameSize(), frame);
    QVERIFY(map->frameSize() != map->size()); // the platform draws a frame
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The frame is centred on the primary screen with integer halves: on a 1920 by 1080 screen a
    // 456 by 295 frame goes to (732, 393).
    QCOMPARE(map->pos(), QPoint(screen.width() / 2 - frame.width() / 2,
                                screen.height() / 2 - frame.height() / 2));
    // The second command shows the file without asking again.
    prompts_.questions.clear();
    toolButton(*w, 8)->click();
    QVERIFY(prompts_.questions.isEmpty());
    // The file already exists, so the count stays at 1 and no new run starts.
    QCOMPARE(opened.count(), 1);

    // The links: a race label predicts its race, a horse opens its detail.
    emit map->grid()->anchorClicked(0, 1, QStringLiteral("4"));
    QCOMPARE(w->session().currentRace().value_or(-1), 4);
    emit map->grid()->anchorClicked(0, 2, QStringLiteral("5,3"));
    QCOMPARE(w->session().currentRace().value_or(-1), 5);
    QVERIFY(detailWindow(*w)->isVisible());
    QCOMPARE(detailWindow(*w)->runnerList()->currentIndex(), 2);
    // Drawing: text cells black on white, a silver line above each later venue.
    QCOMPARE(map->grid()->cellStyle(0, 0).background, QColor(Qt::white));
    for (int r = 1; r < map->grid()->rowCount(); ++r) {
        const QString venue = map->grid()->cell(r, 0);
        // A row whose venue cell is neither empty nor a single space starts a new venue, and only
        // such rows have a top border on column 1.
        const bool newVenue = !venue.isEmpty() && venue != QStringLiteral(" ");
        QCOMPARE(map->grid()->cellBorder(r, 1).top, newVenue);
    }
    QVERIFY(!map->grid()->cellBorder(0, 1).top);

    // The bulk win/place file: two lines per listed horse.
    const std::filesystem::path kmi = home_ / "gap.kmi";
    prompts_.saveAnswers << pathText(kmi);
    map->bulkBetButton()->click();
    QCOMPARE(prompts_.saveRequests.last().filter,
             QStringLiteral("CorvaneVantageシリーズ 買い目ファイル(*.kmi)"));
    const std::vector<std::string> bets = crlfLines(testing::readBytes(kmi));
    // Two lines for each line of the gap file. The first of each pair has '0' at position 12 and
    // the second '1', with the first twelve characters the same and the date at positions 2 to 9.
    QCOMPARE(bets.size(), 2 * lines.size());
    for (size_t i = 0; i + 1 < bets.size(); i += 2) {
        QCOMPARE(bets[i].size(), size_t(19));
        QCOMPARE(bets[i].substr(2, 8), std::string("20261213"));
        QCOMPARE(bets[i][12], '0');
        QCOMPARE(bets[i + 1][12], '1');
        QCOMPARE(bets[i].substr(0, 12), bets[i + 1].substr(0, 12));
    }
}

void OutputCommandsTest::bulkFileOnlyInDeveloperMode() {
    writeDay(home_, "20261213", 12, 14, 11);
    const QString ini = QDir(homeDir_->path()).filePath("velmar.ini");
    // The same command runs once with developer mode off and once with it on, each time with a new
    // window reading the rewritten ini.
    for (bool developer : {false, true}) {
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(developer ? "[Option]\nDeveloperMode=1\n" : "[Option]\nDeveloperMode=0\n");
        }
        auto w = startWindow(true, ini);
        QVERIFY(w);
        // A fresh recorder, so saveRequests counts only this pass.
        prompts_ = RecordingPrompts{};
        const std::filesystem::path target = home_ / "bulk.kmi";
        prompts_.saveAnswers << pathText(target);
        w->action(app::Command::BulkFile, app::Menu::Output)->trigger();
        // With developer mode off the command opens no save dialog and writes nothing.
        QCOMPARE(prompts_.saveRequests.size(), developer ? 1 : 0);
        QCOMPARE(std::filesystem::exists(target), developer);
        if (developer) {
            QCOMPARE(prompts_.saveRequests[0].filter, QStringLiteral("買い目一括ファイル(*.kmi)"));
            QCOMPARE(QFileInfo(prompts_.saveRequests[0].start).fileName(),
                     QStringLiteral("qv261213.kmi"));
            const std::vector<std::string> lines = crlfLines(testing::readBytes(target));
            QVERIFY(!lines.empty());
            // rfind with position 0 tests that the first line starts with "'rank=".
            QVERIFY(lines.front().rfind("'rank=", 0) == 0);
        }
    }
}

void OutputCommandsTest::newsletterPassWritesThePage() {
    writeDay(home_, "20261213", 6, 10);
    auto w = startWindow(true);
    QVERIFY(w);
    w->predictRace(3);
    w->showDetail(2, true);
    // A scratch file that the successful pass removes. A cancelled folder choice leaves it in
    // place.
    writeBytes(home_ / "tk.tmp", "x");
    QSignalSpy opened(&w->dayRuns(), &app::DayRunPresenter::progressOpened);
    QList<int> gauge;
    // -1 never matches a gauge value, so nothing aborts until abortAt is set. The lambdas capture
    // it by reference and see the later change.
    int abortAt = -1;
    connect(&w->dayRuns(), &app::DayRunPresenter::progressOpened, this,
            [&](views::ProgressDialog* dialog) {
                connect(dialog->gauge(), &QProgressBar::valueChanged, dialog, [&, dialog](int v) {
                    gauge << v;
                    if (v == abortAt) {
                        QTest::mouseClick(dialog->abortButton(), Qt::LeftButton);
                    }
                });
            });
    // The page is named after the full date, yyyymmdd.html, inside the chosen folder.
    const auto page = pathOf(homeDir_->path()) / "20261213.html";

    // Cancelling the folder chooser ends the command.
    w->action(app::Command::Newsletter, app::Menu::Output)->trigger();
    QCOMPARE(prompts_.folderRequests.size(), 1);
    QCOMPARE(prompts_.folderRequests[0].title,
             QStringLiteral("HTMLの出力先フォルダを選択してください"));
    QCOMPARE(opened.count(), 0);
    QVERIFY(std::filesystem::exists(home_ / "tk.tmp"));

    // The page, the gauge moving race by race, and the file named.
    prompts_.folderAnswers << homeDir_->path();
    w->action(app::Command::Newsletter, app::Menu::Output)->trigger();
    QCOMPARE(opened.count(), 1);
    // One step per race of the six, rounded: 100·k/6 gives 16.7, 33.3, 50, 66.7, 83.3 and 100,
    // which round to the values here.
    QCOMPARE(gauge, (QList<int>{17, 33, 50, 67, 83, 100}));
    QCOMPARE(prompts_.messages,
             QStringList{QStringLiteral("メルマガ用HTMLを書き出しました。\r\n") + pathText(page)});
    const std::string html = testing::readBytes(page);
    QVERIFY(html.rfind("<!DOCTYPE html>", 0) == 0);
    // The page carries the anchor a6, which the label checks at the end of this test show as a
    // venue's sixth race label.
    QVERIFY(html.find("id=\"a6\"") != std::string::npos);
    QVERIFY(!std::filesystem::exists(home_ / "tk.tmp"));
    QCOMPARE(w->session().currentRace().value_or(-1), 3);
    QCOMPARE(int(present::newsletterGrid(*w->session().prediction()).rows.size()),
             10); // the newsletter rows of the race shown
    QVERIFY(detailWindow(*w)->isVisible());
    QCOMPARE(detailWindow(*w)->runnerList()->currentIndex(), 1);

    // An existing page is asked about; No keeps it and runs nothing.
    writeBytes(page, "earlier");
    prompts_.messages.clear();
    prompts_.folderAnswers << homeDir_->path();
    w->action(app::Command::Newsletter, app::Menu::Output)->trigger();
    QCOMPARE(prompts_.questions, QStringList{QStringLiteral(
                                     "同名のファイルが存在します。上書きしてもよろしいですか？")});
    QCOMPARE(opened.count(), 1);
    QCOMPARE(testing::readBytes(page), std::string("earlier"));

    // 中止する: nothing written, the user told so.
    gauge.clear();
    // Aborting at 50 stops after the third race, so the gauge list ends there and the existing
    // page keeps "earlier".
    abortAt = 50;
    prompts_.answers << true;
    prompts_.folderAnswers << homeDir_->path();
    w->action(app::Command::Newsletter, app::Menu::Output)->trigger();
    QCOMPARE(opened.count(), 2);
    QCOMPARE(gauge, (QList<int>{17, 33, 50}));
    QCOMPARE(testing::readBytes(page), std::string("earlier"));
    QCOMPARE(prompts_.messages,
             QStringList{QStringLiteral("中断しました。ファイルは書き出していません。")});
    QCOMPARE(w->session().currentRace().value_or(-1), 3);
    QVERIFY(w->isVisible());
    QVERIFY(views::ProgressDialog::current() == nullptr);

    // The working lists: venues in order, labels a1.. b1..
    const session::NewsletterLists lists = session::newsletterLists(w->session().day());
    // At most three venues. Each venue's labels start with its letter plus "1", a1 for the first
    // venue and b1 for the second, and the races listed over all venues never exceed the day's
    // count.
    QVERIFY(!lists.venues.empty() && lists.venues.size() <= 3);
    size_t total = 0;
    for (size_t v = 0; v < lists.venues.size(); ++v) {
        total += lists.races[v].size();
        QCOMPARE(lists.labels[v].front(), std::string(1, char('a' + v)) + "1");
    }
    QVERIFY(total <= size_t(w->session().day().raceCount));
}

void OutputCommandsTest::paceMapPrintsOnePage() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) reads the printed PDF back");
    writeDay(home_, "20261213", 2, 12);
    auto w = startWindow(true);
    QVERIFY(w);
    w->action(app::Command::PaceMap)->trigger();
    views::PaceMapWindow* map = paceMap(*w);
    const QString pdf = QDir(homeDir_->path()).filePath("map.pdf");
    prompts_.printers << RecordingPrompts::pdfPrinter(pdf);
    map->printButton()->click();
    // The map's print button uses the default printer without a dialog, unlike the main window's
    // Print.
    QCOMPARE(prompts_.printerRequests,
             QList<widgets::PrinterChoice>{widgets::PrinterChoice::DefaultPrinter});
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so exactly one means one page.
    QCOMPARE(text.count(QLatin1Char('\f')), 1); // one page
    auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QChar(0x3000)); };
    const QString all = squeezed(text);
    const engine::Prediction& pred = *w->session().prediction();
    QVERIFY(all.contains(squeezed(qs(pred.titleText1))));
    for (const auto& b : pred.runners) {
        QVERIFY2(all.contains(squeezed(qs(b.horseName))), b.horseName.c_str());
    }
}

void OutputCommandsTest::aboutBoxGoesWhenInactive() {
    // A second top-level widget that takes the activation away from the about box.
    QWidget other;
    other.resize(200, 100);
    // From the menu: owned by the main window, fading in from 0.
    writeDay(home_, "20261213", 1, 8);
    // The window is built here with makeWindow, not startWindow, and OutputCommands is constructed
    // on it before the About action fires.
    auto w = makeWindow(home_, prompts_);
    new app::OutputCommands(*w);
    w->action(app::Command::About)->trigger();
    // The box is recorded as the one modal window shown, and its parent is the main window.
    QCOMPARE(prompts_.modalWindows.size(), 1);
    QPointer<views::AboutBox> shown = qobject_cast<views::AboutBox*>(prompts_.modalWindows[0]);
    QVERIFY(shown);
    QCOMPARE(shown->parentWidget(), w.get());
    QCOMPARE(shown->alpha(), 0);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    other.show();
    other.activateWindow();
    // Activating another window deletes the about box.
    QTRY_VERIFY(shown.isNull());

    // The splash goes once the main window is active.
    QPointer<views::AboutBox> splash = new views::AboutBox(views::AboutBox::Use::Splash);
    // Unlike the about use, the splash starts fully opaque.
    QCOMPARE(splash->alpha(), 255);
    splash->show();
    // Activation moves to other, then to third, then back to other. The test only checks that the
    // splash is gone after the last step.
    splash->releaseWhenActive(&other);
    other.activateWindow();
    QWidget third;
    third.show();
    third.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&third));
    other.activateWindow();
    QTRY_VERIFY(splash.isNull());
}

// QTEST_MAIN builds the application object and runs each private slot as a test, calling init
// before each one.
QTEST_MAIN(OutputCommandsTest)
#include "output_commands_test.moc"
