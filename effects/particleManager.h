#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Animation.h"

// Shows one of several particle effects, picked at random.
class particleManager : public engine::ComponentBase<particleManager> {
  public:
    std::vector<engine::Ref<engine::ParticleSystem>> partylist;
    bool isGame = false; // pick and play an effect whenever the component is enabled

    // Hides every effect, then shows and starts one picked uniformly at random (none when the
    // list is empty).
    void playRandomOne();

    void onEnable() override;
    void onDisable() override;
    void remapReferences(const engine::CloneMap& map) override;

  private:
    void hideAll();
};
