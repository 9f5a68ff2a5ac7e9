/*
 * Builds the object trees of a round and of the page where players are entered, and connects them
 * to the scripts that run them. In buildRoundLayout one controller object carries MainGameLoop and
 * textUpdater; the screen builders add hidden panels beside it under the same root and write
 * pointers to the parts into those two. Button handlers keep a raw pointer to their script, so it
 * must outlive the buttons. Nothing is positioned along the way: a placing function is called on
 * the finished tree at the end.
 */
#include "scene/RoundLayout.h"

#include <functional>
#include <memory>
#include <string>

#include "audio/AudioRecorder.h"
#include "effects/UIAnimationManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "menu/playerScript.h"
#include "round/FinalResultScores.h"
#include "round/MainGameLoop.h"
#include "round/ScoreRowText.h"
#include "round/textUpdater.h"
#include "scene/Style.h"

namespace {

using engine::GameObject;

// The local handle ends with this function, so the raw pointer returned is good only while the
// object tree keeps the object alive.
GameObject* object(const std::string& name, GameObject* parent, bool shown = true) {
    auto o = GameObject::create(name, parent);
    o->setActive(shown);
    return o.get();
}

engine::Text* label(const std::string& name, GameObject* parent, const std::string& text = "",
                    float fontSize = 24) {
    auto& t = object(name, parent)->addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    return &t;
}

// The object is named after the operation: "playSound" gives "playSoundButton". The caption is a
// child object called Caption, not a Text on the button itself as in layout::button, and an empty
// caption creates no child. An empty onClick leaves the handler to be bound elsewhere, as the
// recorder does for its slot.
engine::Button& button(const std::string& operation, GameObject* parent,
                       std::function<void()> onClick = {}, const std::string& caption = "") {
    auto* o = object(operation + "Button", parent);
    auto& b = o->addComponent<engine::Button>();
    b.operation = operation;
    b.onClick = std::move(onClick);
    if (!caption.empty()) label("Caption", o, caption);
    return b;
}

engine::InputField& input(const std::string& fieldName, GameObject* parent) {
    auto& f = object(fieldName, parent)->addComponent<engine::InputField>();
    f.fieldName = fieldName;
    return f;
}

// A panel's motion clip, short enough to never hold a turn up.
engine::Animation& animator(GameObject* o, std::initializer_list<const char*> clips) {
    // Only a clip's name and length are set, so the name is what ties it to its user. The strings
    // given to UIAnimationManager, such as "ClickButton" or "PanelLeave", must match the ones
    // listed for the animator.
    auto& a = o->addComponent<engine::Animation>();
    for (const char* name : clips) {
        engine::AnimationClip clip;
        clip.name = name;
        clip.length = 0.3f;
        a.addClip(clip);
    }
    return a;
}

// The order matters: the record button's pair comes first, then the play button's.
const std::vector<engine::Color> kSlotColours = {style::kPalette.record, style::kPalette.onRecord,
                                                 style::kPalette.play, style::kPalette.onRecord};

} // namespace

// Assembles a slot around an AudioRecorder, always with a play button. Without the record button,
// micBackground, micLogo, recordButtonAnimator, buttonAnimator and tooQuietUI are not assigned
// here, so code that handles a play-only slot cannot count on them.
AudioRecorder& buildRecorderSlot(const std::string& name, GameObject* parent, bool withRecordButton,
                                 const char* recordOperation, const char* playOperation) {
    // The recorder wires its buttons when it wakes: a slot built on a shown object waits for
    // them too.
    engine::Engine::SceneBuild build;
    auto* root = object(name, parent);
    auto& audio = root->addComponent<engine::AudioSource>();
    auto& recorder = root->addComponent<AudioRecorder>();
    recorder.audioSource = &audio;
    recorder.colorList = kSlotColours;

    if (withRecordButton) {
        auto& record = button(recordOperation, root, {}, "Record");
        auto* recordObject = &record.gameObject();
        recorder.micBackground = &recordObject->addComponent<engine::Image>();
        recorder.micLogo = &object("MicLogo", recordObject)->addComponent<engine::Image>();
        recorder.recordButtonAnimator =
            &animator(recordObject, {"OpenRecording", "MoveLeftMicrophone", "ClickButton"});
        auto& anim = recordObject->addComponent<UIAnimationManager>();
        anim.openingRecording = "OpenRecording";
        anim.clickButton = "ClickButton";
        anim.recorder = true;
        auto* arrow = object("NextArrow", root);
        recorder.buttonAnimator = &animator(arrow, {"enterRightArrowAnimation"});
        auto* quiet = label("TooQuietText", root,
                            "Too quiet \u2014 hold the microphone closer and try again");
        // label creates its object shown, so the warning has to be hidden separately.
        quiet->gameObject().setActive(false);
        recorder.tooQuietUI = &quiet->gameObject();
    }
    auto& play = button(playOperation, root, {}, "Play");
    auto* playObject = &play.gameObject();
    recorder.greenBackground = &playObject->addComponent<engine::Image>();
    recorder.greenLogo = &object("PlayLogo", playObject)->addComponent<engine::Image>();
    recorder.playButtonAnimator = &animator(playObject, {"MoveLeftPlay"});
    return recorder;
}

