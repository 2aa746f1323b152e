// Where --spectrogram puts the picture of a file, and the step that decodes
// the sound, in the program that links the decoders.
#pragma once
#include <string>

#include "cli/Options.h"

namespace sondeur::cli {

// With one file, the PNG named; with -r or several files, a PNG in the
// folder named, for each file, after its path: its folders and name joined
// by "_", ".png" added ("a/b/c.mp3" gives "a_b_c.mp3.png").
std::string SpectrogramTarget(const Options& opt, const std::string& path);
bool SpectrogramIntoFolder(const Options& opt);

// Installs the sound step (SetSoundStep); only the program with the decoders has it.
void InstallSoundStep();

}  // namespace sondeur::cli
