/*
 * Turns a placed text into a Line (box, words, size, colours, font) and paints it by role. Some
 * roles only adjust the Line and go on to the shared ending in paint, which shrinks, fixes
 * contrast, draws and notes it; the logo, chip, medal and podium draw and note themselves. Boxes
 * are in window pixels while Line::size is unscaled, so sizes are multiplied by lookScale to draw
 * and noted without it. Animations take their time from record_.motion(), and scoreSince_
 * remembers between frames when each score began to count.
 */
#include "platform/imgui/TextPainter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/imgui/ElementPlayer.h"
#include "platform/imgui/Paint.h"
#include "round/ScoreRowText.h"

namespace platform {

using engine::Color;
using style::Role;

namespace {

const auto& P = style::kPalette;

// Cubic ease-out: fast at first, slow at the end, so 0.5 gives 0.875. The clamp lets callers pass
// times before the start or after the end.
float easeOut(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return 1 - (1 - u) * (1 - u) * (1 - u);
}

// "85.5%" (or "85,5%") as a number; false when the text is not a score.
bool scoreValue(const std::string& text, float& value) {
    // The percent sign is required, and what precedes it must be a number to its last character:
    // "85.5%" passes, while "%" and "8x%" fail.
    if (text.empty() || text.back() != '%') return false;
    std::string digits = text.substr(0, text.size() - 1);
    std::replace(digits.begin(), digits.end(), ',', '.');
    char* end = nullptr;
    value = std::strtof(digits.c_str(), &end);
    return end && *end == '\0' && end != digits.c_str();
}

// Takes the bare number and the ordinal alike. Any other text, an empty one included, gets the
// neutral track colour.
Color medalColour(const std::string& place) {
    if (place == "1" || place == "1st") return P.gold;
    if (place == "2" || place == "2nd") return P.silver;
    if (place == "3" || place == "3rd") return P.bronze;
    return P.track;
}

} // namespace

TextPainter::Line TextPainter::lineOf(const PlacedItem& item, const engine::Text& t) const {
    const engine::GameObject& o = *item.o;
    const float s = item.lookScale;
    Line line{item.la,
              item.lb,
              t.text,
              t.fontSize,
              t.color,
              record_.backgroundOf(&o),
              record_.fontFor(item)};
    // An item with a title height keeps its text in that top strip; the min stops the strip from
    // reaching below the item's own box.
    if (item.titleHeight > 0) line.b.y = std::min(line.b.y, line.a.y + item.titleHeight);
    if (o.getComponent<engine::Toggle>())
        line.a.x += std::min(line.b.y - line.a.y, 40 * s) + 16 * s;
    // Score bars get no prefix, since scoreValue has to read the text as a plain number. An empty
    // text stays empty, which paintChip relies on to draw nothing.
    if (item.styled && item.role != Role::ScoreBar && !line.shown.empty())
        line.shown = item.styled->prefix + line.shown;
    return line;
}

void TextPainter::paint(const PlacedItem& item, ImDrawList& dl, const engine::Text& t) {
    const float s = item.lookScale;
    Line line = lineOf(item, t);
    switch (item.role) {
    case Role::Header:
        line.ink = P.onHeader;
        // Clear of the round controls at the bar's ends (back, leave).
        if (line.b.x - line.a.x > 300 * s) {
            // Both ends give up the same width, so a centred title stays centred, and the test
            // above leaves it more than 132 units.
            line.a.x += 84 * s;
            line.b.x -= 84 * s;
        }
        break;
    case Role::Logo:
        paintLogo(item, dl, line);
        return;
    case Role::PlayerName:
        line.ink = style::playerColour(playerOf(item));
        break;
    case Role::Kicker:
        line.ink = P.inkSoft;
        break;
    case Role::Chip:
        paintChip(item, dl, t, line);
        return;
    case Role::Medal:
        paintMedal(item, dl, line);
        return;
    case Role::ScoreBar:
        paintScoreBar(item, dl, t, line);
        break;
    case Role::Podium:
        paintPodium(item, dl, line);
        return;
    default:
        break;
    }
    // A long text in a fixed box (a message naming a file) gets smaller rather than spill.
    if (s > 0)
        line.size = paint::fittingSize(line.font, line.size * s, line.a, line.b, line.shown,
                                       record_.leastPx()) /
                    s;
    // Comes after the shrinking because the contrast needed depends on the final size. An ink too
    // close to its background is replaced by one chosen for that background.
    if (style::contrast(line.ink, line.bg) < style::neededContrast(line.size))
        line.ink = style::inkOn(line.bg);
    const paint::Ink where = paint::text(dl, line.font, line.size * s, line.a, line.b, line.shown,
                                         paint::col(line.ink, item.alpha), t.align);
    record_.note(item, line.shown, line.size, line.ink, line.bg, where);
}

void TextPainter::paintLogo(const PlacedItem& item, ImDrawList& dl, const Line& line) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = line.a, b = line.b;
    ImFont* font = line.font;
    const std::string& shown = line.shown;
    paint::levelBars(dl, ImVec2((a.x + b.x) / 2, a.y + 34 * s), 56 * s, record_.motion().time(), s,
                     alpha);
    // The name in the players' colours, letter by letter.
    const float px = line.size * s;
    // Starts half the whole word's width left of centre; each letter then moves x on by its own
    // width.
    float x = (a.x + b.x) / 2 - paint::textWidth(font, px, shown) / 2;
    const float y = b.y - px * 1.1f;
    // The letters are drawn one at a time without paint::text, so the box it would have returned
    // is worked out here for the record.
    const paint::Ink where{ImVec2(x, y), ImVec2(x + paint::textWidth(font, px, shown), y + px), px};
    int i = 0;
    for (char ch : shown) {
        const char one[2] = {ch, 0};
        // Odd letters take the header colour and even ones step through nine player colours:
        // letters 0, 2 and 4 get colours 0, 1 and 2, and letter 18 starts again at 0.
        const Color c = i % 2 ? P.header : style::playerColour((i / 2) % 9);
        dl.AddText(font, px, ImVec2(x, y), paint::col(c, alpha), one);
        x += paint::textWidth(font, px, one);
        ++i;
    }
    record_.note(item, shown, line.size, P.header, line.bg, where);
}

