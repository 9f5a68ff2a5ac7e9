/*
 * Holds the built-in sounds as two constant tables that pair display data with a generator
 * function. Each table is a function-local static, built on the first call and then shared by
 * reference for the rest of the program. Identifiers are not written in the rows: numbered assigns
 * them from the row order, and the secret table continues where the default one stops, so its
 * numbers depend on the default table's size.
 */
#include "scene/sounds/CatalogSounds.h"

#include "scene/sounds/Generators.h"

namespace sounds {

namespace {
constexpr int Easy = 0, Medium = 1, Hard = 2;

constexpr Rgba kAnimals{0.96f, 0.62f, 0.26f, 1.0f};
constexpr Rgba kHousehold{0.35f, 0.72f, 0.95f, 1.0f};
constexpr Rgba kSciFi{0.62f, 0.42f, 0.95f, 1.0f};
constexpr Rgba kVehicles{0.95f, 0.35f, 0.35f, 1.0f};
constexpr Rgba kMusic{0.40f, 0.85f, 0.45f, 1.0f};
constexpr Rgba kSecret{0.22f, 0.22f, 0.28f, 1.0f};

// Takes the list by value, so it changes its own copy and hands that back. Whatever uniqueID a row
// came with, here 0, is overwritten by its position plus first.
std::vector<CatalogSound> numbered(std::vector<CatalogSound> sounds, int64_t first) {
    for (auto& s : sounds)
        s.uniqueID = first++;
    return sounds;
}
} // namespace

// Row order decides the identifiers: Dog Bark gets 100, Doorbell 107 and Guitar Strum 130.
// Inserting, removing or moving a row renumbers the sounds after it, and a change in the row count
// also shifts the secret ones.
const std::vector<CatalogSound>& defaultCatalogSounds() {
    static const std::vector<CatalogSound> table = numbered(
        {
            {"Animals", kAnimals, "Dog Bark", Easy, dogBark, 0},
            {"Animals", kAnimals, "Cat Meow", Easy, catMeow, 0},
            {"Animals", kAnimals, "Cow Moo", Easy, cowMoo, 0},
            {"Animals", kAnimals, "Cuckoo", Medium, cuckoo, 0},
            {"Animals", kAnimals, "Owl Hoot", Medium, owlHoot, 0},
            {"Animals", kAnimals, "Duck Quack", Medium, duckQuack, 0},
            {"Animals", kAnimals, "Rooster", Hard, rooster, 0},
            {"Household", kHousehold, "Doorbell", Easy, doorbell, 0},
            {"Household", kHousehold, "Phone Ring", Easy, phoneRing, 0},
            {"Household", kHousehold, "Alarm Clock", Medium, alarmClock, 0},
            {"Household", kHousehold, "Kettle Whistle", Medium, kettleWhistle, 0},
            {"Household", kHousehold, "Clock Tick", Hard, clockTick, 0},
            {"Household", kHousehold, "Door Creak", Hard, doorCreak, 0},
            {"Sci-Fi", kSciFi, "Laser Zap", Easy, laserZap, 0},
            {"Sci-Fi", kSciFi, "Power Up", Easy, powerUp, 0},
            {"Sci-Fi", kSciFi, "Robot Beeps", Medium, robotBeeps, 0},
            {"Sci-Fi", kSciFi, "Spaceship Hum", Medium, spaceshipHum, 0},
            {"Sci-Fi", kSciFi, "Teleporter", Hard, teleporter, 0},
            {"Sci-Fi", kSciFi, "Alien Warble", Hard, alienWarble, 0},
            {"Vehicles", kVehicles, "Siren", Easy, siren, 0},
            {"Vehicles", kVehicles, "Car Horn", Easy, carHorn, 0},
            {"Vehicles", kVehicles, "Bicycle Bell", Easy, bicycleBell, 0},
            {"Vehicles", kVehicles, "Train Whistle", Medium, trainWhistle, 0},
            {"Vehicles", kVehicles, "Truck Reversing", Medium, truckReversing, 0},
            {"Vehicles", kVehicles, "Motorbike", Hard, motorbike, 0},
            {"Music", kMusic, "Whistle Tune", Easy, whistleTune, 0},
            {"Music", kMusic, "Music Box", Easy, musicBox, 0},
            {"Music", kMusic, "Drum Roll", Medium, drumRoll, 0},
            {"Music", kMusic, "Cymbal Crash", Medium, cymbalCrash, 0},
            {"Music", kMusic, "Trumpet Call", Hard, trumpetCall, 0},
            {"Music", kMusic, "Guitar Strum", Hard, guitarStrum, 0},
        },
        kFirstCatalogID);
    return table;
}

const std::vector<CatalogSound>& secretCatalogSounds() {
    // Asking for the default table's size builds that table first if needed. With its 31 rows, the
    // secret sounds get 131, 132 and 133.
    static const std::vector<CatalogSound> table = numbered(
        {
            {"Secret", kSecret, "Wolf Howl", Hard, wolfHowl, 0},
            {"Secret", kSecret, "Thunder", Medium, thunder, 0},
            {"Secret", kSecret, "Magic Wand", Easy, magicWand, 0},
        },
        kFirstCatalogID + static_cast<int64_t>(defaultCatalogSounds().size()));
    return table;
}

} // namespace sounds
