// The cell markup and the markup grid: parsing, blank-keeping layout, real
// rendering, anchors, sorting and the in-cell drop-down.

#include "widgets/cell_markup.h"
#include "widgets/markup_grid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace velmar::widgets;

namespace {

// A run reduced to plain values so tests can compare fields; QColor::name() gives lower-case hex,
// so colours compare as "#ff0000" and not as written in the markup.
struct RunView {
    QString text;
    QString color; // "" or "#rrggbb"
    bool bold;
    QString href;
};

QList<RunView> runsOf(const MarkupLine& line) {
    QList<RunView> out;
    for (const auto& r : line.runs) {
        // An invalid colour, meaning no FONT colour applied, becomes the empty string.
        out.push_back({r.text, r.color.isValid() ? r.color.name() : QString(), r.bold, r.href});
    }
    return out;
}

// Leftmost column holding a dark pixel, -1 when none.
int firstInkColumn(const QImage& image) {
    // Scans column by column, so the first dark pixel found is in the leftmost inked column; gray
    // below 128 counts as ink.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                return x;
            }
        }
    }
    return -1;
}

QImage renderCell(MarkupGrid& grid, int row, int col, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A white background makes any dark pixel ink from the cell painting.
    image.fill(Qt::white);
    QPainter p(&image);
    grid.paintCell(&p, QRect(QPoint(0, 0), size), row, col);
    // Ending the painter before returning finishes all drawing on the image.
    p.end();
    return image;
}

} // namespace

class MarkupGridTest : public QObject {
    Q_OBJECT
  private slots:
    void parsesLines_data();
    void parsesLines();
    void parsesStyledRuns();
    void keepsBlanksInLayout();
    void rendersBlanksAndColours();
    void rowCellsShareLinePositions_data();
    void rowCellsShareLinePositions();
    void anchorClickRaisesValue();
    void sortsByDetectedKinds();
    void sortKeepsTiesInTheirOrder();
    void rowOrderRejectsNonPermutations();
    void dropDownReportsChoice();
    void hooksReachPainting();
};

void MarkupGridTest::parsesLines_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("plain");
    // One entry per parsed line, so the list length is also the expected line count.
    QTest::addColumn<QList<int>>("aligns"); // per line: 0 default, 1 centre, 2 right

    const QList<int> none;
    // A leading BR closes an empty first line, and the paragraph then opens a centred second line.
    QTest::newRow("frame cell") << "<BR><P ALIGN=\"center\">3</P>"
                                << "\n3" << QList<int>{0, 1};
    QTest::newRow("index cell")
        << "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>55</B></FONT><BR>(12.3)</P>"
        << "\n55\n(12.3)" << QList<int>{0, 1, 1};
    QTest::newRow("lower-case tags and single quotes") << "<br><p align='right'>x</p>"
                                                       << "\nx" << QList<int>{0, 2};
    QTest::newRow("user odds cell") << "<BR><P Align=\"center\">12位</p>"
                                    << "\n12位" << QList<int>{0, 1};
    // The bold tags vanish while every blank, including the run of four, survives in the plain
    // text.
    QTest::newRow("blanks kept") << "3札幌2  10.11  新馬    <B> 2着</B>/10頭"
                                 << "3札幌2  10.11  新馬     2着/10頭" << QList<int>{0};
    // A closing FONT with no matching opening tag is dropped without text or error.
    QTest::newRow("stray close tag") << "<BR><P ALIGN=\"center\">40</FONT><BR>(46.3)</P>"
                                     << "\n40\n(46.3)" << QList<int>{0, 1, 1};
    QTest::newRow("unknown tag hidden") << "a<SPAN>b</SPAN>c"
                                        << "abc" << QList<int>{0};
    // A "<" that never closes a tag stays as literal text.
    QTest::newRow("lone angle bracket") << "1 < 2 <"
                                        << "1 < 2 <" << QList<int>{0};
    QTest::newRow("entities") << "A&amp;B &lt;x&gt;"
                              << "A&B <x>" << QList<int>{0};
    QTest::newRow("text after paragraph") << "<P ALIGN=\"right\">r</P>left"
                                          << "r\nleft" << QList<int>{2, 0};
    // Empty markup still parses to one default-aligned line.
    QTest::newRow("empty") << ""
                           << "" << QList<int>{0};
    Q_UNUSED(none);
}

