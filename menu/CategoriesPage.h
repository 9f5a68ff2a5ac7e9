#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "menu/PageRows.h"
#include "state/Subsection.h"

class CategorySoundsPage;
class MenuNavigation;

// The categories page's controls: the tiles (which the category choice of a game shows as
// well), adding, merging and deleting categories. The menu shows the page; this keeps what
// is on it.
class CategoriesPage {
  public:
    using Panel = engine::GameObject*;

    CategoriesPage(MenuNavigation& nav, std::vector<std::shared_ptr<Subsection>>& catalog,
                   Panel& page, Panel& confirmPopUp, CategorySoundsPage& sounds)
        : nav_(nav), catalog_(catalog), page_(page), confirmPopUp_(confirmPopUp), sounds_(sounds) {}

    Panel confirmDeleteCategories = nullptr, numberOfSupportedCategoriesUI = nullptr,
          numberOfSupportedSoundsInCategoryMergeUI = nullptr,
          mustSelectCategoriesToMergeUI = nullptr;

    // What showing the page does: its tiles built anew.
    void show();
    // Builds a tile a category of the catalog from the template, after the tiles built before.
    void setCategories(engine::GameObject& tileTemplate);
    // Every tile built goes, also those of categories that have left the catalog since.
    void clearCategories();
    // Fills a copy of the tile template with the category it stands for.
    engine::GameObject& makeTile(engine::GameObject& tileTemplate,
                                 const std::shared_ptr<Subsection>& cat);
    void addCat();
    // A category first in the catalog, with its tile where the page has a template; not saved.
    std::shared_ptr<Subsection> addCat(const std::string& catName, engine::Color catColor);
    // The merge control's lead-in: the question of a deletion closes, even when the merge is
    // then refused.
    void closeDeleteQuestion();
    void mergeCategories();
    void removeCategories();
    void askDeleteCategories(); // the delete control: shows confirmDeleteCategories
    void confirmNoDelete();
    void MergeWarningsOff();
    void turnOff();
    void exitCat();

  private:
    MenuNavigation& nav_;
    std::vector<std::shared_ptr<Subsection>>& catalog_;
    Panel& page_;                // the page (categoryUI)
    Panel& confirmPopUp_;        // leave without saving?
    CategorySoundsPage& sounds_; // its delete question, closed with the page's own
    PageRows<Subsection> tiles_; // the category tiles, of whichever page shows them
};
