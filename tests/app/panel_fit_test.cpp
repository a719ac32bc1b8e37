// The top panel read whole in the fonts a Japanese desktop has and at the
// scale factors of its screens: every bet line and the condition line lie
// inside the box they are drawn in, no number cut, overlapping a border or
// another text, and the window on the screen. One run per font and scale
// factor (CTest sets VELMAR_FIT_FONT and QT_SCALE_FACTOR); the font is chosen
// the way a desktop without IPAGothic gets it, by fontconfig's fallback.

#include "app_fixture.h"

#include "engine/prediction.h"
#include "present/bet_panel.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

using namespace velmar;
using namespace velmar::apptest;

namespace {

struct FontChoice {
    const char* name;     // VELMAR_FIT_FONT
    QStringList families; // what QFontInfo may report (prefixes; localized names too)
    // Font files fontconfig must not offer, so its fallback lands on the font wanted.
    std::vector<const char*> rejected;
};

const FontChoice kFonts[] = {
    {"ipa",
     {"IPAGothic", "IPAゴシック"},
     {"/usr/share/fonts/opentype/noto/*", "/usr/share/fonts/truetype/takao-gothic/*",
      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}},
    {"noto",
     {"Noto Sans"},
     {"/usr/share/fonts/opentype/ipafont-gothic/*", "/usr/share/fonts/truetype/takao-gothic/*",
      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}},
    {"takao",
     {"Takao"},
     {"/usr/share/fonts/opentype/ipafont-gothic/*", "/usr/share/fonts/opentype/noto/*"}},
};

const FontChoice& chosenFont() {
    const QByteArray name = qgetenv("VELMAR_FIT_FONT");
    for (const FontChoice& f : kFonts) {
        if (name == f.name) {
            return f;
        }
    }
    return kFonts[0];
}

// A fontconfig set-up of the system's fonts less the rejected files; must be
// in place before the application starts.
void chooseFont(const QString& folder) {
    QString rejects;
    for (const char* glob : chosenFont().rejected) {
        rejects += QStringLiteral("<glob>%1</glob>").arg(QString::fromLatin1(glob));
    }
    const QString conf = folder + QStringLiteral("/fonts.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    f.write(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                           "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf"
                           "</include><selectfont><rejectfont>%1</rejectfont></selectfont>"
                           "</fontconfig>")
                .arg(rejects)
                .toUtf8());
    f.close();
    qputenv("FONTCONFIG_FILE", conf.toLocal8Bit());
}

// The tickets a bet line shows, whatever its rows.
QString unbroken(const QLabel* l) {
    return l->text().remove(QLatin1Char('\n'));
}

bool isSeparator(QChar c) {
    return c == QChar(0x30FB) || c == QChar(0xFF65) || c == QChar(0xFF0D);
}

} // namespace

class PanelFitTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void betPanelAndTitlesInsideTheirBoxes_data();
    void betPanelAndTitlesInsideTheirBoxes();

  private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> homeDir_;
    std::filesystem::path home_;
    RecordingPrompts prompts_;
};

void PanelFitTest::initTestCase() {
    QVERIFY(settingsDir_.isValid());
    // The font fontconfig gave is the one this run is about.
    const QFontInfo info(widgets::gridFont(11));
    const QStringList& wanted = chosenFont().families;
    QVERIFY2(std::any_of(wanted.begin(), wanted.end(),
                         [&](const QString& f) { return info.family().startsWith(f); }),
             qPrintable(info.family()));
    qInfo("font %s, scale %s, locale %s", qPrintable(info.family()),
          qgetenv("QT_SCALE_FACTOR").constData(), qgetenv("LANG").constData());
}

void PanelFitTest::init() {
    useSettingsFolder(settingsDir_.path());
    homeDir_ = std::make_unique<QTemporaryDir>();
    home_ = pathOf(homeDir_->path());
    std::filesystem::create_directories(home_ / "Gap");
    prompts_ = RecordingPrompts{};
}

void PanelFitTest::betPanelAndTitlesInsideTheirBoxes_data() {
    QTest::addColumn<QString>("archive"); // empty: a generated day
    QTest::addColumn<int>("seed");
    QTest::newRow("sample day") << QStringLiteral("samples/hz261213.lzh") << 0;
    for (const int seed : {3, 11, 29, 41}) {
        QTest::addRow("18 runners, seed %d", seed) << QString() << seed;
    }
}