void MarkupGridTest::parsesLines() {
    QFETCH(QString, markup);
    QFETCH(QString, plain);
    QFETCH(QList<int>, aligns);
    const CellMarkup parsed = parseMarkup(markup);
    QCOMPARE(parsed.plainText(), plain);
    QCOMPARE(int(parsed.lines.size()), aligns.size());
    for (int i = 0; i < aligns.size(); ++i) {
        const Qt::Alignment a = parsed.lines[size_t(i)].align;
        // HCenter is tested first: 1 for centred, 2 for right, otherwise 0, matching the column's
        // legend.
        const int kind = a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
        QCOMPARE(kind, aligns[i]);
    }
}

void MarkupGridTest::parsesStyledRuns() {
    const CellMarkup name = parseMarkup(
        "牡3歳<BR><font color=\"#0000FF\"><A HREF=\"12\">ハヤテ</A></font><BR>57.0 田中");
    QCOMPARE(int(name.lines.size()), 3);
    const auto line2 = runsOf(name.lines[1]);
    QCOMPARE(line2.size(), 1);
    QCOMPARE(line2[0].text, QStringLiteral("ハヤテ"));
    QCOMPARE(line2[0].color, QStringLiteral("#0000ff"));
    QCOMPARE(line2[0].href, QStringLiteral("12"));
    QVERIFY(name.hasAnchors());
    QVERIFY(runsOf(name.lines[2])[0].href.isEmpty());

    const CellMarkup nested =
        parseMarkup("<FONT COLOR=\"#FF0000\">a<B>b<FONT COLOR=\"#006699\">c</FONT>d</B></FONT>e");
    const auto runs = runsOf(nested.lines[0]);
    QCOMPARE(runs.size(), 5);
    QCOMPARE(runs[0].color, QStringLiteral("#ff0000"));
    QVERIFY(!runs[0].bold);
    QCOMPARE(runs[1].color, QStringLiteral("#ff0000"));
    QVERIFY(runs[1].bold);
    QCOMPARE(runs[2].color, QStringLiteral("#006699"));
    QCOMPARE(runs[3].color, QStringLiteral("#ff0000"));
    QVERIFY(runs[3].bold);
    QVERIFY(runs[4].color.isEmpty());
    QVERIFY(!runs[4].bold);
}

