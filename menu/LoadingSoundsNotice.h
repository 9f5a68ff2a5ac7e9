#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Ui.h"
#include "store/SavedSoundLoader.h"

// The strip that says "Loading your sounds… 12 of 40" while a press waits for the stored
// sounds: it counts on while they load and goes once they are all attached. It does not
// cover the page, which stays usable.
class LoadingSoundsNotice : public engine::ComponentBase<LoadingSoundsNotice> {
  public:
    engine::Text* message = nullptr;

    static std::string text(int attached, int inAll);

    // True when the loader has still to attach one of the sounds: the press must wait, and
    // the notice (when there is one) says so.
    template <class List>
    static bool holdsBack(const engine::Ref<LoadingSoundsNotice>& notice, const List& sounds) {
        if (!SavedSoundLoader::waitsForAny(sounds)) return false;
        if (notice) notice->show();
        return true;
    }
    // Shows the notice (while sounds are loading).
    void show();

    void update() override;

  private:
    void refresh();
};
