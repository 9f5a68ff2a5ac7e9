#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/FlagGuard.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "menu/PageRows.h"
#include "state/Subsection.h"
#include "state/question.h"

class MenuNavigation;

// The page of one category's sounds: its name, its rows, the sound popup that records and
// saves a sound, and deleting sounds. The menu shows the page; this keeps what is on it.
class CategorySoundsPage {
  public:
    using Panel = engine::GameObject*;

    CategorySoundsPage(MenuNavigation& nav, std::vector<std::shared_ptr<Subsection>>& catalog,
                       Panel& page, Panel& confirmPopUp)
        : nav_(nav), catalog_(catalog), page_(page), confirmPopUp_(confirmPopUp) {}

    std::shared_ptr<Subsection> editedSubsection;
    engine::InputField* field = nullptr; // the category's name
    std::shared_ptr<question> currentQuestion;
    Panel changesUI = nullptr;         // the sound popup
    Panel nothingRecordedUI = nullptr; // notice: a save whose take held no sound
    Panel confirmDeleteSound = nullptr, numberOfSupportedSoundsInCategoryAddUI = nullptr;

    // What showing the page does: its rows built anew.
    void show();
    void editCatagory(std::shared_ptr<Subsection> curSubsec);
    // The same, with the guards of the press that asked, released once the page is shown.
    void editCatagory(std::shared_ptr<Subsection> curSubsec, std::vector<engine::FlagGuard> held);
    void setCategoryList();
    void clearSubsectionQuestions();
    void initializeCatName();
    void updateCatName(const std::string& name);
    void addOne();
    void openEditablePopUp(std::shared_ptr<question> ques);
    void closeEditablePopUp();
    void saveAndCloseEditablePopUp();
    void remove();
    void askDeleteSounds(); // the delete control: shows confirmDeleteSound
    void enableconf();
    void disableconf();
    void stopSoundIfPlaying();
    void exitSub();
    void nothingRecordedOff();

  private:
    bool popupRecords() const;

    MenuNavigation& nav_;
    std::vector<std::shared_ptr<Subsection>>& catalog_;
    Panel& page_;                 // the page (editCategoryUI)
    Panel& confirmPopUp_;         // leave without saving?
    PageRows<question> editRows_; // the sound rows of the page
};
