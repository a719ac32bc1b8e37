#pragma once
// The newsletter grid: the runners of a race as the newsletter page lists
// them, in horse order, with the marks and running styles.

#include "engine/prediction.h"
#include "present/race_grid.h"

#include <array>
#include <string>
#include <vector>

namespace velmar::present {

struct HtmlGrid {
    std::array<std::string, kGridColumns> headers;
    std::vector<std::array<GridCell, kGridColumns>> rows;
    bool operator==(const HtmlGrid&) const = default;
};

// "印" "枠" "馬" "馬　名" "斤量" "騎手" "展開パターン" "タイプ" "人気" "勝利P" "回収P" "合計P".
const std::array<std::string, kGridColumns>& newsletterHeaders();

// The grid of one race: mark, bracket (in its colours), horse, name, weight,
// jockey, running style and distance change, popularity rank.
HtmlGrid newsletterGrid(const engine::Prediction& p);

} // namespace velmar::present
