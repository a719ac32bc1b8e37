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

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace velmar::views {

using widgets::qs;

namespace {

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
    const tools::GeneratedDay generated = tools::generateRaceDay(options);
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
    return std::make_unique<RaceOfDay>(RaceOfDay{std::move(loaded->day), std::move(*predicted)});
}

} // namespace

class RaceWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void detailWindowOutlivesItsRace();
    void paceMapOutlivesItsRace();
};

void RaceWindowsTest::detailWindowOutlivesItsRace() {
    QTemporaryDir home;
    auto race = generatedRace(widgets::pathOf(home.path()), 1);
    QVERIFY(race);
    const engine::Prediction& p = race->prediction;
    const int count = int(p.runners.size());
    QCOMPARE(count, 10);
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        entries << qs(engine::runnerEntry(i + 1, p.runners[size_t(i)].horseName));
    }
    const int horse = 4;
    const engine::DetailTexts expected =
        engine::detailTexts(data::HorseLine{race->day.horseLine(p.firstRunner + horse - 1)},
                            p.runnerHintText[size_t(horse - 1)]);

    DetailWindow window;
    window.setRace(race->day, race->prediction);
    race.reset();
    window.showDetail(horse, false);
    QStringList shown;
    for (int i = 0; i < window.runnerList()->count(); ++i) {
        shown << window.runnerList()->itemText(i);
    }
    QCOMPARE(shown, entries);
    QCOMPARE(window.runnerList()->currentIndex(), horse - 1);
    QCOMPARE(window.label(QStringLiteral("sire"))->text(), qs(expected.sire));
    QCOMPARE(window.label(QStringLiteral("owner"))->text(), qs(expected.owner));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(window.grid()->cell(r, c), qs(expected.rows[size_t(r)].cells[size_t(c)]));
        }
    }

    // Without a race: an empty list, and choosing fills nothing.
    window.clearRace();
    window.showDetail(1, false);
    QCOMPARE(window.runnerList()->count(), 0);
    window.fillDetail(0);
    QCOMPARE(window.grid()->cell(0, 0), QString());
}

void RaceWindowsTest::paceMapOutlivesItsRace() {
    QTemporaryDir home;
    auto race = generatedRace(widgets::pathOf(home.path()), 0);
    QVERIFY(race);
    const PaceMapContent plain = paceMapContent(race->prediction, false);
    const PaceMapContent withPattern = paceMapContent(race->prediction, true);
    QCOMPARE(plain.legendNames.size(), size_t(10));

    testing::RecordingPrompts prompts;
    PaceMapWindow window(QRect(0, 0, 800, 600), prompts);
    window.setRace(&race->prediction);
    race.reset();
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
    QVERIFY(!window.nameLabel(0)->isVisibleTo(&window));
    QVERIFY(window.occupied().empty());
}

} // namespace velmar::views

QTEST_MAIN(velmar::views::RaceWindowsTest)
#include "race_windows_test.moc"
