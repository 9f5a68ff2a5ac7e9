#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

class question;
class Subsection;

// One stored sound: its name and identifier (which names the file of a user sound).
class GameQuestion {
  public:
    std::string soundName;
    int64_t uniqueID = 0;

    void CopyGameQuestion(const question& ques);
    // A new sound of difficulty Easy, without clip or on-screen binding.
    std::shared_ptr<question> UpdateGameQuestion() const;
};

// One stored category.
class GameSubsection {
  public:
    std::string catName;
    engine::Color catColor{0, 0, 0, 0};
    std::vector<GameQuestion> questionList;

    void CopyGameSubsection(const Subsection& subsec);
    std::shared_ptr<Subsection> UpdateGameSubsection() const;
};

// The stored catalog document.
class GameCatalog {
  public:
    std::vector<GameSubsection> catalogGame;

    void CopyGameCatalog(const std::vector<std::shared_ptr<Subsection>>& catalog);
    // Appends the stored categories to `catalog`; what it holds already stays.
    void UpdateGameCatalog(std::vector<std::shared_ptr<Subsection>>& catalog) const;
};

// Members by field name; the colour is an object with r, g, b, a. Reading a document of the
// wrong shape (a member of the wrong kind, an identifier that is not a whole number of the
// 64-bit range) throws nlohmann::json::exception, so that the store keeps the document aside
// instead of overwriting sounds it could not read.
void to_json(nlohmann::json& j, const GameQuestion& q);
void from_json(const nlohmann::json& j, GameQuestion& q);
void to_json(nlohmann::json& j, const GameSubsection& s);
void from_json(const nlohmann::json& j, GameSubsection& s);
void to_json(nlohmann::json& j, const GameCatalog& c);
void from_json(const nlohmann::json& j, GameCatalog& c);
