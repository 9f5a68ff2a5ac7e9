#include "scene/GameScene.h"

#include "audio/AudioRecorder.h"
#include "diagnostics/ExceptionManager.h"
#include "engine/Engine.h"
#include "menu/MainMenuManager.h"
#include "menu/playerScript.h"
#include "round/MainGameLoop.h"
#include "scene/Catalogs.h"
#include "scene/Layout.h"
#include "scene/MenuPages.h"
#include "scene/RoundLayout.h"
#include "scene/Style.h"
#include "state/ControlGuards.h"

GameScene buildGameScene(engine::Engine& engine) {
    engine::Engine::SceneBuild build;

    // The log hook first: it is in place before any start-up step runs.
    engine::GameObject::create("Diagnostics")->addComponent<ExceptionManager>();
    // Every press passes the guards of its operation.
    engine::ui::setPressGate(ControlGuards::pass);

    auto& menuObject = *engine::GameObject::create("MenuManager");
    auto& original =
        layout::object(&menuObject, "OriginalAudio", {}).addComponent<engine::AudioSource>();
    auto& musicObject = layout::object(&menuObject, "BackgroundMusic", {});
    auto& music = musicObject.addComponent<MenuMusic>();
    music.audioSourceBackground = &musicObject.addComponent<engine::AudioSource>();
    music.backgroundClip = catalogs::backgroundMusicClip();
    auto& m = menuObject.addComponent<MainMenuManager>();
    m.origionalAudioManager = &original;
    m.music = &music;

    auto& catalogsObject = *engine::GameObject::create("Catalogs");
    auto& defaults =
        layout::object(&catalogsObject, "DefaultCatalog", {}).addComponent<DefaultCatalog>();
    auto& secrets =
        layout::object(&catalogsObject, "SecretCatalog", {}).addComponent<DefaultCatalog>();
    catalogs::fillDefaultCatalog(defaults);
    catalogs::fillSecretCatalog(secrets);
    m.defaultCat = &defaults;
    m.secretCat = &secrets;
    m.defaultNewSound = catalogs::newSoundClip();
    m.EmptySound = catalogs::emptySoundClip();

    auto& canvas = layout::object(nullptr, "Canvas", {});
    menuscene::buildMenuPages(canvas, m);
    const PlayerPageLayout players = buildPlayerPage(&canvas);
    m.playerMenuUI = players.page;
    m.players = players.players;
    players.players->namesEntered = [&m] { m.showPage(Globals::menuTab::chooseCat); };
    // The player page takes the whole page, like the menu's own, and leads back to the main
    // page from either of its steps.
    m.playerMenuUI->size = {layout::kWidth, layout::kHeight};
    layout::headerBack(
        menuscene::tabButton(m, *m.playerMenuUI, "Back", "Back", Globals::menuTab::main, 0)
            .gameObject());
    const RoundLayout round = buildRoundLayout(&canvas);
    // The menu starts the round and hosts it; the round tells it when it is left.
    m.round = round.loop;
    round.loop->host.roundLeft = [&m](RoundHost::LeftFor next) { m.showPageAfterRound(next); };
    round.loop->music = &music;
    // The round controller's own slots only play sounds: they take no place on screen and
    // offer no control.
    for (auto* slot : {round.loop->audioManager1.get(), round.loop->audioManager2.get()}) {
        if (!slot) continue;
        slot->gameObject().scale = {0, 0, 1};
        for (auto* b : slot->gameObject().getComponentsInChildren<engine::Button>(true))
            b->interactable = false;
    }

    // Announces the player's turn at the foot of the recording screen, below its controls;
    // it goes with that screen, so it never lingers over results or menus.
    engine::GameObject* recording = round.loop->gameLoopUI.get();
    auto& next = *engine::GameObject::create("nextPlayerUI", recording ? recording : &canvas);
    next.position = {90, 16, 0}; // a banner across the top, beside the back control
    next.size = {434, 64};
    next.addComponent<engine::Image>().color = {1, 1, 1, 0.9f};
    auto& announcement = engine::GameObject::create("Text", &next)->addComponent<engine::Text>();
    announcement.text = "Next player: your turn!";
    announcement.fontSize = 24;
    announcement.color = style::kPalette.ink;
    announcement.gameObject().size = {434, 64};
    style::give(next, style::Role::Card);
    next.setActive(false);
    // It slides away when the turn begins.
    engine::AnimationClip leave;
    leave.name = "leaveAnimation";
    leave.length = 0.3f;
    next.addComponent<engine::Animation>().addClip(leave);
    m.nextPlayerUI = &next;

    // Every recording slot quiets the menu's music, templates included (their copies keep it).
    for (auto* slot : engine.scene().components<AudioRecorder>(true))
        slot->music = &music;
    return {&m, round.loop};
}
