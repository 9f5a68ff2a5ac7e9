#pragma once
#include <cstdint>
#include <imgui.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/Confetti.h"
#include "platform/imgui/FlowLayout.h"
#include "platform/imgui/Paint.h"
#include "platform/imgui/PortraitLayout.h"
#include "platform/imgui/Tween.h"
#include "scene/Style.h"

struct ImFont;
struct ImDrawList;

namespace platform {

// Turns a texture of the scene into something ImGui can draw (an OpenGL texture in the
// window; nothing in tests, where images become plain boxes).
class TextureSource {
  public:
    virtual ~TextureSource() = default;
    virtual void* textureOf(const engine::Texture2D& texture) = 0;
};

// A control as drawn this frame, in window pixels: what a player can click, and what the
// window tests read to know where to click.
struct ShownControl {
    std::string kind;  // "button", "toggle", "input", "selector-previous", "selector-next"
    std::string name;  // the operation or field name
    std::string path;  // "Root/Panel/Button"
    std::string label; // the text shown on it
    // The texts shown on it and below it, then below its parent, then below its grandparent
    // (its tile or row): how a test tells apart the many "toggle" controls of a list.
    std::vector<std::vector<std::string>> around;
    float x = 0, y = 0, width = 0, height = 0;
    bool enabled = true;  // drawn as able to act now (a press would do something)
    bool clipped = false; // partly scrolled out of its list: only its shown part takes clicks
    bool covered = false; // under a popup, which takes its clicks
};

// A text as drawn this frame: what it reads, its size in logical units and the colours of the
// text and of what it sits on (for the contrast check).
struct DrawnText {
    std::string text;
    std::string path;
    float fontSize = 24;
    engine::Color ink, background;
    bool disabled = false; // on a control that cannot be used now
    // Where its letters are and how big, in window pixels (px 0: not known).
    float x = 0, y = 0, width = 0, height = 0, px = 0;
    bool clipped = false; // partly scrolled out of its list
    bool covered = false; // under a popup
};

// A raised card as drawn this frame (a popup, a tile, a row, the tutorial), in window pixels:
// what lies on it must lie wholly on it.
struct DrawnCard {
    std::string path;
    float x = 0, y = 0, width = 0, height = 0;
    bool clipped = false, covered = false;
};

struct RenderContext {
    PortraitLayout layout;
    ImFont* font = nullptr;     // ImGui's current font when null
    ImFont* boldFont = nullptr; // names and titles; the regular face when null
    float fontPixels = 48;      // size the face was rasterised at
    TextureSource* textures = nullptr;
    bool microphoneAvailable = true;
    bool capturing = false;
    float inputLevel = 0;   // 0..1, shown under record buttons while capturing
    bool listTexts = false; // fill ShownControl::around (for the window tests' map)
};

// Draws what the scene shows with Dear ImGui and turns clicks, taps and keys into the
// engine's control calls (engine::ui::press and friends).
// Layout: an element's position is its top-left corner relative to its parent's (logical
// units of the 540 x 960 canvas, y down), its size its width and height; its scale shrinks or
// grows it and its children about its centre. Later siblings are drawn over earlier ones.
// Elements left without a position and size are stacked in their parent (FlowLayout); an
// element of zero size hides its subtree (holders of the game's own audio slots).
// A panel whose contents reach past its bottom scrolls with the wheel. Dialog panels (those
// marked modal where the screens are built) dim the page
// and take every click that misses their own controls (as do panels holding a "Message" label);
// nothing else ever blocks a click: images and labels are looks only, and the animation clips
// (Tween) move the look, never the place that takes the click.
class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    // Between ImGui::NewFrame() and ImGui::Render(); dt is the frame's duration in seconds.
    void draw(const engine::Scene& scene, const RenderContext& context, float dt);
    const std::vector<ShownControl>& controls() const { return controls_; }
    // The texts drawn this frame, in drawing order (only with RenderContext::listTexts).
    const std::vector<std::string>& texts() const { return texts_; }
    // Every text painted this frame with its colours.
    const std::vector<DrawnText>& drawnTexts() const { return drawn_; }
    const std::vector<DrawnCard>& cards() const { return cards_; }
    // The text field being typed in this frame, and what it holds (a phone's keyboard starts
    // from it); empty when none is.
    struct Typing {
        std::string field, text;
    };
    const std::optional<Typing>& typing() const { return typing_; }

