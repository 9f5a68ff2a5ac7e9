#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Texture.h"

// UI elements are plain data components; the window draws them and turns input into the
// calls of engine::ui (press, setToggle, enterText, ...), which run the handlers guarded.
namespace engine {

enum class TextAlign { Left, Center, Right };

class Text : public ComponentBase<Text> {
  public:
    std::string text;
    float fontSize = 24;
    Color color{0, 0, 0, 1};
    TextAlign align = TextAlign::Center;
};

class Image : public ComponentBase<Image> {
  public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Sprite> sprite; // none: a plain rectangle of `color`
};

class Button : public ComponentBase<Button> {
  public:
    std::function<void()> onClick;
    // Runs before the press gate, also on a press that the gate then drops (the usage events
    // of a press, closing the question that asked for it).
    std::function<void()> leadIn;
    // Name of the game operation the button calls ("StartGame"): how scripts find it.
    std::string operation;
    bool interactable = true;
};

class Toggle : public ComponentBase<Toggle> {
  public:
    bool isOn = false;
    std::function<void(bool)> onValueChanged;
    std::string operation;
    bool interactable = true;
};

class InputField : public ComponentBase<InputField> {
  public:
    std::string text;
    int characterLimit = 0; // 0: no limit (counted in UTF-8 code points)
    float fontSize = 24;
    std::string placeholder;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;
    // What the field holds ("playerName"): how scripts find it.
    std::string fieldName;
    bool interactable = true;
};

// Left/right option selector: shows items[index].title.
class HorizontalSelector : public ComponentBase<HorizontalSelector> {
  public:
    struct Item {
        std::string title;
    };
    std::vector<Item> items;
    int index = 0;
    bool loop = true; // stepping past an end wraps round
    std::function<void(int)> onValueChanged;
    std::string fieldName;
    // The label it redraws (a Text on this object or its children when unset).
    Ref<Text> label;

    // Clamps index into the items and shows its title on the label.
    void updateUI();
    // Selects index i (clamped) and redraws; calls onValueChanged when it changed.
    void select(int i);
    void next() { step(+1); }
    void previous() { step(-1); }
    std::string currentTitle() const;
    void awake() override;
    void remapReferences(const CloneMap& m) override { label.remap(m); }

  private:
    void step(int d);
};

namespace ui {
// What a user can do to a control. Each returns false when the control is hidden,
// disabled or not interactable (nothing happens then); handler errors are logged as
// exceptions and end only the handler.
bool press(Button& b);
// Every press runs through the gate, given the button's operation, its lead-in (empty when it
// has none) and its handler; the game sets it once, where its scene is built. Without one a
// press runs the lead-in and then the handler itself.
using PressGate =
    std::function<void(const std::string& operation, const std::function<void()>& leadIn,
                       const std::function<void()>& handler)>;
void setPressGate(PressGate gate);
bool setToggle(Toggle& t, bool on);
// Types text (made valid UTF-8, cut to characterLimit), calls onValueChanged, then onEndEdit.
bool enterText(InputField& f, const std::string& text);
bool selectNext(HorizontalSelector& s);
bool selectPrevious(HorizontalSelector& s);
bool selectIndex(HorizontalSelector& s, int index);
// Cuts s to at most limit UTF-8 code points (limit <= 0: unchanged).
std::string limitText(const std::string& s, int limit);
} // namespace ui

} // namespace engine