void TextPainter::paintChip(const PlacedItem& item, ImDrawList& dl, const engine::Text& t,
                            const Line& line) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = line.a, b = line.b;
    const std::string& shown = line.shown;
    if (shown.empty()) return; // no tag without a word on it
    // The tag is as wide as its word plus 16 units on each side, whatever the box's width. An 80
    // px word at scale 1 makes a 112 px tag; in a box from 0 to 200 it starts at 44, or at 88 when
    // right-aligned.
    const float w = paint::textWidth(line.font, line.size * s, shown) + 32 * s;
    const float cx = t.align == engine::TextAlign::Right ? b.x - w : (a.x + b.x - w) / 2;
    const Color chip = paint::mix(P.header, P.surface, 0.86f);
    // A corner radius of half the height makes the ends round.
    dl.AddRectFilled(ImVec2(cx, a.y), ImVec2(cx + w, b.y), paint::col(chip, alpha),
                     (b.y - a.y) / 2);
    const paint::Ink where =
        paint::text(dl, line.font, line.size * s, ImVec2(cx, a.y), ImVec2(cx + w, b.y), shown,
                    paint::col(P.header, alpha), engine::TextAlign::Center);
    record_.note(item, shown, line.size, P.header, chip, where);
}

void TextPainter::paintMedal(const PlacedItem& item, ImDrawList& dl, const Line& line) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = line.a, b = line.b;
    // The shorter side sets the diameter, so the disc stays round and inside a box that is not
    // square.
    const float d = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const Color m = medalColour(line.shown);
    dl.AddCircleFilled(c, d / 2, paint::col(m, alpha));
    // The stroke is centred on a radius 2 units short of the edge, so the 2.5 unit ring lies
    // wholly within the disc.
    dl.AddCircle(c, d / 2 - 2 * s, paint::col(paint::shaded(m, -0.15f), alpha), 0, 2.5f * s);
    const paint::Ink where = paint::text(dl, line.font, d * 0.45f, a, b, line.shown,
                                         paint::col(P.ink, alpha), engine::TextAlign::Center);
    // The number's size follows the disc, not the text's font size, and is divided by the scale
    // for the record: a 40 px disc at scale 2 draws 18 px and notes 9.
    record_.note(item, line.shown, d * 0.45f / s, P.ink, m, where);
}

