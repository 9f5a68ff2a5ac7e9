/*
 * Builds a microphone row on a page and turns its selection into the engine's preferred device, an
 * empty name standing for the default entry at index 0; each refresh rebuilds the entries and
 * finds the preferred name among them again, so the choice lives in the engine and the row mirrors
 * it.
 */
#include "platform/sdl/MicrophoneChooser.h"

#include "engine/Microphone.h"

namespace platform {

bool MicrophoneChooser::attach(engine::GameObject* page, float top) {
    if (!page) return false;
    auto label = engine::GameObject::create("MicrophoneLabel", page);
    label->position = {70, top, 0};
    label->size = {400, 40};
    auto& caption = label->addComponent<engine::Text>();
    caption.text = "Microphone";
    caption.color = {0.1f, 0.1f, 0.15f, 1};
    auto row = engine::GameObject::create(kFieldName, page);
    row->position = {70, top + 45, 0};
    row->size = {400, 64};
    row->addComponent<engine::Image>().color = {1, 1, 1, 1};
    auto& title = row->addComponent<engine::Text>();
    title.color = caption.color;
    title.fontSize = 20;
    auto& s = row->addComponent<engine::HorizontalSelector>();
    s.fieldName = kFieldName;
    s.label = &title;
    s.onValueChanged = [&s](int i) {
        const bool isDefault = i <= 0 || i >= static_cast<int>(s.items.size());
        engine::Microphone::setPreferredDevice(isDefault ? "" : s.items[i].title);
    };
    // Set before the first refresh(), which returns at once while there is no selector.
    selector_ = &s;
    refresh(engine::Microphone::devices());
    return true;
}

void MicrophoneChooser::refresh(const std::vector<std::string>& devices) {
    auto* s = selector_.get();
    if (!s) return;
    s->items = {{kDefault}};
    for (const auto& d : devices)
        s->items.push_back({d});
    const std::string chosen = engine::Microphone::preferredDevice();
    s->index = 0;
    // Starts past the default entry; with two devices of one name, the last is shown.
    for (std::size_t i = 1; i < s->items.size(); ++i)
        if (s->items[i].title == chosen) s->index = static_cast<int>(i);
    // A chosen device that went away shows as the default (which the capture then uses);
    // the choice itself stays, for when it is plugged in again.
    s->updateUI();
}

} // namespace platform
