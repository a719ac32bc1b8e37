/*
 * Rewrites the ".vd3" data files of the home folder into the ".vd2" column layout by cutting fixed
 * column ranges out of each line and joining them in a new order. Each kind has a table of Pieces
 * that mapOf hands to appendConverted. The single-line, whole-content and streaming file paths all
 * share that step, and the Uma kind is copied unchanged. convertVd3File maps the source, streams
 * the converted lines through AtomicWriter, commits, and removes the source only after the commit
 * has succeeded.
 */
#include "data/vd3.h"
#include "data/utf8_path.h"

#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/home.h"
#include "data/lines.h"

#include <span>
#include <system_error>

namespace velmar::data {

namespace {

// A piece of the ".vd2" line: columns first..last of the ".vd3" line, or a
// literal when first is 0.
struct Piece {
    // Columns are 1-based and inclusive, so {75, 350} cuts 350 - 75 + 1 = 276 bytes starting at
    // column 75.
    int first;
    int last;
    std::string_view literal = {};
};

// Output widths are the sums of the pieces. Den1 is 73+276+8+1+419 = 777, with column 74 moved
// behind columns 419..426. Den2 is 255+438+15+33 = 741. Ods is 73+87+1+1341 = 1502, with a blank
// inserted after column 161.
constexpr Piece kDen1[] = {{1, 73}, {75, 350}, {419, 426}, {74, 74}, {428, 846}};
constexpr Piece kDen2[] = {{1, 255}, {257, 694}, {728, 742}, {844, 876}};
constexpr Piece kOds[] = {{1, 73}, {75, 161}, {0, 0, " "}, {162, 1502}};

// Uma has no table and gets an empty span, so every caller handles Uma before converting.
std::span<const Piece> mapOf(Vd3Kind kind) {
    switch (kind) {
    case Vd3Kind::Den1:
        return kDen1;
    case Vd3Kind::Den2:
        return kDen2;
    case Vd3Kind::Ods:
        return kOds;
    case Vd3Kind::Uma:
        break;
    }
    return {};
}

void appendConverted(std::span<const Piece> map, std::string_view line, std::string& out) {
    for (const Piece& p : map) {
        if (p.first == 0)
            out += p.literal;
        else
            out += cut(line, p.first, p.last - p.first + 1);
    }
}

} // namespace

std::string_view vd3Stem(Vd3Kind kind) {
    switch (kind) {
    case Vd3Kind::Den1:
        return "cnx_den1";
    case Vd3Kind::Den2:
        return "cnx_den2";
    case Vd3Kind::Ods:
        return "cnx_ods";
    case Vd3Kind::Uma:
        return "cnx_uma";
    }
    return {};
}

std::string convertVd3Line(Vd3Kind kind, std::string_view line) {
    if (kind == Vd3Kind::Uma)
        return std::string(line);
    std::string out;
    // 1502 is the widest result of the three maps, the Ods layout.
    out.reserve(1502);
    appendConverted(mapOf(kind), line, out);
    return out;
}

namespace {

// Appends one converted line and its CR LF.
void appendConvertedLine(Vd3Kind kind, std::string_view line, std::string& out) {
    if (kind == Vd3Kind::Uma)
        out += line;
    else
        appendConverted(mapOf(kind), line, out);
    // Every converted line, the last one included, is followed by CR LF; convertVd3Line alone adds
    // no line end.
    out += "\r\n";
}

} // namespace

std::string convertVd3Content(Vd3Kind kind, std::string_view content) {
    std::string out;
    // Reserves one sixty-fourth over the input size as headroom.
    out.reserve(content.size() + content.size() / 64);
    forEachLine(content, [&](std::string_view line) { appendConvertedLine(kind, line, out); });
    return out;
}

namespace {

// Converts `source` into a new `target`, written in pieces of about 64 KiB so
// a day file is never held twice. The horse file keeps its bytes (line ends too);
// writing a copy rather than renaming keeps the same all-or-nothing path for
// every kind.
Status writeConverted(Vd3Kind kind, const std::filesystem::path& source,
                      const std::filesystem::path& target) {
    auto content = MappedFile::open(source);
    if (!content)
        return content.error();
    auto writer = AtomicWriter::begin(target);
    if (!writer)
        return cannotWriteFile(target, writer.error());
    constexpr std::size_t kPiece = 64 * 1024;
    Status written = okStatus();
    if (kind == Vd3Kind::Uma) {
        written = writer->write(content->bytes());
    } else {
        std::string piece;
        // The extra 2048 bytes cover the one line that can push a piece past 64 KiB before it is
        // flushed, since a converted line is at most 1502 bytes plus CR LF.
        piece.reserve(kPiece + 2048);
        forEachLine(content->bytes(), [&](std::string_view line) {
            // forEachLine cannot be stopped, so once a write has failed the remaining lines are
            // skipped here.
            if (!written)
                return;
            appendConvertedLine(kind, line, piece);
            if (piece.size() >= kPiece) {
                written = writer->write(piece);
                piece.clear();
            }
        });
        // Flushes the last, shorter piece, which may be empty.
        if (written)
            written = writer->write(piece);
    }
    // Commit runs only when every write succeeded; otherwise the first failure is reported with
    // the target's name.
    if (written)
        written = writer->commit();
    if (!written)
        return cannotWriteFile(target, written.error());
    return okStatus();
}

} // namespace

Result<bool> convertVd3File(const std::filesystem::path& home, Vd3Kind kind) {
    const std::string stem(vd3Stem(kind));
    const std::filesystem::path source = homeFile(home, stem + ".vd3");
    const std::filesystem::path target = homeFile(home, stem + ".vd2");
    std::error_code ec;
    // A missing source, or one whose type cannot be checked, means there is nothing to convert and
    // gives false rather than an error.
    if (!std::filesystem::is_regular_file(source, ec))
        return false;
    if (auto s = writeConverted(kind, source, target); !s)
        return s.error();
    // The source is removed only after the target has been committed, so a failed write leaves the
    // .vd3 file in place. A failed removal is reported as an error whose text says the converted
    // target is already written.
    std::filesystem::remove(source, ec);
    if (ec)
        return Error{ErrorKind::Io, utf8Of(source.filename()) + " を削除できません（" +
                                        ec.message() + "）。変換後の " + utf8Of(target.filename()) +
                                        " は書き込み済みです。"};
    return true;
}

} // namespace velmar::data
