// The categories page, a category's edit page, the sound popup and the name popup.
#include "audio/AudioRecorder.h"
#include "menu/PopupEnabeler.h"
#include "menu/QuestionUI.h"
#include "menu/SubsectionUI.h"
#include "scene/Layout.h"
#include "scene/MenuPages.h"
#include "scene/RecorderLayout.h"
#include "scene/Style.h"

namespace menuscene {

using layout::Box;

namespace {

// The callbacks on this page capture the menu manager by reference, so it has to outlive the page.
// The dialog and the notices are built hidden, and their addresses are stored in the manager's
// parts at the end of each step.
void buildCategoriesPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "categoryUI", "Categories");
    // Each tile is a card in its category's colour: the name and the sound count, a box to
    // select it and the edit icon.
    auto& tile = listTemplate(p, "CategoryList", "CategoryTile", 116, 554, 88, 1);
    tile.addComponent<engine::Image>().color = {1, 1, 1, 0.5f};
    // Set on the tile template itself; the clicked category arrives as the argument, so the
    // callback holds no category of its own.
    tile.addComponent<SubsectionUI>().openCategory = [&m](std::shared_ptr<Subsection> s) {
        m.sounds.editCatagory(std::move(s));
    };
    style::give(tile, style::Role::Tile);
    // Not interactable, so the name can be read on the tile but not typed over here; renaming is
    // done on the edit page.
    layout::input(tile, "Name", "catName", {8, 4, 300, 50}).interactable = false;
    layout::toggle(tile, "Select", "toggle", {322, 12, 64, 64});
    layout::button(tile, "Edit", "editPage", "Edit", {412, 12, 64, 64});

    // Three buttons of 160 with gaps of 10 fill the span from 20 to 520: they start at 20, 190 and
    // 360. The clear button below covers the same span with its width of 500.
    layout::button(p, "Add", "addCat", "New", {20, 684, 160, 68}, [&m] { m.categories.addCat(); });
    // The button is returned by reference, which lets the lead-in be set on it after the merge
    // action has been given.
    layout::button(p, "Merge", "mergeCategories", "Merge", {190, 684, 160, 68}, [&m] {
        m.categories.mergeCategories();
    }).leadIn = [&m] { m.categories.closeDeleteQuestion(); };
    layout::button(p, "Delete", "askDeleteCategories", "Delete", {360, 684, 160, 68},
                   [&m] { m.categories.askDeleteCategories(); });
    layout::button(p, "ClearSelection", "turnOff", "Clear selection", {20, 766, 500, 64},
                   [&m] { m.categories.turnOff(); });
    layout::button(p, "Back", "exitCat", "Back", wide(848), [&m] { m.categories.exitCat(); });

    // Delete on the page only asks; removeCategories is called from this dialog's Yes button.
    auto& confirm = layout::dialog(p, "confirmDeleteCategories",
                                   "Delete the selected categories and their sounds?");
    layout::button(confirm, "Yes", "removeCategories", "Delete", layout::dialogButton(0, 2),
                   [&m] { m.categories.removeCategories(); });
    layout::button(confirm, "No", "confirmNoDelete", "Keep", layout::dialogButton(1, 2),
                   [&m] { m.categories.confirmNoDelete(); });
    m.categories.confirmDeleteCategories = &confirm;

    auto tooMany = [&m] { m.tooManyError(); };
    // Shared by the two merge notices below, so both close through the same call.
    auto mergeOff = [&m] { m.categories.MergeWarningsOff(); };
    m.categories.numberOfSupportedCategoriesUI = &layout::notice(
        p, "numberOfSupportedCategoriesUI", "You already have 100 categories. Delete some first.",
        "tooManyError", tooMany);
    m.categories.numberOfSupportedSoundsInCategoryMergeUI = &layout::notice(
        p, "numberOfSupportedSoundsInCategoryMergeUI",
        "A category holds at most 99 sounds: select fewer.", "MergeWarningsOff", mergeOff);
    m.categories.mustSelectCategoriesToMergeUI =
        &layout::notice(p, "mustSelectCategoriesToMergeUI",
                        "Select the categories to merge (they must hold some sounds).",
                        "MergeWarningsOff", mergeOff);
    m.categoryUI = &p;
}

