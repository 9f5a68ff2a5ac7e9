#pragma once

// What the round and the recorder ask of the menu controller, which sits above them: show the
// page of Globals::menuState and switch the menu music. The menu controller is the scene's
// only implementation; `current()` finds it in the running scene, or gives nullptr when there
// is none (a test scene without menus).
class MenuControl {
  public:
    virtual void updateUI() = 0;
    virtual void TurnBackgroundAudioOff() = 0;
    virtual void TurnBackgroundAudioOnRestart() = 0;

    static MenuControl* current();

  protected:
    ~MenuControl() = default;
};
