/*
 * Turns the live catalog, shared pointers to Subsection and question, into plain value records and
 * back, and those records into JSON and back. A save goes through CopyGameCatalog and then
 * to_json, a load through from_json and then UpdateGameCatalog, each level passing its list to the
 * one below. Names, colours and identifiers make the trip; clips and difficulties do not, so they
 * are attached again after a load.
 */
#include "store/GameCatalog.h"

#include <nlohmann/json.hpp>

#include "state/Subsection.h"
#include "store/GameStateMembers.h"

void GameQuestion::CopyGameQuestion(const question& ques) {
    soundName = ques.soundName;
    uniqueID = ques.uniqueID;
}

std::shared_ptr<question> GameQuestion::UpdateGameQuestion() const {
    auto q = std::make_shared<question>();
    q->soundName = soundName;
    q->uniqueID = uniqueID;
    // The record holds no difficulty. SavedSoundLoader sets the final one when it attaches the
    // audio.
    q->difficulty = Globals::Difficulty::Easy;
    return q;
}

void GameSubsection::CopyGameSubsection(const Subsection& subsec) {
    questionList.clear();
    catName = subsec.catName;
    catColor = subsec.catColor;
    for (const auto& ques : subsec.questionList) {
        GameQuestion q;
        q.CopyGameQuestion(*ques);
        questionList.push_back(std::move(q));
    }
}

std::shared_ptr<Subsection> GameSubsection::UpdateGameSubsection() const {
    auto s = std::make_shared<Subsection>();
    s->catName = catName;
    s->catColor = catColor;
    for (const auto& q : questionList)
        s->questionList.push_back(q.UpdateGameQuestion());
    return s;
}

void GameCatalog::CopyGameCatalog(const std::vector<std::shared_ptr<Subsection>>& catalog) {
    catalogGame.clear();
    for (const auto& subsec : catalog) {
        GameSubsection s;
        s.CopyGameSubsection(*subsec);
        catalogGame.push_back(std::move(s));
    }
}

void GameCatalog::UpdateGameCatalog(std::vector<std::shared_ptr<Subsection>>& catalog) const {
    for (const auto& s : catalogGame)
        catalog.push_back(s.UpdateGameSubsection());
}

using stored::readMember;

void to_json(nlohmann::json& j, const GameQuestion& q) {
    j = nlohmann::json{{"soundName", q.soundName}, {"uniqueID", q.uniqueID}};
}

void from_json(const nlohmann::json& j, GameQuestion& q) {
    // readMember leaves its target alone when a member is missing or null, so without this reset
    // the old values of q would survive.
    q = GameQuestion();
    readMember(j, "soundName", q.soundName);
    readMember(j, "uniqueID", q.uniqueID);
}

void to_json(nlohmann::json& j, const GameSubsection& s) {
    j = nlohmann::json{
        {"catName", s.catName},
        {"catColor",
         {{"r", s.catColor.r}, {"g", s.catColor.g}, {"b", s.catColor.b}, {"a", s.catColor.a}}},
        {"questionList", s.questionList}};
}

void from_json(const nlohmann::json& j, GameSubsection& s) {
    s = GameSubsection();
    readMember(j, "catName", s.catName);
    // A missing or null colour stays 0, 0, 0, 0, and one that holds just r = 1 reads as 1, 0, 0,
    // 0.
    if (auto it = j.find("catColor"); it != j.end() && !it->is_null()) {
        readMember(*it, "r", s.catColor.r);
        readMember(*it, "g", s.catColor.g);
        readMember(*it, "b", s.catColor.b);
        readMember(*it, "a", s.catColor.a);
    }
    // Reads each element through the from_json of GameQuestion, so one malformed sound makes the
    // whole catalog throw.
    readMember(j, "questionList", s.questionList);
}

void to_json(nlohmann::json& j, const GameCatalog& c) {
    j = nlohmann::json{{"catalogGame", c.catalogGame}};
}

void from_json(const nlohmann::json& j, GameCatalog& c) {
    c = GameCatalog();
    readMember(j, "catalogGame", c.catalogGame);
}
