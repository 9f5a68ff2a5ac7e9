// Where the round's screens and the player page put their elements, and the look each takes
// from the game's style. A turn is read from a metre away: the player's name large in their
// colour, one big round record button, the main action at the thumb's reach.
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "scene/Layout.h"
#include "scene/ListLayout.h"
#include "scene/RoundLayout.h"
#include "scene/Style.h"

namespace {

using engine::GameObject;
using engine::TextAlign;
using style::Role;

const auto& kType = style::kType;

GameObject& part(GameObject& parent, const std::string& path) {
    GameObject* o = parent.findPath(path);
    if (!o) o = parent.find(path);
    return *o;
}

GameObject& at(GameObject& o, float x, float y, float w, float h) {
    o.position = {x, y, 0};
    o.size = {w, h};
    return o;
}

// A label's place, size, colour and role.
style::Styled* label(GameObject& o, float x, float y, float w, float h, float size,
                     Role role = Role::Plain, TextAlign align = TextAlign::Center) {
    at(o, x, y, w, h);
    if (auto* t = o.getComponent<engine::Text>()) {
        t->fontSize = size;
        t->color = role == Role::Kicker ? style::kPalette.inkSoft : style::kPalette.ink;
        t->align = align;
    }
    return role == Role::Plain ? nullptr : &style::give(o, role);
}

// A button's place and the size of its caption (a label inside it).
void button(GameObject& o, float x, float y, float w, float h, float captionSize = kType.body) {
    at(o, x, y, w, h);
    for (auto& c : o.children())
        if (auto* t = c->getComponent<engine::Text>()) t->fontSize = captionSize;
}

// Takes no room and shows nothing: a label no screen needs twice, a state light the button
// itself now shows.
void unseen(GameObject& o) {
    at(o, 0, 0, 0, 0);
}

// A round button's place, where its animation player brings it back when the round has
// parked it for its entrance.
void home(GameObject& o, float x, float y, float w, float h) {
    at(o, x, y, w, h);
    auto& s =
        style::give(o, style::buttonLook(o.getComponent<engine::Button>()->operation, o.name).role);
    s.icon = style::buttonLook(o.getComponent<engine::Button>()->operation, o.name).icon;
    if (auto* anim = o.getComponent<engine::Animation>()) anim->home = o.position;
}

void placeRecordingScreen(GameObject& game) {
    at(game, 0, 0, 540, 960);
    button(part(game, "confirmExitToHomeButton"), 16, 16, 64, 64);
    label(part(game, "playerNameGameLoop"), 20, 96, 500, 84, kType.display, Role::PlayerName);
    // Under the name, the sound's number and the category it comes from: the header is the
    // next player's banner for the whole turn.
    label(part(game, "SoundTextMainLoop"), 20, 184, 240, 34, kType.body, Role::Kicker,
          TextAlign::Left)
        ->prefix = "Sound ";
    label(part(game, "catNameGameLoop"), 280, 184, 240, 34, kType.caption, Role::Chip,
          TextAlign::Right);
    label(part(game, "wordTextGameLoop"), 20, 218, 500, 52, 36);
    unseen(part(game, "totalTextGameLoop"));
    unseen(part(game, "currentQuestionTextGameLoop"));
    unseen(part(game, "SoundNameDisplay"));

    // The slot of each player: the big record button in the middle, play back beside it.
    at(part(game, "Slots"), 0, 290, 540, 300);
    GameObject& slot = part(game, "Slots/recorderTemplate");
    at(slot, 0, 0, 540, 300);
    GameObject& record = part(slot, "recordButton");
    home(record, 170, 30, 200, 200);
    unseen(part(record, "MicLogo"));
    unseen(part(slot, "NextArrow"));
    // Between the sound's name and the record button: the take was too quiet to keep.
    label(part(slot, "TooQuietText"), 20, -18, 500, 46, kType.caption, Role::Plain);
    GameObject& play = part(slot, "playButton");
    home(play, 404, 80, 100, 100);
    unseen(part(play, "PlayLogo"));

    button(part(game, "playSoundButton"), 70, 704, 400, 76, 26);
    button(part(game, "TransitionPlayerButton"), 70, 800, 400, 90, 30);

    GameObject& tutorial = part(game, "gameLoopTutorialUI");
    // Below the record button's word, its pointer clear of it, and clear of the buttons below
    // on the shortest screen.
    at(tutorial, 30, 582, 480, 96);
    style::give(tutorial, Role::Tutorial);
    label(part(tutorial, "TutorialText"), 18, 4, 300, 88, kType.caption, Role::Plain,
          TextAlign::Left);
    button(part(tutorial, "turnOffTutorialButton"), 330, 14, 134, 68, kType.label);
}

void placeTransitions(GameObject& round) {
    GameObject& sound = part(round, "soundTransitionUI");
    at(sound, 40, 220, 460, 480);
    style::give(sound, Role::SoundCard, style::Icon::Sound);
    label(part(sound, "currentQuestionSoundTransition"), 20, 60, 420, 50, 28, Role::Kicker)
        ->prefix = "Sound ";
    label(part(sound, "soundTextSoundTransition"), 20, 130, 420, 150, 52, Role::Display);
    GameObject& slot = part(sound, "SoundTransitionSlot");
    at(slot, 0, 0, 460, 480);
    GameObject& play = part(slot, "playButton");
    button(play, 170, 300, 120, 120);
    unseen(part(play, "PlayLogo"));

    GameObject& next = part(round, "playerTransitionUI");
    at(next, 40, 200, 460, 520);
    style::give(next, Role::PassCard);
    label(part(next, "NextPlayerText"), 20, 130, 420, 40, kType.body, Role::Kicker);
    label(part(next, "playerNamePlayerTransition"), 20, 176, 420, 140, 56, Role::PlayerName)
        ->prefix = "Pass to ";
    label(part(next, "currentQuestionPlayerTransition"), 20, 340, 420, 40, kType.body, Role::Kicker)
        ->prefix = "Sound ";
    label(part(next, "SoundTextPlayerTransition"), 20, 384, 420, 90, 34);
}

void placeResults(GameObject& round) {
    GameObject& results = part(round, "currentResultsUI");
    at(results, 0, 0, 540, 960);
    label(part(results, "wordTextRegResults"), 0, 0, 540, 104, kType.title, Role::Header);
    label(part(results, "ResultsXofY"), 20, 112, 500, 36, kType.label, Role::Kicker)->prefix =
        "Sound ";
    for (const char* twice :
         {"currentQuestioncurrentResults", "totalTextRegResults", "currentQuestionTextRegResults"})
        unseen(part(results, twice));
    GameObject& rows = part(results, "ScoreRows");
    at(rows, 20, 156, 500, 690);
    rows.addComponent<ListLayout>().spacing = 8;
    GameObject& row = part(rows, "scoreRowTemplate");
    // A row: the place, the name over the score's bar, then play back and the analysis, each
    // a finger wide.
    at(row, 0, 0, 500, 72);
    style::give(row, Role::Row);
    label(part(row, "playerRankText"), 10, 12, 48, 48, kType.label, Role::Medal);
    label(part(row, "playerText"), 70, 6, 180, 40, kType.body, Role::PlayerName, TextAlign::Left);
    label(part(row, "scoreText"), 70, 6, 260, 58, 26, Role::ScoreBar, TextAlign::Right);
    GameObject& slot = part(row, "RowSlot");
    at(slot, 352, 4, 64, 64);
    GameObject& play = part(slot, "playButton");
    button(play, 0, 0, 64, 64);
    unseen(part(play, "PlayLogo"));
    button(part(row, "showSpectrumDataButton"), 432, 4, 64, 64);

    button(part(results, "playSoundScoreScreenButton"), 20, 864, 236, 76, kType.label);
    button(part(results, "changeStateButton"), 272, 864, 248, 76, 28);
    button(part(results, "confirmExitToHomeButton"), 16, 16, 64, 64);

    GameObject& calculating = part(round, "calculatingScoresUI");
    calculating.modal = true;
    at(calculating, 70, 360, 400, 200);
    style::give(calculating, Role::Spinner);
    label(part(calculating, "CalculatingText"), 20, 116, 360, 60, kType.body);
}

void placeFinalRanking(GameObject& round) {
    GameObject& final = part(round, "finalResultsUI");
    at(final, 0, 0, 540, 960);
    auto& look = style::give(final, Role::Plain, style::Icon::Trophy);
    look.prefix = "Final ranking";
    look.celebrate = true;
    // The podium: the winner in the middle and highest, all three standing on one floor.
    struct Place {
        const char* name;
        float x, top;
    };
    for (const Place& p :
         {Place{"Place1st", 195, 110}, Place{"Place2nd", 30, 170}, Place{"Place3rd", 360, 230}}) {
        GameObject& place = part(final, p.name);
        at(place, p.x, p.top, 150, 580 - p.top);
        label(part(place, "playerText"), 0, 0, 150, 44, kType.body, Role::PlayerName);
        label(part(place, "scoreText"), 0, 44, 150, 36, kType.body);
        label(part(place, "playerRankText"), 0, 90, 150, 490 - p.top, kType.title, Role::Podium);
    }
    GameObject& further = part(final, "FurtherPlaces");
    at(further, 40, 598, 460, 264);
    further.addComponent<ListLayout>().spacing = 4;
    GameObject& row = part(further, "rowTemplate");
    at(row, 0, 0, 460, 40);
    style::give(row, Role::Row);
    label(part(row, "playerRankText"), 8, 0, 60, 40, kType.label, Role::Kicker);
    label(part(row, "playerText"), 76, 0, 250, 40, kType.label, Role::PlayerName, TextAlign::Left);
    label(part(row, "scoreText"), 326, 0, 120, 40, kType.label, Role::Plain, TextAlign::Right);

    button(part(final, "RedoQuizButton"), 20, 872, 160, 72, kType.label);
    button(part(final, "PlayAgainButton"), 190, 872, 160, 72, kType.label);
    button(part(final, "backToHomeCatButton"), 360, 872, 160, 72, kType.label);
}

void placeLeaveConfirmation(GameObject& round) {
    GameObject& confirm = part(round, "confirmNoExitGameplay");
    confirm.modal = true;
    at(confirm, 40, 330, 460, 290);
    label(part(confirm, "ConfirmText"), 20, 30, 420, 120, kType.heading);
    button(part(confirm, "backToHomeButton"), 24, 186, 196, 76);
    button(part(confirm, "confirmNoExitToHomeButton"), 240, 186, 196, 76);
}

} // namespace

