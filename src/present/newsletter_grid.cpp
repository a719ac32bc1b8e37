/*
 * Builds the newsletter's HTML grid for one race, with one row per runner in horse order. Each
 * cell holds HTML text and may carry colours. Helpers shared with the race grid supply the pieces:
 * styledText for running style, predictedOddsRank for popularity, and frameColors for bracket
 * colours.
 */
#include "present/newsletter_grid.h"

#include "data/text.h"

#include "engine/full_width.h"
#include "engine/running_style.h"
#include "engine/tenths.h"

namespace velmar::present {

const std::array<std::string, kGridColumns>& newsletterHeaders() {
    static const std::array<std::string, kGridColumns> h = {
        "印",           "枠",     "馬",   "馬　名", "斤量",  "騎手",
        "展開パターン", "タイプ", "人気", "勝利P",  "回収P", "合計P"};
    return h;
}

HtmlGrid newsletterGrid(const engine::Prediction& p) {
    HtmlGrid g;
    g.headers = newsletterHeaders();
    g.rows.assign(p.runners.size(), {});
    for (size_t i = 0; i < p.runners.size(); ++i) {
        const engine::RunnerRecord& r = p.runners[i];
        // Rows follow the runner list, so the horse number is the row index plus one.
        const int32_t h = static_cast<int32_t>(i + 1);
        auto& cells = g.rows[i];
        // The first mark position that holds this horse sets the symbol. A horse without a mark
        // leaves the cell empty.
        for (int u = 0; u < 6; ++u) {
            if (p.markedHorses[size_t(u)] == h) {
                cells[0].text = "<P ALIGN=\"center\">" + engine::markSymbol(u + 1) + "</P>";
                break;
            }
        }
        cells[1].text = "<P ALIGN=\"center\">" + r.frameNo + "</P>";
        cells[2].text = "<P ALIGN=\"right\">" + std::to_string(h) + "</P>";
        cells[3].text = r.horseName;
        cells[4].text = "<P ALIGN=\"center\">" + engine::tenthsText(r.weight) + "</P>";
        cells[5].text = r.jockeyText;
        cells[6].text = styledText(
            r.runningStyle, engine::toFullWidth(engine::distanceChangeName(r.distanceChange)));
        // A rank of 0 means neither the ratings nor the runner record has one, and the popularity
        // cell stays empty.
        if (const int32_t rank = predictedOddsRank(p, h); rank > 0)
            cells[8].text = "<P ALIGN=\"right\">" + std::to_string(rank) + "位</P>";
        // The three point cells are filled only when winChance is set. The total column is
        // winPoints plus returnPoints, formatted the same way.
        if (r.winChance)
            for (const auto& [column, points] :
                 {std::pair{9, r.winPoints}, std::pair{10, r.returnPoints},
                  std::pair{11, r.winPoints + r.returnPoints}})
                cells[column].text = "<P ALIGN=\"right\">" + data::format01(points) + "</P>";
        // Position 19 (1-based) is the first character after the 18-byte '<P ALIGN="center">'
        // prefix, which is the bracket number's first digit.
        const CellColors fc = frameColors(cells[1].text, 19);
        cells[1].background = fc.background;
        cells[1].fontColor = fc.font;
        // An empty style cell greys both the style column and the type column.
        const std::string side = cells[6].text.empty() ? "#DDDDDD" : "#FFFFFF";
        cells[6].background = cells[7].background = side;
    }
    return g;
}

} // namespace velmar::present