void MarkupGridTest::keepsBlanksInLayout() {
    const QFont font = gridFont();
    // The advance of '0' is one half-width column.
    const qreal half = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    QVERIFY(half > 0);
    // Byte columns: a full-width character takes two half-width columns, a
    // run of blanks keeps its width, and bold never shifts what follows.
    const auto runs = layoutMarkup(parseMarkup("中山  <B> 1着</B>/16頭"), QRectF(0, 0, 400, 41),
                                   font, Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(int(runs.size()), 3);
    QCOMPARE(runs[1].text, QStringLiteral(" 1着"));
    QVERIFY(qAbs(runs[1].rect.left() - 6 * half) < 0.01);
    QVERIFY(qAbs(runs[2].rect.left() - 10 * half) < 0.01);
}

void MarkupGridTest::rendersBlanksAndColours() {
    MarkupGrid grid;
    grid.setColumnCount(1);
    grid.setRowCount(3);
    grid.setCell(0, 0, "A");
    grid.setCell(1, 0, "    A");
    grid.setCell(2, 0, "<FONT COLOR=\"#FF0000\">■■</FONT>");
    const QSize size(120, 41);
    // A blank's advance is the distance four leading blanks multiply.
    const qreal half = QFontMetricsF(grid.font()).horizontalAdvance(QLatin1Char(' '));
    const int plain = firstInkColumn(renderCell(grid, 0, 0, size));
    const int padded = firstInkColumn(renderCell(grid, 1, 0, size));
    QVERIFY(plain >= 0);
    // Four leading blanks move the letter by four columns on the image.
    QVERIFY(qAbs(padded - plain - 4 * half) <= 1.0);

    const QImage red = renderCell(grid, 2, 0, size);
    int redPixels = 0;
    for (int y = 0; y < red.height(); ++y) {
        for (int x = 0; x < red.width(); ++x) {
            const QColor c = red.pixelColor(x, y);
            // A pixel counts as red only when its red channel is high and both others are low,
            // which excludes black and anti-aliased grey.
            redPixels += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    // More than twenty such pixels show the FONT colour reached the rendered squares.
    QVERIFY(redPixels > 20);
}

// Top of the placed run with `text` in a cell of row 0, -1 when none.
static qreal runTop(const MarkupGrid& grid, int col, const QString& text) {
    // Lays the cell out in a fixed 80 by 41 rect and returns the top of the first run whose text
    // matches exactly.
    for (const auto& r : grid.cellRuns(0, col, QRect(0, 0, 80, 41))) {
        if (r.text == text) {
            return r.rect.top();
        }
    }
    return -1;
}

void MarkupGridTest::rowCellsShareLinePositions_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("text");   // of the last cell
    QTest::addColumn<QString>("beside"); // of the first cell, on the same line
    // The index cell has three lines and the rank cell two, yet "55" and "5位" are both on the
    // second line and must share a top.
    QTest::newRow("rank beside an index and its rating")
        << QStringList{"<BR><P ALIGN=\"center\">55<BR>(49.4)</P>",
                       "<BR><P ALIGN=\"center\"><B>5位</B></P>"}
        << "5位"
        << "55";
    QTest::newRow("horse number beside the horse name")
        << QStringList{"牡2歳<BR><A HREF=\"1\">エルグローリー</A><BR>55.0 田中誠",
                       "<BR><P ALIGN=\"center\">1</P>"}
        << "1"
        << "エルグローリー";
    QTest::newRow("one-line cells stay centred")
        << QStringList{"<P ALIGN=\"right\">12</P>", "<P ALIGN=\"center\">3位</P>"} << "3位"
        << "12";
}

void MarkupGridTest::rowCellsShareLinePositions() {
    QFETCH(QStringList, cells);
    QFETCH(QString, text);
    QFETCH(QString, beside);
    MarkupGrid grid;
    grid.setColumnCount(int(cells.size()));
    grid.setRowCount(1);
    for (int c = 0; c < cells.size(); ++c) {
        grid.setCell(0, c, cells[c]);
    }
    // A negative top means the text was not found.
    const qreal top = runTop(grid, int(cells.size()) - 1, text);
    QVERIFY(top >= 0);
    QCOMPARE(top, runTop(grid, 0, beside));
    // Alone in its row the cell is centred on its own lines.
    MarkupGrid alone;
    alone.setColumnCount(1);
    alone.setRowCount(1);
    alone.setCell(0, 0, cells.last());
    const qreal lineHeight = QFontMetricsF(alone.font()).height();
    const int lines = int(alone.cellMarkup(0, 0).lines.size());
    // Alone, the cell's lines are centred as a block in the 41-pixel height, and the last line's
    // top is one line height above the block's bottom. For example, two lines of height 15 give
    // (41 - 30) / 2 + 15 = 20.5.
    QCOMPARE(runTop(alone, 0, text), (41 - lines * lineHeight) / 2 + (lines - 1) * lineHeight);
}

void MarkupGridTest::anchorClickRaisesValue() {
    MarkupGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(2);
    // The second column is wide enough to hold the whole name in one run.
    grid.setColumnWidths({60, 200});
    grid.setCell(1, 1, "牡3歳<BR><A HREF=\"7\">ハヤテライト</A><BR>55.0");
    grid.resize(300, 200);
    grid.show();
    // The grid must be shown and exposed before synthetic clicks reach its viewport.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &MarkupGrid::anchorClicked);

    const QRect cell = grid.cellRect(1, 1);
    // Runs are laid out in the cell's real rect, so their rects are in viewport coordinates and
    // can be clicked directly.
    const auto runs = grid.cellRuns(1, 1, cell);
    QRectF anchorRect;
    for (const auto& r : runs) {
        if (!r.href.isEmpty()) {
            anchorRect = r.rect;
        }
    }
    QVERIFY(anchorRect.isValid());
    // A click beside the name is not a click on the anchor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(int(anchorRect.right()) + 20, int(anchorRect.center().y())));
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, anchorRect.center().toPoint());
    QCOMPARE(spy.count(), 1);
    // The signal carries row, column and href, here 1, 1 and "7".
    QCOMPARE(spy[0][0].toInt(), 1);
    QCOMPARE(spy[0][1].toInt(), 1);
    QCOMPARE(spy[0][2].toString(), QStringLiteral("7"));
}

void MarkupGridTest::sortsByDetectedKinds() {
    MarkupGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(6);
    const QStringList keys = {"10", "9", "abc", "2.5", "9", "<B>100</B>"};
    for (int r = 0; r < keys.size(); ++r) {
        grid.setCell(r, 0, keys[r]);
        // Column 1 records each row's starting position, so the order of that column reveals where
        // each key went.
        grid.setCell(r, 1, QString::number(r));
    }
    grid.sortRows(0, true);
    QStringList order;
    for (int r = 0; r < 6; ++r) {
        order << grid.cellPlainText(r, 1);
    }
    // Numbers by value (not as text), equal keys in their old order, text last.
    QCOMPARE(order, QStringList({"3", "1", "4", "0", "5", "2"}));
    grid.sortRows(0, false);
    order.clear();
    for (int r = 0; r < 6; ++r) {
        order << grid.cellPlainText(r, 1);
    }
    // Descending puts the text key first, then numbers from largest to smallest, and the two 9s
    // stay in the order the previous sort left them (1 before 4).
    QCOMPARE(order, QStringList({"2", "5", "0", "1", "4", "3"}));
}

void MarkupGridTest::sortKeepsTiesInTheirOrder() {
    // Above 16 rows an unstable sort reorders equal keys.
    MarkupGrid grid;
    grid.setColumnCount(2);
    const int n = 24;
    grid.setRowCount(n);
    for (int r = 0; r < n; ++r) {
        // (r * 7) % 3 cycles through 0, 1, 2, so each key is shared by eight rows.
        grid.setCell(r, 0, QString::number((r * 7) % 3));
        grid.setCell(r, 1, QString::number(r));
    }
    // Builds the expected order as all rows of each key in the given key order, each group in
    // increasing row number.
    auto expectedOrder = [&](const QList<int>& keys) {
        QStringList order;
        for (int key : keys) {
            for (int r = 0; r < n; ++r) {
                if ((r * 7) % 3 == key) {
                    order << QString::number(r);
                }
            }
        }
        return order;
    };
    auto rowsNow = [&] {
        QStringList order;
        for (int r = 0; r < n; ++r) {
            order << grid.cellPlainText(r, 1);
        }
        return order;
    };
    grid.sortRows(0, true);
    QCOMPARE(rowsNow(), expectedOrder({0, 1, 2}));
    // Descending keeps the order of ties as it found them.
    grid.sortRows(0, false);
    // The tied rows were in increasing order after the ascending sort, and they must stay so.
    QCOMPARE(rowsNow(), expectedOrder({2, 1, 0}));
}

void MarkupGridTest::rowOrderRejectsNonPermutations() {
    MarkupGrid grid;
    grid.setColumnCount(1);
    grid.setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        grid.setCell(r, 0, QString::number(r));
    }
    grid.setRowOrder({0, 0, 1}); // not a permutation: nothing moves
    grid.setRowOrder({0, 1});    // wrong size: nothing moves
    QCOMPARE(grid.cell(0, 0) + grid.cell(1, 0) + grid.cell(2, 0), QStringLiteral("012"));
    // New row i takes old row order[i]: rows 2, 0, 1 give "201".
    grid.setRowOrder({2, 0, 1});
    QCOMPARE(grid.cell(0, 0) + grid.cell(1, 0) + grid.cell(2, 0), QStringLiteral("201"));
    // Moving row 0, which holds "2", to position 2 shifts the others up and restores "012".
    grid.moveRow(0, 2);
    QCOMPARE(grid.cell(0, 0) + grid.cell(1, 0) + grid.cell(2, 0), QStringLiteral("012"));
}

