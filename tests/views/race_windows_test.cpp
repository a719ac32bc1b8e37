// The detail window and the pace map after the race they were given is gone
// (a new day imported, another race predicted): they still show that race,
// and a window without a race shows nothing. Under AddressSanitizer a window
// that kept pointers into the race would read freed memory here.

#include "data/horse_line.h"
#include "data/race_day.h"
#include "engine/detail_texts.h"
#include "engine/prediction.h"
#include "support/recording_prompts.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"
#include "views/detail_window.h"
#include "views/pace_map_window.h"
#include "widgets/qt_text.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

namespace velmar::views {

using widgets::qs;

namespace {

// Holds the loaded day and the prediction made from it in one heap object, so a single reset frees
// both while a window still refers to what it was given.
struct RaceOfDay {
    data::RaceDay day;
    engine::Prediction prediction;
};

// Race `k` of a generated day of ten runners per race, predicted over `home`.
std::unique_ptr<RaceOfDay> generatedRace(const std::filesystem::path& home, int k) {
    tools::GenOptions options;
    options.date = "20261213";
    options.races = 2;
    options.runners = 10;
    options.seed = 5;
    // The generated day has two races of ten runners with a fixed seed, so the counts checked
    // below (ten runners, at least eight with odds) hold on every run.
    const tools::GeneratedDay generated = tools::generateRaceDay(options);
    // Any failed write, load or prediction returns nullptr, so a setup failure stops the test at
    // QVERIFY(race) instead of crashing later.
    if (!tools::writeDayFiles(home, generated, tools::Generation::Vd2).ok() ||
        !tools::writeStandardData(home / "Data", generated, options.seed).ok()) {
        return nullptr;
    }
    auto loaded = data::loadRaceDay(home);
    if (!loaded) {
        return nullptr;
    }
    engine::PredictOptions predict;
    predict.home = home;
    auto predicted = engine::predictRace(loaded->day, k, predict);
    if (!predicted) {
        return nullptr;
    }
    // Both values are moved into the new object, and the caller owns it from here.
    return std::make_unique<RaceOfDay>(RaceOfDay{std::move(loaded->day), std::move(*predicted)});
}

} // namespace

// QTest runs each private slot below as a separate test case.
class RaceWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void detailWindowOutlivesItsRace();
    void paceMapOutlivesItsRace();
    void paceMapPlotsEveryRunnerWithAChance();
};

void RaceWindowsTest::detailWindowOutlivesItsRace() {
    QTemporaryDir home;
    auto race = generatedRace(widgets::pathOf(home.path()), 1);
    QVERIFY(race);
    const engine::Prediction& p = race->prediction;
    // options.runners is 10, so the prediction must list ten runners.
    const int count = int(p.runners.size());
    QCOMPARE(count, 10);
    QStringList entries;
    // Expected list entries use the 1-based runner number with the horse name.
    for (int i = 0; i < count; ++i) {
        entries << qs(engine::runnerEntry(i + 1, p.runners[size_t(i)].horseName));
    }
    // `horse` is a 1-based runner number, so it indexes runners and hint texts at horse - 1 (3
    // here), and the day's horse line at p.firstRunner + 3.
    const int horse = 4;
    // The expected texts are built while the day still exists, so they can be compared after the
    // race is freed.
    const engine::DetailTexts expected =
        engine::detailTexts(data::HorseLine{race->day.horseLine(p.firstRunner + horse - 1)},
                            p.runnerHintText[size_t(horse - 1)]);
    const engine::RunnerRecord& shownRunner = p.runners[size_t(horse - 1)];
    // The runner needs a win chance, or there is no chance line to compare.
    QVERIFY(shownRunner.winChance);
    const std::string chanceLine = engine::winChanceLine(
        shownRunner.winChance, shownRunner.expectedReturn, engine::WinModel::market());
    // rfind with position 0 is a prefix test: the line must start with the fixed prefix and name
    // the market-odds-only model.
    QVERIFY(chanceLine.rfind("勝率 ", 0) == 0);
    QVERIFY(chanceLine.find("（市場オッズのみ）") != std::string::npos);

    DetailWindow window;
    window.setRace(race->day, race->prediction);
    // From here on, only what the window kept for itself can produce the results below.
    race.reset();
    window.showDetail(horse, false);
    QStringList shown;
    for (int i = 0; i < window.runnerList()->count(); ++i) {
        shown << window.runnerList()->itemText(i);
    }
    QCOMPARE(shown, entries);
    // The list index is 0-based, so runner 4 is entry 3.
    QCOMPARE(window.runnerList()->currentIndex(), horse - 1);
    QCOMPARE(window.label(QStringLiteral("sire"))->text(), qs(expected.sire));
    QCOMPARE(window.label(QStringLiteral("owner"))->text(), qs(expected.owner));
    QCOMPARE(window.label(QStringLiteral("winChance"))->text(), qs(chanceLine));
    // Every cell of the 5 by 16 grid must match the texts built before the race was freed.
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(window.grid()->cell(r, c), qs(expected.rows[size_t(r)].cells[size_t(c)]));
        }
    }

    // Without a race: an empty list, and choosing fills nothing.
    window.clearRace();
    window.showDetail(1, false);
    QCOMPARE(window.runnerList()->count(), 0);
    // fillDetail on a window without a race must leave the first cell empty rather than reading
    // old data.
    window.fillDetail(0);
    QCOMPARE(window.grid()->cell(0, 0), QString());
}