void PanelFitTest::betPanelAndTitlesInsideTheirBoxes() {
    QFETCH(QString, archive);
    QFETCH(int, seed);
    if (archive.isEmpty()) {
        writeDay(home_, "20261213", 12, 18, std::uint64_t(seed));
    }
    auto w = makeWindow(home_, prompts_);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (!archive.isEmpty()) {
        const char* source = std::getenv("VELMAR_SOURCE_DIR");
        QVERIFY(source);
        w->importArchive(QDir(QString::fromUtf8(source)).filePath(archive));
    }
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    auto* panel = w->findChild<QWidget*>(QStringLiteral("topPanel"));
    QVERIFY(panel);
    auto* title2 = panel->findChild<QLabel*>(QStringLiteral("title2Label"));
    int shownPanels = 0;
    for (int k = 0; k < w->session().day().raceCount; ++k) {
        w->predictRace(k);
        const engine::Prediction& p = *w->session().prediction();
        const QString race = QStringLiteral("race %1 (%2): ").arg(k).arg(qs(p.titleText1));
        const present::BetPanel betPanel = present::betPanel(p);
        const present::BetPanelGroup* groups[3] = {&betPanel.quinella, &betPanel.trio,
                                                   &betPanel.trifecta};
        QList<QRect> texts; // every text drawn, as panel rectangles
        QList<QRect> frames;

        // Each label holds its text: every row's ink and advance inside it.
        auto holds = [&](const QLabel* l) {
            const QFontMetrics metrics(l->font(), l);
            const QStringList rows = l->text().split(QLatin1Char('\n'));
            for (const QString& row : rows) {
                const int width =
                    std::max(metrics.horizontalAdvance(row), metrics.boundingRect(row).right() + 1);
                if (width > l->contentsRect().width()) {
                    return false;
                }
            }
            return int(rows.size()) * metrics.lineSpacing() <= l->contentsRect().height() + 1 &&
                   metrics.height() <= l->contentsRect().height();
        };
        QVERIFY2(holds(title2), qPrintable(race + title2->text()));
        QVERIFY2(title2->toolTip().isEmpty(), qPrintable(race + title2->text())); // not cut
        QCOMPARE(title2->text(), qs(p.titleText2));
        texts << title2->geometry();

        for (int g = 0; g < 3; ++g) {
            auto* frame = panel->findChild<QFrame*>(QStringLiteral("betFrame%1").arg(g));
            QCOMPARE(frame->isVisibleTo(panel), betPanel.shown && groups[g]->visible);
            if (!frame->isVisibleTo(panel)) {
                continue;
            }
            ++shownPanels;
            frames << frame->geometry();
            // In the window, however narrow the screen makes it.
            QVERIFY2(panel->rect().contains(frame->geometry()), qPrintable(race));
            // Inside the border, never on it.
            const QRect inside = frame->geometry().adjusted(1, 1, -1, -1);
            const std::string* given[3] = {&groups[g]->title, &groups[g]->line1, &groups[g]->line2};
            for (int line = 0; line < 3; ++line) {
                auto* l = panel->findChild<QLabel*>(QStringLiteral("betLabel%1").arg(g * 5 + line));
                const QString what = race + l->text();
                QVERIFY2(l->isVisibleTo(panel), qPrintable(what));
                QVERIFY2(inside.contains(l->geometry()), qPrintable(what));
                QVERIFY2(holds(l), qPrintable(what));
                // Every ticket shown: nothing cut or elided.
                QCOMPARE(unbroken(l), qs(*given[line]));
                // Rows break only after a separator, the heading kept with
                // the first number after it.
                const QStringList rows = l->text().split(QLatin1Char('\n'));
                for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
                    QVERIFY2(!rows[r].isEmpty() && isSeparator(rows[r].back()), qPrintable(what));
                    QVERIFY2(rows[r + 1].front().isDigit(), qPrintable(what));
                    const qsizetype arrow = rows[0].indexOf(QChar(0x21D2));
                    QVERIFY2(arrow < 0 || rows[0].at(arrow + 1).isDigit(), qPrintable(what));
                }
                texts << l->geometry();
            }
        }
        for (int a = 0; a < texts.size(); ++a) {
            for (int b = a + 1; b < texts.size(); ++b) {
                QVERIFY2(!texts[a].intersects(texts[b]), qPrintable(race));
            }
        }
        for (int a = 0; a < frames.size(); ++a) {
            QVERIFY2(!frames[a].intersects(title2->geometry()), qPrintable(race));
            for (int b = a + 1; b < frames.size(); ++b) {
                QVERIFY2(!frames[a].intersects(frames[b]), qPrintable(race));
            }
        }
        // As drawn: the right border of each box keeps its colour from top
        // to bottom (no ink of a number on it).
        const QImage shot = panel->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        for (const QRect& f : frames) {
            const int x = int((f.right() + 0.5) * ratio);
            const QColor border = shot.pixelColor(x, int((f.center().y()) * ratio));
            for (int y = f.top() + 4; y < f.bottom() - 3; ++y) {
                const QColor c = shot.pixelColor(x, int((y + 0.5) * ratio));
                QVERIFY2(std::abs(c.lightness() - border.lightness()) < 40,
                         qPrintable(race + QStringLiteral("border at y %1").arg(y)));
            }
        }
        // The grid starts under the panel, whatever its height, and the
        // window stays on its screen.
        QTRY_VERIFY(w->grid()->mapTo(w.get(), QPoint(0, 0)).y() >=
                    panel->mapTo(w.get(), QPoint(0, panel->height())).y());
        const QRect screen = w->screen()->availableGeometry();
        QVERIFY2(screen.contains(w->frameGeometry()),
                 qPrintable(race + QStringLiteral("%1,%2 %3x%4")
                                       .arg(w->frameGeometry().x())
                                       .arg(w->frameGeometry().y())
                                       .arg(w->frameGeometry().width())
                                       .arg(w->frameGeometry().height())));
    }
    QVERIFY(shownPanels > 0);
}

int main(int argc, char** argv) {
    QTemporaryDir fonts;
    if (!fonts.isValid()) {
        return 1;
    }
    chooseFont(fonts.path());
    QApplication app(argc, argv);
    PanelFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "panel_fit_test.moc"