void MarkupGridTest::dropDownReportsChoice() {
    MarkupGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(2);
    // The hook offers items only for column 2; nullopt means the cell gets no drop-down.
    grid.editorItemsHook = [](int, int col) -> std::optional<QStringList> {
        if (col != 2) {
            return std::nullopt;
        }
        return QStringList{"", "1位", "2位"};
    };
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Editing off: no drop-down anywhere.
    QVERIFY(!grid.openEditor(1, 2));
    grid.setEditingEnabled(true);
    QVERIFY(!grid.openEditor(1, 0));
    QVERIFY(grid.openEditor(1, 2));
    QComboBox* combo = grid.activeEditor();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QStringLiteral("2位"));
    QSignalSpy changed(&grid, &MarkupGrid::comboChanged);
    combo->setCurrentIndex(2);
    // Setting the index from code does not emit activated, so the test emits it as a user choice
    // would.
    emit combo->activated(2);
    QCOMPARE(changed.count(), 1);
    // The comboChanged arguments are row, column, chosen index and item text.
    QCOMPARE(changed[0][0].toInt(), 1);
    QCOMPARE(changed[0][1].toInt(), 2);
    QCOMPARE(changed[0][2].toInt(), 2);
    QCOMPARE(changed[0][3].toString(), QStringLiteral("2位"));
    // QTRY_VERIFY waits, so the test also passes if the drop-down is removed after the event loop
    // runs.
    QTRY_VERIFY(!grid.activeEditor()); // the drop-down closed

    // A list closed with Esc, without a choice, closes the drop-down too.
    QVERIFY(grid.openEditor(0, 2));
    combo = grid.activeEditor();
    QVERIFY(combo);
    // The popup must be open before Esc can close it.
    QTRY_VERIFY(combo->view()->isVisible());
    QSignalSpy closedUp(&grid, &MarkupGrid::comboClosedUp);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QCOMPARE(closedUp.count(), 1);
    QCOMPARE(closedUp[0][0].toInt(), 0);
    QTRY_VERIFY(!grid.activeEditor());
    // No editor widget may remain in the cell after it closes.
    QVERIFY(!grid.indexWidget(grid.model()->index(0, 2)));
    // Closing with Esc emits no choice, so the count is still the one from the earlier pick.
    QCOMPARE(changed.count(), 1);
}

void MarkupGridTest::hooksReachPainting() {
    MarkupGrid grid;
    grid.setColumnCount(1);
    grid.setRowCount(1);
    // The first colour is the fill the pixel checks expect; the second is left invalid.
    grid.cellStyleHook = [](int, int) { return CellStyle{QColor("#FFD6D6"), QColor()}; };
    grid.cellBorderHook = [](int, int) {
        CellBorder b;
        b.right = true;
        b.width = 2;
        b.color = QColor("#C0C0C0");
        return b;
    };
    const QImage image = renderCell(grid, 0, 0, QSize(50, 41));
    QCOMPARE(image.pixelColor(10, 5), QColor("#FFD6D6"));
    // The 2-pixel right border is drawn inside the 50-pixel cell, covering columns 48 and 49 while
    // column 47 keeps the fill.
    QCOMPARE(image.pixelColor(49, 20), QColor("#C0C0C0"));
    QCOMPARE(image.pixelColor(48, 20), QColor("#C0C0C0"));
    QCOMPARE(image.pixelColor(47, 20), QColor("#FFD6D6"));
}

QTEST_MAIN(MarkupGridTest)
#include "markup_grid_test.moc"