void RaceWindowsTest::paceMapOutlivesItsRace() {
    QTemporaryDir home;
    auto race = generatedRace(widgets::pathOf(home.path()), 0);
    QVERIFY(race);
    // Both pattern modes are computed before the race is freed and serve as the reference for the
    // window.
    const PaceMapContent plain = paceMapContent(race->prediction, false);
    const PaceMapContent withPattern = paceMapContent(race->prediction, true);
    QCOMPARE(plain.legendNames.size(), size_t(10));
    // Every runner with numeric odds is a point; a scratched one is not.
    std::vector<int> withOdds;
    for (size_t i = 0; i < race->prediction.runners.size(); ++i) {
        if (engine::numericOdds(race->prediction.runners[i].oddsText)) {
            // Horse numbers are 1-based, matching PacePoint::horse.
            withOdds.push_back(int(i) + 1);
        }
    }
    // At least eight runners must have odds, so the comparison below covers most of the field.
    QVERIFY(withOdds.size() >= 8);
    for (const PaceMapContent* c : {&plain, &withPattern}) {
        std::vector<int> plotted;
        for (const PacePoint& point : c->points) {
            plotted.push_back(point.horse);
        }
        // Both modes plot the same horses in runner order.
        QCOMPARE(plotted, withOdds);
    }

    testing::RecordingPrompts prompts;
    PaceMapWindow window(QRect(0, 0, 800, 600), prompts);
    // The window takes a pointer, and the next line frees what it points to.
    window.setRace(&race->prediction);
    race.reset();
    // Going plain, pattern, plain checks that the switch redraws from retained data in both
    // directions.
    for (const PaceMapContent* expected : {&plain, &withPattern, &plain}) {
        window.patternSwitch()->setChecked(expected == &withPattern);
        window.redraw();
        QCOMPARE(window.occupied(), expected->occupied);
        QCOMPARE(window.chart()->points().size(), expected->points.size());
        for (size_t i = 0; i < expected->points.size(); ++i) {
            QCOMPARE(window.chart()->points()[i].horse, expected->points[i].horse);
            QCOMPARE(window.chart()->points()[i].label, expected->points[i].label);
        }
        for (size_t i = 0; i < expected->legendNames.size(); ++i) {
            QCOMPARE(window.nameLabel(int(i))->text(), expected->legendNames[i]);
        }
    }

    // Without a race: no legend.
    window.setRace(nullptr);
    window.redraw();
    // isVisibleTo tests visibility relative to the window, so the check works although the window
    // is never shown.
    QVERIFY(!window.nameLabel(0)->isVisibleTo(&window));
    QVERIFY(window.occupied().empty());
}

