#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

// The game's one visual language: colours, type sizes, spacing, corners, shadows and motion.
// Every page takes its look from here, and the renderer reads it to draw; a change of look is
// an edit of this file. Sizes are logical units of the 540 x 960 canvas.
namespace style {

struct Palette {
    engine::Color canvas{1.f, 0.969f, 0.925f, 1};     // warm cream behind every page
    engine::Color surface{1, 1, 1, 1};                // cards, rows, fields
    engine::Color ink{0.118f, 0.106f, 0.180f, 1};     // body text
    engine::Color inkSoft{0.345f, 0.325f, 0.431f, 1}; // secondary text
    engine::Color header{0.357f, 0.235f, 0.769f, 1};  // header bars, logo, accents
    engine::Color onHeader{1, 1, 1, 1};               // text on header bars
    engine::Color primary{1.f, 0.784f, 0.239f, 1};    // the page's main action
    engine::Color onPrimary{0.118f, 0.106f, 0.180f, 1};
    engine::Color secondary{1, 1, 1, 1}; // other actions
    engine::Color onSecondary{0.357f, 0.235f, 0.769f, 1};
    engine::Color danger{0.788f, 0.149f, 0.224f, 1}; // delete, leave
    engine::Color onDanger{1, 1, 1, 1};
    engine::Color record{0.918f, 0.204f, 0.263f, 1}; // the record button
    engine::Color play{0.106f, 0.588f, 0.392f, 1};   // play buttons
    engine::Color onRecord{1, 1, 1, 1};
    engine::Color track{0.894f, 0.871f, 0.831f, 1}; // empty bars and rings
    engine::Color focus{0.082f, 0.447f, 0.878f, 1}; // the keyboard focus ring
    engine::Color shadow{0.173f, 0.118f, 0.306f, 0.22f};
    engine::Color scrim{0.09f, 0.07f, 0.16f, 0.55f}; // dims the page under a popup
    engine::Color gold{0.961f, 0.725f, 0.102f, 1};
    engine::Color silver{0.690f, 0.722f, 0.769f, 1};
    engine::Color bronze{0.804f, 0.498f, 0.196f, 1};
};

struct TypeScale {
    float logo = 76;
    float display = 60; // the player's name on a turn
    float title = 38;   // page titles, transition cards
    float heading = 30;
    float body = 24;
    float label = 22;
    float caption = 18;
};

struct Spacing {
    float xs = 4, s = 8, m = 16, l = 24, xl = 32;
    float margin = 20;   // from the canvas edge
    float target = 56;   // the least height and width of a touch target (48 and more)
    float headerH = 100; // the header bar of a menu page
};

struct Radii {
    float control = 18;
    float card = 26;
    float chip = 14;
};

struct Shadow {
    float dy = 5;   // offset down
    float blur = 9; // spread of the soft edge
};

struct Motion {
    float pageFade = 0.18f;   // a page or popup fading in
    float cardEnter = 0.35f;  // a transition card sliding in
    float press = 0.14f;      // a button sinking under a finger
    float scoreFill = 1.1f;   // a result's bar filling and its number counting up
    float rowStagger = 0.12f; // each next result row starts this much later
    float spinTurn = 1.0f;    // one turn of the spinner
    float podiumRise = 0.6f;
};

inline constexpr Palette kPalette{};
inline constexpr TypeScale kType{};
inline constexpr Spacing kSpace{};
inline constexpr Radii kRadius{};
inline constexpr Shadow kShadow{};
inline constexpr Motion kMotion{};

// Each of the nine players has a colour of their own (index as in the player list).
engine::Color playerColour(int index);

// What a drawn element is, beyond what its components say: the renderer draws each role its
// own way.
enum class Role {
    Plain,
    Primary,    // the page's main action
    Secondary,  // other actions
    Danger,     // deleting, leaving
    IconButton, // a round button that shows only its icon (its caption stays for readers)
    Record,     // the big round record button of a turn
    PlayRound,  // a round play button
    Header,     // a menu page's title: drawn as a bar across the top
    Logo,       // the game's name on the main page
    Card,       // a panel drawn as a raised card
    PlayerName, // a player's name, in the player's colour
    Kicker,     // a small line above a big one
    Display,    // a big bold line (the next sound's name)
    Medal,      // the place of a result row: 1st, 2nd and 3rd as medals
    ScoreBar,   // a score: its bar fills and its number counts up
    Podium,     // a final place: a block of the podium
    Spinner,    // a notice that something is being computed
    Chip,       // a small rounded tag (the category on a turn)
    SoundCard,  // the next sound's card, in the category's colour
    PassCard,   // the next player's card, in the player's colour
    Tutorial,   // the tutorial's card, pointing at the controls
    Tile,       // a category tile, in the category's colour
    Row,        // a list row
    Field,      // an input field
};

// Icons of the renderer's icon font (Font Awesome code points); none is 0.
enum class Icon : unsigned {
    None = 0,
    Record = 0xf130, // microphone
    Stop = 0xf04d,
    Play = 0xf04b,
    Back = 0xf053, // chevron left
    Edit = 0xf040, // pencil
    Delete = 0xf1f8,
    Merge = 0xf126, // code fork
    Settings = 0xf013,
    Add = 0xf067,
    Check = 0xf00c,
    Trophy = 0xf091,
    Sound = 0xf028, // speaker
    Home = 0xf015,
    Redo = 0xf01e,
    Users = 0xf0c0,
    Help = 0xf059,
    Tip = 0xf0eb,
    Info = 0xf05a,
    Heart = 0xf004,
    Random = 0xf074,
    List = 0xf03a,
    Chart = 0xf080,
    Close = 0xf00d,
    Folder = 0xf07b,
    ArrowRight = 0xf061,
    ChevronUp = 0xf077,
    ChevronDown = 0xf078,
};

// The look a layout gives an element; the renderer reads it.
class Styled : public engine::ComponentBase<Styled> {
  public:
    Role role = Role::Plain;
    Icon icon = Icon::None;
    // Drawn before the element's own text ("Pass to " + the name), or alone on a panel.
    std::string prefix;
    // A player's colour for this element (-1: from the text, when it names a player).
    int player = -1;
    // Confetti rains over the element while it is shown (the winner's page).
    bool celebrate = false;
};

// The look of a button the layout left plain, by the operation it calls and its object's name.
struct ButtonLook {
    Role role = Role::Secondary;
    Icon icon = Icon::None;
};
ButtonLook buttonLook(const std::string& operation, const std::string& objectName);

// Gives `o` a role (and an icon); returns its Styled for further settings.
Styled& give(engine::GameObject& o, Role role, Icon icon = Icon::None);

// WCAG relative luminance and contrast ratio; `over` composites a translucent colour on an
// opaque one.
float luminance(const engine::Color& c);
float contrast(const engine::Color& a, const engine::Color& b);
engine::Color over(const engine::Color& top, const engine::Color& below);
// The text colour (ink or white) that reads best on an opaque background.
engine::Color inkOn(const engine::Color& background);
// Text of this size needs this contrast against its background.
float neededContrast(float fontSize);

} // namespace style