namespace {
AudioRecorder& slot(const std::string& name, GameObject* parent, bool withRecordButton) {
    return buildRecorderSlot(name, parent, withRecordButton);
}

ScoreRowText& scoreRow(GameObject* row) {
    auto& text = row->addComponent<ScoreRowText>();
    text.playerRankText = label("playerRankText", row);
    text.playerText = label("playerText", row);
    text.scoreText = label("scoreText", row);
    return text;
}

// A turn: the sound to imitate, the players' recorders, the tutorial and the question before
// leaving.
void buildRecordingScreen(GameObject* root, MainGameLoop& loop, textUpdater& texts) {
    // Handlers copy this pointer, so they do not depend on anything local to the builder once it
    // has returned.
    MainGameLoop* l = &loop;
    auto* game = object("gameLoopUI", root, false);
    loop.gameLoopUI = game;
    texts.catNameGameLoop = label("catNameGameLoop", game);
    texts.playerNameGameLoop = label("playerNameGameLoop", game);
    texts.wordTextGameLoop = label("wordTextGameLoop", game);
    texts.SoundTextMainLoop = label("SoundTextMainLoop", game);
    texts.totalTextGameLoop = label("totalTextGameLoop", game);
    texts.currentQuestionTextGameLoop = label("currentQuestionTextGameLoop", game);
    auto* soundName = object("SoundNameDisplay", game);
    label("SoundName", soundName);
    loop.SoundNameDisplay = soundName;
    button(
        "playSound", game, [l] { l->playSound(); }, "Play the sound");
    button(
        "TransitionPlayer", game, [l] { l->TransitionPlayer(); }, "Done");
    button(
        "confirmExitToHome", game, [l] { l->confirmExitToHome(); }, "Leave");
    auto* slots = object("Slots", game);
    // slot has no option for building hidden, so the whole template is switched off right after.
    // It has the record button because players record in slots of this kind; the other slots of
    // the round only play.
    auto& slotTemplate = slot("recorderTemplate", slots, true);
    slotTemplate.gameObject().setActive(false);
    loop.recorderTemplate = &slotTemplate.gameObject();

    auto* tutorial = object("gameLoopTutorialUI", game, false);
    loop.gameLoopTutorialUI = tutorial;
    label("TutorialText", tutorial,
          "Listen to the sound, press the microphone and imitate it. Press again to stop.");
    button(
        "turnOffTutorial", tutorial, [l] { l->turnOffTutorial(); }, "Got it");

    // Hangs from the root and not from gameLoopUI because the results screen's Leave button asks
    // the same question. Inside the game panel it could not be seen while that panel is hidden.
    auto* confirm = object("confirmNoExitGameplay", root, false);
    loop.confirmNoExitGameplay = confirm;
    label("ConfirmText", confirm, "Leave the game?");
    // The question closes on every press, also one refused while a transition runs.
    button(
        "backToHome", confirm, [l] { l->backToHome(); }, "Leave")
        .leadIn = [l] { l->confirmNoExitToHome(); };
    button(
        "confirmNoExitToHome", confirm, [l] { l->confirmNoExitToHome(); }, "Stay");
}

// The cards between sounds and between players.
void buildTransitions(GameObject* root, MainGameLoop& loop, textUpdater& texts) {
    auto* soundTransition = object("soundTransitionUI", root, false);
    loop.soundTransitionUI = soundTransition;
    texts.soundTextSoundTransition = label("soundTextSoundTransition", soundTransition);
    texts.currentQuestionSoundTransition = label("currentQuestionSoundTransition", soundTransition);
    // The loop's recorder field points at this play-only slot, not at a player's recording slot.
    loop.recorder = &slot("SoundTransitionSlot", soundTransition, false);

    auto* playerTransition = object("playerTransitionUI", root, false);
    loop.playerTransitionUI = playerTransition;
    animator(playerTransition, {"PanelLeave"});
    playerTransition->addComponent<UIAnimationManager>().exitAnimation = "PanelLeave";
    label("NextPlayerText", playerTransition, "Next player");
    texts.playerNamePlayerTransition = label("playerNamePlayerTransition", playerTransition);
    texts.currentQuestionPlayerTransition =
        label("currentQuestionPlayerTransition", playerTransition);
    texts.SoundTextPlayerTransition = label("SoundTextPlayerTransition", playerTransition);
}

// A sound's results: a row per player, the sound again, on or home.
void buildTurnResults(GameObject* root, MainGameLoop& loop, textUpdater& texts) {
    MainGameLoop* l = &loop;
    auto* results = object("currentResultsUI", root, false);
    loop.currentResultsUI = results;
    texts.wordTextRegResults = label("wordTextRegResults", results);
    texts.currentQuestioncurrentResults = label("currentQuestioncurrentResults", results);
    texts.ResultsXofY = label("ResultsXofY", results);
    texts.totalTextRegResults = label("totalTextRegResults", results);
    texts.currentQuestionTextRegResults = label("currentQuestionTextRegResults", results);
    auto* rows = object("ScoreRows", results);
    auto* rowTemplate = object("scoreRowTemplate", rows, false);
    // A turn's row opens that turn's diagrams on this round.
    scoreRow(rowTemplate).roundController = &loop;
    // The results of this call and the next are dropped: the loop receives only the row template,
    // so the parts of a row have to be found from the row itself. The Analysis button gets no
    // handler here because the template stands for no particular turn.
    slot("RowSlot", rowTemplate, false);
    button("showSpectrumData", rowTemplate, {}, "Analysis");
    loop.scoreRowTemplate = rowTemplate;
    button(
        "playSoundScoreScreen", results, [l] { l->playSoundScoreScreen(); }, "Play the sound");
    button(
        "changeState", results, [l] { l->changeState(); }, "Continue");
    // Leaving from the results asks first, as from a turn; the question goes with the page.
    button(
        "confirmExitToHome", results, [l] { l->confirmExitToHome(); }, "Leave");

    auto* calculating = object("calculatingScoresUI", root, false);
    loop.calculatingScoresUI = calculating;
    label("CalculatingText", calculating, "Calculating scores...");
}

// The game's end: the podium, the further places, another game or home.
void buildFinalRanking(GameObject* root, MainGameLoop& loop, RoundLayout& layout) {
    MainGameLoop* l = &loop;
    auto* final = object("finalResultsUI", root, false);
    loop.finalResultsUI = final;
    auto& finalScores = final->addComponent<FinalResultScores>();
    layout.finalScores = &finalScores;
    loop.finalScores = &finalScores;
    const char* places[] = {"1st", "2nd", "3rd"};
    // Pointers to the three Ref members let one loop fill them. The index ties both arrays
    // together: i = 1 creates "Place2nd", writes "2nd" as its rank and stores the row in array2.
    // Reordering one array means reordering the other.
    engine::Ref<ScoreRowText>* laidOut[] = {&finalScores.array1, &finalScores.array2,
                                            &finalScores.array3};
    for (int i = 0; i < 3; ++i) {
        auto* row = object(std::string("Place") + places[i], final);
        auto& text = scoreRow(row);
        text.playerRankText->text = places[i];
        *laidOut[i] = &text;
    }
    auto* furtherRows = object("FurtherPlaces", final);
    // The rank text stays empty here, unlike in the three podium rows, so it has to be filled in
    // for each further place.
    auto* finalTemplate = object("rowTemplate", furtherRows, false);
    scoreRow(finalTemplate);
    finalScores.rowTemplate = finalTemplate;
    button(
        "RedoQuiz", final, [l] { l->RedoQuiz(); }, "Play again");
    button(
        "PlayAgain", final, [l] { l->PlayAgain(); }, "New game");
    button(
        "backToHomeCat", final, [l] { l->backToHomeCat(); }, "Home");
}

// The analysis diagrams of a turn, hidden unless asked for.
void buildDiagrams(GameObject* root, MainGameLoop& loop) {
    MainGameLoop* l = &loop;
    auto* diagrams = object("fftAnalysisTransitionUI", root, false);
    loop.fftAnalysisTransitionUI = diagrams;
    // The three images are created without a picture; the loop gets the pointers through which to
    // set them.
    loop.FFTOriginalImage = &object("FFTOriginalImage", diagrams)->addComponent<engine::Image>();
    loop.FFTMimicImage = &object("FFTMimicImage", diagrams)->addComponent<engine::Image>();
    loop.DTWImageImage = &object("DTWImageImage", diagrams)->addComponent<engine::Image>();
    button(
        "disableSpectrumData", diagrams, [l] { l->disableSpectrumData(); }, "Close");
}

} // namespace