// Builds the sound editor and its discard question as two children of the page. The question is
// not inside the popup, so each can be shown or hidden without the other.
void buildSoundPopup(engine::GameObject& page, MainMenuManager& m) {
    auto& popup =
        layout::panel(&page, "changesUI", {30, 200, 480, 460}, style::kPalette.surface, false);
    layout::label(popup, "Title", "Sound", {20, 10, 440, 50}, 32);
    layout::input(popup, "Name", "", {40, 68, 400, 64});
    buildRecorder(popup, "Recorder", {40, 150, 400, 140}, "recordCat", "playCat");
    // The save action is held by this component; the Save button below carries just its operation
    // name and no callback.
    popup.addComponent<QuestionUI>().save = [&m] { m.sounds.saveAndCloseEditablePopUp(); };
    layout::button(popup, "Save", "saveAndCloseEditablePopUp", "Save", {40, 370, 190, 64});
    // Cancel does not close the popup itself. It calls enableconf, and closeEditablePopUp is
    // called from the Leave button of the discard question.
    layout::button(popup, "Cancel", "enableconf", "Cancel", {250, 370, 190, 64},
                   [&m] { m.sounds.enableconf(); });
    // The popup is a plain panel, and panel() does not set this flag as dialog() does, so it is
    // set here.
    popup.modal = true;
    m.sounds.changesUI = &popup;

    auto& discard = layout::dialog(page, "confirmPopUp", "Leave without saving this sound?");
    // Leave makes two calls, one for the popup and one for the question; Stay makes just the
    // second, so the popup is not touched.
    layout::button(discard, "Yes", "closeEditablePopUp", "Leave", layout::dialogButton(0, 2), [&m] {
        m.sounds.closeEditablePopUp();
        m.sounds.disableconf();
    });
    layout::button(discard, "No", "disableconf", "Stay", layout::dialogButton(1, 2),
                   [&m] { m.sounds.disableconf(); });
    m.confirmPopUp = &discard;
}

// Fills the enabler's references to the popup and its input field, so the enabler component has to
// exist before this is called. Both buttons carry operation names without callbacks.
void buildNamePopup(engine::GameObject& page, PopupEnabeler& enabeler) {
    auto& popup =
        layout::panel(&page, "popUP", {30, 250, 480, 300}, style::kPalette.surface, false);
    layout::label(popup, "Title", "Category name", {20, 10, 440, 50}, 30);
    enabeler.inputReciever = &layout::input(popup, "Name", "inputReciever", {40, 76, 400, 64});
    layout::button(popup, "Save", "saveCatName", "Save", {40, 200, 190, 64});
    layout::button(popup, "Close", "disablePop", "Close", {250, 200, 190, 64});
    popup.modal = true;
    enabeler.popUP = &popup;
}

