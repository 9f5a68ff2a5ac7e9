// The game in a real window: start-up, pages drawn, pictures saved, a clean exit.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioCheck.h"
#include "Desktop.h"
#include "GameDriver.h"
#include "scene/sounds/CatalogSounds.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool ok() const { return width > 0; }
};

Picture loadPng(const fs::path& file) {
    Picture p;
    int channels = 0;
    if (unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4)) {
        p.rgba.assign(data, data + std::size_t(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

class WindowGame : public ::testing::Test {
  protected:
    fs::path dir = fs::path(SOUNDALIKE_BINARY_DIR) / "e2e" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Desktop desktop;
    int shots = 0;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        ASSERT_TRUE(desktop.ok()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    }

    GameDriver game{desktop, dir / "ui.json"};

    void launch() {
        ASSERT_TRUE(desktop.launch(
            {"--data-dir", (dir / "data").string(), "--screenshot-dir", (dir / "shots").string(),
             "--stats", (dir / "stats.txt").string(), "--ui-map", (dir / "ui.json").string()},
            {{"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", (dir / "speakers.raw").string()},
             {"SDL_DISKAUDIOFILEIN", (dir / "microphone.raw").string()}}));
        ASSERT_EQ(desktop.xdotool("search --sync --onlyvisible --name Soundalike"), 0);
        desktop.parkPointer(); // a hovered button would change the picture
    }

    // Saves the window's picture under `name` in the test's folder and loads it.
    Picture screenshot(const std::string& name) {
        const fs::path shot =
            dir / "shots" /
            ("shot-" + std::string(shots < 10 ? "00" : "0") + std::to_string(shots) + ".png");
        ++shots;
        desktop.xdotool("key F12");
        if (!waitFor([&] { return fs::exists(shot) && loadPng(shot).ok(); }, 10s)) return {};
        fs::copy_file(shot, dir / (name + ".png"), fs::copy_options::overwrite_existing);
        return loadPng(shot);
    }
};

} // namespace

TEST_F(WindowGame, OpensInPortraitAndQuitsCleanly) {
    launch();
    const Picture first = screenshot("start");
    ASSERT_TRUE(first.ok()) << "no screenshot was written";
    EXPECT_EQ(first.width, 540);
    EXPECT_EQ(first.height, 960);
    EXPECT_EQ(desktop.close(), 0);
}