RoundLayout buildRoundLayout(GameObject* parent) {
    // Held until the function returns, so that components which look for their parts on waking
    // find the tree complete. buildRecorderSlot opens another one inside it, so this one must stay
    // in force when the inner one ends.
    engine::Engine::SceneBuild build;
    RoundLayout layout;
    auto* root = object("Round", parent);
    layout.root = root;

    // The controller stays shown: hiding a panel never ends the round's own sequences.
    auto* controller = object("RoundController", root);
    auto& loop = controller->addComponent<MainGameLoop>();
    auto& texts = controller->addComponent<textUpdater>();
    layout.loop = &loop;
    loop.totaltext = &texts;
    // Both slots sit under the controller, which stays shown, so hiding a screen does not hide
    // their audio sources.
    loop.audioManager1 = &slot("OriginalSound", controller, false);
    loop.audioManager2 = &slot("SecondSound", controller, false);

    buildRecordingScreen(root, loop, texts);
    buildTransitions(root, loop, texts);
    buildTurnResults(root, loop, texts);
    buildFinalRanking(root, loop, layout);
    buildDiagrams(root, loop);
    // Comes after all the builders, since it is handed only the root and has to reach the screens
    // through the tree. Check it when an object is renamed or moved to another parent.
    placeRoundScreens(*root);
    return layout;
}

