/*
 * Drives the settings page's microphone list with a scripted source of two devices: a choice made
 * in the list must reach the engine's captures and survive the device going away and coming back.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "platform/sdl/MicrophoneChooser.h"

using platform::MicrophoneChooser;

TEST(MicrophoneChooser, ChoosesTheCaptureDeviceAndKeepsTheChoiceAcrossPlugging) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto mic = std::make_shared<engine::ScriptedMicrophone>(
        std::vector<std::string>{"Built-in", "USB headset"});
    engine::Microphone::setSource(mic);
    // The preference is shared by the whole process, so a choice left by another test is cleared
    // first.
    engine::Microphone::setPreferredDevice("");
    auto page = engine::GameObject::create("settingsMenuUI");
    MicrophoneChooser chooser;
    EXPECT_FALSE(chooser.attach(nullptr));
    ASSERT_TRUE(chooser.attach(page.get()));
    eng.frame(1.f / 60);
    auto* s = chooser.selector();
    ASSERT_NE(s, nullptr);
    // The default entry comes first and the two devices follow, so index 2 is the headset.
    ASSERT_EQ(s->items.size(), 3u);
    EXPECT_EQ(s->currentTitle(), "Default microphone");

    ASSERT_TRUE(engine::ui::selectIndex(*s, 2));
    EXPECT_EQ(engine::Microphone::preferredDevice(), "USB headset");
    ASSERT_NE(engine::Microphone::Start("", false, 1, 44100), nullptr);
    EXPECT_TRUE(engine::Microphone::IsRecording("USB headset")) << "a capture uses the choice";
    engine::Microphone::End("");

    // The choice follows the device's name: the headset moves from index 2 to 1 and stays
    // selected.
    chooser.refresh({"USB headset", "Built-in"}); // order changed
    EXPECT_EQ(s->currentTitle(), "USB headset");
    chooser.refresh({"Built-in"}); // unplugged
    EXPECT_EQ(s->currentTitle(), "Default microphone");
    chooser.refresh({"Built-in", "USB headset"}); // back
    EXPECT_EQ(s->currentTitle(), "USB headset");

    ASSERT_TRUE(engine::ui::selectIndex(*s, 0));
    EXPECT_EQ(engine::Microphone::preferredDevice(), "");
    // The source is static as well, so the scripted one is taken out before the next test.
    engine::Microphone::setSource(nullptr);
}