    static bool isDialog(const engine::GameObject& o);
    // Whether a press of the button would act now; drawn faded when not.
    static bool canAct(const engine::Button& button);

  private:
    struct Xform {
        float x = 0, y = 0, s = 1; // window pixels of the logical origin, pixels per unit
    };
    struct Item;
    struct Size {
        float w = 0, h = 0;
    };
    // `at`: its box in its parent's units; `designed`: the size its own children were placed
    // for (their boxes adapt to `at`'s size).
    void place(const engine::GameObject& o, const Box& at, Size designed, Xform hit, Xform look,
               float alpha, int clip);
    void followDrag(const PortraitLayout& l);
    void paintScrollHints(ImDrawList& dl, const PortraitLayout& l, ImFont* font);
    Look lookOf(const engine::GameObject& o);
    void endEditOnClickElsewhere();
    void submitInput(Item& item);
    void paint(Item& item, ImDrawList& dl);
    void paintButton(Item& item, ImDrawList& dl, const engine::Button& button);
    void paintText(Item& item, ImDrawList& dl, const engine::Text& text);
    void paintSelector(Item& item, ImDrawList& dl, const engine::HorizontalSelector& s);
    void paintPanel(Item& item, ImDrawList& dl);
    void paintRecordRings(Item& item, ImDrawList& dl);
    void note(const Item& item, const std::string& text, float fontSize, const engine::Color& ink,
              const engine::Color& background, const paint::Ink& where);
    float ageOf(const engine::GameObject& o) const;
    float leastPx() const;
    ImFont* fontFor(const Item& item) const;
    engine::Color backgroundOf(const engine::GameObject* o) const;
    int playerOf(const Item& item) const;

    const RenderContext* ctx_ = nullptr;
    float dt_ = 0;
    double time_ = 0;
    std::uint64_t frame_ = 0;
    std::vector<Item> items_;
    std::vector<std::pair<float, float>> clipsTopBottom_;
    std::vector<ShownControl> controls_;
    std::vector<std::string> texts_;
    std::vector<DrawnText> drawn_;
    std::vector<DrawnCard> cards_;
    std::map<const engine::GameObject*, engine::Color> background_; // what it is painted on
    std::map<const engine::GameObject*, std::pair<float, std::uint64_t>> age_; // seconds shown
    std::map<const engine::Text*, std::pair<std::string, double>> scoreSince_;
    std::size_t pageKey_ = 0; // the pages and popups on show, for the first focus
    bool focusPending_ = false;
    std::map<const engine::GameObject*, float> scroll_; // logical units scrolled
    std::map<const engine::GameObject*, std::pair<float, std::uint64_t>> shownFor_; // age, frame
    struct Playing {
        std::size_t seen = 0;
        std::string clip;
        double since = 0;
        std::uint64_t frame = 0;
    };
    std::map<const engine::Animation*, Playing> tweens_;
    std::map<const engine::InputField*, std::string> editing_;
    std::optional<Typing> typing_;
    const engine::InputField* committed_ = nullptr; // its typing was ended this frame
    // The parts that scroll (last frame's, innermost last), the canvas's own scroll in window
    // pixels, and a finger's drag: its target (null: the canvas) and this frame's move.
    struct Scroller {
        const engine::GameObject* o;
        ImVec2 a, b;
    };
    std::vector<Scroller> scrollers_;
    float canvasScroll_ = 0;
    float scrollEnd_ = 0;  // how far the column scrolls: to the foot of what the page shows
    float shownRight_ = 0; // the canvas's right edge in the window at the last frame
    const engine::GameObject* dragTarget_ = nullptr;
    bool dragArmed_ = false, dragging_ = false, wheelTaken_ = false;
    bool shielded_ = false; // a popup's backdrop was met while submitting, top down
    float dragLastY_ = 0, dragDelta_ = 0;
    Confetti confetti_;
    TextHeight textHeight_;
};

} // namespace platform