void RaceWindowsTest::paceMapPlotsEveryRunnerWithAChance() {
    // Five runners: two scratched, one at 2.0 and two at 4.0 with equal
    // ratings, so the market gives 1/2, 1/4, 1/4 and the last two share a
    // place until the nudge moves the second.
    engine::Prediction p;
    p.hasOdds = true;
    // "/" and "*" give no numeric odds, so horses 1 and 5 get no point and horses 2 to 4 are
    // plotted.
    const char* odds[] = {"/", "2.0", "4.0", "4.0", "*"};
    for (int i = 0; i < 5; ++i) {
        engine::RunnerRecord r;
        r.oddsText = odds[i];
        // Equal ratings leave the odds alone to separate the runners.
        r.rating = 800;
        r.horseName = "ウマ" + std::to_string(i + 1);
        p.runners.push_back(r);
    }
    engine::fillWinChances(p, engine::WinModel::market());

    for (const bool pattern : {false, true}) {
        const PaceMapContent c = paceMapContent(p, pattern);
        // The nudge step is 0.1 without the pattern and 0.2 with it.
        const double step = pattern ? 0.2 : 0.1;
        QCOMPARE(c.points.size(), size_t(3));
        QCOMPARE(c.legendNames.size(), size_t(5));
        const struct {
            int horse;
            double x, y;
        } expected[] = {{2, 5.5, 11.0}, {3, 5.5, 5.5}, {4, 5.5 + step, 5.5 - step}};
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(c.points[i].horse, expected[i].horse);
            // The coordinates are doubles, so they are compared within 1e-9.
            QVERIFY(std::abs(c.points[i].x - expected[i].x) < 1e-9);
            QVERIFY(std::abs(c.points[i].y - expected[i].y) < 1e-9);
        }
    }

    // The picture: the red square of horse 3 shows beside the blue one of
    // horse 4 drawn over it, and the break-even line is dashed across.
    PaceChart chart;
    const PaceMapContent c = paceMapContent(p, false);
    // The plain layout is used, so horse 4 sits at (5.6, 5.4).
    chart.setPoints(c.points, false);
    QImage image(550, 550, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        chart.paintChart(&painter, QRectF(0, 0, 550, 550));
    }
    const QRectF plot = paceChartPlotArea(QRectF(0, 0, 550, 550));
    // Maps chart values, 0 to 11 on both axes, to pixels, then offsets by dx, dy. For example, x =
    // 5.5 lands at the middle of the plot width, and y rises from the bottom edge.
    auto pixelAt = [&](double x, double y, int dx, int dy) {
        const QPointF at(plot.left() + x / 11.0 * plot.width() + dx,
                         plot.bottom() - y / 11.0 * plot.height() + dy);
        return image.pixelColor(at.toPoint());
    };
    QCOMPARE(pixelAt(5.5, 11.0, 3, 3), QColor(Qt::black));
    // Seven pixels up and left of horse 3's centre lies the part of its red square that horse 4
    // does not cover.
    QCOMPARE(pixelAt(5.5, 5.5, -7, -7), QColor(0xFF, 0x00, 0x00));
    // Seven pixels down and right of horse 4's centre is its blue square, drawn after horse 3.
    QCOMPARE(pixelAt(5.6, 5.4, 7, 7), QColor(0x00, 0x00, 0xFF));
    int dashes = 0;
    bool inDash = false;
    // Walks up the vertical line x = 5.5 below horse 3 in steps of 0.01 and counts each entry into
    // the 0xC00000 colour as the start of a dash.
    for (double y = 0.2; y < 5.0; y += 0.01) {
        const bool red = pixelAt(5.5, y, 0, 0) == QColor(0xC0, 0x00, 0x00);
        dashes += red && !inDash;
        inDash = red;
    }
    // Three or more separate red stretches show the line is dashed, not solid.
    QVERIFY(dashes >= 3);
}

} // namespace velmar::views

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(velmar::views::RaceWindowsTest)
#include "race_windows_test.moc"
