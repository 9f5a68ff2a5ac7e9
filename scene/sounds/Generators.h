#pragma once
// One function per built-in sound; each returns a finished mono clip at 44.1 kHz and gives
// the same samples on every call.
#include "scene/sounds/Synth.h"

namespace sounds {

// Animals
Samples dogBark();
Samples catMeow();
Samples cowMoo();
Samples cuckoo();
Samples owlHoot();
Samples duckQuack();
Samples rooster();

// Household
Samples doorbell();
Samples phoneRing();
Samples alarmClock();
Samples kettleWhistle();
Samples clockTick();
Samples doorCreak();

// Sci-Fi
Samples laserZap();
Samples powerUp();
Samples robotBeeps();
Samples spaceshipHum();
Samples teleporter();
Samples alienWarble();

// Vehicles
Samples siren();
Samples carHorn();
Samples bicycleBell();
Samples trainWhistle();
Samples truckReversing();
Samples motorbike();

// Music
Samples whistleTune();
Samples musicBox();
Samples drumRoll();
Samples cymbalCrash();
Samples trumpetCall();
Samples guitarStrum();

// Secret
Samples wolfHowl();
Samples thunder();
Samples magicWand();

} // namespace sounds
