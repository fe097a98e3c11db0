#pragma once
// Every sound of the game: its name in the sound list, how it is made and how it is encoded.
#include <string>
#include <vector>

#include "tools/sounds/synth.h"

namespace sounds {

struct Design {
    std::string name;   // entry name in the sound list and file name
    std::string group;  // "sounds" or "music"
    float quality;      // Vorbis quality
    Stereo (*make)();
};

const std::vector<Design>& Designs();

// The short sounds.
Stereo FullTileClick();
Stereo EmptyTileClick();
Stereo ErrorClick();
Stereo ButtonClick();
Stereo BuyClick();
Stereo Hint();
Stereo LevelShow();
Stereo StarOne();
Stereo StarTwo();
Stereo StarThree();
Stereo LevelWin();
Stereo LevelLoose();

// The music: loop-clean tracks of more than a minute.
Stereo MusicMorning();
Stereo MusicGarden();

}  // namespace sounds
