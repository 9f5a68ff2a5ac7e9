#include "scene/MenuPages.h"

#include "effects/TemplateHolder.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuConnecterObject.h"
#include "scene/Layout.h"
#include "scene/ListLayout.h"

namespace menuscene {

using layout::Box;

namespace {
constexpr engine::Color kPage{0.36f, 0.72f, 0.86f, 1};
} // namespace

Box wide(float y, float h) {
    return {70, y, 400, h};
}

engine::GameObject& page(engine::GameObject& canvas, const std::string& name,
                         const std::string& title) {
    auto& p = layout::panel(&canvas, name, {}, kPage, false);
    layout::label(p, "Title", title, {20, 30, 500, 70}, 44);
    return p;
}

engine::Button& tabButton(engine::GameObject& parent, const std::string& name,
                          const std::string& caption, Globals::menuTab tab, float y) {
    auto& b = layout::button(parent, name, "setMenu", caption, wide(y));
    b.gameObject().addComponent<MenuConnecterObject>().tab = tab;
    return b;
}

engine::GameObject& listTemplate(engine::GameObject& page, const std::string& listName,
                                 const std::string& templateName, float top, float height,
                                 float rowHeight, int columns) {
    auto& list = layout::object(&page, listName, {20, top, 500, height});
    auto& arrange = list.addComponent<ListLayout>();
    arrange.columns = columns;
    const float width =
        (500 - arrange.spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    auto& templ = layout::object(&list, templateName, {0, 0, width, rowHeight});
    templ.setActive(false);
    page.addComponent<TemplateHolder>().template_ = &templ;
    return templ;
}

void buildMenuPages(engine::GameObject& canvas, MainMenuManager& m) {
    buildInfoPages(canvas, m);
    buildCatalogPages(canvas, m);
    buildSetupPages(canvas, m);
    buildSettingsPage(canvas, m);
}

void buildInfoPages(engine::GameObject& canvas, MainMenuManager& m) {
    using T = Globals::menuTab;
    auto& main = page(canvas, "mainMenuUI", "Soundalike");
    layout::label(main, "Tagline", "Imitate the sound. Beat your friends.", {20, 110, 500, 50}, 24);
    tabButton(main, "Play", "Play", T::playerMenu, 220);
    tabButton(main, "Categories", "Categories", T::categories, 310);
    tabButton(main, "Settings", "Settings", T::settings, 400);
    tabButton(main, "HowToPlay", "How to play", T::instruction, 490);
    tabButton(main, "Tips", "Tips", T::tips, 580);
    tabButton(main, "About", "About", T::help, 670);
    tabButton(main, "Credits", "Credits", T::credits, 760);
    m.mainMenuUI = &main;

    struct Info {
        const char* field;
        engine::GameObject** slot;
        const char* title;
        const char* text;
    };
    const Info infos[] = {
        {"aboutMenuUI", &m.aboutMenuUI, "About",
         "Soundalike plays a sound; every player imitates it into the microphone and the game "
         "scores how close each imitation comes, from 0 to 99.999."},
        {"instructionMenuUI", &m.instructionMenuUI, "How to play",
         "Enter the players, pick a category and start. Listen to the sound, press the "
         "microphone, imitate it, press it again, then pass the device on."},
        {"tipsMenuUI", &m.tipsMenuUI, "Tips",
         "Hold the device close. Match the rhythm and the pitch of the sound; loud parts count "
         "the most. Record your own sounds in the categories page."},
        {"creditsMenuUI", &m.creditsMenuUI, "Credits",
         "Made by the Soundalike developers. Every sound of the game is synthesised by its own "
         "code. Free software under the GNU GPL, version 3 or later."},
    };
    for (const Info& info : infos) {
        auto& p = page(canvas, info.field, info.title);
        layout::label(p, "Text", info.text, {30, 130, 480, 500}, 26);
        tabButton(p, "Back", "Back", T::main, 820);
        *info.slot = &p;
    }
    auto& tutorial = layout::panel(m.instructionMenuUI, "gameLoopTutorialUI", {30, 640, 480, 160},
                                   {1, 1, 1, 0.8f}, false);
    layout::label(tutorial, "Text",
                  "Each turn: listen, record, done. The results show after every sound.",
                  {10, 10, 460, 140}, 22);
    m.gameLoopTutorialUI = &tutorial;

    // The disk-error panels sit over every page.
    auto off = [&m] { m.DiskErrorsOff(); };
    auto& diskConfig = layout::notice(canvas, "diskErrorConfigUI", "", "DiskErrorsOff", off);
    m.diskErrorConfigTextUI = diskConfig.find("Message")->getComponent<engine::Text>();
    m.diskErrorConfigUI = &diskConfig;
    m.diskErrorSoundsUI =
        &layout::notice(canvas, "diskErrorSoundsUI", "Some of your sounds could not be loaded.",
                        "DiskErrorsOff", off);

    // Over every page, without covering it: a press that waits for the stored sounds says so.
    auto& loading = layout::panel(&canvas, "loadingSoundsUI", {20, 880, 500, 56},
                                  {1.f, 0.97f, 0.8f, 0.95f}, false);
    loading.addComponent<LoadingSoundsNotice>().message =
        &layout::label(loading, "Message", "", {10, 8, 480, 40}, 22);
}

void buildSettingsPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "settingsMenuUI", "Settings");
    layout::label(p, "AccuracyLabel", "Accuracy", {70, 140, 400, 40});
    m.accuracySelector = &layout::selector(p, "accuracySelector", "accuracySelector",
                                           {"Basic", "Standard", "Detailed"}, wide(185));
    layout::label(p, "DifficultyLabel", "Difficulty", {70, 270, 400, 40});
    m.difficultySelector = &layout::selector(p, "difficultySelector", "difficultySelector",
                                             {"Easy", "Medium", "Hard"}, wide(315));
    m.accuracySelector->onValueChanged = [&m](int) { m.enumChange(); };
    m.difficultySelector->onValueChanged = [&m](int) { m.enumChange(); };
    layout::button(p, "Save", "confirmSettings", "Save settings", wide(430),
                   [&m] { m.confirmSettings(); });
    layout::button(p, "Restore", "confirmRestoreToDefalts", "Add the default categories", wide(530),
                   [&m] { m.confirmRestoreToDefalts(); });
    layout::button(p, "Back", "exitSettings", "Back", wide(820), [&m] { m.exitSettings(); });