void placeRoundScreens(GameObject& round) {
    at(round, 0, 0, 540, 960);
    unseen(part(round, "RoundController")); // its slots only play sounds
    placeRecordingScreen(part(round, "gameLoopUI"));
    placeTransitions(round);
    placeResults(round);
    placeFinalRanking(round);
    placeLeaveConfirmation(round);
}

void placePlayerPage(GameObject& page) {
    at(page, 0, 0, 540, 960);
    for (const char* name : {"countPanel", "namePanel"}) {
        GameObject& card = part(page, name);
        at(card, 40, 190, 460, 420);
        style::give(card, Role::Card);
    }
    GameObject& count = part(page, "countPanel");
    label(part(count, "CountPrompt"), 20, 36, 420, 60, kType.heading);
    at(part(count, "countField"), 150, 124, 160, 88);
    part(count, "countField").getComponent<engine::InputField>()->fontSize = 44;
    button(part(count, "validateNumOfPlayersButton"), 40, 300, 380, 84, 28);

    GameObject& names = part(page, "namePanel");
    label(part(names, "playerText"), 20, 30, 420, 70, 40, Role::PlayerName);
    at(part(names, "playerName"), 40, 124, 380, 88);
    unseen(part(names, "backgroundText"));
    button(part(names, "SetNameScreenButton"), 40, 300, 380, 84, 28);

    GameObject& notice = part(page, "numberPlayerSuportedUI");
    notice.modal = true;
    at(notice, 40, 330, 460, 280);
    label(part(notice, "NoticeText"), 20, 30, 420, 120, kType.heading);
    button(part(notice, "numberPlayersSupportedOffButton"), 130, 180, 200, 76);
    layout::headerBar(page, "Players", static_cast<unsigned>(style::Icon::Users));
}