PlayerPageLayout buildPlayerPage(GameObject* parent) {
    engine::Engine::SceneBuild build;
    PlayerPageLayout layout;
    auto* page = object("playerMenuUI", parent, false);
    layout.page = page;
    auto& players = page->addComponent<playerScript>();
    layout.players = &players;
    playerScript* p = &players;

    // The count panel is the only one of the page's three panels left shown, so the page first
    // opens on the question of how many play.
    auto* count = object("countPanel", page);
    players.countPanel = count;
    label("CountPrompt", count, "How many players?");
    auto& countField = input("countField", count);
    // Two characters still let "12" be typed, so this limit alone does not enforce the 1 to 9 that
    // the notice states.
    countField.characterLimit = 2;
    players.countField = &countField;
    button(
        "validateNumOfPlayers", count, [p] { p->validateNumOfPlayers(); }, "Continue");

    auto* names = object("namePanel", page, false);
    players.namePanel = names;
    players.playerText = label("playerText", names);
    auto& name = input("playerName", names);
    name.characterLimit = 15;
    players.playerName = &name;
    players.backgroundText = label("backgroundText", names);
    button(
        "SetNameScreen", names, [p] { p->SetNameScreen(); }, "Continue");

    // A child of the page and not of the count panel, so it can be shown whichever of the two
    // panels is up.
    auto* notice = object("numberPlayerSuportedUI", page, false);
    players.numberPlayerSuportedUI = notice;
    label("NoticeText", notice, "From 1 to 9 players can play.");
    button(
        "numberPlayersSupportedOff", notice, [p] { p->numberPlayersSupportedOff(); }, "OK");
    placePlayerPage(*page);
    return layout;
}