    auto& confirm = layout::dialog(p, "settingAffirmation", "Save these settings?");
    layout::button(confirm, "Yes", "saveAccuracySettings", "Save", layout::dialogButton(0, 2),
                   [&m] {
                       m.saveAccuracySettings();
                       m.settingAffirmation->setActive(false);
                   });
    layout::button(confirm, "No", "closeSettingAffirmation", "Cancel", layout::dialogButton(1, 2),
                   [&m] { m.settingAffirmation->setActive(false); });
    m.settingAffirmation = &confirm;

    auto& restore = layout::dialog(
        p, "restoreToDefaltsAffirmation",
        "Add a fresh copy of every default category? Your own categories stay as they are.");
    layout::button(restore, "Yes", "restoreDefaultSounds", "Add", layout::dialogButton(0, 2),
                   [&m] { m.restoreDefaultSounds(); });
    layout::button(restore, "No", "disableRestoreToDefalts", "Cancel", layout::dialogButton(1, 2),
                   [&m] { m.disableRestoreToDefalts(); });
    m.restoreToDefaltsAffirmation = &restore;

    m.numberOfSupportedCategoriesRestoreUI =
        &layout::notice(p, "numberOfSupportedCategoriesRestoreUI",
                        "You already have 100 categories. Delete some first.", "tooManyError",
                        [&m] { m.tooManyError(); });
    m.settingsMenuUI = &p;
}

} // namespace menuscene