void TextPainter::paintScoreBar(const PlacedItem& item, ImDrawList& dl, const engine::Text& t,
                                Line& line) {
    // The bar fills to the score while the number counts up to it; the last frames show the
    // game's own text.
    const engine::GameObject& o = *item.o;
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = line.a, b = line.b;
    const double time = record_.motion().time();
    auto& [seenText, since] = scoreSince_[&t];
    // A changed text restarts the count. This has to compare the game's own text, before the
    // counting number replaces line.shown below, or the count would restart on every frame.
    if (seenText != line.shown) {
        seenText = line.shown;
        since = time;
    }
    float value = 0;
    const bool isScore = scoreValue(line.shown, value);
    // Rows start one after another: index 3 waits three staggers. A text without a grandparent
    // starts at once.
    const float delay = style::kMotion.rowStagger *
                        static_cast<float>(o.parent() ? o.parent()->parent() ? item.index : 0 : 0);
    // Until the delay has passed the argument is negative and eases to 0, so the row waits with an
    // empty bar.
    const float u = easeOut((static_cast<float>(time - since) - delay) / style::kMotion.scoreFill);
    const float barH = 12 * s;
    const ImVec2 ta(a.x, b.y - barH), tb(b.x, b.y);
    dl.AddRectFilled(ta, tb, paint::col(P.track, alpha), barH / 2);
    const auto* row = o.parent() ? o.parent()->getComponent<ScoreRowText>() : nullptr;
    const Color mine = style::playerColour(row ? row->playerNumber : -1);
    // A zero score draws no fill, and one above 100 stops at the track's end. For 85.5% on a 200
    // px track with u at 0.875, the fill is about 150 px wide.
    if (isScore && value > 0)
        dl.AddRectFilled(ta,
                         ImVec2(ta.x + (tb.x - ta.x) * std::clamp(value / 100, 0.f, 1.f) * u, tb.y),
                         paint::col(mine, alpha), barH / 2);
    // The number grows by the same u as the bar, so 80% reads "70.0%" when u is 0.875. At u = 1
    // the game's text is left as it is, with its own number of decimals.
    if (isScore && u < 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f%%", value * u);
        line.shown = buf;
        // Counts with a decimal comma when the game's text has one, so the mark does not change at
        // the end.
        if (t.text.find(',') != std::string::npos)
            std::replace(line.shown.begin(), line.shown.end(), '.', ',');
    }
    // Lifts the text's box clear of the bar. The caller's Line is changed on purpose: paint draws
    // the number from it after this returns.
    line.b.y -= barH + 2 * s;
    line.ink = P.ink;
}

void TextPainter::paintPodium(const PlacedItem& item, ImDrawList& dl, const Line& line) {
    // A block of the podium rising from the floor, in the place's colour.
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = line.a, b = line.b;
    ImFont* font = line.font;
    const std::string& shown = line.shown;
    const float u = easeOut(record_.motion().ageOf(*item.o) / style::kMotion.podiumRise);
    // The bottom stays on the floor while the top climbs from b.y to a.y; at u = 0.5 half the
    // block's height shows.
    const ImVec2 top(a.x, b.y - (b.y - a.y) * u);
    const Color m = medalColour(shown);
    paint::raised(dl, top, b, paint::col(m, alpha), style::kRadius.control * s, s, alpha);
    const bool first = shown == "1st";
    // The text band hangs from the moving top edge, so the words rise with the block.
    const ImVec2 la(a.x, top.y + 12 * s), lb(b.x, top.y + 12 * s + 70 * s);
    if (first)
        paint::text(dl, font, 44 * s, ImVec2(a.x, top.y + 10 * s), ImVec2(b.x, top.y + 60 * s),
                    paint::utf8(static_cast<unsigned>(style::Icon::Trophy)),
                    paint::col(P.ink, alpha), engine::TextAlign::Center);
    // The winner's place moves down 50 units to make room for the trophy above it.
    const ImVec2 ra(la.x, first ? la.y + 50 * s : la.y), rb(lb.x, first ? lb.y + 50 * s : lb.y);
    const paint::Ink where = paint::text(dl, font, 40 * s, ra, rb, shown, paint::col(P.ink, alpha),
                                         engine::TextAlign::Center);
    record_.note(item, shown, 40, P.ink, m, where);
}

} // namespace platform