// Built from a bare panel because its title is an input field that can be edited. The page starts
// hidden.
void buildEditPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = layout::panel(&canvas, "editCategoryUI", {}, style::kPalette.canvas, false);
    // On the bar, the back control spans 14 to 78, the name 92 to 382 and the rename button 392 to
    // 526, so widening one of them means moving its neighbour.
    layout::headerBar(p); // the category's name is the title, on the bar
    // Typing over the name renames the category, as the name popup does.
    auto& name = layout::input(p, "Name", "field", {92, 18, 290, 64});
    name.fontSize = 28;
    // The category is given the field's own text, after an empty entry has been replaced: clearing
    // the name stores "Untitled" and shows it too, so the field and the category agree.
    name.onEndEdit = [&m, &name](const std::string& typed) {
        if (typed.empty()) name.text = "Untitled";
        m.sounds.updateCatName(name.text);
    };
    // The text component can be fetched without a check because layout::button puts it on the same
    // object as the button.
    layout::button(p, "Rename", "enablePopDelayed", "Rename", {392, 18, 134, 64})
        .gameObject()
        .getComponent<engine::Text>()
        ->fontSize = style::kType.label;

    // A row: the name, then play, select and edit, each a finger wide.
    auto& row = listTemplate(p, "SoundList", "SoundRow", 116, 554, 80, 1);
    row.addComponent<engine::Image>().color = {1, 1, 1, 1};
    style::give(row, style::Role::Row);
    // The parts of a row sit side by side: the name ends at 214, play spans 230 to 294, select 318
    // to 382 and edit 408 to 472.
    layout::label(row, "SoundName", "", {14, 15, 200, 50}).align = engine::TextAlign::Left;
    buildRecorder(row, "Recorder", {230, 8, 64, 64}, "", "playCat");
    layout::toggle(row, "Select", "toggleChange", {318, 8, 64, 64});
    layout::button(row, "Edit", "callEdit", "Edit", {408, 8, 64, 64});
    // Rows and the sound popup use the same component type with different callbacks: a row sets
    // openEditor, the popup sets save.
    row.addComponent<QuestionUI>().openEditor = [&m](std::shared_ptr<question> q) {
        m.sounds.openEditablePopUp(std::move(q));
    };

    layout::button(p, "Add", "addOne", "New sound", {20, 684, 240, 68},
                   [&m] { m.sounds.addOne(); });
    layout::button(p, "Delete", "askDeleteSounds", "Delete", {280, 684, 240, 68},
                   [&m] { m.sounds.askDeleteSounds(); });
    layout::button(p, "Stop", "stopSoundIfPlaying", "Stop sound", {20, 766, 500, 64},
                   [&m] { m.sounds.stopSoundIfPlaying(); });
    // The empty box is only a placeholder, since headerBack overwrites both position and size.
    layout::headerBack(layout::button(p, "Back", "exitSub", "Back", {}, [&m] {
                           m.sounds.exitSub();
                       }).gameObject());

    auto& confirm = layout::dialog(p, "confirmDeleteSound", "Delete the selected sounds?");
    layout::button(confirm, "Yes", "remove", "Delete", layout::dialogButton(0, 2),
                   [&m] { m.sounds.remove(); });
    // This goes to the categories part, not the sounds part: both delete questions are declined
    // through the same method, so a change to it affects both pages.
    layout::button(confirm, "No", "confirmNoDelete", "Keep", layout::dialogButton(1, 2),
                   [&m] { m.categories.confirmNoDelete(); });
    m.sounds.confirmDeleteSound = &confirm;
    m.sounds.numberOfSupportedSoundsInCategoryAddUI = &layout::notice(
        p, "numberOfSupportedSoundsInCategoryAddUI", "A category holds at most 100 sounds.",
        "tooManyError", [&m] { m.tooManyError(); });

    buildSoundPopup(p, m);
    m.sounds.nothingRecordedUI = &layout::notice(
        p, "nothingRecordedUI", "Nothing was recorded: the sound keeps the clip it had.",
        "nothingRecordedOff", [&m] { m.sounds.nothingRecordedOff(); });
    // Added to the page, not to the popup, and given the sounds part before buildNamePopup fills
    // in the rest.
    auto& enabeler = p.addComponent<PopupEnabeler>();
    enabeler.sounds = &m.sounds;
    buildNamePopup(p, enabeler);
    m.editCategoryUI = &p;
}

} // namespace

void buildCatalogPages(engine::GameObject& canvas, MainMenuManager& m) {
    buildCategoriesPage(canvas, m);
    buildEditPage(canvas, m);
}

} // namespace menuscene
